#pragma once
// One cell of a level's grid: its kind, the object placed on it, its tile coordinate,
// its neighbours and the values the cats' path search leaves on it.
#include <vector>

#include "engine/core/Geometry.h"

struct AstarNode {
    bool open = false;    // waiting in the search's open list
    bool closed = false;  // expanded in the current search
    float g = 0;          // cost from the search start (the target's cell)
    float f = 0;          // g + h
    float h = 0;          // estimate to the search goal (the searching actor's cell)
    int kind = 0;         // 1 blocked, 3 slow floor, anything else open floor
    int objectType = 0;   // object kind placed on this cell by the map
    ct::Vec2 tile;        // (column, row) in tile units
    AstarNode* parent = nullptr;
    std::vector<AstarNode*> neighbours;  // adjacent cells in the map's fixed order, blocked ones included
};
