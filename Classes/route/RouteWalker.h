#pragma once
// The character a drawn route belongs to, as the path capture sees it. The capture lives
// below the characters, so it reaches the mouse through this interface: what it reads of the
// mouse in one call, and the three things it asks the mouse to do. The mouse (Actor)
// implements it.
#include "engine/core/Geometry.h"

namespace ct {
class Node;
}

// What the capture reads of the walker at a point of a stroke.
struct RouteWalkerState {
    ct::Vec2 tile;            // the cell the walker stands on (column, row), TiledMap::cellOf
    float radius = 0;         // collision radius
    bool exitOpen = false;    // every big cheese is eaten: the door ends a stroke
    int hidingItem = -1;      // id of the hiding place the walker is in, -1 for none
    bool keepsRoute = false;  // caught, out of play or sliding: a new stroke does not drop the route
};

class RouteWalker {
  public:
    virtual ~RouteWalker() = default;

    virtual RouteWalkerState walkerState() const = 0;
    // Drops the route being walked (a new stroke replaces it).
    virtual void StopRoute() = 0;
    // Appends one point of the stroke to the route; endsAtItem when the point lies on a door,
    // tube or hiding place. The walker may refuse it by its own rules.
    virtual void AddWayPoint(ct::Vec2 point, ct::Node* layer, bool endsAtItem) = 0;
    // The stroke has ended.
    virtual void onEndTouch() = 0;

  protected:
    RouteWalker() = default;
    RouteWalker(const RouteWalker&) = default;
    RouteWalker& operator=(const RouteWalker&) = default;
};
