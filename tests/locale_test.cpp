// The player's language: the override from --lang, else the environment's locale.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/system/Locale.h"

namespace ct {
namespace {

TEST(LocaleTest, OverrideThenEnvironment) {
    setLanguageOverride("fr");
    EXPECT_EQ(preferredLanguageCode(), "fr");
    setLanguageOverride("");
    // SDL reads LC_ALL / LANG on Linux; with neither giving letters we fall back to English.
    ::setenv("LC_ALL", "pt_BR.UTF-8", 1);
    EXPECT_EQ(preferredLanguageCode(), "pt");
    ::setenv("LC_ALL", "C", 1);
    ::unsetenv("LANG");
    ::unsetenv("LC_MESSAGES");
    ::unsetenv("LANGUAGE");
    const std::string fallback = preferredLanguageCode();
    EXPECT_EQ(fallback.size(), 2u);
    ::unsetenv("LC_ALL");
}

}  // namespace
}  // namespace ct
