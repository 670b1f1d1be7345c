/*
 * Checks a map's grid once, packs it into neighbour masks and then runs A* over cell numbers
 * instead of node pointers. A search stamps the cells it reaches, takes them from a heap in order
 * of f, and at the end writes costs and parent links to the map's nodes, from which buildPath
 * reads the path. The masks are taken in the constructor alone, so a cell blocked or opened
 * afterwards goes unnoticed by that object. Marks, heap and nodes are reused, so two searches on
 * one map must not overlap.
 */
#include "Classes/search/PathSearch.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/core/Log.h"

namespace pathsearch {

AstarNode* nodeAtCell(const TiledMap& map, int column, int row) {
    return map.nodeAt(column, row);
}

AstarNode* nodeAt(const TiledMap& map, ct::Vec2 p) {
    return map.nodeAt(map.cellOf(p));
}

// goal must not be null and path has to come in empty. The size is tested before each step: on a 3
// by 3 grid, a ninth node that still has a parent means a loop. When goal is start itself, its
// parent is null and the path is that one cell.
void buildPath(std::vector<AstarNode*>& path, AstarNode* goal, const AstarNode* start,
               std::size_t cellCount) {
    path.push_back(goal);
    while (path.back()->parent) {
        if (path.size() >= cellCount) {
            // More links than cells: the walk has come back on itself.
            ct::logf("VELL path search: parent links loop at (%g, %g); no path", double(goal->tile.x),
                     double(goal->tile.y));
            path.clear();
            return;
        }
        path.push_back(path.back()->parent);
    }
    // A goal this search did not reach keeps the parent of an earlier one, so its links may end at
    // some other start.
    if (path.back() != start) path.clear();
}

}  // namespace pathsearch

namespace {

// The eight neighbours in the map's order, and what a step to each costs.
constexpr int kDx[8] = {-1, -1, -1, 1, 1, 1, 0, 0};
// Index k names the same neighbour here, in the bits of walkable_ and touches_ and in the offsets
// of findBestWay, so the tables change together or not at all.
constexpr int kDy[8] = {0, -1, 1, 0, -1, 1, -1, 1};
constexpr float kStepCost[8] = {10, 14, 14, 10, 14, 14, 10, 10};

}  // namespace

PathSearch::PathSearch(TiledMap& map) : map_(map) {
    const int width = map.width, height = map.height;
    bool usable = width > 0 && height > 0 && std::int64_t(width) * height < (std::int64_t(1) << 30) &&
                  map.grid.size() == std::size_t(width);
    for (std::size_t x = 0; usable && x < map.grid.size(); ++x)
        usable = map.grid[x].size() == std::size_t(height);
    std::vector<AstarNode*> nodes;
    std::vector<std::uint8_t> walkable, touches;
    const std::size_t rows = usable ? std::size_t(height) : 0;
    if (usable) {
        nodes.reserve(std::size_t(width) * rows);
        walkable.resize(std::size_t(width) * rows);
        touches.resize(std::size_t(width) * rows);
    }
    // The compact grid stands for the nodes' own neighbour lists, so check they are the ones
    // the map builds: the existing cells around each one, in the fixed order.
    for (int x = 0; usable && x < width; ++x) {
        for (int y = 0; usable && y < height; ++y) {
            const AstarNode* node = map.cellAt(x, y);
            usable = node && node->tile.x == float(x) && node->tile.y == float(y);
            std::size_t next = 0;
            for (int k = 0; usable && k < 8; ++k) {
                const int nx = x + kDx[k], ny = y + kDy[k];
                if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                // Neighbours off the grid take no place in the list: cell (0, 0) of a larger map
                // must list just right, right-up and up, that is k = 3, 5 and 7.
                usable = next < node->neighbours.size() && node->neighbours[next++] == map.cellAt(nx, ny);
            }
            usable = usable && next == node->neighbours.size();
            if (usable) nodes.push_back(map.cellAt(x, y));
        }
    }
    if (!usable) {
        if (width > 0 || height > 0) {
            ct::logf(
                "VELL path search: the %dx%d map's cells or neighbour lists are not in order; every "
                "search fails",
                width, height);
        }
        return;
    }

    height_ = height;
    nodes_ = std::move(nodes);
    walkable_ = std::move(walkable);
    touches_ = std::move(touches);
    // Only walls on the grid make a step dear; the room's edge does not.
    auto blockedAt = [&](int x, int y) { return map.contains(x, y) && map.blocked(x, y); };
    auto touchesBlocked = [&](int x, int y) {
        for (int k = 0; k < 8; ++k) {
            if (blockedAt(x + kDx[k], y + kDy[k])) return true;
        }
        return false;
    };
    std::size_t links = 0;
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            std::uint8_t walk = 0, touch = 0;
            for (int k = 0; k < 8; ++k) {
                const int nx = x + kDx[k], ny = y + kDy[k];
                // Diagonal steps are judged by their end cell alone, so one may pass a wall's
                // corner; that wall then adjoins the end cell, which makes the step dear. Blocked
                // cells get a mask too: a search can leave a blocked start but not step into a
                // blocked goal.
                if (nx < 0 || ny < 0 || nx >= width || ny >= height || blockedAt(nx, ny)) continue;
                walk |= std::uint8_t(1u << k);
                ++links;
                if (touchesBlocked(nx, ny)) touch |= std::uint8_t(1u << k);
            }
            walkable_[std::size_t(x) * rows + std::size_t(y)] = walk;
            touches_[std::size_t(x) * rows + std::size_t(y)] = touch;
        }
    }
    marks_.resize(nodes_.size());
    parent_.resize(nodes_.size());
    cellByOrder_.resize(nodes_.size());
    // The start's key, then at most one key per link of each node expanded (a first entry or
    // an improvement): the heap never needs more room than that.
    heap_.reserve(links + 1);
}

void PathSearch::reserve(PathSearchState& state) const {
    state.closedList.reserve(nodes_.size());
    state.path.reserve(nodes_.size());
}

void PathSearch::findBestWay(PathSearchState& state, ct::Vec2 target, ct::Vec2 actorPoint) {
    if (nodes_.empty()) {
        findBestWay(state, nullptr, nullptr);
        return;
    }
    AstarNode* start = pathsearch::nodeAt(map_, target);
    AstarNode* goal = pathsearch::nodeAt(map_, actorPoint);
    if (!start || !goal) {
        ct::logf("VELL path search: %s (%g, %g) lies outside the %dx%d grid", start ? "actor" : "target",
                 double(start ? actorPoint.x : target.x), double(start ? actorPoint.y : target.y), map_.width,
                 map_.height);
    }
    // Called even with a null node, because that call clears the path and lists left in state by
    // the previous search.
    findBestWay(state, start, goal);
}

void PathSearch::findBestWay(PathSearchState& state, AstarNode* start, AstarNode* goal) {
    state.openList.clear();
    state.closedList.clear();
    state.path.clear();
    state.goalNode = start ? goal : nullptr;
    state.currentNode = nullptr;
    if (!start || !goal || nodes_.empty()) return;
    const auto cellOf = [&](const AstarNode* node) {
        return std::uint32_t(node->tile.x) * std::uint32_t(height_) + std::uint32_t(node->tile.y);
    };
    const std::uint32_t startCell = cellOf(start);
    const std::uint32_t goalCell = cellOf(goal);
    if (startCell >= nodes_.size() || nodes_[startCell] != start || goalCell >= nodes_.size() ||
        nodes_[goalCell] != goal) {
        ct::logLine("VELL path search: node of another map");
        state.goalNode = nullptr;
        return;
    }
    reserve(state);

    if (++search_ >= 0x7fffffffu) {
        // Once in two billion searches the numbers run out; forget every old mark.
        for (CellMarks& m : marks_) m.stamp = 0;
        search_ = 1;
    }
    // Search 5 stamps open cells 10 and expanded ones 11; the 8 and 9 left by search 4 then read
    // as not reached.
    const std::uint32_t open = search_ * 2;
    const std::uint32_t expanded = open + 1;
    const int height = height_;
    std::uint32_t order = 0;
    heap_.clear();

    CellMarks& first = marks_[startCell];
    first = {open, order, 0, 0};
    cellByOrder_[order] = startCell;
    push(0, order++);

    const int goalColumn = int(goalCell) / height;
    const int goalRow = int(goalCell) % height;
    // With height 10, cell (3, 4) is 34 and right-down, k = 4, adds 9 to give 43, which is (4, 3).
    // At a column's end the sum would land in another column, but the walkable bit is clear there.
    const int offsets[8] = {-height, -height - 1, -height + 1, height, height - 1, height + 1, -1, 1};
    AstarNode* current = nullptr;
    // Only nodes priced under the bound get keys, so an empty heap is the end of the search
    // without reaching the goal.
    while (!heap_.empty()) {
        const std::uint32_t cell = cellByOrder_[std::uint32_t(popBest())];
        CellMarks& here = marks_[cell];
        if (here.stamp == expanded) continue;  // a key left behind by an improvement
        // The search ends when the goal is taken out, not when it is first reached, as a cheaper
        // way may turn up while it waits. The goal is therefore not in closedList.
        if (cell == goalCell) {
            current = goal;
            break;
        }
        here.stamp = expanded;
        state.closedList.push_back(nodes_[cell]);

        const float g = here.g;
        const int x = int(cell) / height;
        const int y = int(cell) % height;
        const unsigned touch = touches_[cell];
        // Clearing the lowest set bit each time visits neighbours in rising k, which fixes their
        // entry order and with it the ties in f.
        for (unsigned walk = walkable_[cell]; walk != 0; walk &= walk - 1) {
            const int k = __builtin_ctz(walk);
            const std::uint32_t n = std::uint32_t(int(cell) + offsets[k]);
            CellMarks& m = marks_[n];
            if (m.stamp == expanded) continue;
            float c = g + kStepCost[k];
            // The whole sum doubles, not just the step: g = 50 and a diagonal give 64, then 128.
            // Sixteen straight steps in a row beside walls, starting from 0, reach 1310700, past
            // kCostBound.
            if (touch >> k & 1) c = c + c;
            if (m.stamp != open) {
                const int dx = std::abs(x + kDx[k] - goalColumn);
                const int dy = std::abs(y + kDy[k] - goalRow);
                const int lo = dx < dy ? dx : dy;
                const int hi = dx < dy ? dy : dx;
                // For a goal 3 columns and 5 rows away: 3 diagonal steps and 2 straight ones, 42 +
                // 20 = 62.
                const float h = static_cast<float>(14 * lo + 10 * (hi - lo));
                const float f = c + h;
                m = {open, order, c, h};
                parent_[n] = cell;
                cellByOrder_[order] = n;
                // A cell at or over the bound still gets its mark, parent and order, so writeBack
                // covers it; only the key is withheld, and a cheaper way found later can supply
                // one.
                if (f < pathsearch::kCostBound) push(f, order);
                ++order;
            } else if (c < m.g) {
                const float f = c + m.h;
                m.g = c;
                parent_[n] = cell;
                if (f < pathsearch::kCostBound) push(f, m.order);
            }
        }
    }
    state.currentNode = current;
    // Has to run before buildPath, which follows the parents on the nodes, not parent_.
    writeBack(order);
    pathsearch::buildPath(state.path, goal, start, nodes_.size());
}

// Copies the values of the first reached entries of cellByOrder_ to the map's nodes. Entry 0 is
// the start and has no parent, which ends buildPath's walk; nodes not reached keep what they held.
void PathSearch::writeBack(std::uint32_t reached) {
    AstarNode* const start = nodes_[cellByOrder_[0]];
    start->parent = nullptr;
    start->g = 0;
    start->f = 0;
    start->h = 0;
    // The nodes lie far apart in memory: ask for them a few steps ahead of the writes.
    constexpr std::uint32_t kAhead = 8;
    for (std::uint32_t i = 1; i < reached; ++i) {
        if (i + kAhead < reached) __builtin_prefetch(nodes_[cellByOrder_[i + kAhead]], 1);
        const std::uint32_t cell = cellByOrder_[i];
        const CellMarks& m = marks_[cell];
        AstarNode* node = nodes_[cell];
        node->g = m.g;
        node->f = m.g + m.h;
        node->h = m.h;
        node->parent = nodes_[parent_[cell]];
    }
}

// f fills the high 32 bits and order the low ones, so one integer comparison settles both: of two
// keys with f = 62, order 5 comes out before order 9. Larger parents move down until the new key's
// slot is found.
void PathSearch::push(float f, std::uint32_t order) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    const std::uint64_t key = (std::uint64_t(bits) << 32) | order;
    std::size_t slot = heap_.size();
    heap_.push_back(key);
    std::uint64_t* const h = heap_.data();
    while (slot > 0) {
        const std::size_t up = (slot - 1) / 2;
        if (h[up] <= key) break;
        h[slot] = h[up];
        slot = up;
    }
    h[slot] = key;
}

// Takes out the smallest key; the heap must not be empty, which findBestWay's loop tests first.
std::uint64_t PathSearch::popBest() {
    std::uint64_t* const h = heap_.data();
    const std::uint64_t best = h[0];
    const std::uint64_t last = h[heap_.size() - 1];
    heap_.pop_back();
    const std::size_t size = heap_.size();
    if (size == 0) return best;
    // Walk the hole down to a leaf along the smaller children, then lift the last key.
    std::size_t slot = 0;
    std::size_t child = 1;
    while (child + 1 < size) {
        child += h[child + 1] < h[child];
        h[slot] = h[child];
        slot = child;
        child = 2 * slot + 1;
    }
    if (child < size) {
        h[slot] = h[child];
        slot = child;
    }
    while (slot > 0) {
        const std::size_t up = (slot - 1) / 2;
        if (h[up] <= last) break;
        h[slot] = h[up];
        slot = up;
    }
    h[slot] = last;
    return best;
}

// The cat's cell is the goal, because the search runs backwards, and so comes first in cells. Each
// call scans the whole grid anew and overwrites the search values on map's nodes.
std::optional<CellPath> findCellPath(TiledMap& map, CellPath::Cell cat, CellPath::Cell target) {
    AstarNode* goal = pathsearch::nodeAtCell(map, cat.column, cat.row);
    AstarNode* start = pathsearch::nodeAtCell(map, target.column, target.row);
    if (!goal || !start) return std::nullopt;
    PathSearch search(map);
    PathSearchState state;
    search.findBestWay(state, start, goal);
    CellPath result;
    result.expanded = state.closedList.size();
    result.cells.reserve(state.path.size());
    for (const AstarNode* node : state.path) {
        result.cells.push_back({static_cast<int>(node->tile.x), static_cast<int>(node->tile.y)});
    }
    return result;
}
