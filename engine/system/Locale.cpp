/*
 * Tries sources in order and returns the first usable code: the stored override as given, SDL's
 * first preferred locale, then three environment variables, with "en" as the last resort.
 */
#include "engine/system/Locale.h"

#include <SDL.h>

#include <cctype>
#include <cstdlib>

namespace ct {
namespace {

std::string& languageOverride() {
    static std::string code;
    return code;
}

// "pt_BR.UTF-8" -> "pt"; anything without two leading letters gives "".
std::string twoLetters(const char* text) {
    // The order of tests matters: text[1] is read only once text[0] is a letter, so an empty
    // string is never read past its terminator. "C" gives "".
    if (!text || !std::isalpha(static_cast<unsigned char>(text[0])) ||
        !std::isalpha(static_cast<unsigned char>(text[1]))) {
        return {};
    }
    std::string code{static_cast<char>(std::tolower(static_cast<unsigned char>(text[0]))),
                     static_cast<char>(std::tolower(static_cast<unsigned char>(text[1])))};
    return code;
}

}  // namespace

std::string preferredLanguageCode() {
    if (!languageOverride().empty()) return languageOverride();
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        // Copied out before SDL_free() releases the list that holds the text.
        std::string code = twoLetters(locales[0].language);
        SDL_free(locales);
        if (!code.empty()) return code;
    }
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        std::string code = twoLetters(std::getenv(var));
        if (!code.empty()) return code;
    }
    return "en";
}

void setLanguageOverride(std::string code) {
    languageOverride() = std::move(code);
}

}  // namespace ct
