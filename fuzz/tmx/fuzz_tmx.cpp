// libFuzzer target for the level tool's Tiled map reader: any bytes are either refused with
// messages or give a level that compiles into a map file the game's reader checks.
#include <cstdint>

#include "Classes/level/TiledMap.h"
#include "LevelWriter.h"
#include "TmxReader.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (fuzz::quietLog(), true);
    (void)quiet;
    // Beside the real levels, so that their external tilesets resolve.
    static const std::string path = std::string(CRUMBTRAIL_SOURCE_DIR) + "/levels/world1/fuzz.tmx";
    const TmxResult result = readTmxBytes({data, size}, path);
    if (!result.errors.empty()) return 0;
    const LevelSource& level = result.level;
    fuzz::require(level.width >= 1 && level.height >= 1 && level.tileSize >= 1);
    const std::vector<std::uint8_t> map = writeMapFile(level);
    TiledMap loaded;
    if (loaded.loadFromBytes(map, "fuzz.kqproj")) {
        fuzz::require(loaded.width == level.width && loaded.height == level.height);
    }
    (void)writeRoomFile(level);
    return 0;
}
