// libFuzzer target for text layout: any text in any font size, box and alignment is laid
// out within a label's limits (the text cut to what a screen can show, the picture no
// larger than its box), and quickly: libFuzzer's -timeout catches a slow layout.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/render/Label.h"
#include "fuzz/FuzzSupport.h"

namespace {

// The game's font for Latin scripts, as the build packages it from the system.
constexpr const char* kFont = "/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf";

}  // namespace

// Labels keep every font size they opened for the life of the process; each size is opened
// here once, so that an input opening one is not taken for a leak.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    fuzz::startHeadless();
    for (int size = 8; size < 8 + 64; ++size) ct::Label::createWithTTF("x", kFont, float(size));
    std::atexit([] { ct::closeFonts(); });  // as the director's shutdown does in the game
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    // Three bytes of settings, then the text.
    const float fontSize = float(8 + data[0] % 64);
    const auto h = static_cast<ct::TextHAlignment>((data[0] >> 6) % 3);
    const auto v = static_cast<ct::TextVAlignment>(data[2] % 3);
    const float boxWidth = data[1] < 32 ? 0.0f : float(data[1]) * 4;  // 0: one line as wide as needed
    const float boxHeight = data[2] < 128 ? 0.0f : float(data[2]) * 2;
    const std::string text(reinterpret_cast<const char*>(data + 3), size - 3);
    const ct::RefPtr<ct::Label> label =
        ct::Label::createWithTTF(text, kFont, fontSize, {boxWidth, boxHeight}, h, v);
    fuzz::require(label != nullptr);
    fuzz::require(label->string().size() <= 1024 &&
                  text.compare(0, label->string().size(), label->string()) == 0);
    const ct::Size laid = label->contentSize();
    if (boxWidth > 0) fuzz::require(laid.width <= boxWidth);
    if (boxHeight > 0) fuzz::require(laid.height <= boxHeight);
    // The same text again changes nothing.
    label->setString(text);
    fuzz::require(label->contentSize() == laid);
    return 0;
}
