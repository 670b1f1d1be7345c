// libFuzzer target for the localized text files: any bytes give entries whose keys and
// texts are valid UTF-8 with no line breaks in keys, in file order.
#include <cstdint>
#include <string_view>

#include "Classes/text/LocalizedText.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    (void)localizedTextProblem(bytes);
    int lastLine = 0;
    for (LocalizedEntry& entry : parseLocalizedText(bytes)) {
        fuzz::require(entry.line > lastLine);
        lastLine = entry.line;
        fuzz::require(entry.key.find('\n') == std::string::npos);
        std::string key = entry.key, text = entry.text;
        fuzz::require(!repairUtf8(key) && !repairUtf8(text));  // already valid UTF-8
    }
    return 0;
}
