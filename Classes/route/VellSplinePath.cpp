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

void VellSplinePath::start(ct::Vec2, ct::Vec2 from) {
    if (!actor || !map || map->tileSize <= 0) return;
    const RouteWalkerState state = actor->walkerState();
    if (map->blocked(static_cast<int>(state.tile.x), static_cast<int>(state.tile.y))) return;
    started_ = true;
    moved_ = false;
    stopped = false;
    lastPoint = from;
    lastTime = millisecondNow();
    nearItem = false;
    if (!state.keepsRoute) actor->StopRoute();
}

void VellSplinePath::onMove(ct::Vec2 p) {
    moved_ = true;
    if (!stopped) *this += p;
}

void VellSplinePath::onEnd(ct::Vec2 p) {
    // Where a drawing finger lifts is where the stroke ends (a tap draws nothing).
    constexpr float kSamePoint = 1;
    if (moved_ && !stopped && lastPoint.distance(p) > kSamePoint) add(p, true);
    moved_ = false;
    if (actor) actor->onEndTouch();
}

VellSplinePath& VellSplinePath::operator+=(ct::Vec2 p) {
    add(p, false);
    return *this;
}

void VellSplinePath::add(ct::Vec2 p, bool lifted) {
    cutPath = false;
    if (!actor || !map || map->tileSize <= 0 || !started_) return;
    const float d = lastPoint.distance(p);
    if (!lifted && d <= (nearItem ? kSpacingNearItem : kSpacing)) return;
    if (!lifted && GetMilliSpan(lastTime) <= kMinMillisBetweenPoints) return;
    // A point that is not a number, or far beyond any room, has no cell.
    constexpr float kFarBeyondAnyRoom = 1e8f;
    if (!(std::fabs(p.x) < kFarBeyondAnyRoom) || !(std::fabs(p.y) < kFarBeyondAnyRoom)) return;

    const RouteWalkerState state = actor->walkerState();
    const ct::Vec2 drawn = p;
    const TiledMap::Cell from = map->cellOf(lastPoint);
    const TiledMap::Cell to = map->cellOf(p);
    const ct::Vec2 r = raytrace(from.column, from.row, to.column, to.row);
    if (r == kOutside) return;
    if (r == kClear) {
        p = keptInTile(p, to, state.radius);
    } else {
        // The line met a wall: the point stops in the last open tile before it.
        const TiledMap::Cell last{static_cast<int>(r.x), static_cast<int>(r.y)};
        p = keptInTile(p, last, state.radius);
        // The straight way from the previous point to that tile may meet another wall; then
        // the point goes no further than the middle of the last open tile on that way.
        const ct::Vec2 r2 = raytrace(from.column, from.row, last.column, last.row);
        if (r2 != kClear && r2 != kOutside) p = map->centreOf(static_cast<int>(r2.x), static_cast<int>(r2.y));
    }

    lastTime = millisecondNow();
    lastPoint = p;
    p = checkItems(drawn, p, from);
    actor->AddWayPoint(p, layer, cutPath);
}

ct::Vec2 VellSplinePath::keptInTile(ct::Vec2 p, TiledMap::Cell cell, float radius) const {
    const float ts = static_cast<float>(map->tileSize);
    const float half = ts / 2;
    const ct::Vec2 centre = map->centreOf(cell);
    const float clearance = std::min(std::max(radius, 0.0f), half);
    // Just short of the upper border, which belongs to the next tile.
    const float inside = std::min(kInsideBorder, half);
    const auto clampAxis = [&](float v, float c, bool lowWall, bool highWall) {
        const float low = c - half + (lowWall ? clearance : 0.0f);
        const float high = c + half - (highWall ? clearance : inside);
        return std::clamp(v, std::min(low, high), std::max(low, high));
    };
    const int x = cell.column, y = cell.row;
    const bool left = map->blocked(x - 1, y), right = map->blocked(x + 1, y);
    const bool down = map->blocked(x, y - 1), up = map->blocked(x, y + 1);
    p.x = clampAxis(p.x, centre.x, left, right);
    p.y = clampAxis(p.y, centre.y, down, up);
    // A wall that touches the tile only at a corner: keep the body off that corner too.
    for (const int dx : {-1, 1}) {
        for (const int dy : {-1, 1}) {
            if (!map->blocked(x + dx, y + dy) || map->blocked(x + dx, y) || map->blocked(x, y + dy)) continue;
            const ct::Vec2 corner{centre.x + static_cast<float>(dx) * half,
                                  centre.y + static_cast<float>(dy) * half};
            const ct::Vec2 away = p - corner;
            const float d = away.length();
            if (d >= clearance) continue;
            const ct::Vec2 inward{-static_cast<float>(dx), -static_cast<float>(dy)};
            p = corner + (d > 0 ? away / d : inward / std::sqrt(2.0f)) * clearance;
        }
    }
    return p;
}

ct::Vec2 VellSplinePath::checkItems(ct::Vec2 drawn, ct::Vec2 p, TiledMap::Cell from) {
    if (!actor) return p;
    const RouteWalkerState state = actor->walkerState();
    // Every item within reach of the point as drawn, or as kept clear of the walls, counts;
    // the open door beats a tube or hiding place, otherwise the nearest to the drawn point
    // takes the point.
    Items* door = nullptr;
    Items* nearest = nullptr;
    bool enderInReach = false;
    float best = 0;
    for (Items* item : items) {
        if (!item || !item->node || !item->node->isVisible() || item->touchedByPath) continue;
        const int kind = item->kind;
        const bool snaps = kind == game::kCheese || kind == game::kBigCheese || game::isPickupKind(kind);
        const bool isDoor = kind == game::kDoor && state.exitOpen;  // a closed door is walked over
        // The hiding place the stroke leaves does not end it.
        const bool ends = (game::isTubeKind(kind) || kind == game::kVase || kind == game::kPlant) &&
                          item->id != state.hidingItem;
        if (!snaps && !isDoor && !ends) continue;
        const ct::Size size = item->getSize();
        const ct::Vec2 at = item->getPosition();
        const float reach = 0.5f * std::min(size.width, size.height);
        if (!isIntersectingCircle(drawn, at, 1.5f * state.radius, reach) &&
            !isIntersectingCircle(p, at, 1.5f * state.radius, reach)) {
            continue;
        }
        // A finger drawn over furniture onto an item beyond it does not take the mouse
        // through: the item must lie in the open from the last point.
        const TiledMap::Cell itemCell = map->cellOf(at);
        if (raytrace(from.column, from.row, itemCell.column, itemCell.row) != kClear) continue;
        if (isDoor) door = item;
        if (ends) enderInReach = true;
        const float d = drawn.distance(at);
        if (!nearest || d < best) {
            nearest = item;
            best = d;
        }
    }
    Items* chosen = door && enderInReach ? door : nearest;
    if (!chosen) return p;
    chosen->touchedByPath = true;
    nearItem = true;
    if (chosen->kind != game::kCheese && chosen->kind != game::kBigCheese &&
        !game::isPickupKind(chosen->kind)) {
        // The door, a tube or a hiding place ends the stroke.
        cutPath = true;
        stopped = true;
    }
    return chosen->getPosition();
}

ct::Vec2 VellSplinePath::raytrace(int x0, int y0, int x1, int y1) const {
    if (!map || !map->contains(x0, y0) || !map->contains(x1, y1)) return kOutside;

    const int dx = std::abs(x1 - x0);
    const int dy = std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    int err = dx - dy;
    int n = dx + dy + 1;
    int x = x0, y = y0;
    ct::Vec2 prev{static_cast<float>(x0), static_cast<float>(y0)};
    for (;;) {
        if (map->blocked(x, y)) return prev;
        prev = {static_cast<float>(x), static_cast<float>(y)};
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
