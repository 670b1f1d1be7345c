/*
 * Filters the positions of one stroke into route points and hands the accepted ones to the walker.
 * A position goes through onMove into operator+=, which drops it when it comes too close or too
 * soon, traces the grid to hold it off walls, lets checkItems snap it and then calls AddWayPoint.
 * A stroke must first have been accepted by start, which sets the reference point and time the
 * filter measures from. The fields cutPath and stopped carry the outcome of a snap from checkItems
 * back to operator+= and onMove.
 */
#include "Classes/route/VellSplinePath.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Classes/items/Items.h"
#include "Classes/level/AstarNode.h"
#include "Classes/level/ObjectKinds.h"
#include "Classes/level/TiledMap.h"
#include "engine/core/Clock.h"

VellSplinePath::VellSplinePath(RouteWalker* walker, TiledMap* levelMap, ct::Node* markerLayer)
    : actor(walker), map(levelMap), layer(markerLayer) {}

void VellSplinePath::setItems(const std::vector<Items*>& levelItems) {
    items = levelItems;
}

// Rows are checked against their own column, because columns may differ in length. Null cells
// count as open too, so the neighbour tests at the room's edge need no guards of their own.
bool VellSplinePath::blocked(int x, int y) const {
    if (!map || x < 0 || y < 0) return false;
    const auto c = static_cast<std::size_t>(x);
    if (c >= map->grid.size()) return false;
    const auto r = static_cast<std::size_t>(y);
    if (r >= map->grid[c].size()) return false;
    const AstarNode* cell = map->grid[c][r];
    return cell && cell->kind == 1;
}

// Callers must have checked map and a positive tileSize. The cast truncates towards zero: with a
// tile size of 32, x = 70 gives column 2 and x = -5 gives column 0.
ct::Vec2 VellSplinePath::cellOf(ct::Vec2 p) const {
    const float ts = static_cast<float>(map->tileSize);
    return {static_cast<float>(static_cast<int>(p.x / ts)), static_cast<float>(static_cast<int>(p.y / ts))};
}

void VellSplinePath::start(ct::Vec2, ct::Vec2 from) {
    if (!actor || !map || map->tileSize <= 0) return;
    const RouteWalkerState state = actor->walkerState();
    if (blocked(static_cast<int>(state.tile.x), static_cast<int>(state.tile.y))) return;
    started_ = true;
    stopped = false;
    lastPoint = from;
    lastTime = millisecondNow();
    nearItem = false;
    if (!state.keepsRoute) actor->StopRoute();
}

void VellSplinePath::onMove(ct::Vec2 p) {
    if (!stopped) *this += p;
}

// Tells the walker even when start refused the stroke.
void VellSplinePath::onEnd(ct::Vec2) {
    if (actor) actor->onEndTouch();
}

VellSplinePath& VellSplinePath::operator+=(ct::Vec2 p) {
    cutPath = false;
    if (!actor || !map || map->tileSize <= 0 || !started_) return *this;
    const float d = lastPoint.distance(p);
    if (d <= (nearItem ? kSpacingNearItem : kSpacing)) return *this;
    if (GetMilliSpan(lastTime) <= kMinMillisBetweenPoints) return *this;
    // A point that is not a number, or far beyond any room, has no cell.
    constexpr float kFarBeyondAnyRoom = 1e8f;
    // Written as negated comparisons because NaN fails them both. The test must come before
    // cellOf, where converting such a value to int would be undefined.
    if (!(std::fabs(p.x) < kFarBeyondAnyRoom) || !(std::fabs(p.y) < kFarBeyondAnyRoom)) return *this;

    const float ts = static_cast<float>(map->tileSize);
    const ct::Vec2 from = cellOf(lastPoint);
    const ct::Vec2 to = cellOf(p);
    const int x0 = static_cast<int>(from.x), y0 = static_cast<int>(from.y);
    const int x1 = static_cast<int>(to.x), y1 = static_cast<int>(to.y);
    const ct::Vec2 r = raytrace(x0, y0, x1, y1);

    if (r == kClear) {
        // Away from the walls around the point's own cell.
        if (blocked(x1, y1 + 1)) p.y -= ts;
        // The four tests look around the traced cell, not the shifted point, so walls on opposite
        // sides cancel out in a corridor one cell wide.
        if (blocked(x1, y1 - 1)) p.y += ts;
        if (blocked(x1 - 1, y1)) p.x += ts;
        if (blocked(x1 + 1, y1)) p.x -= ts;
    } else if (r.x < 0) {
        return *this;  // outside the grid
    } else {
        // The line met a wall: hold the point on the open side of the last open cell.
        const int rx = static_cast<int>(r.x), ry = static_cast<int>(r.y);
        const bool up = blocked(rx, ry + 1);
        const bool down = blocked(rx, ry - 1);
        const bool left = blocked(rx - 1, ry);
        const bool right = blocked(rx + 1, ry);
        // The low corner of the last open cell. With a tile size of 32 and r = (3, 2) it is (96,
        // 64); if cell (3, 3) is blocked, a point at y = 110 is pulled down to y = 64.
        const ct::Vec2 corner = r * ts;
        if (p.y < corner.y && down) p.y = corner.y;
        if (p.y > corner.y && up) p.y = corner.y;
        if (p.x < corner.x && left) p.x = corner.x;
        if (p.x > corner.x && right) p.x = corner.x;
        const ct::Vec2 corrected = cellOf(p);
        const ct::Vec2 r2 = raytrace(x0, y0, static_cast<int>(corrected.x), static_cast<int>(corrected.y));
        // Neither result code may become a position: kClear is excluded by name, and kOutside
        // fails both tests, its x being negative and blocked() being false there.
        if (r2 != kClear && (r2.x > 0 || blocked(static_cast<int>(r2.x), static_cast<int>(r2.y))))
            p = r2 * ts;
    }

    lastTime = millisecondNow();
    // Stored before checkItems, so the next trace and distance start from the stroke itself and
    // not from an item's centre.
    lastPoint = p;
    p = checkItems(p);
    actor->AddWayPoint(p, layer, cutPath);
    return *this;
}

// Since p is replaced inside the loop, later items are tested against the snapped position, and
// the order of the list matters. A marked item is skipped from then on; a closed door stays
// unmarked, so it can still catch the stroke once the exit opens.
ct::Vec2 VellSplinePath::checkItems(ct::Vec2 p) {
    if (!actor) return p;
    const RouteWalkerState state = actor->walkerState();
    for (Items* item : items) {
        if (!item || !item->node || !item->node->isVisible() || item->touchedByPath) continue;
        const ct::Size size = item->getSize();
        const ct::Vec2 at = item->getPosition();
        // A walker radius of 20 and an item of 40 by 60 meet within 30 + 20 = 50 units.
        if (!isIntersectingCircle(p, at, 1.5f * state.radius, 0.5f * std::min(size.width, size.height)))
            continue;
        const int kind = item->kind;
        if (kind == game::kCheese || kind == game::kBigCheese || game::isPickupKind(kind)) {
            // Snaps; the stroke goes on.
            p = at;
            nearItem = true;
            item->touchedByPath = true;
        } else if (kind == game::kDoor) {
            if (!state.exitOpen) continue;  // a closed door is walked over
            cutPath = true;
            nearItem = true;
            item->touchedByPath = true;
            p = at;
            stopped = true;
        } else if (game::isTubeKind(kind) || kind == game::kVase || kind == game::kPlant) {
            if (item->id == state.hidingItem) continue;  // the hiding place the stroke leaves
            nearItem = true;
            cutPath = true;
            p = at;
            item->touchedByPath = true;
            stopped = true;
        }
    }
    return p;
}

ct::Vec2 VellSplinePath::raytrace(int x0, int y0, int x1, int y1) const {
    if (!map) return kOutside;
    const auto columns = map->grid.size();
    if (x0 < 0 || y0 < 0 || x1 < 0 || y1 < 0) return kOutside;
    if (static_cast<std::size_t>(x0) >= columns || static_cast<std::size_t>(x1) >= columns) return kOutside;
    if (static_cast<std::size_t>(y0) >= map->grid[static_cast<std::size_t>(x0)].size()) return kOutside;
    if (static_cast<std::size_t>(y1) >= map->grid[static_cast<std::size_t>(x1)].size()) return kOutside;

    const int dx = std::abs(x1 - x0);
    const int dy = std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    int err = dx - dy;
    // Counts the cells to visit, both ends included. From (0, 0) to (2, 1) that is 4: (0, 0), (1,
    // 0), (1, 1), (2, 1).
    int n = dx + dy + 1;
    int x = x0, y = y0;
    ct::Vec2 prev{static_cast<float>(x0), static_cast<float>(y0)};
    for (;;) {
        // Cells between two in-grid ends of a ragged grid may be missing: they count as walls.
        const bool inside = static_cast<std::size_t>(x) < columns &&
                            static_cast<std::size_t>(y) < map->grid[static_cast<std::size_t>(x)].size();
        if (!inside || blocked(x, y)) return prev;
        prev = {static_cast<float>(x), static_cast<float>(y)};
        // One axis moves per step, so the line cannot slip between two walls that touch at a
        // corner. A tie moves y first: (0, 0) to (1, 1) passes through (0, 1).
        if (err < 1) {
            y += sy;
            err += 2 * dx;
        } else {
            x += sx;
            err -= 2 * dy;
        }
        if (--n == 0) return kClear;
    }
}

bool VellSplinePath::isIntersectingCircle(ct::Vec2 a, ct::Vec2 b, float r1, float r2) {
    const float dx = std::fabs(a.x - b.x);
    const float dy = std::fabs(a.y - b.y);
    return dx * dx + dy * dy <= (r1 + r2) * (r1 + r2);
}

// The largest result is 1048575999, which fits an int.
int VellSplinePath::millisecondNow() {
    const std::int64_t now = ct::nowMillis();
    const std::int64_t seconds = now / 1000;
    const std::int64_t millis = now % 1000;
    return static_cast<int>((seconds % kClockWrapSeconds) * 1000 + millis);
}

int VellSplinePath::GetMilliSpan(int t) {
    // A negative span means the clock wrapped: t = 1048575990 and a present value of 5 give
    // -1048575985, corrected to 15. Spans of a full wrap, about 12 days, or more come out too
    // short.
    int span = millisecondNow() - t;
    if (span < 0) span += kClockWrapMillis;
    return span;
}
