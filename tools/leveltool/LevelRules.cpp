/*
 * Judges a loaded map against the rules a level needs to be playable, and returns one line of text
 * per breach, or an empty list. checkLevelRules builds a RuleChecker for one call, and its checks
 * append to a shared problem list in a fixed order. Most scan the grid through eachCell, while
 * reachability floods outward from the mouse start and routes are sampled along straight lines.
 * Tube exits are worked out in one place, used both by the flood and by the tube check. The grid
 * has to be completely filled beforehand, since cells are dereferenced without a null test.
 */
#include "LevelRules.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <optional>

#include "Classes/level/ObjectKinds.h"
#include "Classes/level/TiledMap.h"

namespace {

using namespace game;

using CellRef = TiledMap::Cell;

// Serves a single run: it holds the map by reference, so the map must outlive it, and run() moves
// the problem list out at the end.
class RuleChecker {
  public:
    RuleChecker(const TiledMap& map, std::string file) : map_(map), file_(std::move(file)) {}

    // No check depends on what another found, so the order decides only the order of the output
    // lines.
    std::vector<std::string> run() {
        checkSingles();
        checkObjects();
        checkReach();
        checkTubes();
        checkRoutes();
        return std::move(problems_);
    }

  private:
    bool onGrid(int column, int row) const {
        return column >= 0 && column < map_.width && row >= 0 && row < map_.height;
    }
    // Has no bounds test. Callers pass cells from eachCell or ask onGrid first.
    const AstarNode& at(int column, int row) const { return *map_.grid[column][row]; }
    bool blocked(int column, int row) const { return map_.blocked(column, row); }
    bool blocked(CellRef cell) const { return map_.blocked(cell); }

    void report(const std::string& rule) { problems_.push_back(file_ + ": " + rule); }
    // "(column, row) [Tiled column, row from the top]"
    std::string place(CellRef cell) const {
        // Grid rows count from the bottom and Tiled's from the top, so both are printed. On a map
        // 8 rows high, row 2 is Tiled row 8 - 1 - 2 = 5.
        return "(" + std::to_string(cell.column) + ", " + std::to_string(cell.row) + ") [Tiled " +
               std::to_string(cell.column) + ", " + std::to_string(map_.height - 1 - cell.row) + "]";
    }
    void report(CellRef cell, const std::string& rule) { report("cell " + place(cell) + ": " + rule); }
    static std::string label(int kind) { return objectName(kind) + " (" + std::to_string(kind) + ")"; }

    // Every cell in the order a designer reads the map: rows from the top, then columns.
    template <typename Visit>
    void eachCell(Visit visit) const {
        for (int row = map_.height - 1; row >= 0; --row) {
            for (int column = 0; column < map_.width; ++column) visit(CellRef{column, row}, at(column, row));
        }
    }
    std::vector<CellRef> cellsWith(int object) const {
        std::vector<CellRef> cells;
        eachCell([&](CellRef cell, const AstarNode& node) {
            if (node.objectType == object) cells.push_back(cell);
        });
        return cells;
    }

    void checkSingles() {
        // A surplus is reported at every cell that holds the object, as nothing tells which one is
        // meant: two doors give two lines, each saying "one of 2 cells".
        auto exactlyOne = [&](int kind, bool required) {
            const std::vector<CellRef> cells = cellsWith(kind);
            if (cells.empty() && required) report("no " + label(kind) + "; a level has exactly one");
            if (cells.size() < 2) return;
            for (const CellRef cell : cells) {
                report(cell, "one of " + std::to_string(cells.size()) + " cells with a " + label(kind) +
                                 "; a level has " + (required ? "exactly one" : "at most one"));
            }
        };
        exactlyOne(kMouseStart, true);
        exactlyOne(kDoor, true);
        exactlyOne(kHeroCatStart, false);
    }

    void checkObjects() {
        eachCell([&](CellRef cell, const AstarNode& node) {
            if (node.objectType == 0) return;
            // The unknown kind is tested first, so a cell gives at most one line even when it is
            // also blocked.
            if (objectName(node.objectType).empty()) {
                report(cell, "object kind " + std::to_string(node.objectType) + " means nothing to the game");
            } else if (blocked(cell)) {
                report(cell, label(node.objectType) + " stands on a blocked cell");
            }
        });
    }

    // Where the mouse comes out of a tube, or nothing when it can never leave it.
    std::optional<CellRef> tubeExit(CellRef tube) const {
        const int c = tube.column;
        const int r = tube.row;
        // The mouse leaves along the open axis, three cells away from the blocked end. A tube at
        // (5, 1) with (4, 1), (6, 1) and (5, 0) blocked lets out at (5, 4). With both ends open it
        // takes the lower row, or the lower column in the case below. The neighbours must exist,
        // so callers test interior() first.
        if (blocked(c - 1, r) && blocked(c + 1, r)) return CellRef{c, blocked(c, r - 1) ? r + 3 : r - 3};
        if (blocked(c, r - 1) && blocked(c, r + 1)) return CellRef{blocked(c - 1, r) ? c + 3 : c - 3, r};
        return std::nullopt;
    }
    bool interior(CellRef cell) const {
        return cell.column > 0 && cell.row > 0 && cell.column < map_.width - 1 && cell.row < map_.height - 1;
    }
    // The exit of a tube when it is usable: inside the map, on walkable floor.
    std::optional<CellRef> usableExit(CellRef tube) const {
        if (!interior(tube)) return std::nullopt;
        const auto exit = tubeExit(tube);
        if (!exit || !onGrid(exit->column, exit->row) || blocked(exit->column, exit->row))
            return std::nullopt;
        return exit;
    }

    // Cells the mouse can walk to from its start. It walks the eight directions over
    // walkable cells, except diagonally between two blocked cells (its drawn path is
    // traced cell by cell and cannot squeeze through), steps on no snap trap or hole,
    // and rides every tube it reaches to the exits of all tubes of that colour.
    std::vector<bool> reachable() const {
        std::vector<bool> seen(std::size_t(map_.width) * map_.height, false);
        if (!map_.mouseStart) return seen;
        // Cells are numbered column by column: on a map 8 rows high, (3, 2) is 3 * 8 + 2 = 26.
        // checkReach repeats this formula, and the two must stay the same.
        auto index = [&](CellRef cell) { return std::size_t(cell.column) * map_.height + cell.row; };
        std::map<int, std::vector<CellRef>> exitsByColour;
        eachCell([&](CellRef cell, const AstarNode& node) {
            if (!isTubeKind(node.objectType) || blocked(cell)) return;
            if (const auto exit = usableExit(cell)) exitsByColour[node.objectType].push_back(*exit);
        });
        std::deque<CellRef> queue;
        auto visit = [&](CellRef cell) {
            // The onGrid test must come first, because both the index and at() need a cell inside
            // the map.
            if (!onGrid(cell.column, cell.row) || seen[index(cell)]) return;
            const AstarNode& node = at(cell.column, cell.row);
            if (blocked(cell) || node.objectType == kSnapTrap || node.objectType == kHole) return;
            // Marked when queued, not when taken out, so a cell enters the queue once at most and
            // the flood ends.
            seen[index(cell)] = true;
            queue.push_back(cell);
        };
        // The start passes the same tests as any other cell. If it is blocked, the queue stays
        // empty and nothing counts as reachable.
        visit(CellRef{int(map_.mouseStart->tile.x), int(map_.mouseStart->tile.y)});
        while (!queue.empty()) {
            const CellRef cell = queue.front();
            queue.pop_front();
            for (int dc = -1; dc <= 1; ++dc) {
                for (int dr = -1; dr <= 1; ++dr) {
                    if (dc == 0 && dr == 0) continue;
                    const CellRef next{cell.column + dc, cell.row + dr};
                    // From (2, 2) the step to (3, 3) is refused only if (3, 2) and (2, 3) are both
                    // blocked; one open side is enough. With next on the grid, both side cells are
                    // on it too.
                    if (dc != 0 && dr != 0 && onGrid(next.column, next.row) &&
                        blocked(cell.column + dc, cell.row) && blocked(cell.column, cell.row + dr)) {
                        continue;
                    }
                    visit(next);
                }
            }
            const int object = at(cell.column, cell.row).objectType;
            if (isTubeKind(object)) {
                for (const CellRef exit : exitsByColour[object]) visit(exit);
                exitsByColour[object].clear();  // one ride per colour opens all its exits
            }
        }
        return seen;
    }

    void checkReach() {
        // Without a start every cell would count as unreachable and flood the output, while
        // checkSingles already reports a missing start.
        if (!map_.mouseStart) return;
        const std::vector<bool> seen = reachable();
        eachCell([&](CellRef cell, const AstarNode& node) {
            // Objects on blocked cells are left to checkObjects, so they are not reported twice.
            if (blocked(cell) || seen[std::size_t(cell.column) * map_.height + cell.row]) return;
            if (node.objectType == kDoor) report(cell, "the door cannot be reached from the mouse start");
            if (node.objectType == kBigCheese)
                report(cell, "a " + label(kBigCheese) + " cannot be reached from the mouse start");
            if (node.objectType == kCheese) {
                report(cell, "a " + label(kCheese) +
                                 " cannot be reached from the mouse start, so three stars cannot be won");
            }
        });
    }

    void checkTubes() {
        std::map<int, int> perColour;
        eachCell([&](CellRef, const AstarNode& node) {
            // Blocked tubes are counted too, so the partner of a blocked tube is not called the
            // only one of its colour.
            if (isTubeKind(node.objectType)) ++perColour[node.objectType];
        });
        eachCell([&](CellRef cell, const AstarNode& node) {
            const int kind = node.objectType;
            if (!isTubeKind(kind) || blocked(cell)) return;
            const std::string tube = label(kind);
            if (perColour[kind] == 1)
                report(cell, "the only " + tube + ": it leads nowhere without another of its colour");
            // Leaves before tubeExit, which looks at all four neighbours, and an edge cell lacks
            // at least one.
            if (!interior(cell)) {
                report(cell, tube + " on the edge of the map");
                return;
            }
            const auto exit = tubeExit(cell);
            if (!exit) {
                report(cell, tube + " is open on crossing sides, so the mouse can never leave it");
            } else if (!onGrid(exit->column, exit->row)) {
                report(cell, tube + " lets the mouse out off the map");
            } else if (blocked(exit->column, exit->row)) {
                report(cell, tube + " lets the mouse out on the blocked cell " + place(*exit));
            }
        });
    }

    void checkRoutes() {
        const bool hasCats =
            map_.heroCatStart || !map_.blackCatStarts.empty() || !map_.robotCatStarts.empty();
        if (hasCats && map_.waypoints.empty()) report("the level has cats but no patrol route");
        for (const Waypoint* waypoint : map_.waypoints) {
            const CellRef cell = map_.cellOf(waypoint->position);
            if (blocked(cell.column, cell.row)) {
                report(cell, "route point " + std::to_string(waypoint->id) + " lies on a blocked cell");
            }
        }
        // Cats walk straight from waypoint to waypoint without looking at the grid.
        for (const Waypoint* from : map_.waypoints) {
            for (const Waypoint* to : from->links) {
                // Follows a link from the lower id to the higher, so a pair linked both ways is
                // reported once.
                if (to->id <= from->id) continue;
                if (const auto wall = firstBlockedOnLine(*from, *to)) {
                    report(*wall, "the route from point " + std::to_string(from->id) + " to point " +
                                      std::to_string(to->id) + " runs through this blocked cell");
                }
            }
        }
    }

    std::optional<CellRef> firstBlockedOnLine(const Waypoint& from, const Waypoint& to) const {
        const ct::Vec2 a = from.position;
        const ct::Vec2 d = to.position - from.position;
        // Takes at least one step per unit of the longer axis: an offset of (100, 30.5) gives 100
        // steps and 101 samples, both ends included. The minimum of 1 avoids dividing by zero when
        // the two points coincide.
        const int steps = std::max(1, int(std::ceil(std::max(std::abs(d.x), std::abs(d.y)))));
        for (int i = 0; i <= steps; ++i) {
            const ct::Vec2 p = a + d * (float(i) / float(steps));
            const CellRef cell = map_.cellOf(p);
            // Samples off the grid are passed over, and the search stops at the first blocked
            // cell, so a stretch yields one problem however many walls it crosses.
            if (onGrid(cell.column, cell.row) && blocked(cell.column, cell.row)) return cell;
        }
        return std::nullopt;
    }

    const TiledMap& map_;
    std::string file_;
    std::vector<std::string> problems_;
};

}  // namespace

std::vector<std::string> checkLevelRules(const TiledMap& map, const std::string& file) {
    return RuleChecker(map, file).run();
}

// checkObjects takes an empty name to mean a kind the game does not know.
std::string objectName(int kind) {
    return std::string(game::objectKindName(kind));
}
