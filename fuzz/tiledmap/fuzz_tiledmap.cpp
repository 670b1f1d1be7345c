// libFuzzer target for the level map reader: any bytes must either be refused, leaving
// the map empty, or give a map whose grid, lists and waypoint graph hold together.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "Classes/level/TiledMap.h"
#include "engine/core/Log.h"

namespace {

void require(bool condition) {
    // Aborting makes libFuzzer report the input as a crash, and unlike assert() it still works
    // when NDEBUG is defined.
    if (!condition) std::abort();
}

void checkMap(const TiledMap& map) {
    require(map.width >= 1 && map.height >= 1 && map.tileSize >= 1);
    // The grid is indexed column first, [x][y], so the outer size is the width.
    require(map.grid.size() == static_cast<std::size_t>(map.width));
    for (int x = 0; x < map.width; ++x) {
        require(map.grid[x].size() == static_cast<std::size_t>(map.height));
        for (int y = 0; y < map.height; ++y) {
            const AstarNode* node = map.grid[x][y];
            require(node && node->tile == ct::Vec2(float(x), float(y)));
            const bool edgeX = x == 0 || x == map.width - 1;
            const bool edgeY = y == 0 || y == map.height - 1;
            std::size_t expected = 8;
            // The 3, 5 and 8 counts below need at least two cells each way. In a 1 x 5 map a
            // middle cell has 2 neighbours, yet the edge rule would expect 5; a single cell has
            // none.
            if (map.width == 1 || map.height == 1) {
                expected = 0;  // a line of cells: count directly
                for (int dx = -1; dx <= 1; ++dx) {
                    for (int dy = -1; dy <= 1; ++dy) {
                        const int nx = x + dx, ny = y + dy;
                        if ((dx || dy) && nx >= 0 && ny >= 0 && nx < map.width && ny < map.height) ++expected;
                    }
                }
            } else if (edgeX && edgeY) {
                expected = 3;
            } else if (edgeX || edgeY) {
                expected = 5;
            }
            require(node->neighbours.size() == expected);
        }
    }
    for (std::size_t i = 0; i < map.waypoints.size(); ++i) {
        const Waypoint* waypoint = map.waypoints[i];
        // Ids must equal list positions, so an id can serve as an index.
        require(waypoint->id == static_cast<int>(i));
        for (const Waypoint* link : waypoint->links) {
            int back = 0;
            // Adds 1 for each link that leads back: 0 means a one-way link, 2 a duplicate.
            for (const Waypoint* other : link->links) back += other == waypoint;
            require(back == 1);  // symmetric, no duplicates
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (ct::setLogToStderr(false), true);
    (void)quiet;
    // A new map for each input, so the checks after a refusal see what this load left behind, not
    // remains of an earlier one.
    TiledMap map;
    if (map.loadFromBytes(std::span<const std::uint8_t>(data, size), "fuzz.kqproj")) {
        checkMap(map);
    } else {
        // Holds even when loading fails part-way: nothing already read may stay in the map.
        require(map.width == 0 && map.height == 0 && map.grid.empty() && map.waypoints.empty());
        require(!map.mouseStart && !map.door && map.cheeses.empty());
    }
    return 0;
}
