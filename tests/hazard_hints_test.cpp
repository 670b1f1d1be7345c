// The first level with a new thing on its floor explains it once: the hint opens the level on
// a first visit, closing it is remembered in the settings, and the next visit starts at once.
#include <gtest/gtest.h>

#include <cmath>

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
    for (const Case c : {Case{2, 7, "HintDog"}, Case{2, 5, "HintTubes"}, Case{6, 0, "HintArrows"}}) {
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

// While a once-only hint is read the player sees where the mouse stands: its balloon (the close
// button above it included) keeps clear of the mouse on the screen, wherever the mouse starts.
TEST(HazardHints, TheBalloonLeavesTheMouseInSight) {
    LevelRun run;
    for (const Tutorial::Hint& hint : Tutorial::hints()) {
        if (!hint.seenKey) continue;
        const std::string name = std::to_string(hint.world) + "-" + std::to_string(hint.level);
        ASSERT_TRUE(run.start(hint.world, hint.level)) << name;
        run.runTo(run.frame() + 2);
        ASSERT_TRUE(run.game()->tutorialShown()) << name;
        const Sprite* balloon = run.game()->tutorial().balloon();
        const Node* mouse = run.game()->mouse()->getMainActor();
        const Vec2 at = mouse->parent()->convertToWorldSpace(mouse->position());
        const Size size = balloon->contentSize();
        const float scale = balloon->scale();
        const Vec2 centre = balloon->position();
        const float halfW = size.width * scale / 2, halfH = size.height * scale / 2 + 30;
        const bool covered = std::abs(at.x - centre.x) < halfW + 20 && std::abs(at.y - centre.y) < halfH + 20;
        EXPECT_FALSE(covered) << name << ": the mouse at (" << at.x << ", " << at.y
                              << ") is under the balloon at (" << centre.x << ", " << centre.y << ")";
    }
}

TEST(HazardHints, ABalloonStandsInTheFirstPlaceClearOfThePoint) {
    const Size win{960, 640}, balloon{600, 340};
    struct Case {
        Vec2 avoid;
        Vec2 expected;
    };
    for (const Case c : {Case{{100, 600}, {480, 320}},     // clear of the centre: it stays there
                         Case{{150, 320}, {640, 320}},     // no room above or below: beside it
                         Case{{200, 420}, {480, 190}},     // high on the screen: below it
                         Case{{480, 200}, {480, 440}},     // low on the screen: above it
                         Case{{480, 320}, {480, 320}}}) {  // no place is clear: the centre
        const Vec2 at = Tutorial::placeClearOf(win, balloon, c.avoid, 40);
        EXPECT_EQ(at.x, c.expected.x) << c.avoid.x << ", " << c.avoid.y;
        EXPECT_EQ(at.y, c.expected.y) << c.avoid.x << ", " << c.avoid.y;
    }
}

}  // namespace
