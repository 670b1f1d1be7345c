#pragma once
// Turns the touch positions of one stroke into the points of the mouse's route. It thins the
// stream by distance (8 units, 16 once the stroke has snapped onto an item) and by time (more
// than 10 ms apart) and traces the grid line from the previous point, so the route never
// crosses a blocked cell. A point stays in the tile where it was drawn, moved only as far as
// the mouse's body needs to keep clear of a neighbouring wall's edge; a stroke dragged into a
// wall stops in the last open tile before it. A point within reach of an item (as drawn, or as
// kept clear of the walls) snaps onto it, and the open door, a tube or a hiding place ends the
// stroke. Accepted points go to the walker (the mouse), which lays out the dotted segments.
//
// The time comes from the engine's clock (ct::nowMillis), so a recorded stroke in a headless
// run gives the same route every time.
#include <vector>

#include "Classes/level/TiledMap.h"
#include "Classes/route/RouteWalker.h"
#include "engine/core/Geometry.h"

class Items;
namespace ct {
class Node;
}

class VellSplinePath {
  public:
    // One full wrap of millisecondNow: 2^20 seconds.
    static constexpr int kClockWrapSeconds = 1048576;
    static constexpr int kClockWrapMillis = kClockWrapSeconds * 1000;
    // A point is kept only this far from the last one: a finger's tremor between two kept
    // points does not zigzag the mouse's walk (a wobble of a few units on every point would
    // otherwise lengthen it by a tenth). The point where the finger lifts is always kept.
    static constexpr float kSpacing = 20;
    static constexpr float kSpacingNearItem = 24;
    static constexpr int kMinMillisBetweenPoints = 10;
    // raytrace results that are not cells: the line is open; an end lies outside the grid.
    static constexpr ct::Vec2 kClear{-10, -10};
    static constexpr ct::Vec2 kOutside{-5, -5};

    // The point being added ends the stroke at a door, tube or hiding place.
    bool cutPath = false;
    RouteWalker* actor = nullptr;  // the mouse; not owned
    std::vector<Items*> items;     // the level's items; not owned
    TiledMap* map = nullptr;       // not owned; tileSize and grid are read
    bool stopped = false;          // the stroke ended on an item; moves are ignored until start
    bool nearItem = false;         // snapped onto an item: spacing 16 instead of 8
    ct::Node* layer = nullptr;     // handed to AddWayPoint
    ct::Vec2 lastPoint;            // last accepted point, wall-corrected, before snapping
    int lastTime = 0;              // millisecondNow when lastPoint was accepted

    VellSplinePath(RouteWalker* walker, TiledMap* levelMap, ct::Node* markerLayer);

    // Called once per level, after every item exists.
    void setItems(const std::vector<Items*>& levelItems);

    // Begins a stroke at touch (room units); from, the mouse's position, is the first
    // reference point. Nothing happens when the mouse stands on a blocked cell.
    void start(ct::Vec2 touch, ct::Vec2 from);
    void onMove(ct::Vec2 p);
    // Ends the stroke at p (kept even when nearer than the spacing to the last point); the
    // mouse starts along what was queued while it hid.
    void onEnd(ct::Vec2 p);
    // Offers one stroke position.
    VellSplinePath& operator+=(ct::Vec2 p);
    // The same; `lifted`: the finger lifts here, so neither spacing nor time holds it back.
    void add(ct::Vec2 p, bool lifted);

    // Snaps the point onto the item within reach of it, as drawn or as corrected (p), and ends
    // the stroke on the open door, a tube or a hiding place. Returns the point to walk to.
    // `from`: the cell of the stroke's previous point; an item behind a wall from it is not taken.
    ct::Vec2 checkItems(ct::Vec2 drawn, ct::Vec2 p, TiledMap::Cell from);
    // The four-connected grid walk from cell (x0, y0) to (x1, y1): kClear when no blocked
    // cell lies on it, kOutside when an end lies outside the grid, otherwise the last open
    // cell before the first blocked one (the start cell when it is itself blocked).
    ct::Vec2 raytrace(int x0, int y0, int x1, int y1) const;

    static bool isIntersectingCircle(ct::Vec2 a, ct::Vec2 b, float r1, float r2);
    // (clock seconds modulo 2^20) * 1000 + the milliseconds of the clock.
    static int millisecondNow();
    // Milliseconds since t, across one wrap of millisecondNow.
    static int GetMilliSpan(int t);

  private:
    // A stroke has been started here; until then there is no reference point to go on from.
    bool started_ = false;
    bool moved_ = false;  // the finger has moved since the stroke began
    // How far short of a tile's upper border a point is held to stay in that tile.
    static constexpr float kInsideBorder = 0.001f;
    // p moved into the tile of cell, only as far as needed, and then as far from the tile's
    // blocked neighbours as the walker's body needs to stay clear of their drawn edges.
    ct::Vec2 keptInTile(ct::Vec2 p, TiledMap::Cell cell, float radius) const;
};
