// The mouse frame by frame on small floors: walking a drawn path, the slow floor, the oil
// slide, hiding and leaving, tubes, the pickups, and the death sequence up to the restart.
#include <algorithm>
#include <cmath>

#include "Classes/characters/Mouse.h"
#include "Classes/progress/Progress.h"
#include "Classes/route/PngPath.h"
#include "character_fixture.h"
#include "engine/app/Director.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/files/FileUtils.h"

namespace {

using ct::Vec2;
constexpr float kDt = 1.0f / 60.0f;

class MouseTest : public ct::test::CharacterTest {
  protected:
    void SetUp() override {
        CharacterTest::SetUp();
        ct::Director::instance().stopAnimation();  // the frames run actions; none is drawn
        ct::Audio::instance().clearEvents();
        Progress::setSoundOn(true);
    }
    void TearDown() override {
        Progress::setSoundOn(true);
        CharacterTest::TearDown();
    }

    std::unique_ptr<Mouse> makeMouse(Vec2 at) {
        auto mouse = std::make_unique<Mouse>(map_.get(), layer_.get());
        layer_->addChild(mouse->getMainActor());
        mouse->getMainActor()->setPosition(at);
        return mouse;
    }
    // One frame of the level: the mouse's step, then the engine's (actions, the clock).
    void play(Mouse& mouse, int n = 1) {
        for (int i = 0; i < n; ++i) {
            mouse.update(kDt, &mouse);
            frames(1);
        }
    }
    // A stroke from the mouse through points, one finger move per frame, lifted at the end.
    void draw(Mouse& mouse, const std::vector<Vec2>& points) {
        mouse.TouchedStart(mouse.getPosition(), mouse.getPosition());
        play(mouse);
        for (Vec2 p : points) {
            mouse.TouchedMove(p);
            play(mouse);
        }
        mouse.TouchedEnd(points.back());
    }
    static std::vector<Vec2> line(Vec2 from, Vec2 to, float spacing) {
        std::vector<Vec2> out;
        const float length = from.distance(to);
        const int n = int(length / spacing);
        for (int i = 1; i <= n; ++i) out.push_back(from + (to - from) * (float(i) / float(n)));
        return out;
    }
    static bool anyDotShown(Mouse& mouse) {
        for (int i = 0; i < mouse.markerPool.size(); ++i) {
            for (const ct::Sprite* dot : mouse.markerPool[i]->dots) {
                if (dot->isVisible()) return true;
            }
        }
        return false;
    }
    static int played(std::string_view name) {
        int n = 0;
        for (const ct::AudioEvent& e : ct::Audio::instance().events()) {
            if (e.name == name &&
                (e.op == ct::AudioOp::PlayEffect || e.op == ct::AudioOp::PlayBackgroundMusic))
                ++n;
        }
        return n;
    }
};

// An L-shaped corridor three cells wide: along row 4 to the right, then down column 8.
const std::vector<std::string> kCorridor = {
    "###########",  // row 6
    "#.........#",  // row 5
    "#.........#",  // row 4
    "#.........#",  // row 3
    "#######...#",  // row 2
    "#######...#",  // row 1
    "###########",  // row 0
};

TEST_F(MouseTest, WalksADrawnLShapedPathAndStandsExactlyOnItsEnd) {
    loadMap(kCorridor);
    auto mouse = makeMouse(cell(2, 4));
    std::vector<Vec2> stroke = line(cell(2, 4), cell(8, 4), 12);
    for (Vec2 p : line(cell(8, 4), cell(8, 2), 12)) stroke.push_back(p);

    std::vector<int> shown;
    mouse->TouchedStart(mouse->getPosition(), mouse->getPosition());
    for (Vec2 p : stroke) {
        mouse->TouchedMove(p);
        play(*mouse);
        shown.push_back(mouse->currentAnimation);
    }
    mouse->TouchedEnd(stroke.back());
    ASSERT_FALSE(mouse->pathMarkers.empty());
    const Vec2 end = mouse->pathMarkers.back()->to;
    EXPECT_LT(end.distance(stroke.back()), 21.0f);  // a segment's walking end is its last dot

    for (int i = 0; i < 60 * 10 && mouse->currentAnimation < Actor::kStand; ++i) {
        play(*mouse);
        shown.push_back(mouse->currentAnimation);
    }
    EXPECT_EQ(mouse->getPosition(), end);
    EXPECT_TRUE(mouse->pathMarkers.empty());
    EXPECT_EQ(mouse->currentMarker, nullptr);
    EXPECT_FALSE(anyDotShown(*mouse));  // every dot passed or cleaned
    // Right along the top leg, then down; the segment ends trail the stroke a little, so the
    // corner is cut and the last steps may still lean right (down-right begins just short of
    // straight down). It stands the way it walked last.
    const auto firstWalk = std::find_if(shown.begin(), shown.end(), [](int a) { return a < 8; });
    ASSERT_NE(firstWalk, shown.end());
    EXPECT_EQ(*firstWalk, 2);
    const int lastWalk = shown[shown.size() - 2];
    EXPECT_TRUE(lastWalk == 3 || lastWalk == 4) << lastWalk;
    EXPECT_EQ(mouse->currentAnimation, Actor::kStand + lastWalk);

    // The same stroke again from the same place gives the same route: the clock is the frame's.
    auto again = makeMouse(cell(2, 4));
    again->TouchedStart(again->getPosition(), again->getPosition());
    for (Vec2 p : stroke) {
        again->TouchedMove(p);
        play(*again);
    }
    ASSERT_FALSE(again->pathMarkers.empty());
    EXPECT_EQ(again->pathMarkers.back()->to, end);
}

TEST_F(MouseTest, ASlowFloorSlowsTheWalkAndHidesTheRestOfTheSegmentOnEachBorder) {
    loadMap({"..........", "..........", "..~~......", ".........."});
    auto mouse = makeMouse(cell(1, 1));
    mouse->AddWayPoint(cell(1, 1) + Vec2{280, 0}, nullptr, false);
    const Vec2 end = mouse->currentMarker->to;  // the segment's last dot, 270 along
    EXPECT_EQ(end, cell(1, 1) + Vec2(270, 0));
    std::vector<float> steps;
    std::vector<bool> slow, dots;
    for (int i = 0; i < 300; ++i) {
        const float x = mouse->getPosition().x;
        play(*mouse);
        steps.push_back(mouse->getPosition().x - x);
        slow.push_back(mouse->onSlowFloor);
        dots.push_back(anyDotShown(*mouse));
    }
    EXPECT_EQ(mouse->getPosition(), end);
    // On the first frame it walks at 110; on the slow cells (x 128 to 255) at 80.
    EXPECT_NEAR(steps[0], 110 * kDt, 1e-3);
    const auto firstSlow = std::size_t(std::find(slow.begin(), slow.end(), true) - slow.begin());
    ASSERT_LT(firstSlow, slow.size());
    EXPECT_NEAR(steps[firstSlow + 1], 80 * kDt, 1e-3);
    const auto leftSlow =
        std::size_t(std::find(slow.begin() + long(firstSlow), slow.end(), false) - slow.begin());
    ASSERT_LT(leftSlow, slow.size());
    EXPECT_NEAR(steps[leftSlow + 1], 110 * kDt, 1e-3);
    // At the border the segment's dots went out; the way did not change.
    EXPECT_TRUE(dots[firstSlow - 1]);
    EXPECT_FALSE(dots[firstSlow]);
    EXPECT_FALSE(anyDotShown(*mouse));
}

TEST_F(MouseTest, OilSlidesThreeTilesAwayFromAnyWallWithinSevenAndSlowsDownFrameByFrame) {
    // A wall column three cells right of the mouse: directions toward it are drawn again.
    std::vector<std::string> rows(17, std::string(17, '.'));
    for (auto& row : rows) row[11] = '#';
    loadMap(rows);
    for (std::uint64_t seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        ct::rng().seed(seed);
        auto mouse = makeMouse(cell(8, 8));
        mouse->AddWayPoint(cell(8, 12), nullptr, false);
        mouse->AddWayPoint(cell(4, 12), nullptr, false);
        ASSERT_EQ(mouse->pathMarkers.size(), 1u);
        mouse->isInOil();
        ASSERT_TRUE(mouse->sliding);
        ASSERT_TRUE(mouse->target);
        const Vec2 start = cell(8, 8);
        const Vec2 dir = (*mouse->target - start) / float(3 * kTile);
        EXPECT_NEAR(dir.length(), 1.0f, 1e-4);
        const Vec2 check = start + dir * float(7 * kTile);
        EXPECT_LT(int(check.x / kTile), 11) << "slides toward the wall";
        EXPECT_FALSE(anyDotShown(*mouse));
        EXPECT_TRUE(mouse->pathMarkers.empty());
    }

    // One slide frame by frame: 250, 220, ... down to 30 units per second, then it stands.
    ct::rng().seed(3);
    auto mouse = makeMouse(cell(8, 8));
    mouse->isInOil();
    const Vec2 slideTo = *mouse->target;
    std::vector<float> speeds;
    for (int i = 0; i < 600 && mouse->sliding; ++i) {
        const Vec2 before = mouse->getPosition();
        play(*mouse);
        speeds.push_back(mouse->getPosition().distance(before) / kDt);
        // A stroke during the slide neither stops it nor adds to it.
        if (i == 20) draw(*mouse, {mouse->getPosition() + Vec2{30, 0}, mouse->getPosition() + Vec2{60, 0}});
    }
    ASSERT_GE(speeds.size(), 10u);
    for (std::size_t i = 0; i < 8; ++i) EXPECT_NEAR(speeds[i], 250 - 30 * float(i), 0.05f) << "frame " << i;
    EXPECT_NEAR(speeds[speeds.size() / 2], 30, 0.05f);
    EXPECT_FALSE(mouse->sliding);
    EXPECT_EQ(mouse->getPosition(), slideTo);
    EXPECT_TRUE(mouse->pathMarkers.empty());

    // With the pepper the slide runs at 220 throughout.
    ct::rng().seed(3);
    auto fast = makeMouse(cell(8, 8));
    fast->becomeFaster();
    fast->isInOil();
    for (int i = 0; i < 10; ++i) {
        const Vec2 before = fast->getPosition();
        play(*fast);
        EXPECT_NEAR(fast->getPosition().distance(before) / kDt, 220, 0.05f);
    }
}

TEST_F(MouseTest, OilWithEveryWayWalledLeavesTheMouseStanding) {
    loadMap({".....", ".###.", ".#.#.", ".###.", "....."});
    auto mouse = makeMouse(cell(2, 2));
    ct::LogCapture log;
    mouse->isInOil();
    EXPECT_FALSE(mouse->sliding);
    EXPECT_FALSE(mouse->target);
    EXPECT_TRUE(log.contains("no free slide direction"));
    play(*mouse, 5);
    EXPECT_EQ(mouse->getPosition(), cell(2, 2));
}

TEST_F(MouseTest, HidingKeepsTheMouseUntilANewPathIsCommittedAndThenRefusesItForASecondAndAHalf) {
    loadMap(std::vector<std::string>(8, std::string(12, '.')));
    Items* vase = addItem(Items::kVase, 3, 3, 4, "vase.png");
    auto mouse = makeMouse(cell(1, 3));
    mouse->drawnPath->setItems(itemList());
    mouse->becomeFaster();
    // The vase takes the mouse (what the item does on contact).
    mouse->hidingItem = vase->id;
    mouse->HideHim();
    mouse->getMainActor()->setPosition(vase->getPosition() - Vec2{0, 5});
    EXPECT_EQ(mouse->sprite->color(), (ct::Color3B{255, 255, 255}));  // the pepper's tint goes
    EXPECT_TRUE(mouse->faster);                                       // its speed does not

    // Drawn out of the vase: the stroke does not end on it, and the mouse stays until the lift.
    const Vec2 hideAt = mouse->getPosition();
    mouse->TouchedStart(hideAt, hideAt);
    play(*mouse);
    for (Vec2 p : line(hideAt, hideAt + Vec2{200, 0}, 12)) {
        mouse->TouchedMove(p);
        play(*mouse);
        EXPECT_EQ(mouse->getPosition(), hideAt);
        EXPECT_TRUE(mouse->hidden);
        EXPECT_EQ(mouse->currentAnimation, Actor::kHiding);
    }
    EXPECT_FALSE(mouse->drawnPath->stopped);
    EXPECT_GT(mouse->pathMarkers.size(), 5u);
    mouse->TouchedEnd({});
    EXPECT_FALSE(mouse->hidden);
    EXPECT_EQ(mouse->hidingItem, -1);
    EXPECT_TRUE(mouse->getMainActor()->isVisible());
    play(*mouse, 10);
    EXPECT_GT(mouse->getPosition().x, hideAt.x);
    EXPECT_TRUE(mouse->touchJustEnded);
    play(*mouse, 80);  // 1.5 s after the lift
    EXPECT_TRUE(mouse->touchJustEnded);
    play(*mouse, 2);
    EXPECT_FALSE(mouse->touchJustEnded);
}

TEST_F(MouseTest, InATubeTheMouseIsGoneUntilItComesOutWhereTheTubeSends) {
    loadMap(std::vector<std::string>(8, std::string(12, '.')));
    auto mouse = makeMouse(cell(2, 2));
    mouse->AddWayPoint(cell(6, 2), nullptr, false);
    play(*mouse, 5);
    mouse->inBlueTube = true;  // the tube sets its colour
    mouse->TubeHim();
    EXPECT_TRUE(mouse->inTube);
    EXPECT_FALSE(mouse->getMainActor()->isVisible());
    EXPECT_FALSE(mouse->target);
    EXPECT_FALSE(anyDotShown(*mouse));
    draw(*mouse, {mouse->getPosition() + Vec2{40, 0}, mouse->getPosition() + Vec2{80, 0}});
    EXPECT_FALSE(mouse->target);  // no route while inside

    mouse->exitTube(9, 5);
    EXPECT_EQ(mouse->getPosition(), cell(9, 5));
    EXPECT_TRUE(mouse->getMainActor()->isVisible());
    EXPECT_FALSE(mouse->inTube || mouse->inBlueTube || mouse->inGreenTube || mouse->inRedTube ||
                 mouse->inYellowTube);
    draw(*mouse, {cell(9, 5) + Vec2{40, 0}, cell(9, 5) + Vec2{80, 0}});
    EXPECT_TRUE(mouse->target);
}

TEST_F(MouseTest, CaughtTheMouseVanishesThenDiesRisingAndLeavesThePlayAfterEightAndAHalfSeconds) {
    loadMap(std::vector<std::string>(8, std::string(12, '.')));
    auto mouse = makeMouse(cell(3, 3));
    mouse->AddWayPoint(cell(8, 3), nullptr, false);
    play(*mouse, 3);
    const Vec2 at = mouse->getPosition();
    mouse->caught();
    EXPECT_TRUE(mouse->isCaught);
    EXPECT_FALSE(mouse->getMainActor()->isVisible());
    EXPECT_FALSE(anyDotShown(*mouse));
    play(*mouse, 239);
    EXPECT_FALSE(mouse->dying);
    EXPECT_FALSE(mouse->getMainActor()->isVisible());
    play(*mouse, 1);  // 4 s
    EXPECT_TRUE(mouse->dying);
    EXPECT_TRUE(mouse->getMainActor()->isVisible());
    EXPECT_EQ(mouse->currentAnimation, Actor::kDying);
    EXPECT_EQ(played("lose.mp3"), 1);
    play(*mouse, 135);
    EXPECT_NEAR(mouse->getPosition().y, at.y + 15, 0.01f);
    EXPECT_FALSE(mouse->outOfPlay);
    play(*mouse, 135);  // 4.5 s of rising
    EXPECT_NEAR(mouse->getPosition().y, at.y + 30, 1e-3);
    EXPECT_EQ(mouse->getPosition().x, at.x);
    EXPECT_TRUE(mouse->outOfPlay);
    EXPECT_FALSE(mouse->getMainActor()->isVisible());
    EXPECT_EQ(mouse->currentAnimation, Actor::kStand);

    // The restart brings it back standing, ready for a new stroke.
    mouse->refresh();
    mouse->getMainActor()->setPosition(cell(3, 3));
    draw(*mouse, line(cell(3, 3), cell(6, 3), 12));
    play(*mouse, 30);
    EXPECT_GT(mouse->getPosition().x, cell(3, 3).x);
}

TEST_F(MouseTest, TheDefeatKillsOnceAndSilentlyWhenSoundIsOff) {
    loadMap(std::vector<std::string>(8, std::string(12, '.')));
    Progress::setSoundOn(false);
    auto mouse = makeMouse(cell(3, 3));
    mouse->mouseIsDeath();
    play(*mouse, 100);
    mouse->mouseIsDeath();  // the defeat comes every frame while the mouse dies
    play(*mouse, 170);
    EXPECT_TRUE(mouse->outOfPlay);
    EXPECT_NEAR(mouse->getPosition().y, cell(3, 3).y + 30, 1e-3);
    EXPECT_EQ(played("lose.mp3"), 0);
}

TEST_F(MouseTest, ThePepperRunsForEightSecondsAndTheRedTintGoesWithIt) {
    loadMap(std::vector<std::string>(4, std::string(40, '.')));
    auto mouse = makeMouse(cell(1, 1));
    mouse->becomeFaster();
    EXPECT_EQ(mouse->sprite->color(), (ct::Color3B{255, 0, 0}));
    mouse->AddWayPoint(cell(38, 1), nullptr, false);
    play(*mouse, 60 * 8);
    EXPECT_TRUE(mouse->faster);
    play(*mouse, 3);
    EXPECT_FALSE(mouse->faster);
    EXPECT_EQ(mouse->sprite->color(), (ct::Color3B{255, 255, 255}));
    const float x = mouse->getPosition().x;
    play(*mouse);
    EXPECT_NEAR(mouse->getPosition().x - x, 110 * kDt, 1e-3);
}

TEST_F(MouseTest, WithoutItsPicturesOrOnAWallTheMouseStillStandsAndNothingBreaks) {
    loadMap({"......", ".#....", "......"});
    ct::SpriteFrameCache::instance().removeAll();
    ct::LogCapture log;
    auto mouse = makeMouse(cell(1, 1));  // on the wall, with no sheet
    EXPECT_TRUE(log.contains("P_Walk_00.png"));
    draw(*mouse, line(cell(1, 1), cell(4, 1), 12));
    EXPECT_FALSE(mouse->target);  // a stroke from a blocked cell is not taken
    play(*mouse, 10);
    mouse->AddWayPoint(cell(4, 0), nullptr, false);
    play(*mouse, 200);
    EXPECT_EQ(mouse->getPosition(), cell(4, 0));
    mouse->caught();
    play(*mouse, 60 * 9);
    EXPECT_TRUE(mouse->outOfPlay);
}

}  // namespace

namespace {

// The level sheet the game ships holds every picture the mouse and its route ask for.
TEST(MouseArt, TheShippedLevelSheetHasEveryFrameTheMouseLoads) {
    ASSERT_TRUE(ct::Director::instance().init(ct::DirectorConfig{}));
    ct::FileUtils::instance().setDataDir(CRUMBTRAIL_ASSET_DIR);
    ASSERT_TRUE(ct::SpriteFrameCache::instance().addSpriteFramesWithFile(Items::kSheet));
    {
        TiledMap map;
        ASSERT_TRUE(map.createExampleMap("lev1-0"));
        ct::LogCapture log;
        Mouse mouse(&map, nullptr);
        for (const std::string& line : log.lines()) ADD_FAILURE() << line;
        for (int index : {0, 7, 8, 15, Actor::kDying, Actor::kHiding}) {
            ASSERT_TRUE(mouse.animations.count(index));
            EXPECT_FALSE(mouse.animations.at(index)->frames().empty()) << index;
        }
    }
    ct::SpriteFrameCache::instance().removeAll();
    ct::Director::instance().shutdown();
}

}  // namespace
