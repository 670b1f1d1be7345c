// The first level with a new thing on its floor explains it once: the hint opens the level on
// a first visit, closing it is remembered in the settings, and the next visit starts at once.
#include <gtest/gtest.h>

#include "Classes/play/Tutorial.h"
#include "Classes/progress/Progress.h"
#include "engine/app/Director.h"
#include "engine/settings/Settings.h"
#include "support/LevelRun.h"

namespace {

using namespace ct;
using ct::test::LevelRun;

GameScene* startAgain(int world, int level) {
    // A visit as the menu starts it: the settings as the last visit left them.
    Progress::setWorld(world);
    Progress::setLevel(level);
    RefPtr<Scene> scene = GameScene::scene();
    if (!scene) return nullptr;
    Director::instance().runWithScene(scene);
    Director::instance().stepFrame();
    for (const auto& child : scene->children()) {
        if (auto* game = dynamic_cast<GameScene*>(child.get())) return game;
    }
    return nullptr;
}

TEST(HazardHints, ShownOnTheFirstVisitOnly) {
    LevelRun run;
    struct Case {
        int world, level;
        const char* seenKey;
    };
    for (const Case c : {Case{2, 7, "HintDog"}, Case{6, 0, "HintArrows"}}) {
        ASSERT_TRUE(run.start(c.world, c.level));
        run.runTo(run.frame() + 2);
        ASSERT_TRUE(run.game()->tutorialShown()) << c.seenKey << ": the first visit opens with the hint";
        EXPECT_FALSE(Settings::instance().getBool(c.seenKey, false));
        ASSERT_TRUE(run.script(std::to_string(run.frame() + 1) + " tap button hint\n")) << run.error;
        run.runTo(run.frame() + 3);
        EXPECT_FALSE(run.game()->tutorialShown());
        EXPECT_TRUE(Settings::instance().getBool(c.seenKey, false)) << c.seenKey;
        GameScene* again = startAgain(c.world, c.level);
        ASSERT_NE(again, nullptr);
        EXPECT_FALSE(again->tutorialShown()) << c.seenKey << ": seen once is enough";
    }
    // Levels without a new thing start at once.
    ASSERT_TRUE(run.start(2, 3));
    run.runTo(run.frame() + 2);
    EXPECT_FALSE(run.game()->tutorialShown());
}

}  // namespace
