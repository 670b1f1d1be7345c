#pragma once
// A level as the designer made it in Tiled, reduced to what the game's two level files
// hold: the grid's cell and object kinds, the patrol routes and the room's pictures.
#include <cstdint>
#include <string>
#include <vector>

// One picture of the room file, already in its conventions: (x, y) is the picture's
// anchor measured from the room's top-left corner, y growing downward.
struct RoomSprite {
    int x = 0;
    int y = 0;
    bool flipX = false;
    bool flipY = false;
    bool rot90 = false;
    bool rot180 = false;
    bool rot270 = false;
    std::string atlas;   // folder prefix ending in "/"
    std::string sprite;  // picture name without ".png"
};

struct RoomLayer {
    std::string name;
    std::vector<RoomSprite> sprites;  // in drawing order
};

struct RoutePoint {
    std::int32_t column = 0;
    std::int32_t fileRow = 0;  // counted from the top row
    bool operator==(const RoutePoint&) const = default;
};

struct Route {
    std::string name;
    std::vector<RoutePoint> points;  // consecutive points are linked
    bool closed = false;             // the last point is linked back to the first
};

struct LevelSource {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t tileSize = 0;
    // Row by row from the top, each row from the left: index = fileRow * width + column.
    std::vector<std::int32_t> cellKinds;
    std::vector<std::int32_t> objectKinds;
    std::vector<Route> routes;
    std::vector<RoomLayer> roomLayers;
};
