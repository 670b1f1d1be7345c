#include "Classes/text/Language.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/system/Locale.h"

namespace {

struct CodeNumber {
    std::string_view code;
    int number;
};

constexpr CodeNumber kCodes[] = {
    {"en", 0},
    {"zh", 1},
    {"fr", 2},
    {"it", 3},
    {"de", 4},
    {"es", 5},
    {"nl", 6},
    {"ru", 7},
    {"ko", 8},
    {"ja", 9},
    {"hu", 10},
    {"pt", 11},
    {"ar", 12},
    {"nb", 13},
    {"af", 14},
    {"hi", 15},
    {"in", 16},
    {"sw", 17},
    {"th", 18},
    {"vi", 19},
    {"pl", 20},
    // Handheld hosts report Indonesian as "in"; desktop locales (id_ID) as "id".
    {"id", 16},
};

}  // namespace

int languageNumberForCode(std::string_view code) {
    for (const CodeNumber& entry : kCodes) {
        if (entry.code == code) return entry.number;
    }
    return kLanguageEnglish;
}

int currentLanguage() {
    const std::string code = ct::preferredLanguageCode();
    ct::tracef("VELL Application1 %s", code.c_str());  // asked at every label: a trace line
    return languageNumberForCode(code);
}
