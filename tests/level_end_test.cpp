// The end of a level and the tutorial world: the star rule and what a win writes, the end
// panel and its way out, the hint balloons of world 1 and the start spotlight.
#include <gtest/gtest.h>

#include "Classes/play/RunLog.h"
#include "Classes/play/SceneFlow.h"
#include "Classes/progress/Progress.h"
#include "Classes/text/LocalizedString.h"
#include "engine/render/Label.h"
#include "engine/settings/Settings.h"
#include "engine/system/Locale.h"
#include "support/LevelRun.h"
#include "support/Strokes.h"

namespace ct::test {
namespace {

// A room with no big cheese (the door opens at once) and `total` small cheeses: `onPath` of
// them on row 2 between the mouse and the door, the rest two rows above, out of the way.
std::vector<std::string> cheeseRoom(int total, int onPath) {
    // The rows are listed from the top, so in this list of eight `path` at index 5 is row 2 and
    // `far` at index 2 is row 5. Small cheeses start at column 4. At most 13 fit on the path
    // before the door at column 17, and at most 15 in the far row before the wall.
    const std::string wall(20, '#'), open = "#" + std::string(18, '.') + "#";
    std::string path = open, far = open;
    path[2] = 'M';
    for (int i = 0; i < onPath; ++i) path[std::size_t(4 + i)] = 'c';
    path[17] = 'D';
    for (int i = 0; i < total - onPath; ++i) far[std::size_t(4 + i)] = 'c';
    return {wall, open, far, open, open, path, open, wall};
}

// Starts at frame 400: the spotlight and the door show are over by then.
std::string walkToTheDoor() {
    std::uint64_t f = 400;
    // One straight stroke along row 2 from the mouse at column 2 to the door at column 17. It
    // passes over each cheese of the path and none of the far row, so `onPath` is exactly the
    // number eaten.
    return stroke(f, {cell(2, 2), cell(17, 2)});
}

// Stored stars only go up, so a result left by an earlier test would hide a lower one and change
// which show flag is set. The score needs no clearing, since each win overwrites it.
void forgetLevel(int world, int level) {
    Settings::instance().setInt(Progress::starsKey(world, level), 0);
    Progress::clearShowFlags();
}

TEST(LevelEnd, StarsFollowTheSmallCheeseEatenAndAreStored) {
    struct Case {
        int total, eaten, stars;
    };
    // Six of ten earns two stars, but exactly half earns only one. Eating none of the cheese still
    // gives one star for reaching the door, and a room without small cheese gives all three.
    const Case cases[] = {{10, 10, 3}, {10, 6, 2}, {10, 5, 1}, {1, 0, 1}, {0, 0, 3}};
    int level = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.eaten << " of " << c.total);
        forgetLevel(2, level);
        LevelRun run;
        run.writeLevel(2, level, drawn(cheeseRoom(c.total, c.eaten)), 20, 8);
        ASSERT_TRUE(run.start(2, level));
        ASSERT_TRUE(run.script(walkToTheDoor()));
        // Waits for the win for at most 1200 frames, 20 seconds, so a mouse that gets stuck fails
        // the test here with the run's log instead of hanging it.
        ASSERT_TRUE(run.runUntil([&] { return run.count("won") == 1; }, 1200)) << run.json();
        const auto won = run.events("\"type\": \"won\"");
        EXPECT_NE(won[0].find("\"stars\": " + std::to_string(c.stars)), std::string::npos) << won[0];
        EXPECT_NE(won[0].find("\"score\": " + std::to_string(100 * c.eaten)), std::string::npos) << won[0];
        EXPECT_EQ(Progress::stars(2, level), c.stars);
        EXPECT_EQ(Progress::levelScore(2, level), 100 * c.eaten);
        // The stored stars were set to 0 above, so even a one-star win is an improvement and asks
        // for the star show. The world, level and stars below tell what is to be shown.
        EXPECT_TRUE(Progress::mustShowStar());
        EXPECT_FALSE(Progress::mustShowLevel());
        EXPECT_EQ(Progress::mustShowStarWorld(), 2);
        EXPECT_EQ(Progress::mustShowStarLevel(), level);
        EXPECT_EQ(Progress::mustShowStarStars(), c.stars);
        // Each case plays a level number of its own, so no case reads what another one stored.
        ++level;
    }
}

TEST(LevelEnd, AWeakerWinKeepsTheStarsButNotTheScore) {
    forgetLevel(2, 7);
    {
        // The first win takes all four cheeses: three stars and 400 points. The block ends this
        // run before the second one is set up.
        LevelRun run;
        run.writeLevel(2, 7, drawn(cheeseRoom(4, 4)), 20, 8);
        ASSERT_TRUE(run.start(2, 7));
        ASSERT_TRUE(run.script(walkToTheDoor()));
        ASSERT_TRUE(run.runUntil([&] { return run.count("won") == 1; }, 1200));
    }
    // The first win asked for a star show. Without this the checks below could see its flags
    // instead of those of the second win.
    Progress::clearShowFlags();
    LevelRun run;
    run.writeLevel(2, 7, drawn(cheeseRoom(4, 1)), 20, 8);
    ASSERT_TRUE(run.start(2, 7));
    ASSERT_TRUE(run.script(walkToTheDoor()));
    ASSERT_TRUE(run.runUntil([&] { return run.count("won") == 1; }, 1200));
    // One of four cheeses is worth one star and 100 points. The stored stars stay at the better 3,
    // while the score drops from 400 to 100 because it follows the latest win.
    EXPECT_EQ(Progress::stars(2, 7), 3);
    EXPECT_EQ(Progress::levelScore(2, 7), 100);
    EXPECT_TRUE(Progress::mustShowLevel());
    EXPECT_FALSE(Progress::mustShowStar());
    // The show flags carry the stars of this win, 1, and not the stored best of 3.
    EXPECT_EQ(Progress::mustShowStarStars(), 1);
}

TEST(LevelEnd, TimeLineReadsMinutesAndTwoDigitSeconds) {
    // Minutes are neither padded nor folded into hours: 600 seconds is "10:00".
    const std::pair<int, const char*> cases[] = {{75, "1:15"}, {65, "1:05"}, {0, "0:00"}, {600, "10:00"}};
    for (const auto& [seconds, text] : cases) EXPECT_EQ(LevelRules::endTime(seconds), text) << seconds;
}

TEST(LevelEnd, TheEndPanelShowsItsStarsAndATouchLeavesOnlyOnceSkippingIsAllowed) {
    forgetLevel(2, 8);
    // The way out leads to a plain scene here.
    const SceneFlow::Maker menu = SceneFlow::menu;
    // The way to the menu is a replaceable static hook shared by the whole program, so the saved
    // maker is put back at the end of the test.
    SceneFlow::menu = [] { return Scene::create(); };
    LevelRun run;
    run.writeLevel(2, 8, drawn(cheeseRoom(2, 2)), 20, 8);
    ASSERT_TRUE(run.start(2, 8));
    ASSERT_TRUE(run.script(walkToTheDoor()));
    ASSERT_TRUE(run.runUntil([&] { return run.count("won") == 1; }, 1200));
    GameScene* game = run.game();
    EXPECT_TRUE(game->endPanel().panel()->isVisible());
    EXPECT_TRUE(game->endPanel().dimLayer()->isVisible());
    // The label begins with a translated caption, so only its last four characters are compared.
    // That fits a time under ten minutes, such as "0:07", which this short walk stays well within.
    EXPECT_EQ(
        game->endPanel().timeLabel()->string().substr(game->endPanel().timeLabel()->string().size() - 4),
        LevelRules::endTime(game->gui()->secondsElapsed));
    ASSERT_EQ(game->endPanel().confetti().size(), std::size_t(EndPanel::kConfettiCount));

    // Three stars: the last lands after 2.2 s and skipping is allowed after 3.5 s.
    const std::uint64_t won = run.frame();
    run.runTo(won + 75);  // 1.25 s: the first star's flash has come up, the others not
    EXPECT_GT(game->endPanel().starFlash(0)->opacity(), 200);
    EXPECT_EQ(game->endPanel().starFlash(2)->opacity(), 0);
    EXPECT_FALSE(game->endPanel().skipAllowed());
    ASSERT_TRUE(run.script(std::to_string(run.frame()) + " tap 480 320\n"));
    run.runTo(run.frame() + 3);
    // Leaving would have replaced the scene, so finding the same GameScene again shows that the
    // touch was ignored.
    ASSERT_EQ(run.game(), game) << "a touch during the star show does nothing";

    // Frame 215 is about 3.58 s after the win, just past the 3.5 s limit. The same touch that
    // failed before now works.
    run.runTo(won + 215);  // past 3.5 s
    EXPECT_TRUE(game->endPanel().skipAllowed());
    for (int slot = 0; slot < 3; ++slot) EXPECT_GT(game->endPanel().starFlash(slot)->opacity(), 200);
    EXPECT_TRUE(run.screenshot(CRUMBTRAIL_BINARY_DIR "/level-end-panel.png"));
    ASSERT_TRUE(run.script(std::to_string(run.frame()) + " tap 480 320\n"));
    run.runTo(run.frame() + 3);
    EXPECT_EQ(run.game(), nullptr) << "the level is left at once";
    SceneFlow::menu = menu;
}

// Once the stars have shown, Retry plays the same level again and Next the one after it,
// or the grid after a world's last level; before that neither takes a tap.
TEST(LevelEnd, RetryAndNextLeadOnOnceTheStarsHaveShown) {
    const SceneFlow::Maker menu = SceneFlow::menu;
    SceneFlow::menu = [] { return Scene::create(); };
    struct Case {
        int level;
        const char* button;
        const char* then;  // the level played next; empty: the grid
    };
    // Level 9 is the last of its world, so its Next has no level to go on to and leads to the
    // grid.
    const Case cases[] = {{3, "retry", "lev2-3"}, {3, "next", "lev2-4"}, {9, "next", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.button << " on level " << c.level);
        forgetLevel(2, c.level);
        LevelRun run;
        run.writeLevel(2, c.level, drawn(cheeseRoom(2, 2)), 20, 8);
        // Next loads the following level by its number, so that level has to be written before the
        // tap as well.
        run.writeLevel(2, c.level + 1, drawn(cheeseRoom(2, 2)), 20, 8);
        ASSERT_TRUE(run.start(2, c.level));
        ASSERT_TRUE(run.script(walkToTheDoor()));
        ASSERT_TRUE(run.runUntil([&] { return run.count("won") == 1; }, 1200));
        const std::string score = run.game()->endPanel().scoreLabel()->string();
        // Two cheeses make 200 points. The space in front is part of the check: a longer number
        // such as 1200 would fail it.
        EXPECT_EQ(score.substr(score.size() - 4), " 200");
        const std::string tap = " tap button " + std::string(c.button) + "\n";
        // This tap comes half a second after the win, while the stars are still being shown. Only
        // the scene event from the start may be there afterwards.
        ASSERT_TRUE(run.script(std::to_string(run.frame() + 30) + tap));
        run.runTo(run.frame() + 33);
        ASSERT_EQ(run.count("scene"), 1) << "the buttons wait for the stars";
        // With the 33 frames already run this is 233 frames after the win, about 3.9 s, so the
        // buttons take taps now.
        run.runTo(run.frame() + 200);
        ASSERT_TRUE(run.script(std::to_string(run.frame()) + tap));
        run.runTo(run.frame() + 3);
        // Both taps are in the log: the early one as not taken, the later one as taken.
        EXPECT_EQ(run.events("\"taken\": false").size(), 1u);
        EXPECT_EQ(run.events("\"taken\": true").size(), 1u);
        // Tests the first character: an empty string stands for the grid, where no game is
        // running.
        if (*c.then) {
            ASSERT_NE(run.game(), nullptr);
            EXPECT_EQ(run.game()->levelName(), c.then);
            // One scene event for the start and one for the level that followed, so the tap led on
            // exactly once.
            EXPECT_EQ(run.count("scene"), 2);
        } else {
            EXPECT_EQ(run.game(), nullptr);
        }
    }
    SceneFlow::menu = menu;
}

// World 1 levels: the hint balloon is up at the start and stops everything until closed.
const std::vector<std::string> kTutorialRoom = {
    "################",  //
    "#..............#",  // row 6
    "#..............#",  // row 5
    "#.M.......B..D.#",  // row 4
    "#..............#",  // row 3
    "#..............#",  // row 2
    "#..............#",  // row 1
    "################",
};

TEST(Tutorial, TheFirstHintHoldsTouchesUntilClosedThenATouchNearTheMouseStartsPlay) {
    LevelRun run;
    run.writeLevel(1, 4, drawn(kTutorialRoom), 16, 8);
    ASSERT_TRUE(run.start(1, 4, true));
    run.runTo(5);
    GameScene* game = run.game();
    ASSERT_TRUE(game->tutorialShown());
    EXPECT_TRUE(game->tutorial().balloon()->isVisible());
    // This level's hint has no arrow, so the pointer is null and must be checked before use on
    // such levels.
    EXPECT_EQ(game->tutorial().arrow(), nullptr);
    EXPECT_TRUE(run.screenshot(CRUMBTRAIL_BINARY_DIR "/level-tutorial-hint.png"));

    // A stroke while the hint is up draws nothing.
    std::uint64_t f = 10;
    // The stroke begins on the mouse itself, where it would draw a path in normal play. No
    // waypoint event shows that the open hint held it back.
    ASSERT_TRUE(run.script(stroke(f, {cell(2, 4), cell(5, 4)})));
    run.runTo(f + 30);
    EXPECT_EQ(run.count("waypoint"), 0);
    EXPECT_TRUE(game->shadingActive());

    ASSERT_TRUE(run.script(std::to_string(run.frame()) + " tap button hint\n"));
    run.runTo(run.frame() + 3);
    EXPECT_FALSE(game->tutorialShown());
    EXPECT_FALSE(game->tutorial().balloon()->isVisible());
    // Closing the hint does not start play by itself: the spotlight stays, and the pause button
    // remains disabled until it has closed.
    EXPECT_TRUE(game->shadingActive()) << "the spotlight stays 2.5 s after the hint";
    EXPECT_FALSE(game->gui()->pauseButtonMenu->isEnabled());
    const int left = game->gui()->secondsLeft;
    f = run.frame();
    // The tap comes a few frames after the hint was closed, far sooner than 2.5 s, so it is the
    // touch and not the elapsed time that closes the spotlight.
    ASSERT_TRUE(run.script(std::to_string(f) + " tap room 150 256\n"));
    run.runTo(f + 2);
    EXPECT_FALSE(game->shadingActive()) << "a touch near the mouse closes the spotlight";
    EXPECT_TRUE(game->gui()->pauseButtonMenu->isEnabled());
    // A little over two seconds, enough for at least one tick of the countdown whenever in the
    // second it began.
    run.runTo(f + 130);
    EXPECT_LT(game->gui()->secondsLeft, left) << "the countdown runs";
}

// A hint with pictures keeps its text above them, in the longest language too.
TEST(Tutorial, HintTextsStandAboveTheirPictures) {
    for (const char* language : {"en", "de", "ru"}) {
        setLanguageOverride(language);
        // Texts are cached once looked up, so the cache has to be emptied after each change of
        // language. Otherwise the balloon could be measured with the former language's texts.
        PurgeLocalizedStringCache();
        for (int level : {0, 1, 3, 4, 5, 7, 8}) {
            SCOPED_TRACE(std::string(language) + " level " + std::to_string(level));
            LevelRun run;
            run.writeLevel(1, level, drawn(kTutorialRoom), 16, 8);
            ASSERT_TRUE(run.start(1, level));
            const Sprite& balloon = *run.game()->tutorial().balloon();
            const Label* text = nullptr;
            float picturesTop = 0;
            int pictures = 0;
            // Sorts the balloon's children into its text and its pictures. Label is tested first,
            // so a text is never counted as a picture.
            for (const RefPtr<Node>& child : balloon.children()) {
                if (auto* label = dynamic_cast<const Label*>(child.get())) {
                    text = label;
                } else if (dynamic_cast<const Sprite*>(child.get())) {
                    ++pictures;
                    // Keeps the highest upper edge, taking a picture's position as its middle: one
                    // at y 60, 80 high and scaled by 0.5, reaches up to 80.
                    picturesTop = std::max(
                        picturesTop, child->position().y + child->contentSize().height * child->scaleY() / 2);
                }
            }
            ASSERT_NE(text, nullptr);
            // Without a picture `picturesTop` would stay 0 and the comparison below would prove
            // little, so each listed level must have at least one.
            EXPECT_GT(pictures, 0);
            EXPECT_FALSE(text->string().empty());
            // Measures the box the text is laid out in, not the drawn letters. The box has to fit
            // between the pictures and the balloon's upper edge, all in the balloon's own
            // coordinates.
            const float bottom = text->position().y - text->dimensions().height / 2;
            const float top = text->position().y + text->dimensions().height / 2;
            EXPECT_GE(bottom, picturesTop);
            EXPECT_LE(top, balloon.contentSize().height);
            EXPECT_GE(text->dimensions().height, 150) << "room for four lines";
        }
    }
    // The override outlives the test, so it is cleared, and the cache with it, before another test
    // looks up texts.
    setLanguageOverride("");
    PurgeLocalizedStringCache();
}

const std::vector<std::string> kTubesRoom = {
    "################",  //
    "#..#g#...#b#...#",  // row 6: the highest green tube; a blue one that lets out below
    "#..............#",  // row 5
    "#..............#",  // row 4
    "#.M.b...g......#",  // row 3: the lowest green tube
    "#..............#",  // row 2
    "#...........BD.#",  // row 1
    "################",
};

TEST(Tutorial, LevelTwoHintComesAtTheFirstGreenTubeOnlyAndNotAfterARestart) {
    LevelRun run;
    run.writeLevel(1, 2, drawn(kTubesRoom), 16, 8);
    ASSERT_TRUE(run.start(1, 2));
    GameScene* game = run.game();
    // The second balloon and its arrow are already built at the start, but stay hidden with their
    // button disabled. The tutorial then watches for the mouse to enter a green tube.
    ASSERT_TRUE(game->tutorial().watchingTube());
    ASSERT_NE(game->tutorial().balloon2(), nullptr);
    ASSERT_NE(game->tutorial().arrow2(), nullptr);
    EXPECT_FALSE(game->tutorial().balloon2()->isVisible());
    EXPECT_FALSE(game->tutorial().menu2()->isEnabled());
    EXPECT_TRUE(game->tutorial().arrow()->isVisible()) << "the first hint points at the highest green tube";
    // The cell lies in the room's coordinates and the arrow does not, so the cell is converted
    // through the game layer before the heights are compared.
    EXPECT_FLOAT_EQ(game->tutorial().arrow()->position().y,
                    game->gameLayer()->convertToWorldSpace(cell(4, 6)).y);

    std::string lines = "5 tap button hint\n";
    // The hint is closed at frame 5, and the spotlight needs 150 frames more, so by frame 200 the
    // stroke is free to start play.
    std::uint64_t f = 200;
    lines += stroke(f, {cell(2, 3), cell(4, 3)});  // into the blue tube
    ASSERT_TRUE(run.script(lines));
    ASSERT_TRUE(run.runUntil([&] { return run.count("tubeIn") == 1; }, 400));
    run.runTo(run.frame() + 5);
    EXPECT_FALSE(game->tutorial().balloon2()->isVisible()) << "a blue tube brings no hint";
    // The blue tube must not use up the watch, or the green tube later on would bring no hint.
    EXPECT_TRUE(game->tutorial().watchingTube());

    // Out of the blue tube by the other blue one, then into the green one.
    ASSERT_TRUE(run.script(std::to_string(run.frame() + 60) + " tap cell 10 6\n"));
    ASSERT_TRUE(run.runUntil([&] { return run.count("tubeOut") == 1; }, 200)) << run.json();
    run.runTo(run.frame() + 30);
    f = run.frame();
    // The mouse has had 30 frames to come out and settle, so the stroke starts from where it
    // really is instead of from a fixed cell.
    ASSERT_TRUE(run.script(stroke(f, {game->mouse()->getPosition(), cell(8, 3)})));
    ASSERT_TRUE(run.runUntil([&] { return run.count("tubeIn") == 2; }, 600)) << run.json();
    run.runTo(run.frame() + 2);
    EXPECT_TRUE(game->tutorial().balloon2()->isVisible());
    EXPECT_TRUE(game->tutorial().arrow2()->isVisible());
    EXPECT_TRUE(game->frozen());
    // The watch ends as soon as the hint has been shown, which makes it a hint for the first green
    // tube only.
    EXPECT_FALSE(game->tutorial().watchingTube());
    EXPECT_TRUE(game->mouse()->inTube) << "the mouse waits inside the tube";
    // A tap on another green tube while the hint is up leaves the mouse inside.
    ASSERT_TRUE(run.script(std::to_string(run.frame()) + " tap cell 4 6\n"));
    run.runTo(run.frame() + 5);
    // Still the single exit from the blue tube. With the hint closed, a tap on a tube of the same
    // colour is how the mouse is let out, as with the blue pair above.
    EXPECT_EQ(run.count("tubeOut"), 1) << run.json();
    EXPECT_TRUE(game->mouse()->inTube);

    ASSERT_TRUE(run.script(std::to_string(run.frame()) + " tap button hint2\n"));
    run.runTo(run.frame() + 3);
    EXPECT_FALSE(game->frozen());
    EXPECT_FALSE(game->tutorial().balloon2()->isVisible());
    EXPECT_FALSE(game->tutorial().arrow2()->isVisible());

    // After a restart the green tube brings no hint again.
    game->performDeath();
    ASSERT_TRUE(run.runUntil([&] { return run.count("restart") == 1; }, 600));
    EXPECT_FALSE(game->tutorial().watchingTube());
}

const std::vector<std::string> kDoorRoom = {
    "################",  //
    "#..............#",  // row 6
    "#..............#",  // row 5
    "#.M..B......D..#",  // row 4
    "#..............#",  // row 3
    "#..............#",  // row 2
    "#..............#",  // row 1
    "################",
};

TEST(Tutorial, LevelZeroShowsItsSecondHintAfterTheDoorShowAndPlayWaitsForIt) {
    LevelRun run;
    run.writeLevel(1, 0, drawn(kDoorRoom), 16, 8);
    ASSERT_TRUE(run.start(1, 0));
    GameScene* game = run.game();
    ASSERT_NE(game->tutorial().arrow(), nullptr);
    // The arrow exists from the start but stays hidden, because it belongs to the second hint and
    // points at the door.
    EXPECT_FALSE(game->tutorial().arrow()->isVisible());
    std::string lines = "5 tap button hint\n";
    std::uint64_t f = 200;
    // The stroke ends on the big cheese at column 5, and eating it opens the door.
    lines += stroke(f, {cell(2, 4), cell(5, 4)});
    ASSERT_TRUE(run.script(lines));
    ASSERT_TRUE(run.runUntil([&] { return run.count("doorOpen") == 1; }, 600));
    // Four seconds after the door opens. The second hint waits for the door show, so an earlier
    // check could find it still hidden.
    run.runTo(run.frame() + 240);  // the door show is over
    EXPECT_TRUE(game->tutorial().balloon2()->isVisible());
    EXPECT_TRUE(game->tutorial().arrow()->isVisible()) << "pointing at the door";
    EXPECT_TRUE(game->tutorial().menu2()->isEnabled());
    // This hint holds play through the HUD's paused flag, which also stops the countdown. Closing
    // the hint has to clear it again.
    EXPECT_TRUE(game->gui()->paused) << "play waits for the hint";

    ASSERT_TRUE(run.script(std::to_string(run.frame()) + " tap button hint2\n"));
    run.runTo(run.frame() + 3);
    EXPECT_FALSE(game->gui()->paused);
    EXPECT_FALSE(game->tutorial().balloon2()->isVisible());
    EXPECT_FALSE(game->tutorial().arrow()->isVisible());
}

TEST(Tutorial, OutsideWorldOneNoHintShowsAndTheSpotlightClosesAfterTwoAndAHalfSeconds) {
    LevelRun run;
    run.writeLevel(2, 9, drawn(kDoorRoom), 16, 8);
    ASSERT_TRUE(run.start(2, 9));
    run.runTo(2);
    GameScene* game = run.game();
    // Outside world 1 the first balloon and its menu still exist, hidden and disabled, while the
    // second balloon is never built and is null here.
    EXPECT_FALSE(game->tutorial().balloon()->isVisible());
    EXPECT_FALSE(game->tutorial().menu()->isEnabled());
    EXPECT_EQ(game->tutorial().balloon2(), nullptr);
    EXPECT_TRUE(game->shadingActive());
    // The spotlight lasts 150 frames. Frame 148 is just before its end and frame 153 just after
    // it, which leaves a few frames of play for how the steps are counted.
    run.runTo(148);
    EXPECT_TRUE(game->shadingActive());
    run.runTo(153);
    EXPECT_FALSE(game->shadingActive());
}

}  // namespace
}  // namespace ct::test
