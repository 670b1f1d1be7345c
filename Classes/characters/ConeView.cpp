#include "Classes/characters/ConeView.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "Classes/characters/Actor.h"

void ConeView::angleIsChanged(float angle) {
    const float a = angle * std::numbers::pi_v<float> / 180.0f;
    const double half = std::numbers::pi / 3.0;
    // Sine goes to x and cosine to y because 0 degrees points up and angles grow clockwise. Facing
    // 90 gives edges at 30 and 150 degrees: about (750, 1299) and (750, -1299).
    leftEdge = {static_cast<float>(std::sin(double(a) - half) * double(kLength)),
                static_cast<float>(std::cos(double(a) - half) * double(kLength))};
    rightEdge = {static_cast<float>(std::sin(double(a) + half) * double(kLength)),
                 static_cast<float>(std::cos(double(a) + half) * double(kLength))};
}

float ConeView::sign(ct::Vec2 p1, ct::Vec2 p2, ct::Vec2 p3) {
    return (p1.x - p3.x) * (p2.y - p3.y) - (p2.x - p3.x) * (p1.y - p3.y);
}

bool ConeView::PointInTriangle(ct::Vec2 apex, ct::Vec2 p) const {
    // Until the cat first turns, the triangle is a single point, where every sign is 0 and the
    // three tests would agree for any p: a cone that was never turned sees nothing.
    if (leftEdge == ct::Vec2{} && rightEdge == ct::Vec2{}) return false;
    const ct::Vec2 a = apex + leftEdge;
    const ct::Vec2 b = apex + rightEdge;
    const bool s1 = sign(p, apex, a) < 0.0f;
    const bool s2 = sign(p, a, b) < 0.0f;
    const bool s3 = sign(p, b, apex) < 0.0f;
    // p is inside when it lies on the same side of all three edges; comparing the signs with each
    // other works for either winding.
    return s1 == s2 && s2 == s3;
}

bool ConeView::raytrace(int x0, int y0, int x1, int y1, const TiledMap* map) {
    if (!map) return true;
    const int dx = std::abs(x1 - x0);
    const int dy = std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    int err = dx - dy;
    int x = x0, y = y0;
    for (int n = 1 + dx + dy; n > 0; --n) {
        if (map->blocked(x, y)) return true;
        if (err > 0) {
            x += sx;
            err -= 2 * dy;
        } else {
            y += sy;
            err += 2 * dx;
        }
    }
    return false;
}

bool ConeView::canActorSeeIt(ct::Vec2 from, ct::Vec2 target, const TiledMap* map) {
    if (!map || map->tileSize <= 0) return true;
    // An end off the grid (far off, or not a number, too) is a blocked cell: the view stops there.
    const TiledMap::Cell a = map->cellOf(from), b = map->cellOf(target);
    if (!map->contains(a) || !map->contains(b)) return true;
    return raytrace(a.column, a.row, b.column, b.row, map);
}

bool ConeView::isInsideView(ct::Vec2 apex, ct::Vec2 target, const TiledMap* map) const {
    // The triangle goes first, so targets outside it cost no grid walk.
    return PointInTriangle(apex, target) && !canActorSeeIt(apex, target, map);
}

bool ConeView::PointInTriangle(ct::Vec2 p) const {
    return actor && PointInTriangle(actor->getPosition(), p);
}

bool ConeView::canActorSeeIt(ct::Vec2 target, const TiledMap* map) const {
    return !actor || canActorSeeIt(actor->getPosition(), target, map);
}

bool ConeView::isInsideView(ct::Vec2 target, const TiledMap* map) const {
    return actor && isInsideView(actor->getPosition(), target, map);
}
