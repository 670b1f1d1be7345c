#pragma once
// The part of the floor one cat sees, as the level shows it: every cell its line of sight
// reaches from the cell it stands on, cut to its cone and, for a short-sighted cat, to its
// reach, laid out as upright rectangles in scene units with whole-unit corners. A point lies
// in the rectangles exactly when the cat's vision test passes there, but for a band of at
// most kEdgeError units along the cone's slanted edges and its reach.
//
// The line of sight is traced once per cell the cat stands on (it does not depend on the
// facing); the cut to the cone is made again when the cat turns or moves. Nothing is
// allocated once the buffers have grown to the level's largest area.
#include <cstdint>
#include <vector>

#include "Classes/level/TiledMap.h"
#include "engine/core/Geometry.h"

class ConeView;

class SightArea {
  public:
    // How far a drawn edge may stray from a slanted edge of the cone or of the reach.
    static constexpr float kEdgeError = 2.5f;
    // Sides of the polygon drawn for a reach (inside the circle, within 1 unit of it).
    static constexpr int kReachSides = 32;

    explicit SightArea(const TiledMap& map);

    // The area of a cat at apex looking along cone's edges; reach > 0 limits it to points
    // nearer than reach. True when the rectangles changed.
    bool update(ct::Vec2 apex, const ConeView& cone, float reach);
    // The cat sees nothing now (never turned, resting, stunned), or nothing of what it sees
    // is shown: no rectangles.
    void clear();
    // The box around everything a cat at apex could see along cone's edges within reach.
    static ct::Rect bounds(ct::Vec2 apex, const ConeView& cone, float reach);

    const std::vector<ct::Rect>& rects() const { return rects_; }
    bool empty() const { return rects_.empty(); }
    bool contains(ct::Vec2 p) const;
    // How many times the line of sight has been traced (tests, benchmarks).
    std::uint64_t traces() const { return traces_; }

  private:
    using Polygon = std::vector<ct::Vec2>;
    void trace(int column, int row);
    // The cone (and reach) as a convex polygon around apex.
    void makeView(ct::Vec2 apex, const ConeView& cone, float reach);
    // Cuts `polygon` to the half-plane left of the line a -> b.
    void cut(Polygon& polygon, ct::Vec2 a, ct::Vec2 b);
    // Upright rectangles covering a convex polygon, within kEdgeError of its slanted sides.
    void cover(const Polygon& polygon);
    void addRect(float x0, float y0, float x1, float y1);

    const TiledMap& map_;
    // Where each column and row of cells begins and ends, in scene units, by the cell rule.
    std::vector<float> columnEdges_, rowEdges_;  // width + 1 and height + 1 values
    struct Run {
        int row, first, last;  // cells first..last of row are in sight
    };
    std::vector<Run> runs_;
    int tracedColumn_ = 0, tracedRow_ = 0;
    bool traced_ = false;
    std::uint64_t traces_ = 0;

    // What the rectangles were made for.
    ct::Vec2 apex_, left_, right_;
    float reach_ = -1;
    bool made_ = false;

    Polygon view_, piece_, scratch_;
    ct::Rect viewBox_;
    std::vector<float> strips_;
    std::vector<ct::Rect> rects_;
};
