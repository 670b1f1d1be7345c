// libFuzzer target for the room bake: any room file is either refused or baked into a
// picture of its declared size that matches the level's grid, drawing pictures from a
// small pack of real PNGs at whatever positions, turns and mirrorings it names.
#include <cstdint>
#include <string>
#include <vector>

#include "Classes/level/RoomBaker.h"
#include "engine/files/FileUtils.h"
#include "fuzz/FuzzSupport.h"

namespace {

struct Pack {
    std::vector<std::string> starts, ends;
    std::vector<PictureEntry> table;
};

// Three pictures of odd and even sizes under names the real room files use.
const Pack& pack() {
    static Pack p;  // filled in place: the table points into its strings
    static const bool made = [] {
        fuzz::quietLog();
        fuzz::startHeadless();
        ct::FileUtils::instance().setDataDir(fuzz::scratchDir().string());
        static const char* const paths[] = {"items/Room/Floors/FloorA/Floor02.png", "items/Objs/Sofa.png",
                                            "items/Room/Walls/Walls01/Wall_Center.png"};
        const int sizes[][2] = {{64, 48}, {5, 4}, {3, 7}};
        std::vector<std::uint8_t> bytes;
        for (int i = 0; i < 3; ++i) {
            const std::vector<std::uint8_t> png = fuzz::makePng(sizes[i][0], sizes[i][1]);
            p.starts.push_back(std::to_string(bytes.size()));
            bytes.insert(bytes.end(), png.begin(), png.end());
            p.ends.push_back(std::to_string(bytes.size()));
        }
        fuzz::writeFile(fuzz::scratchDir() / "wholepng.vell", bytes);
        for (int i = 0; i < 3; ++i) p.table.push_back({paths[i], p.starts[i].c_str(), p.ends[i].c_str()});
        return true;
    }();
    (void)made;
    return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Pack& p = pack();
    // The grid of the world-1 levels: 15 x 10 tiles of 64 units.
    const RoomGrid grid{15, 10, 64};
    std::string problem;
    const auto room = RoomBaker::bakeFromBytes({data, size}, "fuzz.xml", p.table, grid, problem);
    if (!room) {
        fuzz::require(!problem.empty());
        return 0;
    }
    fuzz::require(room->width > 0 && room->height > 0);
    fuzz::require(room->width >= 15 * 64 - 64 && room->width <= 15 * 64 + 64);
    fuzz::require(room->height >= 10 * 64 - 64 && room->height <= 10 * 64 + 64);
    fuzz::require(room->target && room->sprite);
    return 0;
}
