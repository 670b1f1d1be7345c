#pragma once
// Writes level map (.kqproj) bytes straight from a description, without the level tool,
// so tests hold the reader and the checker to the file format itself.
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

class MapFileFixture {
  public:
    struct Cell {
        std::int32_t column = 0;
        std::int32_t fileRow = 0;  // counted from the top row
        std::int32_t kind = 0;
        std::int32_t object = 0;
    };
    struct Point {
        std::int32_t column = 0;
        std::int32_t fileRow = 0;
        std::vector<std::pair<std::int32_t, std::int32_t>> links;  // (column, file row)
    };
    using Route = std::vector<Point>;

    // An open floor of width x height cells, records in row order from the top.
    MapFileFixture(std::int32_t width, std::int32_t height, std::int32_t tileSize = 64)
        : width_(width), height_(height), tileSize_(tileSize) {
        for (std::int32_t f = 0; f < height; ++f) {
            for (std::int32_t c = 0; c < width; ++c) cells_.push_back({c, f, 0, 0});
        }
    }

    // Sets kind and object of the cell at (column, file row).
    MapFileFixture& set(std::int32_t column, std::int32_t fileRow, std::int32_t kind,
                        std::int32_t object = 0) {
        for (Cell& cell : cells_) {
            if (cell.column == column && cell.fileRow == fileRow) {
                cell.kind = kind;
                cell.object = object;
            }
        }
        return *this;
    }
    // Draws a level from rows of characters, top row first: '#' blocked, '~' slow floor,
    // anything else open; the object of a character comes from objects (0 when absent).
    MapFileFixture& draw(const std::vector<std::string>& rows,
                         const std::vector<std::pair<char, std::int32_t>>& objects = {}) {
        for (std::size_t f = 0; f < rows.size(); ++f) {
            for (std::size_t c = 0; c < rows[f].size(); ++c) {
                const char ch = rows[f][c];
                std::int32_t object = 0;
                for (const auto& [symbol, kind] : objects) {
                    if (symbol == ch) object = kind;
                }
                set(std::int32_t(c), std::int32_t(f), ch == '#' ? 1 : ch == '~' ? 3 : 0, object);
            }
        }
        return *this;
    }
    MapFileFixture& addRoute(Route route) {
        routes_.push_back(std::move(route));
        return *this;
    }
    // A route through the given cells, each point linked to the one before it.
    MapFileFixture& addChain(const std::vector<std::pair<std::int32_t, std::int32_t>>& cells) {
        Route route;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            Point point{cells[i].first, cells[i].second, {}};
            if (i > 0) point.links.push_back(cells[i - 1]);
            route.push_back(point);
        }
        return addRoute(std::move(route));
    }
    std::vector<Cell>& cells() { return cells_; }
    // The file's first 8 bytes.
    MapFileFixture& header(const std::string& eight) {
        header_ = eight.substr(0, 8);
        header_.resize(8, ' ');
        return *this;
    }

    std::vector<std::uint8_t> bytes() const {
        std::vector<std::uint8_t> out(header_.begin(), header_.end());
        put(out, width_);
        put(out, height_);
        put(out, tileSize_);
        put(out, std::int32_t(cells_.size()));
        for (const Cell& cell : cells_) {
            put(out, cell.column);
            put(out, cell.fileRow);
            put(out, cell.kind);
            put(out, 7);  // the three unread fields carry junk on purpose
            put(out, -7);
            put(out, 77);
            put(out, cell.object);
        }
        put(out, std::int32_t(routes_.size()));
        for (const Route& route : routes_) {
            out.insert(out.end(), 256, 'n');
            put(out, std::int32_t(route.size()));
            for (const Point& point : route) {
                put(out, point.column);
                put(out, point.fileRow);
                put(out, std::int32_t(point.links.size()));
                for (const auto& [column, fileRow] : point.links) {
                    put(out, column);
                    put(out, fileRow);
                }
            }
        }
        return out;
    }

    // Overwrites the 32-bit little-endian integer at offset.
    static void poke(std::vector<std::uint8_t>& bytes, std::size_t offset, std::int32_t value) {
        const auto raw = static_cast<std::uint32_t>(value);
        for (int i = 0; i < 4; ++i) bytes[offset + i] = std::uint8_t(raw >> (8 * i));
    }

  private:
    static void put(std::vector<std::uint8_t>& out, std::int32_t value) {
        const auto raw = static_cast<std::uint32_t>(value);
        for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(raw >> (8 * i)));
    }

    std::int32_t width_;
    std::int32_t height_;
    std::int32_t tileSize_;
    std::string header_ = "CTLEVEL1";  // what leveltool writes; the game does not read it
    std::vector<Cell> cells_;
    std::vector<Route> routes_;
};
