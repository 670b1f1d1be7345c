// The cats' path search three ways over the same grids and start/goal pairs: the step-by-step
// reference, the heap-based search the game runs, and a plain textbook A* with the same costs
// but no tie rules. Argument = map: 0-2 the 256 x 256 street maps, 3 a room the size of our
// largest level. One iteration runs every pair once.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <queue>
#include <string>
#include <vector>

#include "Classes/search/PathSearch.h"
#include "path_search_maps.h"
#include "tests/support/PathSearchReference.h"

namespace {

constexpr int kPairs = 24;
const char* const kStreetMaps[] = {"Berlin_0_256.map", "Boston_0_256.map", "Shanghai_0_256.map"};

std::unique_ptr<BenchGrid> loadGrid(int which) {
    if (which < 3) return readMovingAiMap(benchMapsDir() + "/" + kStreetMaps[which]);
    return makeFurnishedRoom();
}

ct::Vec2 pointOf(const AstarNode* node, const TiledMap& map) {
    return {node->tile.x * float(map.tileSize), node->tile.y * float(map.tileSize)};
}

// A* as in any textbook: g and parents in flat arrays, a std::priority_queue holding (f, cell)
// with lazy deletion of stale entries, 8 neighbours from the cell's coordinates. The cost model
// is the game's: 10 straight, 14 diagonal, the whole cost doubled on reaching a cell beside a
// blocked one, nothing at or above the bound expanded.
class TextbookSearch {
  public:
    explicit TextbookSearch(const TiledMap& map)
        : width_(map.width), height_(map.height), cells_(std::size_t(width_) * height_) {
        blocked_.resize(cells_);
        touches_.resize(cells_);
        g_.resize(cells_);
        parent_.resize(cells_);
        seen_.resize(cells_, 0);
        done_.resize(cells_, 0);
        queue_.reserve(cells_ * 2);
        for (int x = 0; x < width_; ++x) {
            for (int y = 0; y < height_; ++y) {
                const AstarNode* node = map.grid[x][y];
                blocked_[index(x, y)] = node->kind == 1;
                bool touches = false;
                for (const AstarNode* n : node->neighbours) touches = touches || n->kind == 1;
                touches_[index(x, y)] = touches;
            }
        }
    }

    // Returns the number of cells on the path (0 when none) and counts expansions.
    std::size_t search(int sx, int sy, int gx, int gy, std::vector<int>& path, std::size_t& expanded) {
        ++id_;
        queue_.clear();
        path.clear();
        const int start = index(sx, sy), goal = index(gx, gy);
        g_[start] = 0;
        parent_[start] = -1;
        seen_[start] = id_;
        queue_.push({estimate(sx, sy, gx, gy), start});
        bool found = false;
        while (!queue_.empty()) {
            const auto [f, cell] = queue_.top();
            if (f >= pathsearch::kCostBound) break;
            queue_.pop();
            if (done_[cell] == id_) continue;
            if (cell == goal) {
                found = true;
                break;
            }
            done_[cell] = id_;
            ++expanded;
            const int x = cell / height_, y = cell % height_;
            for (int dx = -1; dx <= 1; ++dx) {
                for (int dy = -1; dy <= 1; ++dy) {
                    const int nx = x + dx, ny = y + dy;
                    if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= width_ || ny >= height_) continue;
                    const int n = index(nx, ny);
                    if (blocked_[n] || done_[n] == id_) continue;
                    float c = g_[cell] + ((dx == 0 || dy == 0) ? 10.0f : 14.0f);
                    if (touches_[n]) c = c + c;
                    if (seen_[n] != id_ || c < g_[n]) {
                        seen_[n] = id_;
                        g_[n] = c;
                        parent_[n] = cell;
                        queue_.push({c + estimate(nx, ny, gx, gy), n});
                    }
                }
            }
        }
        if (found) {
            for (int cell = goal; cell >= 0; cell = parent_[cell]) path.push_back(cell);
        }
        return path.size();
    }

  private:
    struct Entry {
        float f;
        int cell;
        bool operator>(const Entry& o) const { return f > o.f; }
    };
    // std::priority_queue whose storage is kept between searches.
    struct Queue : std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> {
        void clear() { c.clear(); }
        void reserve(std::size_t n) { c.reserve(n); }
    };

    int index(int x, int y) const { return x * height_ + y; }
    static float estimate(int x, int y, int gx, int gy) {
        const int dx = std::abs(x - gx), dy = std::abs(y - gy);
        const int lo = std::min(dx, dy), hi = std::max(dx, dy);
        return float(14 * lo + 10 * (hi - lo));
    }

    int width_, height_;
    std::size_t cells_;
    std::vector<std::uint8_t> blocked_, touches_;
    std::vector<float> g_;
    std::vector<int> parent_;
    std::vector<std::uint32_t> seen_, done_;
    std::uint32_t id_ = 0;
    Queue queue_;
};

// Loads the map or marks the benchmark skipped; sets the label to the map's name.
std::unique_ptr<BenchGrid> prepare(benchmark::State& state) {
    auto grid = loadGrid(int(state.range(0)));
    if (!grid) {
        state.SkipWithError("map not found (set CRUMBTRAIL_BENCH_MAPS)");
        return nullptr;
    }
    state.SetLabel(grid->name);
    return grid;
}

void report(benchmark::State& state, std::size_t expanded, std::size_t found, std::size_t searches) {
    state.SetItemsProcessed(std::int64_t(searches));
    state.counters["expanded_per_search"] = double(expanded) / double(searches ? searches : 1);
    state.counters["found_per_search"] = double(found) / double(searches ? searches : 1);
}

// Runs the fixed pairs through one of the game's searches (both share the actor's state).
template <class Search>
void runGameSearch(benchmark::State& state) {
    auto grid = prepare(state);
    if (!grid) return;
    const auto pairs = fixedPairs(*grid, kPairs);
    Search search(grid->map);
    PathSearchState result;
    if constexpr (requires { search.reserve(result); }) search.reserve(result);
    std::size_t expanded = 0, found = 0, searches = 0;
    for (auto _ : state) {
        for (const auto& [target, actor] : pairs) {
            search.findBestWay(result, pointOf(target, grid->map), pointOf(actor, grid->map));
            benchmark::DoNotOptimize(result.path.data());
            expanded += result.closedList.size();
            found += !result.path.empty();
            ++searches;
        }
    }
    report(state, expanded, found, searches);
}

void PathSearchReference_(benchmark::State& state) {
    runGameSearch<PathSearchReference>(state);
}
void PathSearchFast_(benchmark::State& state) {
    runGameSearch<PathSearch>(state);
}

void PathSearchTextbook_(benchmark::State& state) {
    auto grid = prepare(state);
    if (!grid) return;
    const auto pairs = fixedPairs(*grid, kPairs);
    TextbookSearch search(grid->map);
    std::vector<int> path;
    path.reserve(grid->nodes.size());
    std::size_t expanded = 0, found = 0, searches = 0;
    for (auto _ : state) {
        for (const auto& [target, actor] : pairs) {
            const std::size_t length = search.search(int(target->tile.x), int(target->tile.y),
                                                     int(actor->tile.x), int(actor->tile.y), path, expanded);
            benchmark::DoNotOptimize(path.data());
            found += length > 0;
            ++searches;
        }
    }
    report(state, expanded, found, searches);
}

}  // namespace

BENCHMARK(PathSearchReference_)
    ->Name("PathSearchReference")
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.2);
BENCHMARK(PathSearchFast_)->Name("PathSearchFast")->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(PathSearchTextbook_)->Name("PathSearchTextbook")->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
