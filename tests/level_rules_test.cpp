// The level's rules as plain state (door, time, deaths, seconds by world) and the hint
// table: which levels hold play under a first hint, and a once-only hint seen once.
#include <gtest/gtest.h>

#include "Classes/play/LevelRules.h"
#include "Classes/play/Tutorial.h"
#include "engine/settings/Settings.h"

namespace ct::test {
namespace {

TEST(LevelRules, TheDoorOpensOnceEveryBigCheeseIsEatenAndShutsAfterARestart) {
    struct Case {
        int total, eaten;
        bool exitOpen, opens, shut;
    };
    const Case cases[] = {
        {2, 1, false, false, true},  // one to go
        {2, 2, false, true, false},  // the last one: opens now
        {2, 2, true, false, false},  // already open
        {0, 0, false, true, false},  // no big cheese: opens on the first running frame
        {2, 0, true, false, true},   // a restart took the count back: the mark goes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.eaten << " of " << c.total << (c.exitOpen ? " open" : ""));
        const LevelRules rules(c.total, 0);
        EXPECT_EQ(rules.doorOpens(c.eaten, c.exitOpen), c.opens);
        EXPECT_EQ(rules.doorShut(c.eaten), c.shut);
    }
    EXPECT_TRUE(LevelRules::outOfTime(0));
    EXPECT_FALSE(LevelRules::outOfTime(1));
}

TEST(LevelRules, ACatchCountsOnceUntilTheRestartAndOtherDeathsAtOnce) {
    LevelRules rules(1, 4);
    EXPECT_FALSE(rules.countCatch(false));
    EXPECT_TRUE(rules.countCatch(true));
    EXPECT_FALSE(rules.countCatch(true)) << "the same catch, seen on later frames";
    EXPECT_EQ(rules.deaths(), 1);
    rules.restarted();
    EXPECT_TRUE(rules.countCatch(true));
    rules.countDeath();
    EXPECT_EQ(rules.deaths(), 3);
    EXPECT_EQ(rules.stars(4), 3);
    EXPECT_EQ(rules.stars(3), 2);
}

TEST(LevelRules, SecondsOfPlayByWorld) {
    const std::pair<int, int> cases[] = {{1, 300}, {2, 240}, {3, 180}, {4, 240}, {11, 240}};
    for (const auto& [world, seconds] : cases) EXPECT_EQ(LevelRules::secondsFor(world), seconds) << world;
}

TEST(TutorialHints, EveryTutorialLevelHasItsHintAndOtherWorldsNone) {
    for (int level = 0; level < 10; ++level) {
        const Tutorial::Hint* hint = Tutorial::hintFor(1, level);
        ASSERT_NE(hint, nullptr) << level;
        EXPECT_EQ(hint->textKey, "020" + std::to_string(level));
        EXPECT_EQ(hint->secondKey != nullptr, hint->second != Tutorial::Second::None) << level;
    }
    EXPECT_EQ(Tutorial::hintFor(1, 0)->second, Tutorial::Second::DoorOpened);
    EXPECT_EQ(Tutorial::hintFor(1, 2)->second, Tutorial::Second::FirstGreenTube);
    EXPECT_EQ(Tutorial::hintFor(2, 0), nullptr);
}

TEST(TutorialHints, AOnceOnlyHintIsGoneOnceSeen) {
    const char* key = "TestHintSeen";
    Settings::instance().setBool(key, false);
    const Tutorial::Hint table[] = {{5, 3, "0200", {}, 1.3f, Tutorial::Second::None, nullptr, key}};
    EXPECT_EQ(Tutorial::find(table, 5, 3), &table[0]);
    EXPECT_EQ(Tutorial::find(table, 5, 4), nullptr);
    Settings::instance().setBool(key, true);
    EXPECT_EQ(Tutorial::find(table, 5, 3), nullptr);
}

}  // namespace
}  // namespace ct::test
