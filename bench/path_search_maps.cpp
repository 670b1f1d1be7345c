/*
 * Turns text maps into the grids the path searches run on, and picks the cells to search between.
 * The map reader and the room maker both reduce their map to equal-length rows of '.' and '#', top
 * row first, and hand them to one builder that makes the nodes. fixedPairs then draws from the
 * finished grid, so its pairs depend on the order in which the builder stored the nodes as well as
 * on the seed.
 */
#include "path_search_maps.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

namespace {

// Needs at least one row, and every row as long as the first, since the width is taken from
// rows.front() alone.
std::unique_ptr<BenchGrid> gridFromRows(std::string name, const std::vector<std::string>& rows) {
    auto grid = std::make_unique<BenchGrid>();
    grid->name = std::move(name);
    TiledMap& map = grid->map;
    map.tileSize = 64;
    map.height = static_cast<int>(rows.size());
    map.width = static_cast<int>(rows.front().size());
    map.grid.assign(map.width, std::vector<AstarNode*>(map.height, nullptr));
    // Column by column, as the level reader's records come, so nodes lie in memory the same way.
    for (int c = 0; c < map.width; ++c) {
        for (int r = 0; r < map.height; ++r) {
            auto node = std::make_unique<AstarNode>();
            // Rows run top down but tile y runs upwards, so the row index is flipped: with 20
            // rows, r = 0 reads rows[19], the bottom line.
            node->kind = rows[map.height - 1 - r][c] == '#' ? 1 : 0;
            node->tile = {float(c), float(r)};
            map.grid[c][r] = node.get();
            grid->nodes.push_back(std::move(node));
        }
    }
    map.prepareAstarNode();
    return grid;
}

}  // namespace

std::string benchMapsDir() {
    if (const char* dir = std::getenv("CRUMBTRAIL_BENCH_MAPS"); dir && *dir) return dir;
    return CRUMBTRAIL_BENCH_MAPS;
}

std::unique_ptr<BenchGrid> readMovingAiMap(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "bench: cannot open map %s\n", path.c_str());
        return nullptr;
    }
    std::string word, type;
    int height = -1, width = -1;
    in >> word >> type;
    // Each keyword is read only if the one before it matched, so a wrong one stays in word and
    // fails the combined check below.
    if (word == "type") in >> word >> height;
    if (word == "height") in >> word >> width;
    if (word != "width" || height <= 0 || width <= 0 || !(in >> word) || word != "map") {
        std::fprintf(stderr, "bench: %s: expected the type, height, width and map header lines\n",
                     path.c_str());
        return nullptr;
    }
    std::vector<std::string> rows;
    std::string line;
    // Takes the rest of the "map" line; otherwise the first row read would be empty and fail the
    // width check.
    std::getline(in, line);
    for (int r = 0; r < height; ++r) {
        if (!std::getline(in, line)) {
            std::fprintf(stderr, "bench: %s: map ends at line %d of %d\n", path.c_str(), r + 1, height);
            return nullptr;
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (int(line.size()) != width) {
            std::fprintf(stderr, "bench: %s: map line %d has %zu cells, expected %d\n", path.c_str(), r + 1,
                         line.size(), width);
            return nullptr;
        }
        for (char& ch : line) {
            if (ch == '.' || ch == 'G' || ch == 'S') {
                ch = '.';
            } else if (ch == '@' || ch == 'O' || ch == 'T' || ch == 'W') {
                ch = '#';
            } else {
                std::fprintf(stderr, "bench: %s: map line %d holds '%c'\n", path.c_str(), r + 1, ch);
                return nullptr;
            }
        }
        rows.push_back(line);
    }
    const auto slash = path.find_last_of('/');
    return gridFromRows(path.substr(slash == std::string::npos ? 0 : slash + 1), rows);
}

std::unique_ptr<BenchGrid> makeFurnishedRoom() {
    const int w = 30, h = 20;
    std::vector<std::string> rows(h, std::string(w, '.'));
    for (int x = 0; x < w; ++x) rows[0][x] = rows[h - 1][x] = '#';
    for (int y = 0; y < h; ++y) rows[y][0] = rows[y][w - 1] = '#';
    // A partition wall with two doorways, then tables, sofas and cupboards.
    for (int y = 1; y < h - 1; ++y) {
        if (y != 4 && y != 14) rows[y][17] = '#';
    }
    std::mt19937 rng(1234);
    for (int piece = 0; piece < 14; ++piece) {
        const int pw = 1 + int(rng() % 3), ph = 1 + int(rng() % 2);
        // A piece 3 wide gets x0 from 2 to 24, so it ends at column 26 at most. Pieces may
        // overlap.
        const int x0 = 2 + int(rng() % (w - 4 - pw)), y0 = 2 + int(rng() % (h - 4 - ph));
        for (int y = y0; y < y0 + ph; ++y) {
            for (int x = x0; x < x0 + pw; ++x) rows[y][x] = '#';
        }
    }
    return gridFromRows("furnished room 30x20", rows);
}

std::vector<std::pair<AstarNode*, AstarNode*>> fixedPairs(const BenchGrid& grid, int count) {
    std::vector<AstarNode*> open;
    for (const auto& node : grid.nodes) {
        if (node->kind != 1) open.push_back(node.get());
    }
    std::mt19937 rng(77);
    std::vector<std::pair<AstarNode*, AstarNode*>> pairs;
    // Without open cells the result is empty, and the modulo by zero is never reached. A pair may
    // hold the same cell twice, and nothing here checks that a path joins the two.
    for (int i = 0; i < count && !open.empty(); ++i) {
        AstarNode* a = open[rng() % open.size()];
        AstarNode* b = open[rng() % open.size()];
        pairs.emplace_back(a, b);
    }
    return pairs;
}
