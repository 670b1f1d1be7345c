/*
 * Links each cell of a room's grid to the cells around it and assembles little-endian integers
 * from raw bytes.
 */
#include "TiledMap.h"

#include "engine/core/Log.h"

bool TiledMap::createExampleMap(const std::string& name) {
    ct::logf("VELL TiledMap: %s.kqproj: reader not available", name.c_str());
    return false;
}

void TiledMap::prepareAstarNode() {
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            // The grid is indexed column first. An inner cell gets eight links, diagonals
            // included, and a corner of a larger grid three; links are appended, so a second call
            // would double them.
            auto& neighbours = grid[x][y]->neighbours;
            if (x > 0) {
                neighbours.push_back(grid[x - 1][y]);
                if (y > 0) neighbours.push_back(grid[x - 1][y - 1]);
                if (y < height - 1) neighbours.push_back(grid[x - 1][y + 1]);
            }
            if (x < width - 1) {
                neighbours.push_back(grid[x + 1][y]);
                if (y > 0) neighbours.push_back(grid[x + 1][y - 1]);
                if (y < height - 1) neighbours.push_back(grid[x + 1][y + 1]);
            }
            if (y > 0) neighbours.push_back(grid[x][y - 1]);
            if (y < height - 1) neighbours.push_back(grid[x][y + 1]);
        }
    }
}

std::int32_t TiledMap::convertCharInt(const std::uint8_t* bytes) {
    // Combined unsigned, low byte first, whatever the host's byte order: 2C 01 00 00 gives 300, FF
    // FF FF FF gives -1.
    const std::uint32_t value = std::uint32_t(bytes[0]) | (std::uint32_t(bytes[1]) << 8) |
                                (std::uint32_t(bytes[2]) << 16) | (std::uint32_t(bytes[3]) << 24);
    return static_cast<std::int32_t>(value);
}
