// The cats' path search: the step-by-step search on hand-made maps whose answers are worked
// out by hand, and the heap-based search the game runs checked against it on random maps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "Classes/search/PathSearch.h"
#include "engine/core/Log.h"
#include "tests/support/PathSearchReference.h"

// Readable cells in failure messages.
void PrintTo(const CellPath::Cell& cell, std::ostream* os) {
    *os << "(" << cell.column << "," << cell.row << ")";
}

namespace {

constexpr int kTile = 64;
using Cell = CellPath::Cell;

// A map built from text rows, top row first: '#' blocked, ',' slow floor, digits other kinds,
// anything else open floor. Owns its nodes; the TiledMap only points at them.
struct TextMap {
    TiledMap map;
    std::vector<std::unique_ptr<AstarNode>> nodes;

    explicit TextMap(const std::vector<std::string>& rows) {
        map.tileSize = kTile;
        map.height = static_cast<int>(rows.size());
        map.width = static_cast<int>(rows.front().size());
        map.grid.assign(map.width, std::vector<AstarNode*>(map.height, nullptr));
        for (int c = 0; c < map.width; ++c) {
            for (int r = 0; r < map.height; ++r) {
                const char ch = rows[map.height - 1 - r][c];
                auto node = std::make_unique<AstarNode>();
                node->kind = ch == '#' ? 1 : ch == ',' ? 3 : (ch >= '0' && ch <= '9') ? ch - '0' : 0;
                node->tile = {float(c), float(r)};
                map.grid[c][r] = node.get();
                nodes.push_back(std::move(node));
            }
        }
        map.prepareAstarNode();
    }
    AstarNode* at(Cell cell) { return map.grid[cell.column][cell.row]; }
};

// A point inside a cell's tile, near one of its borders so the cell rule is exercised.
ct::Vec2 pointIn(Cell cell, float dx = 5, float dy = 29) {
    return {float(cell.column * kTile) + dx, float(cell.row * kTile) + dy};
}

Cell cellOf(const AstarNode* node) {
    return {int(node->tile.x), int(node->tile.y)};
}

std::vector<Cell> cellsOf(const std::vector<AstarNode*>& nodes) {
    std::vector<Cell> cells;
    for (const AstarNode* node : nodes) cells.push_back(cellOf(node));
    return cells;
}

std::string show(const std::vector<Cell>& cells) {
    std::string text;
    for (const Cell& c : cells) text += "(" + std::to_string(c.column) + "," + std::to_string(c.row) + ")";
    return text.empty() ? "none" : text;
}

// Runs one search the reference way or the game's way on a map of its own.
struct Searcher {
    TextMap grid;
    bool fast;
    PathSearchReference reference{grid.map};
    PathSearch game{grid.map};

    Searcher(const std::vector<std::string>& rows, bool fastSearch) : grid(rows), fast(fastSearch) {}
    void run(PathSearchState& state, ct::Vec2 target, ct::Vec2 actor) {
        if (fast) {
            game.findBestWay(state, target, actor);
        } else {
            reference.findBestWay(state, target, actor);
        }
    }
};

std::string cellText(const AstarNode* node) {
    if (!node) return "null";
    return show({cellOf(node)});
}

const char* nameOf(bool fast) {
    return fast ? "fast" : "reference";
}

// ---------------------------------------------------------------------------------------------
// Hand-worked cases, run through both searches.

struct EdgeCase {
    const char* name;
    std::vector<std::string> rows;
    Cell actor;
    Cell target;
    std::vector<Cell> path;  // actor's cell first
};

std::string corridor(int cells) {
    return std::string(cells, '.');
}
std::string wallRow(int cells) {
    return std::string(cells, '#');
}
// The cells of one row from column `from` to column `to`, both included.
std::vector<Cell> alongRow(int row, int from, int to) {
    std::vector<Cell> cells;
    for (int c = from;; c += from < to ? 1 : -1) {
        cells.push_back({c, row});
        if (c == to) return cells;
    }
}

const std::vector<EdgeCase>& edgeCases() {
    static const std::vector<EdgeCase> cases = {
        {"one cell", {"."}, {0, 0}, {0, 0}, {{0, 0}}},
        {"target is the actor's cell", {"...", "...", "..."}, {1, 1}, {1, 1}, {{1, 1}}},
        {"diagonal line in open floor",
         {".......", ".......", ".......", ".......", ".......", ".......", "......."},
         {5, 5},
         {1, 1},
         {{5, 5}, {4, 4}, {3, 3}, {2, 2}, {1, 1}}},
        // From (0,0): (1,0) and (1,1) both reach f 24; (1,0) entered first, is expanded first and
        // gives (2,1) its parent; (1,1) then offers the same 24, which is not an improvement.
        {"equal f: first entry wins, equal cost keeps the parent",
         {"...", "..."},
         {2, 1},
         {0, 0},
         {{2, 1}, {1, 0}, {0, 0}}},
        {"diagonal squeeze between two blocked cells", {"#.", ".#"}, {1, 1}, {0, 0}, {{1, 1}, {0, 0}}},
        {"target on a blocked cell", {"#.."}, {2, 0}, {0, 0}, {{2, 0}, {1, 0}, {0, 0}}},
        {"goal walled off", {".#."}, {2, 0}, {0, 0}, {}},
        // Along a one-wide corridor every step doubles: the 16th cell is priced past the bound
        // and never expanded, but as the goal it was linked when opened, so the path stands.
        {"corridor: goal opened past the bound keeps its link",
         {wallRow(17), corridor(17), wallRow(17)},
         {16, 1},
         {0, 1},
         alongRow(1, 16, 0)},
        {"corridor: one cell more is priced out",
         {wallRow(18), corridor(18), wallRow(18)},
         {17, 1},
         {0, 1},
         {}},
    };
    return cases;
}

TEST(PathSearch, HandWorkedMaps) {
    for (const bool fast : {false, true}) {
        for (const EdgeCase& c : edgeCases()) {
            Searcher s(c.rows, fast);
            PathSearchState state;
            s.run(state, pointIn(c.target), pointIn(c.actor));
            EXPECT_EQ(show(cellsOf(state.path)), show(c.path)) << nameOf(fast) << ": " << c.name;
            EXPECT_EQ(state.goalNode, s.grid.at(c.actor)) << nameOf(fast) << ": " << c.name;
        }
    }
}

TEST(PathSearch, TieCaseExpandsInEntryOrder) {
    for (const bool fast : {false, true}) {
        Searcher s({"...", "..."}, fast);
        PathSearchState state;
        s.run(state, pointIn({0, 0}), pointIn({2, 1}));
        EXPECT_EQ(show(cellsOf(state.closedList)), show({{0, 0}, {1, 0}, {1, 1}})) << nameOf(fast);
        EXPECT_EQ(state.currentNode, s.grid.at({2, 1})) << nameOf(fast);
    }
}

TEST(PathSearch, StepBesideABlockedCellDoublesTheCostSoFar) {
    // (1,1) is a diagonal step from the start beside both walls: (0 + 14) * 2 = 28. From it,
    // (1,2) straight up, beside (0,1): (28 + 10) * 2 = 76, and (2,0) across, beside (1,0):
    // (28 + 14) * 2 = 84; (2,2) touches nothing: 28 + 14 = 42, and the goal 42 + 14 = 56.
    for (const bool fast : {false, true}) {
        Searcher s({"....", "....", "#...", ".#.."}, fast);
        PathSearchState state;
        s.run(state, pointIn({0, 0}), pointIn({3, 3}));
        ASSERT_EQ(show(cellsOf(state.path)), show({{3, 3}, {2, 2}, {1, 1}, {0, 0}})) << nameOf(fast);
        EXPECT_EQ(s.grid.at({1, 1})->g, 28.0f) << nameOf(fast);
        EXPECT_EQ(s.grid.at({1, 2})->g, 76.0f) << nameOf(fast);
        EXPECT_EQ(s.grid.at({2, 0})->g, 84.0f) << nameOf(fast);
        EXPECT_EQ(s.grid.at({2, 2})->g, 42.0f) << nameOf(fast);
        EXPECT_EQ(s.grid.at({3, 3})->g, 56.0f) << nameOf(fast);
        EXPECT_EQ(s.grid.at({2, 2})->h, 14.0f) << nameOf(fast);
        EXPECT_EQ(s.grid.at({2, 2})->f, 56.0f) << nameOf(fast);
    }
}

TEST(PathSearch, DetourThroughOpenFloorBeatsANarrowCorridor) {
    const std::vector<std::string> rows = {
        "...............", "...............", "...............", "...............",
        "..#####.#####..", "..#####.#####..", "..#####.#####..", "...............",
        "...............", "...............", "...............",
    };
    for (const bool fast : {false, true}) {
        Searcher s(rows, fast);
        PathSearchState state;
        s.run(state, pointIn({7, 0}), pointIn({7, 10}));
        ASSERT_FALSE(state.path.empty()) << nameOf(fast);
        EXPECT_GT(state.path.size(), 11u) << nameOf(fast);
        for (std::size_t i = 0; i < state.path.size(); ++i) {
            const Cell cell = cellOf(state.path[i]);
            EXPECT_NE(state.path[i]->kind, 1) << nameOf(fast);
            EXPECT_FALSE(cell.column == 7 && cell.row >= 3 && cell.row <= 7)
                << nameOf(fast) << " goes through the corridor: " << show(cellsOf(state.path));
            if (i > 0) {
                const Cell prev = cellOf(state.path[i - 1]);
                EXPECT_LE(std::abs(prev.column - cell.column), 1);
                EXPECT_LE(std::abs(prev.row - cell.row), 1);
            }
        }
    }
}

TEST(PathSearch, PointsOffTheGridGiveNoPath) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<ct::Vec2> outside = {
        {-70, 10}, {10, -70}, {3 * kTile, 10}, {10, 2 * kTile}, {nan, 10}, {1e30f, 10},
    };
    for (const bool fast : {false, true}) {
        Searcher s({"...", "..."}, fast);
        PathSearchState state;
        for (const ct::Vec2 p : outside) {
            for (const bool pointIsTarget : {false, true}) {
                ct::LogCapture log;
                state.path.push_back(s.grid.at({0, 0}));
                if (pointIsTarget) {
                    s.run(state, p, pointIn({1, 1}));
                } else {
                    s.run(state, pointIn({1, 1}), p);
                }
                EXPECT_TRUE(state.path.empty()) << nameOf(fast) << " at " << p.x << "," << p.y;
                EXPECT_TRUE(state.closedList.empty()) << nameOf(fast);
                EXPECT_TRUE(log.contains("outside the 3x2 grid")) << nameOf(fast);
            }
        }
        // Just below zero lies in the first tile, which is on the grid.
        s.run(state, {-10, -10}, pointIn({2, 1}));
        EXPECT_EQ(show(cellsOf(state.path)), show({{2, 1}, {1, 0}, {0, 0}})) << nameOf(fast);
    }
}

TEST(PathSearch, LoopInLeftOverParentsEndsWithoutPath) {
    // The goal is walled off, so the path is built from links an earlier search left; here
    // they run in a circle.
    for (const bool fast : {false, true}) {
        Searcher s({"..#..."}, fast);
        s.grid.at({4, 0})->parent = s.grid.at({5, 0});
        s.grid.at({5, 0})->parent = s.grid.at({3, 0});
        s.grid.at({3, 0})->parent = s.grid.at({4, 0});
        ct::LogCapture log;
        PathSearchState state;
        s.run(state, pointIn({0, 0}), pointIn({4, 0}));
        EXPECT_TRUE(state.path.empty()) << nameOf(fast);
        EXPECT_TRUE(log.contains("parent links loop")) << nameOf(fast);
    }
}

TEST(PathSearch, LinksLeftByAnEarlierSearchCanCompleteThePath) {
    // A 21-cell corridor. The first search (target at cell 10) links cells 20..11 back to 10.
    // The second, from cell 0, is priced out at cell 16 and never reaches the goal, but it
    // re-links cell 10 towards 0, so the old links from the goal now lead to the start.
    const std::vector<std::string> rows = {wallRow(21), corridor(21), wallRow(21)};
    for (const bool fast : {false, true}) {
        Searcher s(rows, fast);
        PathSearchState state;
        s.run(state, pointIn({10, 1}), pointIn({20, 1}));
        ASSERT_EQ(state.path.size(), 11u) << nameOf(fast);
        s.run(state, pointIn({0, 1}), pointIn({20, 1}));
        EXPECT_EQ(state.currentNode, nullptr) << nameOf(fast);
        EXPECT_EQ(state.closedList.size(), 16u) << nameOf(fast);
        EXPECT_EQ(show(cellsOf(state.path)), show(alongRow(1, 20, 0))) << nameOf(fast);
    }
}

TEST(PathSearch, CellPricedPastTheBoundThenImprovedIsStillExpanded) {
    // The corridor brings the cost to just under the bound as the room on the right opens, so
    // there some cells are first offered at an f past the bound and only later, from a better
    // neighbour, under it. They must then be expanded like any other.
    const std::vector<std::string> rows = {
        "............###########................", "............###########................",
        "............###########................", "............###########................",
        "............#####............#.........", ".................######......#....###..",
        "............###########......#....###..", "............###########......#....###..",
        "............###########...###.....###..", "............###########...###..........",
        "............###########................",
    };
    Searcher reference(rows, false), fast(rows, true);
    PathSearchState r, f;
    reference.run(r, pointIn({0, 6}), pointIn({28, 4}));
    fast.run(f, pointIn({0, 6}), pointIn({28, 4}));
    EXPECT_EQ(r.path.size(), 29u);
    EXPECT_EQ(cellText(f.currentNode), cellText(r.currentNode));
    EXPECT_EQ(r.closedList.size(), 165u);
    EXPECT_EQ(show(cellsOf(f.closedList)), show(cellsOf(r.closedList)));
    EXPECT_EQ(show(cellsOf(f.path)), show(cellsOf(r.path)));
}

TEST(PathSearch, SearchesDoNotGrowTheActorsLists) {
    TextMap grid({"..........", "....##....", "....#.....", ".........."});
    PathSearch search(grid.map);
    PathSearchState state;
    search.reserve(state);
    const auto* closed = state.closedList.data();
    const auto* path = state.path.data();
    for (int i = 0; i < 40; ++i) {
        search.findBestWay(state, pointIn({i % 10, i % 4}), pointIn({9 - i % 10, 3 - i % 4}));
        EXPECT_EQ(state.closedList.data(), closed);
        EXPECT_EQ(state.path.data(), path);
    }
}

TEST(PathSearch, MapWithAMissingCellRefusesEverySearch) {
    TextMap grid({"...", "..."});
    grid.map.grid[1][0] = nullptr;
    ct::LogCapture log;
    PathSearch search(grid.map);
    EXPECT_TRUE(log.contains("every search fails"));
    PathSearchState state;
    search.findBestWay(state, pointIn({0, 0}), pointIn({2, 1}));
    EXPECT_TRUE(state.path.empty());
    EXPECT_TRUE(state.closedList.empty());
}

TEST(PathSearch, CellPathForTheLevelTool) {
    TextMap grid({"...", "..."});
    const auto found = findCellPath(grid.map, {2, 1}, {0, 0});
    ASSERT_TRUE(found);
    EXPECT_EQ(show(found->cells), show({{2, 1}, {1, 0}, {0, 0}}));
    EXPECT_EQ(found->expanded, 3u);

    TextMap walled({".#."});
    const auto none = findCellPath(walled.map, {2, 0}, {0, 0});
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->cells.empty());
    EXPECT_EQ(none->expanded, 1u);

    EXPECT_FALSE(findCellPath(grid.map, {3, 0}, {0, 0}));
    EXPECT_FALSE(findCellPath(grid.map, {0, 0}, {0, -1}));
}

// ---------------------------------------------------------------------------------------------
// The game's search against the reference on random maps.

class MapMaker {
  public:
    explicit MapMaker(std::uint32_t seed) : rng_(seed) {}

    int below(int n) { return int(rng_() % std::uint32_t(n)); }
    bool chance(int percent) { return below(100) < percent; }

    std::vector<std::string> make() {
        const int w = 1 + below(34);
        const int h = 1 + below(26);
        std::vector<std::string> rows(h, std::string(w, '.'));
        switch (below(4)) {
            case 0:
                scatter(rows, 5 + below(40));
                break;
            case 1:
                rooms(rows);
                break;
            case 2:
                maze(rows);
                break;
            default:
                furniture(rows);
                break;
        }
        for (auto& row : rows) {
            for (char& ch : row) {
                if (ch != '#' && chance(5)) ch = chance(50) ? ',' : '5';
            }
        }
        return rows;
    }

  private:
    void scatter(std::vector<std::string>& rows, int percent) {
        for (auto& row : rows) {
            for (char& ch : row) ch = chance(percent) ? '#' : '.';
        }
    }
    void rooms(std::vector<std::string>& rows) {
        const int h = int(rows.size()), w = int(rows[0].size());
        const int step = 3 + below(5);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                if (x % step == 0 || y % step == 0) rows[y][x] = '#';
            }
        }
        // Doors: knock holes in the walls.
        for (int i = 0; i < w * h / 6; ++i) rows[below(h)][below(w)] = '.';
    }
    void maze(std::vector<std::string>& rows) {
        const int h = int(rows.size()), w = int(rows[0].size());
        for (auto& row : rows) row.assign(w, '#');
        int x = below(w), y = below(h);
        for (int i = 0; i < w * h * 2; ++i) {
            rows[y][x] = '.';
            const int dir = below(4);
            x = std::clamp(x + (dir == 0) - (dir == 1), 0, w - 1);
            y = std::clamp(y + (dir == 2) - (dir == 3), 0, h - 1);
        }
    }
    void furniture(std::vector<std::string>& rows) {
        const int h = int(rows.size()), w = int(rows[0].size());
        for (int i = below(8); i > 0; --i) {
            const int x0 = below(w), y0 = below(h), x1 = std::min(w, x0 + 1 + below(4)),
                      y1 = std::min(h, y0 + 1 + below(3));
            for (int y = y0; y < y1; ++y) {
                for (int x = x0; x < x1; ++x) rows[y][x] = '#';
            }
        }
    }

    std::mt19937 rng_;
};

// Every node of the two copies carries the same values.
void expectSameNodes(TextMap& a, TextMap& b, const std::string& where) {
    for (int c = 0; c < a.map.width; ++c) {
        for (int r = 0; r < a.map.height; ++r) {
            const AstarNode* x = a.map.grid[c][r];
            const AstarNode* y = b.map.grid[c][r];
            const bool sameParent = (x->parent == nullptr) == (y->parent == nullptr) &&
                                    (!x->parent || x->parent->tile == y->parent->tile);
            if (x->g == y->g && x->f == y->f && x->h == y->h && sameParent && !x->open && !x->closed &&
                !y->open && !y->closed) {
                continue;
            }
            FAIL() << where << " cell " << show({{c, r}}) << ": g " << x->g << "/" << y->g << " f " << x->f
                   << "/" << y->f << " h " << x->h << "/" << y->h << " parent " << cellText(x->parent) << "/"
                   << cellText(y->parent) << " flags " << x->open << x->closed << y->open << y->closed;
        }
    }
}

// Off-grid points are logged; keeps those lines out of the test output.
struct QuietLog {
    ct::LogCapture capture;
    QuietLog() { ct::setLogToStderr(false); }
    ~QuietLog() { ct::setLogToStderr(true); }
};

TEST(PathSearch, GameSearchMatchesReferenceOnRandomMaps) {
    QuietLog quiet;
    MapMaker maker(20240611);
    int pathsFound = 0, searches = 0, linkedByOldValues = 0, longSearches = 0;
    for (int m = 0; m < 400; ++m) {
        const auto rows = maker.make();
        TextMap refGrid(rows), fastGrid(rows);
        PathSearchReference reference(refGrid.map);
        PathSearch game(fastGrid.map);
        // Several cats share each grid, as in a level.
        PathSearchState refStates[3], fastStates[3];
        const int w = refGrid.map.width, h = refGrid.map.height;
        for (int i = 0; i < 24; ++i) {
            auto point = [&] {
                if (maker.chance(2)) return ct::Vec2{-float(kTile) * 2, 10};
                return pointIn({maker.below(w), maker.below(h)}, float(maker.below(kTile)),
                               float(maker.below(kTile)));
            };
            const ct::Vec2 target = point();
            const ct::Vec2 actor = maker.chance(5) ? target : point();
            const int cat = maker.below(3);
            PathSearchState& rs = refStates[cat];
            PathSearchState& fs = fastStates[cat];
            reference.findBestWay(rs, target, actor);
            game.findBestWay(fs, target, actor);
            const std::string where = "map " + std::to_string(m) + " search " + std::to_string(i);
            ASSERT_EQ(cellsOf(fs.path), cellsOf(rs.path)) << where;
            ASSERT_EQ(cellsOf(fs.closedList), cellsOf(rs.closedList)) << where;
            ASSERT_EQ(cellText(fs.currentNode), cellText(rs.currentNode)) << where;
            ASSERT_EQ(cellText(fs.goalNode), cellText(rs.goalNode)) << where;
            expectSameNodes(refGrid, fastGrid, where);
            if (HasFatalFailure()) return;
            ++searches;
            pathsFound += !rs.path.empty();
            if (!rs.path.empty() && !rs.currentNode) ++linkedByOldValues;
            if (rs.closedList.size() > 60) ++longSearches;
        }
    }
    // The maps must give both outcomes plenty of times, paths completed by old links and long
    // searches, or the comparison proves little.
    EXPECT_GT(pathsFound, searches / 4);
    EXPECT_LT(pathsFound, searches * 9 / 10);
    EXPECT_GT(linkedByOldValues, 0);
    EXPECT_GT(longSearches, searches / 10);
}

}  // namespace
