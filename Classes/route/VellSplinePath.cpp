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

bool VellSplinePath::blocked(int x, int y) const {
    return map && map->contains(x, y) && map->blocked(x, y);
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
    if (!(std::fabs(p.x) < kFarBeyondAnyRoom) || !(std::fabs(p.y) < kFarBeyondAnyRoom)) return *this;

    const float ts = static_cast<float>(map->tileSize);
    const TiledMap::Cell from = map->cellOf(lastPoint);
    const TiledMap::Cell to = map->cellOf(p);
    const int x0 = from.column, y0 = from.row;
    const int x1 = to.column, y1 = to.row;
    const ct::Vec2 r = raytrace(x0, y0, x1, y1);

    if (r == kClear) {
        // Away from the walls around the point's own cell.
        if (blocked(x1, y1 + 1)) p.y -= ts;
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
        const ct::Vec2 corner = r * ts;
        if (p.y < corner.y && down) p.y = corner.y;
        if (p.y > corner.y && up) p.y = corner.y;
        if (p.x < corner.x && left) p.x = corner.x;
        if (p.x > corner.x && right) p.x = corner.x;
        const TiledMap::Cell corrected = map->cellOf(p);
        const ct::Vec2 r2 = raytrace(x0, y0, corrected.column, corrected.row);
        if (r2 != kClear && (r2.x > 0 || blocked(static_cast<int>(r2.x), static_cast<int>(r2.y))))
            p = r2 * ts;
    }

    lastTime = millisecondNow();
    lastPoint = p;
    p = checkItems(p);
    actor->AddWayPoint(p, layer, cutPath);
    return *this;
}

ct::Vec2 VellSplinePath::checkItems(ct::Vec2 p) {
    if (!actor) return p;
    const RouteWalkerState state = actor->walkerState();
    for (Items* item : items) {
        if (!item || !item->node || !item->node->isVisible() || item->touchedByPath) continue;
        const ct::Size size = item->getSize();
        const ct::Vec2 at = item->getPosition();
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

int VellSplinePath::millisecondNow() {
    const std::int64_t now = ct::nowMillis();
    const std::int64_t seconds = now / 1000;
    const std::int64_t millis = now % 1000;
    return static_cast<int>((seconds % kClockWrapSeconds) * 1000 + millis);
}

int VellSplinePath::GetMilliSpan(int t) {
    int span = millisecondNow() - t;
    if (span < 0) span += kClockWrapMillis;
    return span;
}
