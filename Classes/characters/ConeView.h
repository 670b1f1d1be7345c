#pragma once
// A cat's field of view: a triangle with its apex at the cat, opening 60 degrees to each side
// of the facing and 1500 units long, so in a room the walls, not the length, bound what a cat
// sees. The mouse is seen when it lies inside the triangle and no blocked cell lies on the
// grid line between the two cells. A new cone has zero edges and contains nothing until the
// cat first turns it.
#include "Classes/level/TiledMap.h"
#include "engine/core/Geometry.h"

class Actor;

class ConeView {
  public:
    static constexpr float kHalfOpeningDegrees = 60.0f;
    static constexpr float kLength = 1500.0f;

    explicit ConeView(const Actor* owner) : actor(owner) {}

    // Turns the cone to face angle (degrees clockwise from up; a multiple of 45 in the game).
    void angleIsChanged(float angle);

    // Twice the signed area of the triangle p1 p2 p3 (negative when clockwise).
    static float sign(ct::Vec2 p1, ct::Vec2 p2, ct::Vec2 p3);

    // p lies inside the cone placed at the cat's position. A point on an edge counts as inside
    // only when its zero sign agrees with the other two, so the far edge and the apex are out.
    bool PointInTriangle(ct::Vec2 p) const;
    bool PointInTriangle(ct::Vec2 apex, ct::Vec2 p) const;

    // The grid walk from cell (x0, y0) to cell (x1, y1): true when a blocked cell lies on it,
    // both ends included, stepping one axis at a time (in y on a tie). A cell outside the grid
    // blocks the view, so nothing is read beyond it.
    static bool raytrace(int x0, int y0, int x1, int y1, const TiledMap* map);

    // True when the line of sight from the cat to target is BLOCKED (named the other way round).
    bool canActorSeeIt(ct::Vec2 target, const TiledMap* map) const;
    static bool canActorSeeIt(ct::Vec2 from, ct::Vec2 target, const TiledMap* map);

    // The vision test: inside the cone and not blocked.
    bool isInsideView(ct::Vec2 target, const TiledMap* map) const;
    bool isInsideView(ct::Vec2 apex, ct::Vec2 target, const TiledMap* map) const;

    const Actor* actor;
    ct::Vec2 leftEdge;   // apex to the first corner (facing - 60)
    ct::Vec2 rightEdge;  // apex to the second corner (facing + 60)
};
