// A window dragged to another size or switched to full screen: the visible width follows the
// new aspect and the running scene lays itself out for it, so that no strip of the frame is
// left undrawn and the HUD keeps to the screen's edges. Headless frames are made at full HD
// and shown smaller first, as a window that then grows.
#include <gtest/gtest.h>

#include "Classes/hud/Gui.h"
#include "Classes/play/GameScene.h"
#include "Classes/play/Tutorial.h"
#include "engine/core/Clock.h"
#include "support/Headless.h"
#include "support/LevelRun.h"
#include "support/Strokes.h"

namespace ct::test {
namespace {

// Pixels of the frame's columns [x0, x1) that are pure black (nothing drawn there).
int blackPixels(const Image& frame, int x0, int x1) {
    int count = 0;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = x0; x < x1; ++x) count += pixelAt(frame, x, y) == Color4B{0, 0, 0, 255};
    }
    return count;
}

TEST(WindowResize, FullScreenFillsAndTheSceneFollowTheVisibleSize) {
    Director& director = Director::instance();
    DirectorConfig config;
    config.width = 1920;
    config.height = 1080;
    ASSERT_TRUE(director.init(config));
    director.setDesignResolution(960, 640);
    director.resizeWindow(960, 640);
    ASSERT_EQ(director.visibleSize(), Size(960, 640));
    RefPtr<Scene> scene = Scene::create();
    RefPtr<Layer> layer = Layer::create();
    layer->addChild(ColorLayer::create({200, 40, 60, 255}, 960, 640));
    RefPtr<ColorLayer> strip = ColorLayer::create({20, 200, 60, 255}, 300, 640);  // not full-screen
    layer->addChild(strip);
    scene->addChild(layer);
    director.runWithScene(scene);
    director.stepFrame();

    struct Step {
        int width, height;
        float visibleWidth;
    };
    // Wider (a window dragged out, then full screen), narrower, and back.
    for (const Step step : {Step{1280, 640, 1280}, Step{1920, 1080, 1920.0f * 640 / 1080},
                            Step{800, 640, 800}, Step{960, 640, 960}}) {
        director.resizeWindow(step.width, step.height);
        director.stepFrame();
        const std::string at = std::to_string(step.width) + "x" + std::to_string(step.height);
        EXPECT_FLOAT_EQ(director.visibleSize().width, step.visibleWidth) << at;
        EXPECT_EQ(scene->contentSize(), director.visibleSize()) << at;
        EXPECT_EQ(layer->contentSize(), director.visibleSize()) << at;
        EXPECT_EQ(strip->contentSize(), Size(300, 640)) << at;
        Image frame;
        ASSERT_TRUE(director.readScreen(frame));
        EXPECT_EQ(frame.width(), step.width) << at;
        EXPECT_EQ(blackPixels(frame, 0, frame.width()), 0) << at;
    }
    // Larger than the frame it was made with: refused, nothing changes.
    director.resizeWindow(2560, 1440);
    EXPECT_EQ(director.visibleSize(), Size(960, 640));
    scene = nullptr;
    layer = nullptr;
    strip = nullptr;
    director.shutdown();
}

const std::vector<std::string> kRoom = {
    "############",  //
    "#..........#",  //
    "#..........#",  //
    "#.M.c.B....#",  //
    "#..........#",  //
    "#.......D..#",  //
    "#..........#",  //
    "############",
};

TEST(WindowResize, ARunningLevelCoversTheWiderFrameAndItsHudKeepsToTheEdges) {
    LevelRun run;
    // The level's frame made at full HD, first shown at the design size.
    Director& director = Director::instance();
    director.shutdown();
    DirectorConfig config;
    config.width = 1920;
    config.height = 1080;
    ASSERT_TRUE(director.init(config));
    setClockSource(
        [] { return 1'000'000'000'000 + std::int64_t(Director::instance().frames()) * 1000 / 60; });
    director.resizeWindow(960, 640);
    run.writeLevel(2, 1, drawn(kRoom, 64), int(kRoom[0].size()), int(kRoom.size()), 64);
    ASSERT_TRUE(run.start(2, 1, true));
    GameScene& game = *run.game();
    run.runTo(5);
    const Gui& gui = *game.gui();
    const float timerFromRight = 960 - gui.timerLabel->position().x;
    const float pointsFromMiddle = gui.pointsSkin->position().x - 480;
    const float roomLeft = game.gameLayer()->position().x;

    director.resizeWindow(1920, 1080);  // full screen
    run.runTo(8);
    const float width = director.visibleSize().width;
    ASSERT_FLOAT_EQ(width, 1920.0f * 640 / 1080);
    Image frame;
    ASSERT_TRUE(director.readScreen(frame));
    ASSERT_EQ(frame.width(), 1920);
    EXPECT_EQ(blackPixels(frame, 1500, 1920), 0);  // the strip the old layout left empty
    EXPECT_FLOAT_EQ(width - gui.timerLabel->position().x, timerFromRight);
    EXPECT_FLOAT_EQ(gui.pointsSkin->position().x - width / 2, pointsFromMiddle);
    // The room, small enough to stand still, is centred again.
    EXPECT_FLOAT_EQ(game.gameLayer()->position().x - roomLeft, (width - 960) / 2);
}

// A room that stood still at the design width no longer fits a window made narrow (a phone
// turned upright): the view follows the mouse from then on, so it stays on the screen.
TEST(WindowResize, ARoomTooWideForTheNarrowedWindowFollowsTheMouse) {
    LevelRun run;
    Director& director = Director::instance();
    director.shutdown();
    DirectorConfig config;
    config.width = 1920;
    config.height = 1080;
    ASSERT_TRUE(director.init(config));
    setClockSource(
        [] { return 1'000'000'000'000 + std::int64_t(Director::instance().frames()) * 1000 / 60; });
    director.resizeWindow(960, 640);
    run.writeLevel(2, 1, drawn(kRoom, 64), int(kRoom[0].size()), int(kRoom.size()), 64);
    ASSERT_TRUE(run.start(2, 1, true));
    GameScene& game = *run.game();
    run.runTo(5);
    ASSERT_TRUE(game.camera().fixed());

    director.resizeWindow(450, 760);
    run.runTo(60);
    const float width = director.visibleSize().width;
    ASSERT_LT(width, 768);  // narrower than the room
    EXPECT_FALSE(game.camera().fixed());
    const Vec2 mouse = game.gameLayer()->convertToWorldSpace(game.mouse()->getMainActor()->position());
    EXPECT_GE(mouse.x, 0);
    EXPECT_LE(mouse.x, width);
}

// A world-1 hint opened on a narrow window (one balloon, and one set aside for a second)
// shows its balloons whole, so no word of the hint is cut at the screen's edges.
TEST(WindowResize, HintBalloonsFitANarrowWindow) {
    for (const int level : {1, 2}) {
        LevelRun run;
        Director& director = Director::instance();
        director.shutdown();
        DirectorConfig config;
        config.width = 1920;
        config.height = 1080;
        ASSERT_TRUE(director.init(config));
        setClockSource(
            [] { return 1'000'000'000'000 + std::int64_t(Director::instance().frames()) * 1000 / 60; });
        director.resizeWindow(450, 760);
        run.writeLevel(1, level, drawn(kRoom, 64), int(kRoom[0].size()), int(kRoom.size()), 64);
        ASSERT_TRUE(run.start(1, level, true));
        run.runTo(5);
        const float width = director.visibleSize().width;
        const Tutorial& tutorial = run.game()->tutorial();
        ASSERT_TRUE(tutorial.shown()) << level;
        for (const Sprite* balloon : {tutorial.balloon(), tutorial.balloon2()}) {
            if (!balloon) continue;
            const float left = balloon->convertToWorldSpace({0, 0}).x;
            const float right = balloon->convertToWorldSpace({balloon->contentSize().width, 0}).x;
            EXPECT_GE(left, 0) << "level 1-" << level;
            EXPECT_LE(right, width) << "level 1-" << level;
        }
    }
}

}  // namespace
}  // namespace ct::test
