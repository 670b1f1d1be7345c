// libFuzzer target for byte-range reads of the picture pack and the picture decode entry.
// The first 16 bytes are the range (two little-endian 64-bit offsets), the rest is the
// pack. A read gives exactly the bytes of the range that the pack holds, or nothing; the
// bytes either decode to a picture within the size limits or are refused.
#include <cstdint>
#include <cstring>

#include "Classes/level/PartialData.h"
#include "engine/files/FileUtils.h"
#include "engine/render/PictureHeader.h"
#include "engine/render/Texture.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        fuzz::quietLog();
        ct::FileUtils::instance().setDataDir(fuzz::scratchDir().string());
        return true;
    }();
    (void)ready;
    if (size < 16) return 0;
    long long start = 0, end = 0;
    std::memcpy(&start, data, 8);
    std::memcpy(&end, data + 8, 8);
    const std::span<const std::uint8_t> packBytes(data + 16, size - 16);
    fuzz::writeFile(fuzz::scratchDir() / "wholepng.vell", packBytes);

    const long long length = static_cast<long long>(packBytes.size());
    std::vector<std::uint8_t> got;
    {
        const PackFileSession session("assets/wholepng.vell");  // held open, as a room bake does
        got = getPartialData("assets/wholepng.vell", start, end, "fuzz.png");
        fuzz::require(getPartialData("wholepng.vell", start, end, "fuzz.png") == got);
    }
    if (start < 0 || end <= start || start >= length) {
        fuzz::require(got.empty());
    } else {
        const long long wanted = std::min(end - start, length - start);
        fuzz::require(static_cast<long long>(got.size()) == wanted);
        fuzz::require(std::memcmp(got.data(), packBytes.data() + start, got.size()) == 0);
    }

    ct::Image image;
    if (image.initWithBytes(got)) {
        fuzz::require(image.width() > 0 && image.height() > 0 && image.width() <= ct::kMaxPictureSide &&
                      image.height() <= ct::kMaxPictureSide);
        fuzz::require(std::uint64_t(image.width()) * std::uint64_t(image.height()) * 4 <=
                      ct::kMaxPictureBytes);
    } else {
        fuzz::require(!image.error().empty() && image.empty());
    }
    return 0;
}
