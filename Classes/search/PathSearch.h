#pragma once
// The cats' path search over a level's grid, as the game runs it: a binary heap in place of
// a scanned open list and a search number in place of clearing the grid, with exactly the
// results of PathSearchReference (same path, same expansion order, same values on the nodes).
//
// The search runs backwards, from the target's cell to the actor's cell, so the parents
// followed from the actor's cell give the walk in order. A straight step costs 10, a diagonal
// 14, and reaching a cell beside a blocked cell doubles the whole cost so far; a node priced
// at 999999 or more is never expanded. Ties in f go to the node that entered the open list
// first, and a node whose cost improves keeps its place in that order.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "Classes/level/AstarNode.h"
#include "Classes/level/TiledMap.h"
#include "engine/core/Geometry.h"

// The search fields an actor keeps (its work lists and the result).
struct PathSearchState {
    std::vector<AstarNode*> openList;    // nodes waiting, in order of entry (reference search only)
    std::vector<AstarNode*> closedList;  // nodes expanded, in order
    AstarNode* goalNode = nullptr;       // the actor's cell
    AstarNode* currentNode = nullptr;    // last node taken from the open list: the goal, or null
    std::vector<AstarNode*> path;        // actor's cell first, target's cell last; empty: no way
};

namespace pathsearch {

// No node priced at this or more is ever expanded.
inline constexpr float kCostBound = 999999.0f;

// Where the actor's end of a search lies: searchStart when it is set, else its position.
inline ct::Vec2 actorPoint(ct::Vec2 position, const std::optional<ct::Vec2>& searchStart) {
    return searchStart ? *searchStart : position;
}

// The node of the cell that holds scene point p (TiledMap::cellOf), or null when that cell
// lies outside the grid or the map has no usable tile size.
AstarNode* nodeAt(const TiledMap& map, ct::Vec2 p);

// The node of cell (column, row), or null outside the grid.
AstarNode* nodeAtCell(const TiledMap& map, int column, int row);

// Fills path from goal's parent links and empties it unless they lead to start. Links left by
// earlier searches may form a loop; a walk longer than the grid has cells means one, and the
// path is then emptied too.
void buildPath(std::vector<AstarNode*>& path, AstarNode* goal, const AstarNode* start, std::size_t cellCount);

}  // namespace pathsearch

// One per level map, shared by every actor searching it; made when the level is loaded. It
// keeps a compact copy of the grid (which neighbours are walkable, which touch a blocked
// cell) and per-cell marks numbered by search, so nothing is cleared between searches. The
// values a search leaves (g, f, h, parent) are written to the map's nodes when it ends, as the
// reference leaves them. A search allocates nothing once the actor's state is reserved.
// A second PathSearch over the same map (a tool's, say) is safe: marks are per searcher.
class PathSearch {
  public:
    explicit PathSearch(TiledMap& map);

    // Gives the state's lists room for the whole grid, so no search grows them.
    void reserve(PathSearchState& state) const;

    // Searches from the cell of target to the cell of actorPoint (both in scene units) and
    // leaves the result in state. A point outside the grid gives an empty path.
    void findBestWay(PathSearchState& state, ct::Vec2 target, ct::Vec2 actorPoint);
    // The same from node start (the target's cell) to node goal (the actor's cell).
    void findBestWay(PathSearchState& state, AstarNode* start, AstarNode* goal);

    std::size_t cellCount() const { return nodes_.size(); }

  private:
    // A cell's search values. stamp is 2 * the search's number while the cell is open in it,
    // one more once it is expanded; any other value means not reached yet.
    struct CellMarks {
        std::uint32_t stamp = 0;
        std::uint32_t order = 0;  // when it first entered the open list
        float g = 0;
        float h = 0;
    };

    void push(float f, std::uint32_t order);
    std::uint64_t popBest();
    void writeBack(std::uint32_t reached);

    TiledMap& map_;
    std::int32_t height_ = 0;
    std::vector<AstarNode*> nodes_;  // by cell: column * height + row
    // Per cell, bit k for the k-th neighbour in the map's order (left, left-down, left-up,
    // right, right-down, right-up, down, up): walkable, and touching a blocked cell.
    std::vector<std::uint8_t> walkable_;
    std::vector<std::uint8_t> touches_;
    std::vector<CellMarks> marks_;
    std::vector<std::uint32_t> parent_;  // cell each reached cell was last reached from
    // The open list: keys of f (its bit pattern orders like the value, f being >= 0) and order
    // of first entry. An improved node gets a second key, with its lower f and the same order;
    // the old one comes up only after the node has been expanded, and is dropped.
    std::vector<std::uint64_t> heap_;
    std::vector<std::uint32_t> cellByOrder_;  // the cells reached, by order of entry
    std::uint32_t search_ = 0;
};

// What `leveltool path` prints: the cells of the way from the cat's cell to the target's cell
// (empty when there is none) and how many nodes the search expanded.
struct CellPath {
    struct Cell {
        int column;
        int row;
        bool operator==(const Cell&) const = default;
    };
    std::vector<Cell> cells;
    std::size_t expanded = 0;
};

// Runs the game's search on map from the cat's cell to the target's cell (grid rows, 0 at the
// bottom). None when either cell lies outside the grid.
std::optional<CellPath> findCellPath(TiledMap& map, CellPath::Cell cat, CellPath::Cell target);
