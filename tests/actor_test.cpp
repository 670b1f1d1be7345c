// The character core: the facing rule, pictures and animations, the walking step with its
// speeds and its landing exactly on the target, the immortality blink, the drawn-route queue
// with its limit and refusals, and the reset for a restart.
#include <initializer_list>
#include <set>

#include "Classes/characters/Actor.h"
#include "Classes/characters/Mouse.h"
#include "Classes/route/PngPath.h"
#include "character_fixture.h"
#include "engine/app/Director.h"

namespace {

using ct::Vec2;
// Time is counted in frames of this length, so 60 * 16 updates stand for 16 seconds. At the plain
// walking speed of 110 one step covers 110 / 60, about 1.83 units.
constexpr float kDt = 1.0f / 60.0f;

// The border of each eighth lies a little under the multiple of 45: 44.85 still gives 0 while
// 44.95 already gives 1. Angles outside 0 to 360 wrap, so -45 counts as 315 and gives 7, and 405
// counts as 45 and gives 1.
TEST(ActorFacing, AnglesFallIntoTheirEighthsFromJustBelowEachMultipleOf45) {
    struct Case {
        float angle;
        int direction;
    } const cases[] = {
        {0, 0},   {30, 0},     {44.85f, 0},  {44.95f, 1}, {45, 1},  {90, 2},  {180, 4},
        {270, 6}, {314.8f, 6}, {359.95f, 0}, {360, 0},    {-45, 7}, {-90, 6}, {405, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(Actor::directionOf(c.angle), c.direction) << "angle " << c.angle;
    // Angles run clockwise from straight up, with y pointing up. Together with the eighths above,
    // this makes direction 0 up, 2 right, 4 down and 6 left.
    EXPECT_FLOAT_EQ(Actor::getAngle({0, 1}), 0);
    EXPECT_FLOAT_EQ(Actor::getAngle({1, 0}), 90);
    EXPECT_FLOAT_EQ(Actor::getAngle({0, -1}), 180);
    EXPECT_FLOAT_EQ(Actor::getAngle({-1, 0}), 270);
}

// Sets up a uniform 12 by 12 map with the director's animation stopped, so time passes only
// through the update calls a test makes itself. The static helpers compare animations by the
// identity of their frames.
class ActorTest : public ct::test::CharacterTest {
  protected:
    void SetUp() override {
        CharacterTest::SetUp();
        ct::Director::instance().stopAnimation();  // nothing here needs drawing
        loadMap(std::vector<std::string>(12, std::string(12, '.')));
    }
    // The caller owns the mouse, while its node is also a child of the fixture's layer. The mouse
    // is built on raw pointers to the map and layer, so it has to go before they do; the tests
    // hold it in a local, which ends before the fixture is torn down.
    std::unique_ptr<Mouse> makeMouse(Vec2 at) {
        auto mouse = std::make_unique<Mouse>(map_.get(), layer_.get());
        layer_->addChild(mouse->getMainActor());
        mouse->getMainActor()->setPosition(at);
        return mouse;
    }
    // Gives the frames in playing order. An index with no animation gives an empty list, so a
    // comparison with expected frames fails instead of dereferencing a missing entry.
    static std::vector<ct::SpriteFrame*> framesOf(const Actor& actor, int index) {
        std::vector<ct::SpriteFrame*> out;
        const auto found = actor.animations.find(index);
        if (found == actor.animations.end()) return out;
        for (const auto& frame : found->second->frames()) out.push_back(frame.get());
        return out;
    }
    // Looks the frames up in the shared cache, so equality with framesOf means the animation holds
    // the very same frame objects, not merely similar ones.
    static std::vector<ct::SpriteFrame*> named(std::initializer_list<const char*> names) {
        std::vector<ct::SpriteFrame*> out;
        for (const char* name : names) out.push_back(ct::SpriteFrameCache::instance().findSpriteFrame(name));
        return out;
    }
};

TEST_F(ActorTest, CreateActorStacksShadowAndSpriteInTheMainNode) {
    Actor actor;
    actor.createActor("P_Idle_04.png", "P_Idle_00.png", 8);
    ASSERT_TRUE(actor.sprite && actor.shadow && actor.mainNode);
    EXPECT_EQ(actor.radius, 8);
    const auto& children = actor.mainNode->children();
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0].get(), actor.shadow.get());  // drawn first, under the sprite
    EXPECT_EQ(children[1].get(), actor.sprite.get());
    EXPECT_FLOAT_EQ(actor.sprite->scale(), 0.66f);
    EXPECT_EQ(actor.sprite->anchorPoint(), Vec2(0.5f, 0));
    // The sprite is anchored at its bottom centre and sits 8 below the node's origin, the same
    // amount as the radius passed above.
    EXPECT_EQ(actor.sprite->position(), Vec2(0, -8));
    EXPECT_FLOAT_EQ(actor.shadow->scale(), 0.66f);
    EXPECT_EQ(actor.shadow->position(), Vec2(0, 5));
    EXPECT_FALSE(actor.shadow->isVisible());

    Actor plain;
    // An empty shadow name means no shadow node at all, which leaves the sprite as the only child.
    plain.createActor("P_Idle_04.png", "", 10);
    EXPECT_FALSE(plain.shadow);
    EXPECT_EQ(plain.mainNode->childrenCount(), 1u);
}

TEST_F(ActorTest, AnimationsTakeTheirFramesByNumberAndTheMouseSheetRunsCounterClockwise) {
    Actor actor;
    actor.createActor("P_Idle_04.png", "", 10);
    // The frame range leaves out its end: 4 to 8 gives 04, 05, 06 and 07, stored under index 3.
    // With the last argument true the numbers are padded to two digits; the eye frames below pass
    // false and are not.
    actor.LoadAnim("P_Walk_", -1, 0.1f, false, 4, 8, 3, true);
    EXPECT_EQ(framesOf(actor, 3),
              named({"P_Walk_04.png", "P_Walk_05.png", "P_Walk_06.png", "P_Walk_07.png"}));
    // The range 1 to 3 names only frames 1 and 2, yet five frames are expected: the first is held
    // four times before the second shows once.
    actor.LoadAnim("Eyes_Frame", -1, 0.3f, false, 1, 3, 28, false);
    EXPECT_EQ(framesOf(actor, 28), named({"Eyes_Frame1.png", "Eyes_Frame1.png", "Eyes_Frame1.png",
                                          "Eyes_Frame1.png", "Eyes_Frame2.png"}));
    actor.LoadAnim("P_Walk_", -1, 0.1f, false, 8, 12, 3, true);  // replaces the entry
    EXPECT_EQ(framesOf(actor, 3).front(), named({"P_Walk_08.png"}).front());

    auto mouse = makeMouse({64, 64});
    EXPECT_EQ(framesOf(*mouse, 0),
              named({"P_Walk_00.png", "P_Walk_01.png", "P_Walk_02.png", "P_Walk_03.png"}));
    // The sheet runs against the direction numbers: direction d starts at frame ((8 - d) % 8) * 4.
    // Direction 2 starts at 6 * 4 = 24 and direction 7 at 1 * 4 = 4.
    EXPECT_EQ(framesOf(*mouse, 2),
              named({"P_Walk_24.png", "P_Walk_25.png", "P_Walk_26.png", "P_Walk_27.png"}));
    EXPECT_EQ(framesOf(*mouse, 7),
              named({"P_Walk_04.png", "P_Walk_05.png", "P_Walk_06.png", "P_Walk_07.png"}));
    EXPECT_EQ(framesOf(*mouse, 8), named({"P_Idle_00.png"}));
    // Standing pictures use the same reversed order with one frame each, at index 8 plus the
    // direction: index 10 is direction 2, so picture 8 - 2 = 6.
    EXPECT_EQ(framesOf(*mouse, 10), named({"P_Idle_06.png"}));
    EXPECT_EQ(framesOf(*mouse, 12), named({"P_Idle_04.png"}));
    EXPECT_EQ(framesOf(*mouse, 27),
              named({"P_Death_00.png", "P_Death_01.png", "P_Death_02.png", "P_Death_03.png"}));
    EXPECT_EQ(framesOf(*mouse, 28).size(), 5u);
    EXPECT_EQ(mouse->currentAnimation, 0);
    EXPECT_EQ(mouse->radius, 10);
    EXPECT_FALSE(mouse->shadow);
    EXPECT_FALSE(mouse->patrols);
    EXPECT_EQ(mouse->markerPool.size(), 300);
}

TEST_F(ActorTest, EveryStepLandsExactlyOnATargetCloserThanOneStep) {
    const Vec2 start{200, 200};
    // Each offset is shorter than one step of about 1.83 units; the longest is about 1.5. The
    // exact comparison below therefore fails if the step overshoots or stops merely close by.
    for (Vec2 offset : {Vec2{0.1f, 0}, Vec2{0, -0.1f}, Vec2{0.1f, 0.1f}, Vec2{-1.5f, 0.05f}}) {
        SCOPED_TRACE(testing::Message() << offset.x << ", " << offset.y);
        auto mouse = makeMouse(start);
        mouse->target = start + offset;
        mouse->update(kDt, mouse.get());
        EXPECT_EQ(mouse->getPosition(), start + offset);
        EXPECT_TRUE(mouse->walking);
        mouse->update(kDt, mouse.get());  // arrived: nothing queued, so it stands
        // The eight standing animations follow one another from kStand, one per direction. Which
        // one is chosen depends on the offset, so only the range is checked.
        EXPECT_GE(mouse->currentAnimation, Actor::kStand);
        EXPECT_LT(mouse->currentAnimation, Actor::kStand + 8);
        EXPECT_EQ(mouse->getPosition(), start + offset);
    }
}

// Pepper doubles the plain speed from 110 to 220, but on the slow floor it gives 200 rather than
// twice 80. The combined case is therefore a value of its own and needs its own row.
TEST_F(ActorTest, TheWalkingSpeedFollowsTheFloorAndThePepper) {
    struct Case {
        const char* name;
        bool faster, slowFloor;
        float speed;
    } const cases[] = {
        {"plain", false, false, 110},
        {"pepper", true, false, 220},
        {"slow floor", false, true, 80},
        {"slow floor with pepper", true, true, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto mouse = makeMouse({100, 100});
        mouse->faster = c.faster;
        mouse->onSlowFloor = c.slowFloor;
        // The target is 500 units off, far beyond one step of at most 220 / 60, about 3.67 units,
        // so landing on it cannot shorten the measured distance.
        mouse->target = Vec2{600, 100};
        mouse->update(kDt, mouse.get());
        EXPECT_NEAR(mouse->getPosition().x - 100, c.speed * kDt, 1e-3);
        EXPECT_EQ(mouse->getPosition().y, 100);
    }
}

TEST_F(ActorTest, FacingTurnsOnlyWhenTheActorMoves) {
    auto mouse = makeMouse({300, 300});
    mouse->target = Vec2{300, 100};  // straight down
    mouse->update(kDt, mouse.get());
    EXPECT_EQ(mouse->currentAnimation, 4);
    EXPECT_EQ(mouse->facingAngle, 180);

    // Standing on its target: neither the facing nor the animation changes.
    mouse->currentAnimation = 9;
    // This and the animation above differ from the 180 and 4 left by the walk, so a facing worked
    // out again from that walk would show.
    mouse->facingAngle = 45;
    mouse->target = mouse->getPosition();
    mouse->walking = false;
    mouse->update(kDt, mouse.get());
    EXPECT_EQ(mouse->currentAnimation, 9);
    EXPECT_EQ(mouse->facingAngle, 45);

    // Standing after a walk faces where it walked; with no walk since a restart, down.
    mouse->currentAnimation = 2;
    mouse->stopIdle();
    // A walking animation becomes the standing one eight places on: 2, walking right, gives 10.
    EXPECT_EQ(mouse->currentAnimation, 10);
    mouse->refresh();
    mouse->stopIdle();
    EXPECT_EQ(mouse->currentAnimation, Actor::kStandDown);
}

TEST_F(ActorTest, ImmortalityIsTranslucentForTenSecondsThenBlinksUntilFifteen) {
    auto mouse = makeMouse({100, 100});
    mouse->becomeImmortal();
    std::vector<int> opacity;
    // One opacity is recorded per update, so an index divided by 60 is the time in seconds.
    // Sixteen seconds run past the end of the effect.
    for (int frame = 0; frame < 60 * 16; ++frame) {
        mouse->update(kDt, mouse.get());
        opacity.push_back(mouse->sprite->opacity());
    }
    // The first frame of the blink goes down to 70, a little after 10 s.
    const auto firstDip = std::size_t(std::find(opacity.begin(), opacity.end(), 70) - opacity.begin());
    // The dip is due at frame 600; the few frames of slack allow for rounding as the frame times
    // add up.
    ASSERT_GE(firstDip, 600u);
    ASSERT_LE(firstDip, 603u);
    for (std::size_t i = 0; i + 1 < firstDip; ++i) ASSERT_EQ(opacity[i], 100) << "frame " << i;
    // Opacity moves 30 a frame and is held within 0 and 100: 10 goes to 0, not -20, and 90 goes to
    // 100, not 120. One full blink takes 8 frames. The list starts one frame before the dip, which
    // is why the loop above stops short of that frame.
    const std::vector<int> blink = {100, 70, 40, 10, 0, 30, 60, 90, 100, 70, 40};
    EXPECT_EQ(std::vector<int>(opacity.begin() + long(firstDip) - 1, opacity.begin() + long(firstDip) + 10),
              blink);
    EXPECT_FALSE(mouse->immortal);
    EXPECT_EQ(opacity.back(), 255);
    EXPECT_EQ(opacity[60 * 15 + 5], 255);

    // Taken again while running, the 15 seconds start over.
    mouse->becomeImmortal();
    // Nine seconds before and nine after the second call make 18, past the 15 of the first one, so
    // only a restarted clock keeps the mouse immortal. Nine seconds since the restart is also
    // short of the blink, hence the steady 100.
    for (int frame = 0; frame < 60 * 9; ++frame) mouse->update(kDt, mouse.get());
    mouse->becomeImmortal();
    for (int frame = 0; frame < 60 * 9; ++frame) mouse->update(kDt, mouse.get());
    EXPECT_TRUE(mouse->immortal);
    EXPECT_EQ(mouse->sprite->opacity(), 100);
}

TEST_F(ActorTest, TheQueueHoldsThreeHundredSegmentsAndNeverOverwritesOneStillToWalk) {
    auto mouse = makeMouse({64, 64});
    // Hidden, every point is queued: 300 of them fit.
    mouse->HideHim();
    // The points fill rows of ten, 20 units apart, so none repeats an earlier one. Ten more are
    // offered than the ring holds.
    for (int i = 0; i < 310; ++i)
        mouse->AddWayPoint({64 + float(i % 10) * 20, 64 + float(i / 10) * 20}, nullptr, false);
    EXPECT_EQ(mouse->pathMarkers.size(), 300u);
    // A set drops duplicates, so 300 distinct markers prove that none was handed out twice.
    EXPECT_EQ(std::set<PngPath*>(mouse->pathMarkers.begin(), mouse->pathMarkers.end()).size(), 300u);
    EXPECT_EQ(mouse->currentMarker, mouse->pathMarkers.front());

    // Walking, the segment under way and the queue share the ring: 1 + 299.
    auto walker = makeMouse({64, 64});
    for (int i = 0; i < 310; ++i)
        walker->AddWayPoint({64 + float(i % 10) * 20, 64 + float(i / 10) * 20}, nullptr, false);
    EXPECT_EQ(walker->pathMarkers.size(), 299u);
    // The segment under way has left the queue and is held only by currentMarker, so it is added
    // by hand to count the markers in use. While hidden, currentMarker was still the front of the
    // queue.
    std::set<PngPath*> inUse(walker->pathMarkers.begin(), walker->pathMarkers.end());
    inUse.insert(walker->currentMarker);
    EXPECT_EQ(inUse.size(), 300u);
    // Copied by value, since the check at the end must not depend on what happens to the marker
    // itself.
    const Vec2 lastEnd = walker->pathMarkers.back()->to;
    // Once a segment has been walked, the next point is taken again.
    while (walker->pathMarkers.size() == 299u) walker->update(kDt, walker.get());
    walker->AddWayPoint({700, 700}, nullptr, false);
    EXPECT_EQ(walker->pathMarkers.size(), 299u);
    // Walking one segment leaves 298 queued, so the old last one moves from index 298 to 297 and
    // the new point takes 298. An unchanged end there shows the new point did not overwrite it.
    EXPECT_EQ(walker->pathMarkers[297]->to, lastEnd);
}

// Each row names one flag through a member pointer, and each pass builds a new mouse, so a refusal
// can come only from the flag under test.
TEST_F(ActorTest, NoPointIsTakenWhileCaughtInATubeSlidingDyingOrOutOfPlay) {
    struct Case {
        const char* name;
        bool Mouse::*flag;
    } const cases[] = {
        {"caught", &Mouse::isCaught}, {"in a tube", &Mouse::inTube},      {"sliding", &Mouse::sliding},
        {"dying", &Mouse::dying},     {"out of play", &Mouse::outOfPlay},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto mouse = makeMouse({64, 64});
        mouse.get()->*c.flag = true;
        mouse->AddWayPoint({200, 64}, nullptr, false);
        // An accepted first point would start a walk and a second would join the queue, so
        // offering two covers both ways in.
        mouse->AddWayPoint({300, 64}, nullptr, false);
        EXPECT_FALSE(mouse->target);
        EXPECT_FALSE(mouse->walking);
        EXPECT_TRUE(mouse->pathMarkers.empty());
        EXPECT_EQ(mouse->currentMarker, nullptr);
    }
}

TEST_F(ActorTest, AStrokeWhileHiddenWaitsForTheLiftThenWalksFromTheHidingPlace) {
    auto mouse = makeMouse({128, 128});
    mouse->hidingItem = 4;
    mouse->HideHim();
    EXPECT_EQ(mouse->currentAnimation, Actor::kHiding);
    mouse->AddWayPoint({200, 128}, nullptr, false);
    mouse->AddWayPoint({300, 128}, nullptr, false);
    // Half a second of updates with points waiting: hiding must hold the mouse still without
    // dropping them.
    for (int i = 0; i < 30; ++i) mouse->update(kDt, mouse.get());
    EXPECT_EQ(mouse->getPosition(), Vec2(128, 128));
    EXPECT_TRUE(mouse->hidden);
    ASSERT_EQ(mouse->pathMarkers.size(), 2u);
    EXPECT_EQ(mouse->pathMarkers[0]->from, Vec2(128, 128));  // from the hiding place
    EXPECT_EQ(mouse->pathMarkers[1]->from, mouse->pathMarkers[0]->to);

    mouse->onEndTouch();
    EXPECT_FALSE(mouse->hidden);
    EXPECT_EQ(mouse->hidingItem, -1);
    EXPECT_TRUE(mouse->touchJustEnded);
    // Read before the walk, because segments leave the queue as they are walked.
    const Vec2 end = mouse->pathMarkers[1]->to;
    // Five seconds at 110 cover 550 units, well over the roughly 172 from the hiding place to the
    // last point, so the mouse has arrived and stands.
    for (int i = 0; i < 300; ++i) mouse->update(kDt, mouse.get());
    EXPECT_EQ(mouse->getPosition(), end);
    EXPECT_EQ(mouse->currentAnimation, Actor::kStand + 2);  // it walked right
}

TEST_F(ActorTest, RefreshPutsEveryFlagBackForARestart) {
    auto mouse = makeMouse({64, 64});
    // Two points leave both a segment under way and one in the queue, so the reset has each of
    // them to clear.
    mouse->AddWayPoint({300, 64}, nullptr, false);
    mouse->AddWayPoint({400, 64}, nullptr, false);
    using Flags = std::initializer_list<bool Mouse::*>;
    for (bool Mouse::*flag :
         Flags{&Mouse::walking, &Mouse::onSlowFloor, &Mouse::reachedExit, &Mouse::inGreenTube,
               &Mouse::inRedTube, &Mouse::inYellowTube, &Mouse::inBlueTube, &Mouse::immortal, &Mouse::hidden,
               &Mouse::dogBarkPending, &Mouse::exitOpen, &Mouse::outOfPlay, &Mouse::sliding, &Mouse::inTube,
               &Mouse::dying, &Mouse::isCaught, &Mouse::touchJustEnded, &Mouse::faster}) {
        mouse.get()->*flag = true;
    }
    mouse->pendingScore = 500;
    mouse->pendingTime = 60;
    mouse->crumbCount = 3;
    mouse->cheeseCount = 2;
    mouse->hidingItem = 7;
    // Unlike the flags above, this one is true after a reset, so it is set to false here to make
    // the change visible.
    mouse->clearPathMarks = false;
    mouse->sprite->setOpacity(100);
    mouse->sprite->setColor({255, 0, 0});
    mouse->getMainActor()->setVisible(false);

    mouse->refresh();
    for (bool Mouse::*flag : Flags{&Mouse::walking, &Mouse::reachedExit, &Mouse::immortal, &Mouse::hidden,
                                   &Mouse::exitOpen, &Mouse::outOfPlay, &Mouse::sliding, &Mouse::inTube,
                                   &Mouse::dying, &Mouse::isCaught, &Mouse::faster, &Mouse::inGreenTube}) {
        EXPECT_FALSE(mouse.get()->*flag);
    }
    EXPECT_EQ(mouse->pendingScore + mouse->pendingTime + mouse->crumbCount + mouse->cheeseCount, 0);
    EXPECT_EQ(mouse->hidingItem, -1);
    // No animation is chosen after a reset; stopIdle called in this state faces the mouse down.
    EXPECT_EQ(mouse->currentAnimation, -1);
    EXPECT_TRUE(mouse->clearPathMarks);
    EXPECT_FALSE(mouse->target);
    EXPECT_TRUE(mouse->pathMarkers.empty());
    EXPECT_EQ(mouse->sprite->opacity(), 255);
    // Named first because the commas in a braced value would split it into several macro
    // arguments.
    const ct::Color3B white{255, 255, 255};
    EXPECT_EQ(mouse->sprite->color(), white);
    EXPECT_TRUE(mouse->getMainActor()->isVisible());
}

}  // namespace
