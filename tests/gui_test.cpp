// The level's HUD on its own: points and time texts, the chained one-second countdown, the
// red blink of the last 30 seconds, pausing and resuming, the cheese icons and the restart.
#include <gtest/gtest.h>

#include "Classes/hud/Gui.h"
#include "engine/app/Director.h"
#include "engine/render/SpriteFrameCache.h"
#include "support/LevelRun.h"

namespace ct::test {
namespace {

// Padding only fills up to four digits and never cuts, so 12345 keeps all five. In the time only
// the seconds are padded: 125 is 2 minutes and 5 seconds, "2:05".
TEST(GuiText, PointsPadToFourDigitsAndTimeShowsMinutesAndTwoDigitSeconds) {
    const std::pair<int, const char*> points[] = {{0, "0000"},   {5, "0005"},    {50, "0050"},
                                                  {150, "0150"}, {1000, "1000"}, {12345, "12345"}};
    for (const auto& [value, text] : points) EXPECT_EQ(Gui::pointsText(value), text);
    const std::pair<int, const char*> times[] = {
        {125, "2:05"}, {9, "0:09"}, {0, "0:00"}, {90, "1:30"}, {300, "5:00"}};
    for (const auto& [value, text] : times) EXPECT_EQ(Gui::timeText(value), text);
}

// The HUD stands on a bare layer with no level behind it, set up with three cheese icons and 90
// seconds. The tests move time on by hand with seconds() and read the HUD's fields directly.
class GuiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SpriteFrameCache::instance().addSpriteFramesWithFile("pemmet.plist");
        scene_ = Scene::create();
        layer_ = Layer::create();
        scene_->addChild(layer_);
        Director::instance().runWithScene(scene_);
        Director::instance().setSkipDrawing(true);
        gui_.init(layer_.get(), 3, 90);
    }
    // Steps whole frames at 60 a second, rounded to the nearest: 2.5 s is 150 frames. The tests
    // stop between two ticks, not on one, so a frame more or less does not change the count.
    void seconds(double s) {
        for (int i = 0; i < int(s * 60 + 0.5); ++i) Director::instance().stepFrame();
    }
    // Declared first so that it is destroyed last, after the HUD, the layer and the scene that
    // live on its engine.
    LevelRun run_;  // the engine and the game's data
    RefPtr<Scene> scene_;
    RefPtr<Layer> layer_;
    Gui gui_;
};

TEST_F(GuiTest, CountdownStartsOnlyWithStartTimerAndTicksOncePerSecond) {
    EXPECT_EQ(gui_.timerLabel->string(), "1:30");
    EXPECT_EQ(gui_.pointsLabel->string(), "0000");
    seconds(3);
    // Three seconds pass before StartTimer and nothing is counted.
    EXPECT_EQ(gui_.secondsLeft, 90);
    gui_.StartTimer();
    gui_.StartTimer();  // a second call does not start a second chain
    seconds(2.5);
    // Ticks fall at 1 s and 2 s, so 90 becomes 88. Two chains side by side would have left 86.
    EXPECT_EQ(gui_.secondsLeft, 88);
    EXPECT_EQ(gui_.secondsElapsed, 2);
    EXPECT_EQ(gui_.timerLabel->string(), "1:28");
}

TEST_F(GuiTest, LastThirtySecondsBlinkRedUntilATimeBonus) {
    gui_.secondsLeft = 32;
    gui_.StartTimer();
    seconds(1.1);
    EXPECT_FALSE(gui_.timerBlinking);
    // The first tick left 31, still without the blink. This one reaches 30, which already counts
    // as the last thirty.
    seconds(1);
    EXPECT_EQ(gui_.secondsLeft, 30);
    EXPECT_TRUE(gui_.timerBlinking);
    EXPECT_EQ(gui_.timerLabel->color(), Gui::kTimerRed);
    // The bonus is two steps: the seconds are added to the field, then RemoveBlink puts back the
    // plain colour and leaves the label visible.
    gui_.secondsLeft += 60;
    gui_.RemoveBlink();
    EXPECT_FALSE(gui_.timerBlinking);
    EXPECT_EQ(gui_.timerLabel->color(), Gui::kPlateText);
    EXPECT_TRUE(gui_.timerLabel->isVisible());
}

TEST_F(GuiTest, PauseStopsTheTickAndResumeRestartsItOnceRedBelowThirty) {
    gui_.secondsLeft = 13;
    gui_.StartTimer();
    seconds(1.5);
    ASSERT_EQ(gui_.secondsLeft, 12);
    gui_.Pause();
    EXPECT_TRUE(gui_.pauseMenu->isVisible());
    EXPECT_TRUE(gui_.pauseShade->isVisible());
    EXPECT_FALSE(gui_.pauseButtonMenu->isEnabled());
    seconds(3);
    EXPECT_EQ(gui_.secondsLeft, 12);
    gui_.ResumeGame();
    // Resuming with 12 seconds left starts the blink at once, without waiting for a tick.
    EXPECT_TRUE(gui_.timerBlinking);
    EXPECT_EQ(gui_.timerLabel->color(), Gui::kTimerRed);
    EXPECT_FALSE(gui_.pauseMenu->isVisible());
    gui_.ResumeGame();  // the level resuming too: still one tick per second
    seconds(3.1);
    // Three ticks take 12 to 9. A second chain from the second resume would have taken it to 6.
    EXPECT_EQ(gui_.secondsLeft, 9);
}

TEST_F(GuiTest, ATickThatFindsTheLevelFrozenWaitsForStartTimer) {
    gui_.StartTimer();
    seconds(1.5);
    ASSERT_EQ(gui_.secondsLeft, 89);
    // Only the flag is set, without Pause(), so the tick due half a second later still arrives. It
    // counts nothing, sets timerStopped and ends the chain, which is why StartTimer is needed
    // again below.
    gui_.paused = true;  // the level freezes the countdown
    seconds(2);
    EXPECT_TRUE(gui_.timerStopped);
    EXPECT_EQ(gui_.secondsLeft, 89);
    gui_.paused = false;
    gui_.StartTimer();
    seconds(1.1);
    EXPECT_EQ(gui_.secondsLeft, 88);
}

TEST_F(GuiTest, CheeseIconsFillFromTheLeftAndRefreshEmptiesEverything) {
    gui_.refreshCheese(1);
    // The lists run right to left: the first cheese fills the last icon of the list.
    EXPECT_TRUE(gui_.cheeseTaken[2]->isVisible());
    EXPECT_FALSE(gui_.cheeseEmpty[2]->isVisible());
    EXPECT_FALSE(gui_.cheeseTaken[1]->isVisible());
    EXPECT_LT(gui_.cheeseTaken[2]->position().x, gui_.cheeseTaken[1]->position().x);
    // The argument is the total eaten so far, not an increase, so repeating it leaves one icon
    // filled.
    gui_.refreshCheese(1);
    EXPECT_EQ(gui_.cheeseShown, 1);
    gui_.AddScore(5);
    gui_.AddScore(45);
    EXPECT_EQ(gui_.pointsLabel->string(), "0050");
    gui_.refresh();
    EXPECT_EQ(gui_.cheeseShown, 0);
    EXPECT_FALSE(gui_.cheeseTaken[2]->isVisible());
    EXPECT_EQ(gui_.pointsLabel->string(), "0000");
    EXPECT_EQ(gui_.secondsLeft, 90);
}

TEST_F(GuiTest, ExitQuestionComesDownAndGoesBack) {
    int exits = 0;
    gui_.exitHandler = [&] { ++exits; };
    // The resting height is read before the balloon moves, so that closing can be checked against
    // it.
    const float parked = gui_.exitBalloon->position().y;
    gui_.openExit();
    EXPECT_TRUE(gui_.exitMenu->isEnabled());
    EXPECT_FALSE(gui_.pauseButtonMenu->isEnabled());
    seconds(0.6);
    EXPECT_EQ(gui_.exitBalloon->position(), Vec2(Director::instance().winSize().width / 2, 320));
    gui_.closeExit();
    seconds(0.6);
    EXPECT_EQ(gui_.exitBalloon->position().y, parked);
    EXPECT_FALSE(gui_.exitMenu->isEnabled());
    gui_.Exit();
    // One call in the whole test: opening and closing the question did not run the handler, only
    // Exit() did.
    EXPECT_EQ(exits, 1);
}

}  // namespace
}  // namespace ct::test
