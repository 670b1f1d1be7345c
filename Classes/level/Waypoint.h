#pragma once
// One point of the level's patrol-route graph, shared by every cat.
#include <vector>

#include "engine/core/Geometry.h"

struct Waypoint {
    int id = 0;                    // running number in creation order over the whole map file
    ct::Vec2 position;             // centre of its tile, in scene units
    std::vector<Waypoint*> links;  // joined waypoints: symmetric, no duplicates
};
