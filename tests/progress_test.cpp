#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Classes/progress/Progress.h"
#include "engine/core/Log.h"
#include "engine/settings/Settings.h"

namespace {

namespace fs = std::filesystem;
using ct::Settings;

// Every test starts from an empty, file-less store (a fresh installation).
class ProgressTest : public ::testing::Test {
  protected:
    void SetUp() override { Settings::instance().clear(); }
    // Clears again so that no value, or attached file, reaches another test that uses the same
    // shared store.
    void TearDown() override { Settings::instance().clear(); }

    // The position in the list is the level, counted from 0. Writing the raw key goes round
    // recordWin, so this can lower a level's stars and leaves the show flags and scores alone.
    static void giveStars(int world, const std::vector<int>& stars) {
        for (int level = 0; level < static_cast<int>(stars.size()); ++level) {
            Settings::instance().setInt(Progress::starsKey(world, level), stars[level]);
        }
    }
};

TEST_F(ProgressTest, KeysAreSpelledExactly) {
    // Two-digit worlds are among the cases, and the level sits differently in the two level keys:
    // world 3, level 4 gives World_3_lvScore_4 for the score, while stars end in _lv and the
    // level.
    const struct {
        std::string key, expected;
    } cases[] = {
        {Progress::starsKey(2, 9), "World_2_lv9"},
        {Progress::starsKey(11, 0), "World_11_lv0"},
        {Progress::scoreKey(3, 4), "World_3_lvScore_4"},
        {Progress::scoreKey(10, 0), "World_10_lvScore_0"},
        {Progress::worldLockKey(7), "World_Locked_7"},
        {Progress::worldTotalStarsKey(10), "World_TotalStars_10"},
        {Progress::nextWorldUnlockedShownKey(2), "World_2ShowNextWorldUnlocked"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.key, c.expected);
}

// Each helper must read and write the key by its exact name, so the values meet those
// written by any other part of the game through the store.
TEST_F(ProgressTest, HelpersUseTheNamedKeys) {
    Settings& s = Settings::instance();
    Progress::setSoundOn(false);
    Progress::setFromHelp(true);
    Progress::setWorld(11);
    Progress::setLevel(9);
    Progress::setWorldLock(10, 1);
    Progress::setWorldTotalStars(10, 27);
    Progress::setNextWorldUnlockedShown(3, true);
    // Each default handed to these raw reads differs from the value just written, so a misspelled
    // key returns the default and fails.
    EXPECT_FALSE(s.getBool("Sound", true));
    EXPECT_TRUE(s.getBool("FromHelp", false));
    EXPECT_EQ(s.getInt("World", 0), 11);
    EXPECT_EQ(s.getInt("Level", 0), 9);
    EXPECT_EQ(s.getInt("World_Locked_10", 0), 1);
    EXPECT_EQ(s.getInt("World_TotalStars_10", 0), 27);
    EXPECT_TRUE(s.getBool("World_3ShowNextWorldUnlocked", false));
    // Key names are case-sensitive: "Sound" was written, so "sound" must not exist.
    EXPECT_FALSE(s.has("sound"));

    // Now the other direction: raw keys are written and the getters must find them.
    s.setInt("World_2_lv9", 2);
    s.setInt("World_11_lvScore_0", 1234);
    s.setBool("MustShowStar", true);
    s.setBool("MustShowLevel", true);
    s.setInt("MustShowStarWorld", 4);
    s.setInt("MustShowStarLevel", 7);
    s.setInt("MustShowStarStars", 3);
    EXPECT_EQ(Progress::stars(2, 9), 2);
    EXPECT_EQ(Progress::levelScore(11, 0), 1234);
    EXPECT_TRUE(Progress::mustShowStar());
    EXPECT_TRUE(Progress::mustShowLevel());
    EXPECT_EQ(Progress::mustShowStarWorld(), 4);
    EXPECT_EQ(Progress::mustShowStarLevel(), 7);
    EXPECT_EQ(Progress::mustShowStarStars(), 3);
    EXPECT_TRUE(Progress::soundOn() == false && Progress::fromHelp());
}

TEST_F(ProgressTest, EmptyStoreGivesTheDefaults) {
    EXPECT_TRUE(Progress::soundOn());
    EXPECT_FALSE(Progress::fromHelp());
    EXPECT_EQ(Progress::world(), 0);
    EXPECT_EQ(Progress::world(-1), -1);  // the level grid's check
    EXPECT_EQ(Progress::level(), 0);
    EXPECT_EQ(Progress::stars(1, 0), 0);
    EXPECT_EQ(Progress::levelScore(1, 0), 0);
    EXPECT_FALSE(Progress::mustShowStar());
    EXPECT_FALSE(Progress::mustShowLevel());
    EXPECT_EQ(Progress::mustShowStarWorld(), 0);
    EXPECT_EQ(Progress::mustShowStarLevel(), 0);
    EXPECT_EQ(Progress::mustShowStarStars(), 0);
    // A missing lock key reads as locked unless the caller gives its own default. With
    // kWorldNotEvaluated the answer is -1, which tells a world not yet judged from one judged
    // locked.
    EXPECT_EQ(Progress::worldLock(2), Progress::kWorldLocked);
    EXPECT_EQ(Progress::worldLock(2, Progress::kWorldNotEvaluated), -1);
    EXPECT_EQ(Progress::worldTotalStars(1), 0);
    EXPECT_FALSE(Progress::nextWorldUnlockedShown(1));

    // The first menu build: the tutorial world is open, every room locked.
    Progress::evaluateWorldLocks();
    EXPECT_TRUE(Progress::isWorldOpen(1));
    for (int world = 2; world <= Progress::kWorlds; ++world)
        EXPECT_FALSE(Progress::isWorldOpen(world)) << world;
    EXPECT_EQ(Progress::worldTotalStars(1), 0);
    // A world's total is stored while the world after it is judged, so world 10 gets a key even
    // with no stars, and world 11 gets none.
    EXPECT_TRUE(Settings::instance().has("World_TotalStars_10"));
    EXPECT_FALSE(Settings::instance().has("World_TotalStars_11"));
}

TEST_F(ProgressTest, StarsAreNeverLowered) {
    const struct {
        int before;  // -1: never won
        int now;
        int stored;
        bool raised;
    } cases[] = {
        {-1, 1, 1, true}, {-1, 3, 3, true}, {1, 2, 2, true},  {2, 3, 3, true},
        {3, 1, 3, false}, {2, 2, 2, false}, {3, 3, 3, false}, {5, 3, 3, false},  // out of range reads as 3
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " then " << c.now);
        Settings::instance().clear();
        if (c.before >= 0) Settings::instance().setInt("World_2_lv9", c.before);
        EXPECT_EQ(Progress::recordWin(2, 9, c.now, 100 * c.now), c.raised);
        EXPECT_EQ(Progress::stars(2, 9), c.stored);
        EXPECT_EQ(Progress::mustShowStar(), c.raised);
        EXPECT_EQ(Progress::mustShowLevel(), !c.raised);
        EXPECT_EQ(Progress::mustShowStarStars(), c.now);
        EXPECT_EQ(Progress::mustShowStarWorld(), 2);
        EXPECT_EQ(Progress::mustShowStarLevel(), 9);
        EXPECT_EQ(Progress::levelScore(2, 9), 100 * c.now);  // written on every win
    }
}

TEST_F(ProgressTest, ShowFlagsAreConsumedOnce) {
    Progress::recordWin(1, 0, 2, 50);
    EXPECT_TRUE(Progress::mustShowStar());
    Progress::clearShowFlags();
    EXPECT_FALSE(Progress::mustShowStar());
    EXPECT_FALSE(Progress::mustShowLevel());
    // One star is below the stored two, so this win sets the level flag instead of the star flag,
    // and the second clear has to drop that one too.
    Progress::recordWin(1, 0, 1, 20);
    EXPECT_TRUE(Progress::mustShowLevel());
    Progress::clearShowFlags();
    EXPECT_FALSE(Progress::mustShowStar() || Progress::mustShowLevel());
}

TEST_F(ProgressTest, WorldLocksFollowTheStarsOfThePreviousWorld) {
    // Before any lock key exists, a star on every level is enough.
    giveStars(1, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    // World 1 holds ten stars in all, well under 20, and still opens world 2. The same pass leaves
    // world 3 locked, which puts it under the stricter rule from here on.
    Progress::evaluateWorldLocks();
    EXPECT_TRUE(Progress::isWorldOpen(2));
    EXPECT_FALSE(Progress::isWorldOpen(3));
    EXPECT_EQ(Progress::worldTotalStars(2), 0);

    // From then on a locked world also needs 20 stars in the world before: 19 is not enough.
    giveStars(2, {1, 1, 1, 1, 1, 1, 1, 1, 2, 3});
    Progress::evaluateWorldLocks();
    EXPECT_FALSE(Progress::isWorldOpen(3));
    // Eight ones, a 2 and a 3 make 13. Every level has a star, so the total alone keeps world 3
    // shut.
    EXPECT_EQ(Progress::worldTotalStars(2), 13);
    giveStars(2, {2, 2, 2, 2, 2, 2, 2, 2, 1, 2});
    Progress::evaluateWorldLocks();
    EXPECT_FALSE(Progress::isWorldOpen(3));
    EXPECT_EQ(Progress::worldTotalStars(2), 19);
    // Level 8 goes from 1 star to 2, which lifts the total from 19 to exactly 20: the limit itself
    // is enough.
    Progress::recordWin(2, 8, 2, 0);
    Progress::evaluateWorldLocks();
    EXPECT_TRUE(Progress::isWorldOpen(3));
    EXPECT_EQ(Progress::worldTotalStars(2), 20);
    // The real sum is now 21, but world 3 is open, so the noted total stays at 20.
    Progress::recordWin(2, 0, 3, 0);
    Progress::evaluateWorldLocks();
    EXPECT_EQ(Progress::worldTotalStars(2), 20);  // noted only while the next world is locked

    // 25 stars with one level lacking a star stays locked.
    giveStars(3, {3, 3, 3, 3, 3, 3, 3, 2, 2, 0});
    Progress::evaluateWorldLocks();
    EXPECT_FALSE(Progress::isWorldOpen(4));
    EXPECT_EQ(Progress::worldTotalStars(3), 25);

    // World 7 is decided afresh every time, on the star-on-every-level rule alone.
    giveStars(6, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    Progress::evaluateWorldLocks();
    EXPECT_TRUE(Progress::isWorldOpen(7));
    giveStars(6, {1, 1, 1, 1, 1, 1, 1, 1, 1, 0});
    Progress::evaluateWorldLocks();
    EXPECT_FALSE(Progress::isWorldOpen(7));

    // Any value other than 0 counts as open.
    Progress::setWorldLock(9, 42);
    EXPECT_TRUE(Progress::isWorldOpen(9));
}

// Progress goes through the settings file, and no bad value costs another level's stars:
// a malformed or out-of-range line is dropped alone, and stored stars outside 0..3 read
// as the nearest count.
TEST_F(ProgressTest, ProgressPersistsAndABadValueCostsOnlyItself) {
    const fs::path dir = fs::temp_directory_path() / ("ct_progress_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string file = (dir / "settings.txt").string();
    Settings& s = Settings::instance();
    s.open(file);
    Progress::recordWin(4, 2, 3, 900);
    Progress::setSoundOn(false);
    s.clear();
    s.open(file);
    EXPECT_EQ(Progress::stars(4, 2), 3);
    EXPECT_FALSE(Progress::soundOn());

    std::ofstream(file, std::ios::binary) << "Sound=false\nWorld_4_lv2=3\nWorld_4_lv3=\x01\n"
                                             "World_1_lv1=2147483648\nWorld_5_lv0=2147483647\n"
                                             "World_5_lv1=2147483647\nWorld_5_lv2=-4\n";
    ct::setLogToStderr(false);
    {
        ct::LogCapture log;
        EXPECT_TRUE(s.open(file));
        EXPECT_TRUE(log.contains("settings.txt line 3 dropped"));
        EXPECT_TRUE(log.contains("settings.txt line 4 dropped"));
    }
    ct::setLogToStderr(true);
    EXPECT_FALSE(Progress::soundOn());
    EXPECT_EQ(Progress::stars(4, 2), 3);
    EXPECT_EQ(Progress::stars(5, 0), Progress::kMaxStars);
    EXPECT_EQ(Progress::stars(5, 2), 0);
    EXPECT_EQ(Progress::starsInWorld(5), 2 * Progress::kMaxStars);  // no overflow
    EXPECT_TRUE(fs::exists(file + ".corrupt"));
    s.clear();
    fs::remove_all(dir);
}

}  // namespace
