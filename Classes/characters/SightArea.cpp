/*
 * Turns a view cone into upright rectangles that approximate the part of it seen over the tile
 * map. update drives the work: trace collects, row by row, the runs of cells seen from the apex's
 * cell, makeView builds the cone's triangle trimmed to the reach, and each run is clipped to that
 * polygon by cut and split into rectangles by cover. The runs are kept while the apex stays in its
 * cell, and the rectangles while the apex, cone and reach stay equal. contains answers from the
 * rectangles of the last update.
 */
#include "Classes/characters/SightArea.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Classes/characters/ConeView.h"

namespace {

// Below this a side counts as upright (no strips needed along it).
constexpr float kFlat = 1e-3f;
// Rounding the corners to whole units costs half a unit of the error allowed.
constexpr float kStripError = SightArea::kEdgeError - 0.5f;

// Twice the signed area of triangle o, a, b, positive when b lies left of the direction from o to
// a: (0, 0), (1, 0), (0, 1) gives 1.
float cross(ct::Vec2 o, ct::Vec2 a, ct::Vec2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Where cell number `index` begins along one axis: the least coordinate the cell rule puts in
// it or beyond. Found by halving, so the edges follow the rule whatever it is.
float cellStart(int index, int tileSize) {
    // With a rule that rounds x / tileSize down, index 3 and tiles of 64 start between 64 and 256;
    // 160 falls in cell 2 and raises the lower end, 208 in cell 3 and lowers the upper one,
    // closing in on 192.
    const float t = static_cast<float>(tileSize);
    float below = static_cast<float>(index - 2) * t;
    float at = static_cast<float>(index + 1) * t;
    for (int i = 0; i < 64; ++i) {
        const float mid = below + (at - below) * 0.5f;
        if (mid <= below || mid >= at) break;
        if (TiledMap::cellIndex(mid, tileSize) >= index) {
            at = mid;
        } else {
            below = mid;
        }
    }
    return at;
}

}  // namespace

SightArea::SightArea(const TiledMap& map) : map_(map) {
    const int w = std::max(0, map.width), h = std::max(0, map.height);
    for (int c = 0; c <= w; ++c) columnEdges_.push_back(cellStart(c, map.tileSize));
    for (int r = 0; r <= h; ++r) rowEdges_.push_back(cellStart(r, map.tileSize));
    // A row whose cells alternate gives the most runs: 5 by 4 cells make at most 12, and this
    // reserves 15.
    runs_.reserve(std::size_t(w) * std::size_t(h) / 2 + std::size_t(h) + 1);
    view_.reserve(kReachSides + 8);
    piece_.reserve(kReachSides + 8);
    scratch_.reserve(kReachSides + 8);
    strips_.reserve(512);
    rects_.reserve(1024);
}

ct::Rect SightArea::bounds(ct::Vec2 apex, const ConeView& cone, float reach) {
    if (reach > 0) return {apex.x - reach, apex.y - reach, 2 * reach, 2 * reach};
    const ct::Vec2 a = apex + cone.leftEdge, b = apex + cone.rightEdge;
    const float x0 = std::min({apex.x, a.x, b.x}), y0 = std::min({apex.y, a.y, b.y});
    return {x0, y0, std::max({apex.x, a.x, b.x}) - x0, std::max({apex.y, a.y, b.y}) - y0};
}

void SightArea::clear() {
    rects_.clear();
    made_ = false;
}

bool SightArea::contains(ct::Vec2 p) const {
    for (const ct::Rect& r : rects_) {
        // Half-open, so a point on an edge that two rectangles share counts for one of them.
        if (p.x >= r.origin.x && p.x < r.origin.x + r.size.width && p.y >= r.origin.y &&
            p.y < r.origin.y + r.size.height)
            return true;
    }
    return false;
}

void SightArea::trace(int column, int row) {
    ++traces_;
    traced_ = true;
    tracedColumn_ = column;
    tracedRow_ = row;
    runs_.clear();
    if (!map_.contains(column, row)) return;
    for (int r = 0; r < map_.height; ++r) {
        int first = -1;
        // The extra step past the last column counts as unseen and closes a run that reaches the
        // edge. Cells 2 to 4 seen in row r make {r, 2, 4}.
        for (int c = 0; c <= map_.width; ++c) {
            // The same walk over the grid as the vision test makes toward a point of that cell.
            const bool seen = c < map_.width && !ConeView::raytrace(column, row, c, r, &map_);
            if (seen && first < 0) first = c;
            if (!seen && first >= 0) {
                runs_.push_back({r, first, c - 1});
                first = -1;
            }
        }
    }
}

bool SightArea::update(ct::Vec2 apex, const ConeView& cone, float reach) {
    if (cone.leftEdge == ct::Vec2{} && cone.rightEdge == ct::Vec2{}) {
        const bool had = !rects_.empty();
        clear();
        return had;
    }
    const TiledMap::Cell cell = map_.cellOf(apex);
    const int column = cell.column, row = cell.row;
    const bool moved = !traced_ || column != tracedColumn_ || row != tracedRow_;
    // The runs depend on the apex only through its cell, so moving inside a cell costs no new
    // walk.
    if (moved) trace(column, row);
    if (made_ && !moved && apex == apex_ && cone.leftEdge == left_ && cone.rightEdge == right_ &&
        reach == reach_)
        return false;
    made_ = true;
    apex_ = apex;
    left_ = cone.leftEdge;
    right_ = cone.rightEdge;
    reach_ = reach;
    rects_.clear();
    makeView(apex, cone, reach);
    if (view_.size() < 3) return true;
    for (const Run& run : runs_) {
        const float x0 = columnEdges_[std::size_t(run.first)], x1 = columnEdges_[std::size_t(run.last) + 1];
        const float y0 = rowEdges_[std::size_t(run.row)], y1 = rowEdges_[std::size_t(run.row) + 1];
        if (x1 <= viewBox_.origin.x || x0 >= viewBox_.origin.x + viewBox_.size.width ||
            y1 <= viewBox_.origin.y || y0 >= viewBox_.origin.y + viewBox_.size.height)
            continue;
        piece_.assign({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
        // The view is convex and runs counter-clockwise, so cutting along its sides in turn leaves
        // the part of the run inside it.
        for (std::size_t i = 0; i < view_.size() && piece_.size() >= 3; ++i) {
            cut(piece_, view_[i], view_[(i + 1) % view_.size()]);
        }
        if (piece_.size() >= 3) cover(piece_);
    }
    return true;
}

void SightArea::makeView(ct::Vec2 apex, const ConeView& cone, float reach) {
    view_.assign({apex, apex + cone.leftEdge, apex + cone.rightEdge});
    // cut keeps what lies left of a line, so the corners must run counter-clockwise whichever way
    // round the cone's edges come.
    if (cross(view_[0], view_[1], view_[2]) < 0) std::swap(view_[1], view_[2]);
    if (reach > 0) {
        // The polygon's corners lie on the circle, so it stays inside the reach.
        for (int k = 0; k < kReachSides && view_.size() >= 3; ++k) {
            const float a0 = 2 * std::numbers::pi_v<float> * float(k) / kReachSides;
            const float a1 = 2 * std::numbers::pi_v<float> * float(k + 1) / kReachSides;
            cut(view_, apex + ct::Vec2{std::cos(a0), std::sin(a0)} * reach,
                apex + ct::Vec2{std::cos(a1), std::sin(a1)} * reach);
        }
    }
    float x0 = apex.x, x1 = apex.x, y0 = apex.y, y1 = apex.y;
    for (const ct::Vec2 p : view_) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    viewBox_ = {x0, y0, x1 - x0, y1 - y0};
}

void SightArea::cut(Polygon& polygon, ct::Vec2 a, ct::Vec2 b) {
    scratch_.clear();
    const std::size_t n = polygon.size();
    for (std::size_t i = 0; i < n; ++i) {
        const ct::Vec2 p = polygon[i], q = polygon[(i + 1) % n];
        const float dp = cross(a, b, p), dq = cross(a, b, q);
        if (dp >= 0) scratch_.push_back(p);
        // The side meets the line at the share s of its length: dp = 3 and dq = -1 give 0.75. The
        // signs differ here, so the divisor is not zero.
        if ((dp >= 0) != (dq >= 0)) {
            const float s = dp / (dp - dq);
            scratch_.push_back({p.x + (q.x - p.x) * s, p.y + (q.y - p.y) * s});
        }
    }
    polygon.swap(scratch_);
}

void SightArea::addRect(float x0, float y0, float x1, float y1) {
    // Rounding edges rather than widths keeps neighbours flush: 10.4 to 20.6 and 20.6 to 30.2
    // become 10 to 21 and 21 to 30. What rounds to nothing is dropped.
    x0 = std::round(x0), x1 = std::round(x1), y0 = std::round(y0), y1 = std::round(y1);
    if (x1 > x0 && y1 > y0) rects_.push_back({x0, y0, x1 - x0, y1 - y0});
}

void SightArea::cover(const Polygon& polygon) {
    float x0 = polygon[0].x, x1 = x0, y0 = polygon[0].y, y1 = y0;
    float slantX = 0, slantY = 0, slopeYX = 0, slopeXY = 0;
    const std::size_t n = polygon.size();
    for (std::size_t i = 0; i < n; ++i) {
        const ct::Vec2 p = polygon[i], q = polygon[(i + 1) % n];
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        const float dx = std::fabs(q.x - p.x), dy = std::fabs(q.y - p.y);
        if (dx <= kFlat || dy <= kFlat) continue;
        slantX += dx;
        slantY += dy;
        slopeXY = std::max(slopeXY, dx / dy);
        slopeYX = std::max(slopeYX, dy / dx);
    }
    // No slanted side means the piece is a rectangle already.
    if (slantX == 0) {
        addRect(x0, y0, x1, y1);
        return;
    }
    // Strips across the axis along which the slanted sides cover less: horizontal strips
    // (stacked in y) cost one per 2e of the sides' run in x, vertical ones per 2e in y.
    const bool stackY = slantX <= slantY;
    const float lo = stackY ? y0 : x0, hi = stackY ? y1 : x1;
    const float slope = stackY ? slopeXY : slopeYX;
    // A side may drift by two errors across a strip, one each way from the middle line: 60 units
    // at slope 1 and an error of 1.5 give 20 strips of 3 units.
    const int count = std::max(1, static_cast<int>(std::ceil((hi - lo) * slope / (2 * kStripError))));
    const float step = (hi - lo) / float(count);
    // Each strip spans the polygon where its middle line crosses it.
    strips_.clear();
    // The core is the span the non-empty strips have in common and becomes one large rectangle,
    // leaving small ones beside it: spans 10 to 40, 14 to 44 and 18 to 48 share 18 to 40.
    float coreLo = -1e30f, coreHi = 1e30f;
    for (int i = 0; i < count; ++i) {
        const float mid = lo + (float(i) + 0.5f) * step;
        float a = 1e30f, b = -1e30f;
        for (std::size_t k = 0; k < n; ++k) {
            const ct::Vec2 p = polygon[k], q = polygon[(k + 1) % n];
            const float pu = stackY ? p.y : p.x, qu = stackY ? q.y : q.x;
            const float pv = stackY ? p.x : p.y, qv = stackY ? q.x : q.y;
            // Sides along the strips are skipped, as they would divide by zero. Meeting no side
            // leaves a above b, which marks the strip as empty.
            if (pu == qu || mid < std::min(pu, qu) || mid > std::max(pu, qu)) continue;
            const float v = pv + (mid - pu) * (qv - pv) / (qu - pu);
            a = std::min(a, v), b = std::max(b, v);
        }
        strips_.push_back(a);
        strips_.push_back(b);
        if (a <= b) coreLo = std::max(coreLo, a), coreHi = std::min(coreHi, b);
    }
    const auto add = [&](float u0, float u1, float v0, float v1) {
        if (stackY) {
            addRect(v0, u0, v1, u1);
        } else {
            addRect(u0, v0, u1, v1);
        }
    };
    const bool core = coreLo < coreHi;
    if (core) add(lo, hi, coreLo, coreHi);
    for (int i = 0; i < count; ++i) {
        const float a = strips_[2 * std::size_t(i)], b = strips_[2 * std::size_t(i) + 1];
        if (a > b) continue;
        // The last strip ends at hi itself, free of the rounding in lo + count * step.
        const float u0 = lo + float(i) * step, u1 = i + 1 == count ? hi : lo + float(i + 1) * step;
        if (!core) {
            add(u0, u1, a, b);
            continue;
        }
        if (a < coreLo) add(u0, u1, a, coreLo);
        if (b > coreHi) add(u0, u1, coreHi, b);
    }
}
