/*
 * Parses a Tiled map with pugixml and converts it into a LevelSource, collecting problems as
 * messages instead of stopping at the first one. The work runs in a fixed order: header, tilesets,
 * the two tile grids, then routes and room pictures, because the later steps divide by the tile
 * size and look tile numbers up in the sorted tileset list. A bad header or tileset ends the
 * reading, while later problems are gathered so that one run reports as many as it can. The level
 * and the messages grow together in one result, which is moved out to the caller at the end.
 */
#include "TmxReader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>

#include <pugixml.hpp>

#include "Classes/level/TiledMap.h"
#include "engine/files/FileUtils.h"

namespace {

namespace fs = std::filesystem;

// Tiled keeps a tile's flips in the top bits of its global id.
constexpr std::uint32_t kFlipHorizontal = 0x80000000u;
constexpr std::uint32_t kFlipVertical = 0x40000000u;
// Clears all four top bits, not just the two flips named above: 0x80000005 becomes tile number 5.
constexpr std::uint32_t kGidMask = 0x0FFFFFFFu;

// What is known of one tile: its picture's size in pixels and its custom properties by name.
struct TileInfo {
    double width = 0;
    double height = 0;
    std::map<std::string, std::string> properties;
};

// The tile numbers of a map are global: firstGid is the number of this tileset's tile 0. The tiles
// are kept in a map keyed by local id because a set of separate pictures may have gaps in its ids.
struct Tileset {
    std::uint32_t firstGid = 0;
    std::string name;
    std::string alignment;  // where a tile object's (x, y) lies on its picture
    std::map<std::uint32_t, TileInfo> tiles;
};

// A resolved tile number. Both pointers lead into TmxParser::tilesets_, so a Tile is valid only
// while that vector stays unchanged.
struct Tile {
    const Tileset* tileset = nullptr;
    std::uint32_t id = 0;
    const TileInfo* info = nullptr;
};

// An owner without a <properties> element gives an empty map, since a null pugixml node has no
// children. If a name occurs twice, the later value wins.
std::map<std::string, std::string> readProperties(pugi::xml_node owner) {
    std::map<std::string, std::string> properties;
    for (pugi::xml_node property : owner.child("properties").children("property")) {
        properties[property.attribute("name").value()] = property.attribute("value").value();
    }
    return properties;
}

// A missing attribute counts as visible, because Tiled writes it only for hidden items.
bool isVisible(pugi::xml_node node) {
    return node.attribute("visible").as_int(1) != 0;
}

// Integers separated by commas and white space; nothing else is allowed.
std::optional<std::vector<std::uint32_t>> parseCsv(const char* text) {
    // Empty text gives an empty list rather than a failure; readTileLayer catches it by comparing
    // the count.
    std::vector<std::uint32_t> values;
    const char* at = text;
    while (*at) {
        if (*at == ',' || *at == ' ' || *at == '\n' || *at == '\r' || *at == '\t') {
            ++at;
            continue;
        }
        // Tested before strtoull, which would itself accept a sign: "-1" is refused here instead
        // of wrapping to a huge number.
        if (*at < '0' || *at > '9') return std::nullopt;
        char* end = nullptr;
        const unsigned long long value = std::strtoull(at, &end, 10);
        // On overflow strtoull returns its largest value, so a number too long even for 64 bits is
        // refused here too.
        if (value > 0xFFFFFFFFull) return std::nullopt;
        values.push_back(static_cast<std::uint32_t>(value));
        at = end;
    }
    return values;
}

// Where on its picture a tile object's position lies, as fractions of width and height
// from the top-left corner; Tiled's default for orthogonal maps is the bottom-left.
std::optional<std::pair<double, double>> alignmentPoint(const std::string& alignment) {
    static const std::map<std::string, std::pair<double, double>> points = {
        {"", {0, 1}},           {"unspecified", {0, 1}}, {"bottomleft", {0, 1}},
        {"bottom", {0.5, 1}},   {"bottomright", {1, 1}}, {"left", {0, 0.5}},
        {"center", {0.5, 0.5}}, {"right", {1, 0.5}},     {"topleft", {0, 0}},
        {"top", {0.5, 0}},      {"topright", {1, 0}},
    };
    const auto found = points.find(alignment);
    // An unknown name is passed back as no value, so that roomSprite can report it together with
    // the object's id.
    if (found == points.end()) return std::nullopt;
    return found->second;
}

// Most tiles a tileset cut from one picture may have; real ones have a few dozen.
constexpr int kMaxTileCount = 1 << 16;

// Reads an XML file of the level sources as every data file is read (regular files only,
// size-limited); false with the reason in `error`.
bool loadXmlFile(const std::string& path, pugi::xml_document& document, std::string& error) {
    const ct::FileRead read = ct::FileUtils::readFile(path, ct::FileKind::LevelSource);
    if (!read) {
        error = read.error;
        return false;
    }
    // load_buffer parses a copy of the bytes, so the document stays usable after `read` is gone.
    const pugi::xml_parse_result parsed = document.load_buffer(read.bytes.data(), read.bytes.size());
    if (!parsed) {
        error = std::string("cannot be read as XML: ") + parsed.description() + " at byte " +
                std::to_string(parsed.offset);
        return false;
    }
    return true;
}

// A coordinate for a message, whatever the double holds.
std::string coordinate(double value) {
    // The range test must come before the cast, because converting a NaN or a double beyond the
    // range of long long is undefined.
    if (!std::isfinite(value) || std::fabs(value) > 1e12) return std::isnan(value) ? "nan" : "huge";
    return std::to_string(static_cast<long long>(value));
}

// Holds the state of one reading. Both public run methods parse the XML their own way and then
// share the private one. They move result_ out when they return, so an object serves for a single
// run.
class TmxParser {
  public:
    explicit TmxParser(std::string path) : path_(std::move(path)) {}

    TmxResult run() {
        std::string problem;
        pugi::xml_document document;
        if (!loadXmlFile(path_, document, problem)) {
            error(problem);
            return std::move(result_);
        }
        return run(document);
    }

    TmxResult run(std::span<const std::uint8_t> bytes) {
        pugi::xml_document document;
        const pugi::xml_parse_result parsed = document.load_buffer(bytes.data(), bytes.size());
        if (!parsed) {
            error(std::string("cannot be read as XML: ") + parsed.description() + " at byte " +
                  std::to_string(parsed.offset));
            return std::move(result_);
        }
        return run(document);
    }

  private:
    // Errors in the header or the tilesets return early, because without a valid grid size and
    // known tiles the later steps would only produce follow-up errors.
    TmxResult run(const pugi::xml_document& document) {
        const pugi::xml_node map = document.child("map");
        if (!map) {
            error("no <map> element");
            return std::move(result_);
        }
        if (!readMapHeader(map)) return std::move(result_);
        readTilesets(map);
        if (!result_.errors.empty()) return std::move(result_);

        LevelSource& level = result_.level;
        readTileLayer(map, "cells", level.cellKinds, true);
        // This layer is optional: without it objectKinds still gets its full size, filled with
        // zeros.
        readTileLayer(map, "objects", level.objectKinds, false);
        for (pugi::xml_node child : map.children()) {
            const std::string kind = child.name();
            const std::string name = child.attribute("name").value();
            // Routes are read before the visibility test below, so hiding their layer in Tiled
            // does not remove them from the level.
            if (kind == "objectgroup" && name == "routes") readRoutes(child);
            if (name != "room" || !isVisible(child)) continue;
            if (kind == "objectgroup") readRoomLayer(child, name);
            // An object layer called "room" becomes one room layer. A group called "room" gives
            // one for each visible object layer directly inside it, under that layer's own name
            // and in file order. Hiding the group drops them all.
            if (kind == "group") {
                for (pugi::xml_node layer : child.children("objectgroup")) {
                    if (isVisible(layer)) readRoomLayer(layer, layer.attribute("name").value());
                }
            }
        }
        return std::move(result_);
    }

    void error(const std::string& what) { result_.errors.push_back(path_ + ": " + what); }

    // Checks the whole header before returning, so several faults are reported together. Success
    // is judged by the error list being empty, so this must run before anything else has reported
    // an error.
    bool readMapHeader(pugi::xml_node map) {
        LevelSource& level = result_.level;
        if (std::string(map.attribute("orientation").as_string("orthogonal")) != "orthogonal") {
            error("the map must be orthogonal");
        }
        if (map.attribute("infinite").as_int(0) != 0) error("the map must not be infinite");
        level.width = map.attribute("width").as_int(0);
        level.height = map.attribute("height").as_int(0);
        const int tileWidth = map.attribute("tilewidth").as_int(0);
        const int tileHeight = map.attribute("tileheight").as_int(0);
        // A missing or unreadable size reads as 0 and is caught here. The upper bound keeps width
        // times height at 1,048,576 or less, well within 32 bits.
        if (level.width < 1 || level.width > 1024 || level.height < 1 || level.height > 1024) {
            error("map size " + std::to_string(level.width) + " x " + std::to_string(level.height) +
                  " is not in 1..1024");
        }
        if (tileWidth != tileHeight || tileWidth < TiledMap::kMinTileSize ||
            tileWidth > TiledMap::kMaxTileSize) {
            error("tiles must be square and " + std::to_string(TiledMap::kMinTileSize) + ".." +
                  std::to_string(TiledMap::kMaxTileSize) + " units, not " + std::to_string(tileWidth) +
                  " x " + std::to_string(tileHeight));
        }
        level.tileSize = tileWidth;
        return result_.errors.empty();
    }

    // Gathers inline and external tilesets into tilesets_. One that fails is reported and skipped,
    // and the rest are still read so that their errors show up too.
    void readTilesets(pugi::xml_node map) {
        // A tileset's source is relative to the map's own folder, not to the working directory.
        const fs::path mapDir = fs::path(path_).parent_path();
        for (pugi::xml_node element : map.children("tileset")) {
            Tileset tileset;
            // Taken from the map's element even for an external tileset, because the number
            // belongs to the map's use of it and the .tsx file does not hold it.
            tileset.firstGid = element.attribute("firstgid").as_uint(0);
            // Declared outside the branch because body may become a handle into this document. The
            // document is destroyed at the end of the pass, so what is kept must be copied into
            // the Tileset.
            pugi::xml_document external;
            pugi::xml_node body = element;
            if (const char* source = element.attribute("source").value(); *source) {
                const fs::path file = mapDir / source;
                std::string problem;
                if (!loadXmlFile(file.string(), external, problem)) {
                    error(std::string("tileset ") + source + " " + problem);
                    continue;
                }
                body = external.child("tileset");
            }
            tileset.name = body.attribute("name").value();
            tileset.alignment = body.attribute("objectalignment").value();
            // A tileset cut from one picture has tiles 0..tilecount-1 of the tile size.
            if (body.child("image")) {
                const int count = body.attribute("tilecount").as_int(0);
                // Checked before the loop, so a number in the file cannot make it build an
                // unbounded map.
                if (count > kMaxTileCount) {
                    error("tileset '" + tileset.name + "' has " + std::to_string(count) +
                          " tiles, more than " + std::to_string(kMaxTileCount));
                    continue;
                }
                for (int id = 0; id < count; ++id) {
                    tileset.tiles[id] = {body.attribute("tilewidth").as_double(),
                                         body.attribute("tileheight").as_double(),
                                         {}};
                }
            }
            for (pugi::xml_node tile : body.children("tile")) {
                // Finds the entry made above, or creates one when the tileset consists of separate
                // pictures. The size changes only if the tile has an image of its own, so tiles
                // cut from one picture keep the common size.
                TileInfo& info = tileset.tiles[tile.attribute("id").as_uint()];
                if (const pugi::xml_node image = tile.child("image")) {
                    info.width = image.attribute("width").as_double();
                    info.height = image.attribute("height").as_double();
                }
                info.properties = readProperties(tile);
            }
            if (tileset.firstGid == 0) {
                error("tileset '" + tileset.name + "' has no firstgid");
                continue;
            }
            tilesets_.push_back(std::move(tileset));
        }
        // tileOf relies on this order.
        std::sort(tilesets_.begin(), tilesets_.end(),
                  [](const Tileset& a, const Tileset& b) { return a.firstGid < b.firstGid; });
    }

    // Finds the tileset with the largest firstGid not above the number, then the tile by its local
    // id. With tilesets starting at 1 and 11, 0x8000000E loses its flip bit, becomes 14 and gives
    // tile 3 of the second. Numbers below the first tileset, and ids the owner lacks, give no
    // value.
    std::optional<Tile> tileOf(std::uint32_t gid) const {
        const std::uint32_t bare = gid & kGidMask;
        const Tileset* owner = nullptr;
        // Runs on without a break: the list is ascending, so the last match is the owner.
        for (const Tileset& tileset : tilesets_) {
            if (tileset.firstGid <= bare) owner = &tileset;
        }
        if (!owner) return std::nullopt;
        const auto found = owner->tiles.find(bare - owner->firstGid);
        if (found == owner->tiles.end()) return std::nullopt;
        return Tile{owner, found->first, &found->second};
    }

    // Fills one grid with tile ids. A bad cell is reported and stays 0, and the loop goes on, so
    // one run lists the bad cells of the layer.
    void readTileLayer(pugi::xml_node map, const std::string& name, std::vector<std::int32_t>& out,
                       bool required) {
        const LevelSource& level = result_.level;
        // Sized before any check, so the grid has its full length of zeros on each early return.
        out.assign(std::size_t(level.width) * level.height, 0);
        pugi::xml_node layer;
        for (pugi::xml_node candidate : map.children("layer")) {
            if (name != candidate.attribute("name").value()) continue;
            if (layer) error("more than one tile layer '" + name + "'");
            layer = candidate;
        }
        if (!layer) {
            if (required) error("no tile layer '" + name + "'");
            return;
        }
        const pugi::xml_node data = layer.child("data");
        // A missing encoding reads as an empty string and is refused as well.
        if (std::string(data.attribute("encoding").value()) != "csv") {
            error("tile layer '" + name + "' must be stored as CSV");
            return;
        }
        const auto gids = parseCsv(data.child_value());
        // The equal count is also what keeps out[i] within bounds in the loop below.
        if (!gids || gids->size() != out.size()) {
            error("tile layer '" + name + "' does not hold " + std::to_string(out.size()) + " tile numbers");
            return;
        }
        for (std::size_t i = 0; i < gids->size(); ++i) {
            const std::uint32_t gid = (*gids)[i];
            // 0 is Tiled's number for an empty cell. Tile 0 of the tileset is stored as 0 too, so
            // the two look the same in the grid.
            if (gid == 0) continue;
            const std::string cell = "tile layer '" + name + "' at Tiled " + std::to_string(i % level.width) +
                                     "," + std::to_string(i / level.width) + ": ";
            const auto tile = tileOf(gid);
            if (!tile) {
                error(cell + "tile number " + std::to_string(gid & kGidMask) + " is in no tileset");
            } else if (tile->tileset->name != name) {
                error(cell + "a tile of tileset '" + tile->tileset->name + "' where one of '" + name +
                      "' belongs");
            } else {
                // The stored kind is the id within the tileset, so it does not depend on where the
                // map numbers that tileset: with firstgid 1, tile number 6 is kind 5. Flips do not
                // matter, as tileOf has masked them off.
                out[i] = static_cast<std::int32_t>(tile->id);
            }
        }
    }

    // With a tile size of 64, (130, 63) is column 2, row 0. A point exactly on the right or bottom
    // edge of the map belongs to no cell.
    std::optional<RoutePoint> routeCell(double x, double y) const {
        const LevelSource& level = result_.level;
        // Tiled's pixels, counted from the map's top-left corner, where a tile spans a whole
        // tileSize from its own corner.
        const double column = std::floor(x / level.tileSize);   // (not the room's cell rule)
        // floor, unlike a cast, rounds downward: a point just above the map gives row -1 and is
        // refused instead of landing in row 0.
        const double fileRow = std::floor(y / level.tileSize);  // (not the room's cell rule)
        // Written so that a NaN coordinate is off the map too.
        if (!(column >= 0 && column < level.width && fileRow >= 0 && fileRow < level.height))
            return std::nullopt;
        // The casts come after the range check because converting NaN or an out-of-range double to
        // an integer is undefined.
        return RoutePoint{static_cast<std::int32_t>(column), static_cast<std::int32_t>(fileRow)};
    }

    // Turns each line object into a list of cells. An object that cannot be used is skipped as a
    // whole, so no half-read route reaches the level.
    void readRoutes(pugi::xml_node group) {
        for (pugi::xml_node object : group.children("object")) {
            const std::string id = object.attribute("id").value();
            const std::string label = "route object " + id + ": ";
            Route route;
            route.name = object.attribute("name").value();
            // Falls back to the object's id, so an unnamed route can still be told apart.
            if (route.name.empty()) route.name = "route " + id;
            pugi::xml_node line = object.child("polyline");
            if (!line) {
                line = object.child("polygon");
                route.closed = true;
            }
            if (!line) {
                error(label + "routes are polylines or polygons");
                continue;
            }
            // The points are stored unrotated, relative to the object's position. Only that
            // position is added below, so a rotated line would end up in the wrong cells.
            if (object.attribute("rotation").as_double(0) != 0) {
                error(label + "a route must not be rotated");
                continue;
            }
            const double originX = object.attribute("x").as_double();
            const double originY = object.attribute("y").as_double();
            std::string points = line.attribute("points").value();
            // Makes blanks the only separators, so strtod can walk the text: "0,0 64,32" becomes
            // "0 0 64 32".
            std::replace(points.begin(), points.end(), ',', ' ');
            const char* at = points.c_str();
            bool broken = false;
            while (true) {
                char* end = nullptr;
                const double px = std::strtod(at, &end);
                // strtod leaves end at its starting point when no number follows, which is how the
                // loop finishes.
                if (end == at) break;
                at = end;
                const double py = std::strtod(at, &end);
                if (end == at) {
                    broken = true;
                    break;
                }
                at = end;
                const auto cell = routeCell(originX + px, originY + py);
                if (!cell) {
                    error(label + "point (" + coordinate(originX + px) + ", " + coordinate(originY + py) +
                          ") lies off the map");
                    // Marks the route as unusable but reads on, so its other points off the map
                    // are reported too.
                    broken = true;
                    continue;
                }
                // Two points in one tile are one waypoint; keep it once.
                if (route.points.empty() || !(route.points.back() == *cell)) route.points.push_back(*cell);
            }
            if (broken) continue;
            // The closed flag already links the last point to the first. Cells A, B, C, A are
            // therefore kept as A, B, C; otherwise A would be a waypoint twice.
            if (route.closed && route.points.size() > 1 && route.points.front() == route.points.back()) {
                route.points.pop_back();
            }
            if (route.points.empty()) {
                error(label + "has no points");
                continue;
            }
            result_.level.routes.push_back(std::move(route));
        }
    }

    // Collects the visible objects, puts them in drawing order and converts them. An object
    // roomSprite refuses has already been reported and is left out; the layer itself is added even
    // when it ends up empty.
    void readRoomLayer(pugi::xml_node group, const std::string& name) {
        std::vector<pugi::xml_node> objects;
        for (pugi::xml_node object : group.children("object")) {
            if (isVisible(object)) objects.push_back(object);
        }
        // "topdown" layers draw by height on the map, as Tiled shows them.
        if (std::string(group.attribute("draworder").value()) != "index") {
            // The stable sort keeps objects with the same y in file order, so the same map gives
            // the same drawing order.
            std::stable_sort(objects.begin(), objects.end(), [](pugi::xml_node a, pugi::xml_node b) {
                return a.attribute("y").as_double() < b.attribute("y").as_double();
            });
        }
        RoomLayer layer{name, {}};
        for (pugi::xml_node object : objects) {
            if (auto sprite = roomSprite(object)) layer.sprites.push_back(*sprite);
        }
        result_.level.roomLayers.push_back(std::move(layer));
    }

    // A tile object of Tiled (positioned by its alignment point, flipped inside its box,
    // turned clockwise about its position) as a room picture (positioned by its anchor,
    // mirrored in its own axes, turned about the anchor; a quarter turn mirrors top-bottom
    // as well, so the flag that cancels it is written with it).
    std::optional<RoomSprite> roomSprite(pugi::xml_node object) {
        const std::string label = "room object " + std::string(object.attribute("id").value()) + ": ";
        // Shapes and texts have no gid, so they read as 0 and are refused below.
        const std::uint32_t gid = object.attribute("gid").as_uint(0);
        // tileOf ignores the flip bits, which is why the raw gid is kept for mirrorX and mirrorY.
        const auto tile = gid ? tileOf(gid) : std::nullopt;
        if (!tile) {
            error(label + "not a picture of the room tileset");
            return std::nullopt;
        }
        const auto picture = tile->info->properties.find("picture");
        const std::string path = picture == tile->info->properties.end() ? "" : picture->second;
        const std::size_t slash = path.rfind('/');
        // The length is tested before substr, because size() - 4 would wrap around for a shorter
        // path.
        if (slash == std::string::npos || path.size() < 5 || path.substr(path.size() - 4) != ".png") {
            error(label + "its tile has no 'picture' property naming a .png of the pack");
            return std::nullopt;
        }
        const double w = tile->info->width;
        const double h = tile->info->height;
        // A missing width or height counts as the picture's own size. The small tolerance lets
        // through decimals that were rounded when the map was saved.
        if (std::abs(object.attribute("width").as_double(w) - w) > 0.01 ||
            std::abs(object.attribute("height").as_double(h) - h) > 0.01) {
            error(label + "pictures are drawn at their own size; this one is scaled");
            return std::nullopt;
        }
        const double rotation = object.attribute("rotation").as_double(0);
        const double quarters = rotation / 90.0;
        if (std::abs(quarters - std::round(quarters)) > 1e-6) {
            error(label + "only turns by multiples of 90 degrees can be drawn");
            return std::nullopt;
        }
        const auto align = alignmentPoint(tile->tileset->alignment);
        if (!align) {
            error(label + "unknown object alignment '" + tile->tileset->alignment + "'");
            return std::nullopt;
        }
        // The second modulo brings negative turns into 0..3: -90 degrees gives -1, then 3, the
        // same as 270 degrees. 450 degrees gives 1.
        const int turn = ((static_cast<int>(std::lround(quarters)) % 4) + 4) % 4;
        const bool mirrorX = gid & kFlipHorizontal;
        const bool mirrorY = gid & kFlipVertical;
        // Whole-number tables keep quarter turns exact, where std::cos and std::sin would leave
        // tiny remainders.
        static constexpr int kCos[4] = {1, 0, -1, 0};
        static constexpr int kSin[4] = {0, 1, 0, -1};
        const int cosine = kCos[turn];
        const int sine = kSin[turn];
        // With y growing downward this turns clockwise: for a turn of 1, (1, 0) becomes (0, 1), so
        // right becomes down.
        auto rotate = [&](double dx, double dy) {
            return std::make_pair(dx * cosine - dy * sine, dx * sine + dy * cosine);  // clockwise, y down
        };
        // Centre of the picture on the map, y down.
        const auto [cx, cy] = rotate((0.5 - align->first) * w, (0.5 - align->second) * h);
        // For a 64 x 32 picture placed by its bottom-left corner at (100, 200), the offset is (32,
        // -16) and the centre (132, 184). Turned by 90 degrees the offset becomes (16, 32) and the
        // centre (116, 232).
        const double centreX = object.attribute("x").as_double() + cx;
        const double centreY = object.attribute("y").as_double() + cy;
        // A picture may hang over the room's edge, not lie beyond it (nor at no number at all).
        const double roomWidth = double(result_.level.width) * result_.level.tileSize;
        const double roomHeight = double(result_.level.height) * result_.level.tileSize;
        if (!(centreX >= -w && centreX <= roomWidth + w && centreY >= -h && centreY <= roomHeight + h)) {
            error(label + "position (" + coordinate(object.attribute("x").as_double()) + ", " +
                  coordinate(object.attribute("y").as_double()) + ") is not a number within the room of " +
                  coordinate(roomWidth) + " x " + coordinate(roomHeight));
            return std::nullopt;
        }
        // The anchor sits half a pixel right of and above the centre on an odd side.
        const double toCentreX = std::fmod(w, 2.0) != 0 ? -0.5 : 0.0;
        const double toCentreY = std::fmod(h, 2.0) != 0 ? 0.5 : 0.0;
        // The step from anchor to centre is mirrored first and turned second, like the picture
        // itself. A 5 x 5 picture centred on (102.5, 197.5) has its anchor at (103, 197) when
        // upright and at (103, 198) after a quarter turn.
        const auto [ax, ay] = rotate(mirrorX ? -toCentreX : toCentreX, mirrorY ? -toCentreY : toCentreY);

        RoomSprite sprite;
        sprite.x = static_cast<int>(std::lround(centreX - ax));
        sprite.y = static_cast<int>(std::lround(centreY - ay));
        sprite.rot90 = turn == 1;
        sprite.rot180 = turn == 2;
        sprite.rot270 = turn == 3;
        sprite.flipX = mirrorX;
        // The comparison toggles the flag on quarter turns: an unmirrored picture turned by 90
        // degrees is written with flipY 1, one mirrored top to bottom with flipY 0. Half turns
        // leave the flag alone.
        sprite.flipY = mirrorY != (turn == 1 || turn == 3);
        sprite.atlas = path.substr(0, slash + 1);
        // The 5 stands for the slash and ".png": "room/wall/lamp.png" has 18 characters and its
        // last slash at 9, which leaves 4 for "lamp". The atlas keeps its closing slash,
        // "room/wall/".
        sprite.sprite = path.substr(slash + 1, path.size() - slash - 5);
        return sprite;
    }

    // Starts each error message and gives the folder in which external tilesets are looked up.
    std::string path_;
    // Sorted by firstGid and left unchanged once readTilesets has returned; tileOf hands out
    // pointers into it.
    std::vector<Tileset> tilesets_;
    // The level may be only partly filled when errors is not empty.
    TmxResult result_;
};

}  // namespace

// A new parser for each call means that no tilesets or errors carry over from one map to the next.
TmxResult readTmx(const std::string& path) {
    return TmxParser(path).run();
}

// The map file at path is not opened here, but the external tilesets beside it are still read from
// disk.
TmxResult readTmxBytes(std::span<const std::uint8_t> bytes, const std::string& path) {
    return TmxParser(path).run(bytes);
}
