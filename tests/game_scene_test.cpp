// A level played frame by frame from replay lines on small levels: what the mouse eats and
// the HUD shows, the door, tubes, hiding, traps, the countdown, restart, pause, the touch
// distance rule, and the run's result staying the same from run to run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "Classes/characters/DebugOverlay.h"
#include "Classes/hud/Gui.h"
#include "Classes/play/ReplayRecorder.h"
#include "Classes/play/RunLog.h"
#include "Classes/progress/Progress.h"
#include "engine/app/Director.h"
#include "support/LevelRun.h"
#include "support/Strokes.h"

namespace ct::test {
namespace {

constexpr int kWorld = 2;  // no tutorial; 240 seconds

class GameSceneTest : public ::testing::Test {
  protected:
    // Writes the level drawn by rows (top row first) as world 2, level `level`, and starts it.
    bool play(int level, const std::vector<std::string>& rows, int tile = 64, bool draw = false) {
        run_.writeLevel(kWorld, level, drawn(rows, tile), int(rows[0].size()), int(rows.size()), tile);
        return run_.start(kWorld, level, draw);
    }
    GameScene& game() { return *run_.game(); }

    LevelRun run_;
};

// A room with its items in the open.
const std::vector<std::string> kCheeseRoom = {
    "############",  //
    "#..........#",  // row 6
    "#..........#",  // row 5
    "#.M.c.B....#",  // row 4
    "#..........#",  // row 3
    "#.......D..#",  // row 2
    "#..........#",  // row 1
    "############",
};

TEST_F(GameSceneTest, CheeseAndBigCheeseReachTheHudAndTheOpenDoorWins) {
    ASSERT_TRUE(play(0, kCheeseRoom));
    std::uint64_t f = 2;
    std::string lines = stroke(f, {cell(2, 4), cell(7, 4)});
    ASSERT_TRUE(run_.script(lines));
    run_.runTo(f + 200);
    EXPECT_EQ(run_.count("cheese"), 1);
    EXPECT_EQ(run_.count("bigCheese"), 1);
    EXPECT_EQ(game().gui()->score, 600);
    EXPECT_EQ(game().gui()->pointsLabel->string(), "0600");
    EXPECT_EQ(game().gui()->cheeseShown, 1);
    EXPECT_TRUE(game().gui()->cheeseTaken[0]->isVisible());
    EXPECT_FALSE(game().gui()->cheeseEmpty[0]->isVisible());
    ASSERT_EQ(run_.count("doorOpen"), 1);
    EXPECT_EQ(run_.firstFrame("doorOpen"), run_.firstFrame("bigCheese") + 1);
    EXPECT_EQ(run_.count("won"), 0);

    // After the door show, a stroke into the open door wins with every star.
    f = run_.frame() + 200;
    ASSERT_TRUE(run_.script(stroke(f, {game().mouse()->getPosition(), cell(8, 2)})));
    ASSERT_TRUE(run_.runUntil([&] { return game().levelWon(); }, 600));
    EXPECT_EQ(run_.count("won"), 1) << run_.json();
    ASSERT_EQ(RunLog::instance().levels().size(), 1u);
    const RunLog::Level& result = RunLog::instance().levels()[0];
    EXPECT_TRUE(result.won);
    EXPECT_EQ(result.stars, 3);
    EXPECT_EQ(result.score, 600);
    EXPECT_EQ(result.deaths, 0);
    EXPECT_EQ(Progress::stars(kWorld, 0), 3);
    EXPECT_TRUE(game().levelWon());

    // Until the menu exists, the level's way out starts the level again: 9 s after the win,
    // or at the first touch once skipping is allowed (3.5 s for three stars).
    GameScene* won = &game();
    run_.runTo(run_.frame() + 60 * 3);
    EXPECT_FALSE(won->endPanel().skipAllowed());
    run_.runTo(std::uint64_t(run_.firstFrame("won")) + 60 * 4);
    EXPECT_TRUE(won->endPanel().skipAllowed());
    ASSERT_TRUE(run_.script(std::to_string(run_.frame()) + " tap 480 300\n"));
    run_.runTo(run_.frame() + 3);
    EXPECT_NE(&game(), won);
    EXPECT_EQ(run_.count("scene"), 2);
    EXPECT_EQ(RunLog::instance().levels().size(), 2u);
}

TEST_F(GameSceneTest, DrawingOrderRoomThenFloorThenByDepth) {
    ASSERT_TRUE(play(0, kCheeseRoom));
    // Before play begins too: a room above the sight hides it, and no longer counts as what
    // covers the screen.
    run_.runTo(1);
    EXPECT_EQ(game().roomSprite()->localZOrder(), GameScene::kRoomZ);
    run_.runTo(200);  // past the spotlight
    GameScene& g = game();
    EXPECT_EQ(g.roomSprite()->localZOrder(), GameScene::kRoomZ);
    EXPECT_EQ(g.door()->node->localZOrder(), GameScene::kFloorZ);
    EXPECT_EQ(g.mouse()->getMainActor()->localZOrder(), -int(g.mouse()->getPosition().y));
    EXPECT_EQ(g.items()[0]->node->localZOrder(), -int(g.items()[0]->getPosition().y));
}

TEST_F(GameSceneTest, ClockAddsAMinuteAndTheBackgroundPausesOnlyARunningLevel) {
    ASSERT_TRUE(play(11, {
                             "##########",  //
                             "#........#",  // row 4
                             "#.M.T..B.#",  // row 3
                             "#........#",  // row 2
                             "#......D.#",  // row 1
                             "##########",
                         }));
    run_.runTo(2);
    EXPECT_FALSE(game().pauseButtonReady());  // the spotlight is up
    std::uint64_t f = 2;
    ASSERT_TRUE(run_.script(stroke(f, {cell(2, 3), cell(5, 3)})));
    run_.runTo(f + 120);
    EXPECT_EQ(run_.events("\"item\": \"clock\"").size(), 1u);
    EXPECT_GE(game().gui()->secondsLeft, 240 + 60 - 3);
    EXPECT_TRUE(game().pauseButtonReady());
    game().pauseFromBackground();
    EXPECT_TRUE(game().gui()->paused);
    EXPECT_FALSE(game().pauseButtonReady());  // a second trip to the background does nothing more
}

TEST_F(GameSceneTest, LastBigCheeseAndTheDoorInOneFrameDoNotWin) {
    // Tiles of 32: walking in from the door's side, the mouse already touches the door when
    // it reaches the big cheese.
    ASSERT_TRUE(play(1,
                     {
                         "##########",  //
                         "#........#",  // row 6
                         "#........#",  // row 5
                         "#...BD.M.#",  // row 4
                         "#........#",  // row 3
                         "#........#",  // row 2
                         "#........#",  // row 1
                         "##########",
                     },
                     32));
    std::uint64_t f = 2;
    ASSERT_TRUE(run_.script(stroke(f, {cell(7, 4, 32), cell(4, 4, 32)}, 6)));
    run_.runTo(f + 60);
    const long long eaten = run_.firstFrame("bigCheese");
    ASSERT_GE(eaten, 0);
    EXPECT_EQ(run_.firstFrame("doorOpen"), eaten + 1);
    EXPECT_EQ(run_.count("won"), 0);
    EXPECT_FALSE(game().levelWon());
    // The mouse still stands on the door when the show ends: that wins.
    run_.runTo(run_.frame() + 400);
    EXPECT_GT(run_.firstFrame("won"), eaten + 1);
}

const std::vector<std::string> kTubeRoom = {
    "#############",  //
    "#...#g#....B#",  // row 6: a green tube in a dead end, open below
    "#...........#",  // row 5
    "#.........D.#",  // row 4
    "#...........#",  // row 3
    "#.M.g....b..#",  // row 2
    "#...........#",  // row 1
    "#############",
};

TEST_F(GameSceneTest, TubeRideInOneColourComesOutOfTheTappedTube) {
    ASSERT_TRUE(play(2, kTubeRoom));
    std::uint64_t f = 2;
    std::string lines = stroke(f, {cell(2, 2), cell(4, 2)});
    const std::uint64_t blueTap = f + 120, greenTap = f + 180;
    lines += std::to_string(blueTap) + " tap cell 9 2\n";   // the blue tube: nothing
    lines += std::to_string(greenTap) + " tap cell 5 6\n";  // the far green tube
    ASSERT_TRUE(run_.script(lines));
    run_.runTo(blueTap + 5);
    ASSERT_EQ(run_.count("tubeIn"), 1);
    EXPECT_EQ(run_.events("tubeIn")[0].find("green") != std::string::npos, true);
    EXPECT_TRUE(game().mouse()->inTube);
    EXPECT_FALSE(game().mouse()->getMainActor()->isVisible());
    run_.runTo(greenTap + 5);
    EXPECT_FALSE(game().mouse()->inTube);
    EXPECT_TRUE(game().mouse()->getMainActor()->isVisible());
    ASSERT_EQ(run_.count("tubeOut"), 1);
    // Walls left and right of it, open below: the mouse comes out three cells down.
    EXPECT_EQ(game().mouse()->getPosition(), cell(5, 3));
    EXPECT_EQ(run_.count("death"), 0);
}

const std::vector<std::string> kVaseRoom = {
    "############",  //
    "#D........B#",  // row 5: a big cheese out of the way keeps the door shut
    "#...V....k.#",  // row 4: the cat's beat runs along this row
    "#..........#",  // row 3
    "#...M......#",  // row 2
    "#..........#",  // row 1
    "############",
};

MapFileFixture vaseRoomWithBeat() {
    MapFileFixture map = drawn(kVaseRoom);
    // Both ends of the beat (file row 2 is row 4), each linked to the other.
    map.addRoute({{9, 2, {{1, 2}}}, {1, 2, {{9, 2}}}});
    return map;
}

TEST_F(GameSceneTest, MouseHiddenInAVaseIsNotCaughtByAPassingCat) {
    run_.writeLevel(kWorld, 3, vaseRoomWithBeat(), 12, 7);
    ASSERT_TRUE(run_.start(kWorld, 3));
    std::uint64_t f = 2;
    ASSERT_TRUE(run_.script(stroke(f, {cell(4, 2), cell(4, 4)}, 8)));
    // The cat walks its beat past the vase while the mouse hides in it.
    const Vec2 vase = cell(4, 4);
    float closest = 1e9f;
    run_.runUntil(
        [&] {
            closest = std::min(closest, Items::getDistance(game().cats().at(0)->getPosition(), vase));
            return false;
        },
        60 * 30);
    EXPECT_EQ(run_.count("hide"), 1);
    EXPECT_TRUE(game().mouse()->hidden);
    EXPECT_EQ(run_.count("death"), 0);
    EXPECT_LT(closest, 40.0f);
}

TEST_F(GameSceneTest, MouseInTheOpenBesideTheBeatIsCaught) {
    run_.writeLevel(kWorld, 4, vaseRoomWithBeat(), 12, 7);
    ASSERT_TRUE(run_.start(kWorld, 4));
    std::uint64_t f = 2;
    ASSERT_TRUE(run_.script(stroke(f, {cell(4, 2), cell(5, 3)}, 8)));  // stays out of the vase
    run_.runTo(f + 60 * 15);
    EXPECT_EQ(run_.count("hide"), 0);
    EXPECT_GE(run_.count("death"), 1);
    EXPECT_NE(run_.events("\"cause\": \"cat\"").size(), 0u);
}

TEST_F(GameSceneTest, SnapTrapAndRaisedSpikesInOneFrameStartOneDefeat) {
    ASSERT_TRUE(play(5,
                     {
                         "##########",  //
                         "#.......D#",  // row 5
                         "#........#",  // row 4
                         "#.M.XS...#",  // row 3
                         "#........#",  // row 2
                         "#........#",  // row 1
                         "##########",
                     },
                     32));
    // Immortal, the mouse walks in between the trap and the spikes and waits there. When the
    // immortality ends the spikes are raised: both are deadly in that one frame.
    run_.runTo(1);
    game().mouse()->becomeImmortal();
    std::uint64_t f = 2;
    ASSERT_TRUE(run_.script(stroke(f, {cell(2, 3, 32), {144, 96}}, 6)));
    ASSERT_TRUE(run_.runUntil([&] { return game().mouse()->dying; }, 60 * 20));
    Items& trap = *game().items()[0];
    Items& spikes = *game().items()[1];
    ASSERT_EQ(trap.kind, Items::kSnapTrap);
    EXPECT_TRUE(spikes.spikesUp);
    const ItemToucher mouse = game().mouse()->toucher();
    EXPECT_TRUE(trap.touches(mouse));
    EXPECT_TRUE(spikes.touches(mouse));
    EXPECT_GT(run_.frame(), 15u * 60u);
    EXPECT_EQ(run_.count("death"), 1);
    EXPECT_EQ(run_.events("\"cause\": \"trap\"").size(), 1u);
    // One defeat, one restart, after the 4.5 s rise.
    run_.runTo(run_.frame() + 300);
    EXPECT_EQ(run_.count("death"), 1);
    EXPECT_EQ(run_.count("restart"), 1);
    EXPECT_FALSE(game().mouse()->dying);
}

// Spikes kill only while raised: once they are down again the mouse walks over them and
// may stand on them until they rise.
TEST_F(GameSceneTest, LoweredSpikesAreHarmless) {
    ASSERT_TRUE(play(9,
                     {
                         "##########",  //
                         "#.......D#",  // row 3
                         "#.M..S...#",  // row 2
                         "#........#",  // row 1
                         "##########",
                     }));
    Items& spikes = *game().items()[0];
    ASSERT_EQ(spikes.kind, Items::kSpikesRising);
    ASSERT_TRUE(run_.runUntil([&] { return spikes.spikesUp; }, 60 * 6));  // after the spotlight
    ASSERT_TRUE(run_.runUntil([&] { return !spikes.spikesUp; }, 60 * 8));
    std::uint64_t f = run_.frame() + 1;
    ASSERT_TRUE(run_.script(stroke(f, {cell(2, 2), cell(7, 2)})));
    ASSERT_TRUE(run_.runUntil([&] { return game().mouse()->getPosition().x > cell(6, 2).x; }, 60 * 3));
    EXPECT_FALSE(spikes.spikesUp);
    f = run_.frame() + 1;
    ASSERT_TRUE(run_.script(stroke(f, {cell(7, 2), cell(5, 2)})));
    ASSERT_TRUE(run_.runUntil([&] { return spikes.touches(game().mouse()->toucher()); }, 60 * 2));
    EXPECT_FALSE(spikes.spikesUp);
    EXPECT_EQ(run_.count("death"), 0) << run_.json();
    ASSERT_TRUE(run_.runUntil([&] { return spikes.spikesUp; }, 60 * 8));
    run_.runTo(run_.frame() + 2);
    EXPECT_EQ(run_.events("\"cause\": \"spikes\"").size(), 1u) << run_.json();
}

TEST_F(GameSceneTest, CountdownReachingZeroInsideATubeEndsTheRun) {
    ASSERT_TRUE(play(6, kTubeRoom));
    std::uint64_t f = 2;
    ASSERT_TRUE(run_.script(stroke(f, {cell(2, 2), cell(4, 2)})));
    run_.runTo(f + 60);
    ASSERT_TRUE(game().mouse()->inTube);
    game().gui()->secondsLeft = 2;
    run_.runTo(f + 60 + 200);
    EXPECT_EQ(run_.events("\"cause\": \"time\"").size(), 1u);
    EXPECT_TRUE(game().mouse()->dying);
    ASSERT_TRUE(run_.runUntil([&] { return run_.count("restart") == 1; }, 400));
    EXPECT_EQ(run_.count("death"), 1);
    EXPECT_EQ(game().gui()->secondsLeft, 240);
    EXPECT_FALSE(game().mouse()->inTube);
}

TEST_F(GameSceneTest, RestartPutsEveryItemTheDoorAndTheHudBack) {
    ASSERT_TRUE(play(7, {
                            "############",  //
                            "#..........#",  // row 6
                            "#..........#",  // row 5
                            "#.M.c.B.X..#",  // row 4
                            "#..........#",  // row 3
                            "#.......D..#",  // row 2
                            "#..........#",  // row 1
                            "############",
                        }));
    std::uint64_t f = 2;
    ASSERT_TRUE(run_.script(stroke(f, {cell(2, 4), cell(7, 4)})));
    run_.runTo(f + 400);  // eaten, the door open and its show over
    ASSERT_TRUE(game().door()->secondSprite->isVisible());
    ASSERT_EQ(game().gui()->score, 600);
    const int elapsed = game().gui()->secondsElapsed;
    ASSERT_GT(elapsed, 0);
    f = run_.frame();
    ASSERT_TRUE(run_.script(stroke(f, {game().mouse()->getPosition(), cell(8, 4)})));
    ASSERT_TRUE(run_.runUntil([&] { return run_.count("restart") == 1; }, 60 * 10));
    ASSERT_EQ(run_.count("death"), 1);
    GameScene& g = game();
    for (Items* item : g.items()) EXPECT_TRUE(item->node->isVisible()) << item->kind;
    EXPECT_TRUE(g.door()->sprite->isVisible());
    EXPECT_FALSE(g.door()->secondSprite->isVisible());
    EXPECT_EQ(g.gui()->score, 0);
    EXPECT_EQ(g.gui()->pointsLabel->string(), "0000");
    EXPECT_EQ(g.gui()->cheeseShown, 0);
    EXPECT_FALSE(g.gui()->cheeseTaken[0]->isVisible());
    EXPECT_TRUE(g.gui()->cheeseEmpty[0]->isVisible());
    EXPECT_EQ(g.gui()->secondsLeft, 240);
    EXPECT_GE(g.gui()->secondsElapsed, elapsed) << "the seconds played run on over the restart";
    EXPECT_EQ(g.mouse()->getPosition(), cell(2, 4));
    EXPECT_EQ(g.mouse()->cheeseCount, 0);
    EXPECT_FALSE(g.mouse()->exitOpen);
}

// Restart on the pause overlay: the run starts again at once, counted as no death and
// keeping nothing of the run but the seconds played.
TEST_F(GameSceneTest, PauseRestartStartsTheLevelAgainWithoutADeath) {
    ASSERT_TRUE(play(13, kCheeseRoom));
    std::uint64_t f = 2;
    ASSERT_TRUE(run_.script(stroke(f, {cell(2, 4), cell(5, 4)})));
    run_.runTo(f + 300);
    ASSERT_EQ(game().gui()->score, 100);
    const int elapsed = game().gui()->secondsElapsed;
    f = run_.frame();
    ASSERT_TRUE(run_.script(std::to_string(f) + " tap button pause\n" + std::to_string(f + 10) +
                            " tap button restart\n"));
    run_.runTo(f + 13);
    GameScene& g = game();
    EXPECT_EQ(run_.count("restart"), 1);
    EXPECT_EQ(run_.count("death"), 0);
    EXPECT_EQ(g.deaths(), 0);
    EXPECT_EQ(g.gui()->score, 0);
    EXPECT_EQ(g.gui()->secondsLeft, 240);
    EXPECT_GE(g.gui()->secondsElapsed, elapsed);
    EXPECT_EQ(g.mouse()->crumbCount, 0);
    EXPECT_EQ(g.mouse()->getPosition(), cell(2, 4));
    for (Items* item : g.items()) EXPECT_TRUE(item->node->isVisible()) << item->kind;
    EXPECT_FALSE(g.gui()->pauseMenu->isVisible());
    EXPECT_FALSE(g.paused());

    // Play goes on from the start: the same cheese is there to eat again.
    f = run_.frame() + 2;
    ASSERT_TRUE(run_.script(stroke(f, {cell(2, 4), cell(5, 4)})));
    run_.runTo(f + 200);
    EXPECT_EQ(run_.count("cheese"), 2);
    EXPECT_EQ(g.gui()->score, 100);
    EXPECT_EQ(RunLog::instance().levels().back().deaths, 0);
}

TEST_F(GameSceneTest, PauseAndResumeFreezeAndReleaseEveryoneInTheSameFrame) {
    run_.writeLevel(kWorld, 8, vaseRoomWithBeat(), 12, 7);
    ASSERT_TRUE(run_.start(kWorld, 8));
    // The spotlight closes after 2.5 s and lets the pause button work.
    const std::uint64_t pause = 200, resume = 300;
    ASSERT_TRUE(run_.script(std::to_string(pause) + " tap button pause\n" + std::to_string(resume) +
                            " tap button play\n"));
    auto frozen = [&] {
        GameScene& g = game();
        int paused = 0, total = 0;
        auto see = [&](const Node* n) {
            ++total;
            paused += n->isPaused() ? 1 : 0;
        };
        see(g.mouse()->getMainActor());
        see(g.mouse()->sprite.get());
        for (auto& cat : g.cats()) {
            see(cat->getMainActor());
            see(cat->sprite.get());
        }
        for (Items* item : g.items()) see(item->sprite.get());
        return paused == 0 ? 0 : paused == total ? 1 : -1;  // -1: some but not all
    };
    run_.runTo(pause + 1);  // the button fires as the finger lifts, at pause + 1
    EXPECT_EQ(frozen(), 0);
    run_.runTo(pause + 2);
    EXPECT_EQ(frozen(), 1);
    EXPECT_TRUE(game().paused());
    const Vec2 catAt = game().cats().at(0)->getPosition();
    run_.runTo(resume);
    EXPECT_EQ(game().cats().at(0)->getPosition(), catAt);
    run_.runTo(resume + 1);
    EXPECT_EQ(frozen(), 1);
    run_.runTo(resume + 2);
    EXPECT_EQ(frozen(), 0);
    EXPECT_FALSE(game().paused());
    run_.runTo(resume + 60);
    EXPECT_NE(game().cats().at(0)->getPosition(), catAt);
    const auto taps = run_.events("\"type\": \"tap\"");
    ASSERT_EQ(taps.size(), 2u);
    EXPECT_NE(taps[0].find("\"taken\": true"), std::string::npos);
}

TEST_F(GameSceneTest, BackKeyPausesThenResumesButNotWithTheExitQuestionOpen) {
    ASSERT_TRUE(play(9, kCheeseRoom));
    ASSERT_TRUE(run_.script("200 key back\n220 key back\n240 key back\n250 tap button exit\n300 key back\n"));
    run_.runTo(201);
    EXPECT_TRUE(game().gui()->paused);
    run_.runTo(221);
    EXPECT_FALSE(game().gui()->paused);
    run_.runTo(241);
    EXPECT_TRUE(game().gui()->paused);
    run_.runTo(301);  // the exit question is open: the key does nothing
    EXPECT_TRUE(game().gui()->paused);
    EXPECT_TRUE(game().gui()->exitMenu->isEnabled());
}

// The door's show holds play: the back key does nothing then, a trip to the background
// pauses the level once the show is over, and a won level's pause button is dead.
TEST_F(GameSceneTest, NoPauseDuringTheDoorShowAndABackgroundPauseOutlastsIt) {
    ASSERT_TRUE(play(12, kCheeseRoom));
    std::uint64_t f = 2;
    ASSERT_TRUE(run_.script(stroke(f, {cell(2, 4), cell(7, 4)})));
    ASSERT_TRUE(run_.runUntil([&] { return run_.count("doorOpen") == 1; }, 400));
    ASSERT_TRUE(game().frozen());
    ASSERT_TRUE(run_.script(std::to_string(run_.frame() + 10) + " key back\n"));
    run_.runTo(run_.frame() + 12);
    EXPECT_FALSE(game().gui()->pauseMenu->isVisible()) << "the back key does nothing during the show";
    ASSERT_TRUE(game().pauseButtonReady()) << "the background still pauses";
    game().pauseFromBackground();
    EXPECT_FALSE(game().gui()->pauseMenu->isVisible());
    ASSERT_TRUE(run_.runUntil([&] { return !game().frozen(); }, 300));
    run_.runTo(run_.frame() + 2);
    EXPECT_TRUE(game().gui()->paused) << "the level the player left stays paused";
    EXPECT_TRUE(game().gui()->pauseMenu->isVisible());
    EXPECT_TRUE(game().paused());

    // Play, then into the door: the pause button is dead under the end panel.
    f = run_.frame();
    ASSERT_TRUE(run_.script(std::to_string(f) + " tap button play\n"));
    run_.runTo(f + 3);
    EXPECT_FALSE(game().gui()->paused);
    f = run_.frame();
    ASSERT_TRUE(run_.script(stroke(f, {game().mouse()->getPosition(), cell(8, 2)})));
    ASSERT_TRUE(run_.runUntil([&] { return game().levelWon(); }, 600));
    ASSERT_TRUE(run_.script(std::to_string(run_.frame()) + " tap button pause\n"));
    run_.runTo(run_.frame() + 3);
    EXPECT_EQ(run_.events("\"taken\": false").size(), 1u) << run_.json();
    EXPECT_FALSE(game().gui()->pauseMenu->isVisible());
    EXPECT_FALSE(game().pauseButtonReady());
}

// The run's log without the taps on a button: what the game did, not how it was asked.
std::string withoutTaps(const std::string& json) {
    std::istringstream in(json);
    std::string line, out;
    while (std::getline(in, line)) {
        if (line.find("\"type\": \"tap\"") == std::string::npos) out += line + "\n";
    }
    return out;
}

// Fast play runs more fixed steps for each frame drawn, never other steps: a run played
// with it on (by the button or the key F) ends exactly as one played without.
TEST(FastPlay, WhileTheMouseWalksARunEndsTheSameAsWithout) {
    const char* ways[] = {"", "tap button fast", "key f"};
    std::string plain;
    for (const char* way : ways) {
        SCOPED_TRACE(*way ? way : "normal speed");
        LevelRun run;
        run.writeLevel(kWorld, 14, drawn(kCheeseRoom), 12, 8);
        ASSERT_TRUE(run.start(kWorld, 14));
        std::uint64_t f = 2;
        std::string lines = stroke(f, {cell(2, 4), cell(7, 4)});
        if (*way) lines += std::to_string(f + 5) + " " + way + "\n";
        const std::uint64_t walking = f + 10;
        f += 400;
        lines += stroke(f, {cell(7, 4), cell(8, 2)});
        ASSERT_TRUE(run.script(lines));
        run.runTo(walking);
        EXPECT_EQ(Director::instance().stepsPerDraw(), *way ? 3 : 1) << "while walking";
        ASSERT_TRUE(run.runUntil([&] { return run.game()->levelWon(); }, 1200)) << run.json();
        EXPECT_EQ(Director::instance().stepsPerDraw(), 1) << "the route has ended";
        run.runTo(run.frame() + 10);
        if (!*way) {
            plain = withoutTaps(run.json());
        } else {
            EXPECT_EQ(withoutTaps(run.json()), plain);
        }
    }
}

// Two runs' logs line by line, the route's points allowed to differ by `near` (a zoomed
// view turns a room point into a screen point and back with a little rounding).
void expectSameRun(const std::string& a, const std::string& b, float near) {
    std::istringstream ia(a), ib(b);
    std::string la, lb;
    auto numbers = [](const std::string& line, float& x, float& y) {
        return std::sscanf(line.c_str(), " {\"frame\": %*d, \"type\": \"waypoint\", \"x\": %f, \"y\": %f", &x,
                           &y) == 2;
    };
    int line = 0;
    while (true) {
        const bool ga = bool(std::getline(ia, la)), gb = bool(std::getline(ib, lb));
        ++line;
        ASSERT_EQ(ga, gb) << "one log is longer, at line " << line;
        if (!ga) return;
        float xa, ya, xb, yb;
        if (numbers(la, xa, ya) && numbers(lb, xb, yb)) {
            EXPECT_NEAR(xa, xb, near) << la;
            EXPECT_NEAR(ya, yb, near) << la;
            EXPECT_EQ(la.substr(0, la.find("\"x\"")), lb.substr(0, lb.find("\"x\""))) << "line " << line;
        } else {
            EXPECT_EQ(la, lb) << "line " << line;
        }
    }
}

// A room larger than the screen opens with all of it in view, then comes to 1:1 at the
// mouse (a touch at once); a stroke drawn while zoomed out lands where it is drawn.
TEST(BigRoom, OpensWholeThenCloseAndStrokesLandWhereDrawnAtAnyZoom) {
    std::vector<std::string> rows(24, "#" + std::string(34, '.') + "#");
    rows.front() = rows.back() = std::string(36, '#');
    rows[17][8] = 'M';  // row 6 from the bottom, clear of the pause button at any zoom
    rows[17][12] = 'c';
    rows[17][16] = 'B';
    rows[15][20] = 'D';
    struct Case {
        const char* before;  // replay lines before the strokes
        float zoom;          // the view's scale while drawing
    };
    const Case cases[] = {
        {"", 1.0f}, {"200 zoom 0.6\n", 0.6f}, {"200 zoom 0.6 100 500\n", 0.6f}, {"200 zoom 0.1\n", 0.0f}};
    std::string plain;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        LevelRun run;
        run.writeLevel(kWorld, 15, drawn(rows), 36, 24);
        ASSERT_TRUE(run.start(kWorld, 15));
        run.runTo(10);
        const GameScene& game = *run.game();
        const float whole = game.camera().smallestZoom();
        ASSERT_LT(whole, 0.5f);
        EXPECT_TRUE(game.camera().overview());
        EXPECT_FLOAT_EQ(game.gameLayer()->scale(), whole);
        run.runTo(190);
        EXPECT_FALSE(game.camera().overview());
        EXPECT_FLOAT_EQ(game.gameLayer()->scale(), 1.0f) << "close to the mouse after 2.5 s";
        std::uint64_t f = 210;
        std::string lines = c.before + stroke(f, {cell(8, 6), cell(16, 6)});
        f += 300;
        lines += stroke(f, {cell(16, 6), cell(20, 8)});
        ASSERT_TRUE(run.script(lines));
        run.runTo(215);
        EXPECT_FLOAT_EQ(game.gameLayer()->scale(), c.zoom > 0 ? c.zoom : whole)
            << "the whole room at the least";
        ASSERT_TRUE(run.runUntil([&] { return run.game()->levelWon(); }, 1500)) << run.json();
        run.runTo(run.frame() + 10);
        if (plain.empty()) {
            plain = run.json();
        } else {
            expectSameRun(run.json(), plain, 0.01f);
        }
    }

    // The wheel or a pinch zooms about its point: the room point under it stays there, out
    // and back in again (a mouse in the room's middle: the bounds hold nothing back).
    {
        std::vector<std::string> middle = rows;
        middle[17][8] = '.';
        middle[12][18] = 'M';
        LevelRun run;
        run.writeLevel(kWorld, 15, drawn(middle), 36, 24);
        ASSERT_TRUE(run.start(kWorld, 15));
        ASSERT_TRUE(run.script("200 zoom 0.8 700 500\n210 zoom 1.25 700 500\n"));
        run.runTo(190);
        const Node& layer = *run.game()->gameLayer();
        const Vec2 pointer{700, 500};
        const Vec2 room = layer.convertToNodeSpace(pointer);
        for (const auto& [frame, scale] : {std::pair{205, 0.8f}, std::pair{215, 1.0f}}) {
            run.runTo(std::uint64_t(frame));
            EXPECT_FLOAT_EQ(layer.scale(), scale);
            const Vec2 now = layer.convertToWorldSpace(room);
            EXPECT_NEAR(now.x, pointer.x, 0.5f) << frame;
            EXPECT_NEAR(now.y, pointer.y, 0.5f) << frame;
        }
    }

    // A touch during the overview brings the view to 1:1 at once.
    LevelRun run;
    run.writeLevel(kWorld, 15, drawn(rows), 36, 24);
    ASSERT_TRUE(run.start(kWorld, 15));
    ASSERT_TRUE(run.script("20 tap 900 600\n"));
    run.runTo(22);
    EXPECT_FALSE(run.game()->camera().overview());
    EXPECT_FLOAT_EQ(run.game()->gameLayer()->scale(), 1.0f);
}

TEST_F(GameSceneTest, TouchDrawsWithinAHundredUnitsAndPansBeyond) {
    struct Case {
        float distance;
        bool drawing, panning;
    };
    const Case cases[] = {{99, true, false}, {100, false, false}, {101, false, true}};
    ASSERT_TRUE(play(10, kCheeseRoom));
    run_.runTo(1);
    const Vec2 mouse = game().mouse()->getPosition();
    std::string lines;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::uint64_t at = 10 + 10 * i;
        lines += std::to_string(at) + " down room " + std::to_string(mouse.x) + " " +
                 std::to_string(mouse.y + cases[i].distance) + "\n";
        lines += std::to_string(at + 1) + " up room " + std::to_string(mouse.x) + " " +
                 std::to_string(mouse.y + cases[i].distance) + "\n";
    }
    ASSERT_TRUE(run_.script(lines));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::uint64_t at = 10 + 10 * i;
        run_.runTo(at + 1);  // the down has gone in, the lift not yet
        EXPECT_EQ(game().drawing(), cases[i].drawing) << cases[i].distance;
        EXPECT_EQ(game().panning(), cases[i].panning) << cases[i].distance;
        run_.runTo(at + 2);
    }
}

TEST_F(GameSceneTest, SameReplaySameResultWithAndWithoutDrawing) {
    auto once = [](bool draw) {
        LevelRun run;
        run.writeLevel(kWorld, 0, drawn(kCheeseRoom), 12, 8);
        EXPECT_TRUE(run.start(kWorld, 0, draw));
        std::uint64_t f = 2;
        std::string lines = stroke(f, {cell(2, 4), cell(7, 4), cell(8, 1)});
        lines += "600 end\n";
        EXPECT_TRUE(run.script(lines));
        run.runTo(1000);
        EXPECT_TRUE(run.ended());
        return run.json();
    };
    const std::string first = once(false);
    EXPECT_NE(first.find("\"won\": true"), std::string::npos) << first;
    EXPECT_EQ(once(false), first);
    EXPECT_EQ(once(true), first);
}

TEST_F(GameSceneTest, RecordedInputReplaysToTheSameRun) {
    TempDir files;
    const std::string recordFile = files.file("run.record");
    std::string recorded;
    {
        LevelRun first;
        first.writeLevel(kWorld, 0, drawn(kCheeseRoom), 12, 8);
        ASSERT_TRUE(first.start(kWorld, 0));
        ReplayRecorder recorder;
        std::string error;
        ASSERT_TRUE(recorder.open(recordFile, error));
        recorder.attach(Director::instance().eventDispatcher());
        std::uint64_t f = 2;
        ASSERT_TRUE(first.script(stroke(f, {cell(2, 4), {200.5f, 270.25f}, cell(7, 4)}) +
                                 "90 key back\n95 key back\n"));
        first.runTo(300);
        recorder.detach(Director::instance().eventDispatcher());
        recorder.finish(first.frame());
        recorded = first.json();
    }
    ASSERT_NE(recorded.find("bigCheese"), std::string::npos);
    auto script = ReplayScript::load(recordFile, run_.error);
    ASSERT_TRUE(script) << run_.error;
    LevelRun again;
    again.writeLevel(kWorld, 0, drawn(kCheeseRoom), 12, 8);
    ASSERT_TRUE(again.start(kWorld, 0));
    std::ifstream in(recordFile);
    std::stringstream text;
    text << in.rdbuf();
    ASSERT_TRUE(again.script(text.str()));
    again.runTo(10000);
    EXPECT_TRUE(again.ended());
    EXPECT_EQ(again.json(), recorded);
}

TEST_F(GameSceneTest, FittingRoomIsCentredAndStaysPut) {
    auto open = [](int columns, int rows, int tile) {
        MapFileFixture map(columns, rows, tile);
        map.set(2, rows - 3, 0, 200).set(4, rows - 3, 0, 103).set(6, rows - 3, 0, 102);
        return map;
    };
    // Exactly the visible size: fixed, and the room's corner half a tile below and left of the
    // layer, so centred the layer stands at (32, 32).
    run_.writeLevel(kWorld, 1, open(15, 10, 64), 15, 10);
    ASSERT_TRUE(run_.start(kWorld, 1));
    EXPECT_TRUE(game().camera().fixed());
    EXPECT_EQ(game().gameLayer()->position(), Vec2(32, 32));
    EXPECT_EQ(game().roomSprite()->position(), Vec2(-32, -32));
    run_.runTo(10);
    EXPECT_EQ(game().gameLayer()->position(), Vec2(32, 32));
}

TEST_F(GameSceneTest, CameraDragStaysWithinTheRoom) {
    MapFileFixture map(30, 20, 64);  // 1920 x 1280
    map.set(2, 17, 0, 200).set(4, 17, 0, 103).set(6, 17, 0, 102);
    run_.writeLevel(kWorld, 2, map, 30, 20);
    ASSERT_TRUE(run_.start(kWorld, 2));
    EXPECT_FALSE(game().camera().fixed());
    // A drag far from the mouse moves the camera the other way, never past the follow bounds
    // (-32, -32) to (1920 - 64, 1280 - 64 + the HUD's band above the room). The view answers a
    // drag at once: from the start, with the mouse near the corner, and after a drag past the
    // far edge.
    const float band = Gui::topLineDepth(960);
    EXPECT_EQ(band, 70);
    ASSERT_TRUE(
        run_.script("4 down 800 500\n5 move 700 450\n6 up 700 450\n"
                    "10 down 800 500\n11 move -4200 -4500\n12 up -4200 -4500\n"
                    "16 down 100 100\n17 move 200 150\n18 up 200 150\n"
                    "20 down 100 100\n21 move 5100 5100\n22 up 5100 5100\n"));
    EXPECT_TRUE(game().camera().overview()) << "the whole room until the first touch";
    run_.runTo(8);
    EXPECT_FALSE(game().camera().overview());
    EXPECT_EQ(game().gameLayer()->position(), Vec2(32 - 100, 32 - 50));
    run_.runTo(14);
    EXPECT_TRUE(game().panning());
    EXPECT_EQ(game().gameLayer()->position(), Vec2(960 - 1856, 640 - 1216 - band));
    run_.runTo(19);
    EXPECT_EQ(game().gameLayer()->position(), Vec2(960 - 1856 + 100, 640 - 1216 - band + 50));
    run_.runTo(24);
    EXPECT_EQ(game().gameLayer()->position(), Vec2(32, 32));
}

TEST_F(GameSceneTest, TileSize45PlacesTheRoomOnWholeUnits) {
    MapFileFixture map(10, 8, 45);
    map.set(2, 5, 0, 200).set(4, 5, 0, 103).set(6, 5, 0, 102);
    run_.writeLevel(kWorld, 3, map, 10, 8, 45);
    ASSERT_TRUE(run_.start(kWorld, 3));
    EXPECT_EQ(game().roomSprite()->position(), Vec2(-22, -22));
}

// The overlay for level makers rides above everything the floor sort orders, shown at the
// start only when asked for.
TEST(GameSceneOverlay, StaysOnTopAndOpensAsAsked) {
    for (const bool asked : {false, true}) {
        DebugOverlay::shownAtStart = asked;
        LevelRun run;
        run.writeLevel(kWorld, 6, drawn(kCheeseRoom), 12, 8);
        ASSERT_TRUE(run.start(kWorld, 6));
        run.runTo(200);
        auto* overlay =
            dynamic_cast<DebugOverlay*>(run.game()->gameLayer()->getChildByTag(DebugOverlay::kTag));
        ASSERT_NE(overlay, nullptr);
        EXPECT_EQ(overlay->isShown(), asked);
        EXPECT_EQ(overlay->localZOrder(), DebugOverlay::kZOrder);
    }
    DebugOverlay::shownAtStart = false;
}

TEST_F(GameSceneTest, LevelWithoutDoorOrMouseDoesNotStart) {
    run_.writeLevel(kWorld, 1, drawn({"#####", "#M..#", "#####"}), 5, 3);
    EXPECT_FALSE(run_.start(kWorld, 1));
    run_.writeLevel(kWorld, 2, drawn({"#####", "#..D#", "#####"}), 5, 3);
    EXPECT_FALSE(run_.start(kWorld, 2));
    run_.writeLevel(kWorld, 3, drawn({"#####", "#MD.#", "#####"}), 5, 3);  // a real file, not a link
    std::ofstream(run_.dataDir() / "lev2-3.kqproj") << "short";            // and broken
    EXPECT_FALSE(run_.start(kWorld, 3));
    EXPECT_FALSE(run_.start(kWorld, 99));  // no files at all
}

TEST(ReplayScript, BadLinesStopWithTheFileTheLineAndTheReason) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"x down 1 2", "s.replay:1: expected a frame number, found 'x'"},
        {"5", "s.replay:1: missing event after the frame number"},
        {"5 jump 1 2", "s.replay:1: unknown event 'jump'"},
        {"5 down 1", "s.replay:1: missing Y"},
        {"5 down one 2", "s.replay:1: X is not a number: 'one'"},
        {"5 move 1 nan", "s.replay:1: Y is not a finite number"},
        {"5 down cell 1.5 2", "s.replay:1: column must be a whole number from 0: '1.5'"},
        {"5 down button pause", "s.replay:1: only a tap can name a button"},
        {"5 tap button", "s.replay:1: missing button name"},
        {"5 tap button pa-use", "s.replay:1: bad button name 'pa-use'"},
        {"5 key home", "s.replay:1: unknown key 'home' (back or f)"},
        {"5 zoom 0.5 100", "s.replay:1: missing Y"},
        {"5 end now", "s.replay:1: unexpected 'now' after the event"},
        {"# fine\n\n7 down 1 2\n6 up 1 2", "s.replay:4: frame 6 comes after frame 7"},
        {"99999999999999999999 end", "s.replay:1: frame number out of range"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ReplayScript::parse(c.text, "s.replay", error)) << c.text;
        EXPECT_EQ(error, c.message) << c.text;
    }
    std::string error;
    auto good = ReplayScript::parse(
        "\xEF\xBB\xBF# a record\r\n0 tap button hint  # close it\n3 down room 1.5 -2\n3 move cell 4 5\n4 up "
        "7 8\n"
        "9 tap 1 2\n10 key back\n11 end\n",
        "s.replay", error);
    ASSERT_TRUE(good) << error;
    ASSERT_EQ(good->events.size(), 7u);
    EXPECT_EQ(good->events[0].button, "hint");
    EXPECT_EQ(good->events[1].space, ReplayEvent::Space::Room);
    EXPECT_FLOAT_EQ(good->events[1].y, -2);
    EXPECT_EQ(good->events[2].space, ReplayEvent::Space::Cell);
    EXPECT_EQ(good->events[6].type, ReplayEvent::Type::End);
    EXPECT_EQ(good->events[6].line, 8);
    EXPECT_FALSE(ReplayScript::load("/nonexistent/x.replay", error));
    EXPECT_EQ(error, "/nonexistent/x.replay:0: the file cannot be read");
}

}  // namespace
}  // namespace ct::test
