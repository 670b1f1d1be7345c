#pragma once
// The player's language as a two-letter lower-case code ("en", "fr", ...): the host's
// preferred locale, then LANG, unless overridden (the --lang option, tests).
#include <string>

namespace ct {

std::string preferredLanguageCode();
// An empty code removes the override.
void setLanguageOverride(std::string code);

}  // namespace ct
