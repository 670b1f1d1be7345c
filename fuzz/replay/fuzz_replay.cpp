// libFuzzer target for replay files: any text is either refused with "NAME:LINE: reason"
// for a line that exists, or gives events in file order whose frames never go back.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Classes/play/ReplayScript.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto script = ReplayScript::parse(text, "fuzz.replay", error);
    if (!script) {
        fuzz::require(error.rfind("fuzz.replay:", 0) == 0);
        const long line = std::strtol(error.c_str() + 12, nullptr, 10);
        // Lines end with LF, CRLF or a lone CR.
        long lines = 1;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
                ++lines;
        }
        fuzz::require(line >= 1 && line <= lines);
        return 0;
    }
    std::uint64_t lastFrame = 0;
    int lastLine = 0;
    for (const ReplayEvent& event : script->events) {
        fuzz::require(event.frame >= lastFrame && event.line > lastLine);
        fuzz::require(event.space != ReplayEvent::Space::Button || !event.button.empty());
        lastFrame = event.frame;
        lastLine = event.line;
    }
    return 0;
}
