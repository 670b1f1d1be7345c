// The whole way a player takes, replayed: launch, the splash, Play, the tutorial world, its
// first level, the level won along its shipped winning run, and back in the menu, which shows
// that world's grid with the new stars fading in. Buttons are tapped by their replay names
// through the replay player, as `crumbtrail --replay` does it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Classes/app/AppDelegate.h"
#include "Classes/frontend/LogoScene.h"
#include "Classes/frontend/MenuScene.h"
#include "Classes/play/GameScene.h"
#include "Classes/play/ReplayPlayer.h"
#include "Classes/play/ReplayScript.h"
#include "Classes/play/RunLog.h"
#include "Classes/play/SceneFlow.h"
#include "Classes/progress/Progress.h"
#include "engine/audio/Audio.h"
#include "engine/core/Clock.h"
#include "engine/core/Frame.h"
#include "engine/core/Random.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/settings/Settings.h"
#include "engine/system/Locale.h"
#include "support/Headless.h"

namespace ct::test {
namespace {

class MenuToLevel : public ::testing::Test {
  protected:
    void SetUp() override {
        Settings::instance().clear();
        setLanguageOverride("en");
        Audio::instance().init(true);
        FileUtils::instance().setDataDir(CRUMBTRAIL_ASSET_DIR);
        rng().seed(Random::kDefaultSeed);
        setClockSource(
            [] { return 1'000'000'000'000 + std::int64_t(Director::instance().frames()) * 1000 / 60; });
        RunLog::instance().clear();
        RunLog::instance().setEnabled(true);
        SceneFlow::level = [] { return GameScene::scene(); };
        SceneFlow::menu = [] { return MenuScene::scene(); };
        DirectorConfig view;
        ASSERT_TRUE(app_.launch(view));
        Director::instance().setSkipDrawing(true);
    }
    void TearDown() override {
        Director::instance().setSkipDrawing(false);
        Director::instance().shutdown();
        SpriteFrameCache::instance().removeAll();
        SceneFlow::level = nullptr;
        SceneFlow::menu = nullptr;
        RunLog::instance().setEnabled(false);
        setClockSource({});
        Audio::instance().shutdown();
        Settings::instance().clear();
        setLanguageOverride("");
    }

    template <class T>
    static T* front() {
        Scene* running = Director::instance().runningScene();
        if (!running || running->children().empty()) return nullptr;
        return dynamic_cast<T*>(running->children().front().get());
    }
    // Plays `script` (frames counted from now) until `done` holds, at most `limit` frames.
    template <class F>
    bool play(const std::string& script, F&& done, int limit) {
        std::string error;
        auto parsed = ReplayScript::parse(script, "script", error);
        EXPECT_TRUE(parsed) << error;
        if (!parsed) return false;
        const std::uint64_t start = Director::instance().frames();
        for (ReplayEvent& e : parsed->events) e.frame += start;
        ReplayPlayer player(std::move(*parsed));
        Director& director = Director::instance();
        for (int i = 0; i < limit; ++i) {
            setCurrentFrame(director.frames());
            player.deliver(director.frames());
            director.stepFrame();
            if (done()) return true;
        }
        return false;
    }

    AppDelegate app_;
};

TEST_F(MenuToLevel, LaunchPlayWorldOneLevelOneWinAndTheMenuShowsItsStars) {
    ASSERT_NE(front<LogoScene>(), nullptr);
    ASSERT_TRUE(play(
        "", [] { return front<MenuScene>() != nullptr; }, 300));
    EXPECT_EQ(front<MenuScene>()->menuState, MenuScene::kHome);

    // Play, the tutorial world, its first level (the grid slides in for a second first).
    ASSERT_TRUE(play(
        "5 tap button play\n"
        "15 tap button tutorial\n"
        "85 tap button level1\n",
        [] { return front<GameScene>() != nullptr; }, 300));
    EXPECT_EQ(Progress::world(), 1);
    EXPECT_EQ(Progress::level(), 0);

    // The level's shipped winning run, from the level's first frame; its end line is left out
    // so the run goes on to the level's own way back to the menu.
    std::ifstream in(std::string(CRUMBTRAIL_SOURCE_DIR) + "/levels/world1/lev1-0.solution");
    std::stringstream solution;
    for (std::string line; std::getline(in, line);) {
        if (line.find(" end") == std::string::npos) solution << line << "\n";
    }
    ASSERT_TRUE(play(
        solution.str(), [] { return front<MenuScene>() != nullptr; }, 60 * 60 * 6));
    const auto& levels = RunLog::instance().levels();
    ASSERT_FALSE(levels.empty());
    EXPECT_TRUE(levels.back().won);
    EXPECT_EQ(levels.back().stars, 3);
    EXPECT_EQ(Progress::stars(1, 0), 3);

    // Back in the menu: world 1's grid, level 1's three stars fading in one after the other.
    MenuScene* menu = front<MenuScene>();
    EXPECT_EQ(menu->menuState, MenuScene::kLevelGrid);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(menu->levelStars[std::size_t(i)]->isVisible());
        EXPECT_EQ(menu->levelStars[std::size_t(i)]->opacity(), 0);
    }
    play(
        "", [] { return false; }, 60 * 4);  // the last star is in at 3.5 s
    for (int i = 0; i < 3; ++i) EXPECT_EQ(menu->levelStars[std::size_t(i)]->opacity(), 255);
    EXPECT_FALSE(Progress::mustShowStar());
}

}  // namespace
}  // namespace ct::test
