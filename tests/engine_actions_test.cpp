// Timed actions and call-backs, stepped frame by frame at 1/60 s.
#include "engine/actions/Action.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Node.h"
#include "support/Headless.h"

#include <string>
#include <utility>
#include <vector>

namespace ct::test {
namespace {

// Fixture for actions on a node that is already on stage: add() puts a plain node in the running
// scene, so the frames a test steps reach its actions and timers from the start. The tests turn
// seconds into frames at 60 to the second, so 0.5 s is 30 frames.
class Actions : public HeadlessTest {
  protected:
    RefPtr<Node> add() {
        RefPtr<Node> node = Node::create();
        scene()->addChild(node);
        return node;
    }
};

TEST_F(Actions, IntervalsEndOnTheirFrame) {
    struct Case {
        const char* name;
        std::function<RefPtr<Action>()> make;
        // Seconds times 60, with a sequence adding its parts and a spawn taking its longest: 1.0 s
        // and 0.2 s in sequence make 72, while 0.5 s beside 0.2 s makes 30. Two delays of 0.025 s
        // make 0.05 s, or 3 frames; rounding each up to whole frames would give 4.
        int framesToEnd;
    };
    const Case cases[] = {
        {"fade 0.2 s", [] { return RefPtr<Action>(FadeIn::create(0.2)); }, 12},
        {"move 1 s",
         [] {
             return RefPtr<Action>(MoveTo::create(1.0, {60, 0}));
         },
         60},
        {"delay+fade", [] { return RefPtr<Action>(sequence(DelayTime::create(1.0), FadeIn::create(0.2))); },
         72},
        {"spawn", [] { return RefPtr<Action>(spawn(DelayTime::create(0.5), FadeIn::create(0.2))); }, 30},
        // The first delay ends between frames; its left-over time goes to the second.
        {"two 0.025 s delays",
         [] { return RefPtr<Action>(sequence(DelayTime::create(0.025), DelayTime::create(0.025))); }, 3},
    };
    for (const Case& c : cases) {
        RefPtr<Node> node = add();
        node->setOpacity(0);
        node->runAction(c.make());
        // Stopping one frame short catches an action that ends early, and the single frame after
        // it one that ends late.
        frames(c.framesToEnd - 1);
        EXPECT_EQ(node->numberOfRunningActions(), 1) << c.name;
        frames(1);
        EXPECT_EQ(node->numberOfRunningActions(), 0) << c.name;
    }
}

TEST_F(Actions, ValuesFollowTimeLinearly) {
    RefPtr<Node> node = add();
    node->setOpacity(0);
    node->runAction(sequence(FadeIn::create(0.2), MoveBy::create(0.5, {30, -60}), ScaleTo::create(0.25, 2.0f),
                             RotateBy::create(0.5, 90)));
    // Halfway through the fade: 0.1 s of 0.2 s gives 127.5, hence the tolerance of 1.
    frames(6);
    EXPECT_NEAR(node->opacity(), 128, 1);
    // Six frames finish the fade and 15 more are half of the 0.5 s move, so the node stands at
    // half of (30, -60).
    frames(6 + 15);
    EXPECT_EQ(node->opacity(), 255);
    EXPECT_NEAR(node->position().x, 15, 1e-3);
    EXPECT_NEAR(node->position().y, -30, 1e-3);
    // The first 15 frames end the move, the next 15 the whole 0.25 s scaling; the rotation then
    // has its own 30.
    frames(15 + 15);
    EXPECT_FLOAT_EQ(node->scale(), 2.0f);
    frames(30);
    EXPECT_FLOAT_EQ(node->rotation(), 90.0f);
}

TEST_F(Actions, CallbackRunsOnTheFrameItsDelayEnds) {
    RefPtr<Node> node = add();
    int calledAt = -1;
    int frame = 0;
    node->runAction(sequence(DelayTime::create(0.5), CallFunc::create([&] { calledAt = frame; })));
    // The call-back reads frame by reference, so the counter must already hold the number of the
    // frame being stepped. The 40 frames leave room to notice a late call, and -1 would mean none
    // came.
    for (frame = 1; frame <= 40; ++frame) frames(1);
    EXPECT_EQ(calledAt, 30);
}

TEST_F(Actions, StoppingCancelsPendingCallbacks) {
    RefPtr<Node> node = add();
    int calls = 0;
    node->runAction(sequence(DelayTime::create(0.1), CallFunc::create([&] { ++calls; })));
    node->runAction(sequence(DelayTime::create(0.2), CallFunc::create([&] { ++calls; })));
    // Three frames are 0.05 s, before either delay ends (frames 6 and 12); the 30 frames after the
    // stop run well past both.
    frames(3);
    node->stopAllActions();
    frames(30);
    EXPECT_EQ(calls, 0);

    // A call-back that stops its own node's actions ends the rest of its sequence too.
    node->runAction(
        sequence(CallFunc::create([&] { node->stopAllActions(); }), CallFunc::create([&] { ++calls; })));
    frames(2);
    EXPECT_EQ(calls, 0);
}

TEST_F(Actions, PausingSuspendsActionsAndTimers) {
    RefPtr<Node> node = add();
    int ticks = 0, once = 0;
    node->runAction(MoveTo::create(1.0, {60, 0}));
    node->schedule([&](float) { ++ticks; }, 0, "tick");
    node->scheduleOnce([&](float) { ++once; }, 0.5f, "once");
    frames(15);
    node->pause();
    // A full second, long enough for both the move and the 0.5 s timer to finish if pausing did
    // not hold them.
    frames(60);
    EXPECT_NEAR(node->position().x, 15, 1e-3);
    EXPECT_EQ(ticks, 15);
    node->resume();
    // Running time is now 15 + 15 frames, which is 0.5 s without the pause: the one-off timer
    // fires and the move is half done.
    frames(15);
    EXPECT_EQ(once, 1);
    EXPECT_NEAR(node->position().x, 30, 1e-3);
    frames(60);
    EXPECT_EQ(once, 1);
    // 15 before the pause, 15 after it and the last 60; the paused frames add nothing.
    EXPECT_EQ(ticks, 90);
}

// Pausing is the node's own: a paused or hidden parent leaves a child's actions, update and
// call-backs running; only the node's own pause stops them.
TEST_F(Actions, PauseAppliesToTheNodeAlone) {
    struct Case {
        const char* name;
        std::function<void(Node& parent, Node& node)> change;
        bool runs;
    };
    const Case cases[] = {
        {"node paused", [](Node&, Node& n) { n.pause(); }, false},
        {"node hidden", [](Node&, Node& n) { n.setVisible(false); }, true},
        {"parent paused", [](Node& p, Node&) { p.pause(); }, true},
        {"parent hidden", [](Node& p, Node&) { p.setVisible(false); }, true},
    };
    for (const Case& c : cases) {
        RefPtr<Node> parent = add();
        RefPtr<Node> node = Node::create();
        parent->addChild(node);
        int ticks = 0;
        node->runAction(MoveTo::create(1.0, {60, 0}));
        node->schedule([&](float) { ++ticks; }, 0, "tick");
        c.change(*parent, *node);
        frames(30);
        EXPECT_NEAR(node->position().x, c.runs ? 30 : 0, 1e-3) << c.name;
        EXPECT_EQ(ticks, c.runs ? 30 : 0) << c.name;
        // The tick call-back refers to this pass's own counter, so the node must be off the scene
        // before the next pass steps any frames.
        parent->removeFromParent();
    }
}

TEST_F(Actions, DirectorPauseStopsEverything) {
    RefPtr<Node> node = add();
    node->runAction(MoveTo::create(1.0, {60, 0}));
    frames(30);
    Director::instance().pause();
    frames(30);
    EXPECT_NEAR(node->position().x, 30, 1e-3);
    // The move goes on from where it stood: the 30 paused frames are not caught up, so another 30
    // are needed to reach 60.
    Director::instance().resume();
    frames(30);
    EXPECT_NEAR(node->position().x, 60, 1e-3);
}

TEST_F(Actions, RepeatForeverAndBlink) {
    RefPtr<Node> node = add();
    int calls = 0;
    node->runAction(
        RepeatForever::create(sequence(DelayTime::create(0.25), CallFunc::create([&] { ++calls; }))));
    // Each round lasts 15 frames, so the fourth call falls exactly on the last frame.
    frames(60);
    EXPECT_EQ(calls, 4);

    RefPtr<Node> blinker = add();
    blinker->runAction(Blink::create(1.0, 2));
    int hidden = 0;
    for (int i = 0; i < 60; ++i) {
        frames(1);
        hidden += blinker->isVisible() ? 0 : 1;
    }
    // Two blinks in a second hide the node for about half of the 60 frames; the tolerance allows
    // for where the switches fall.
    EXPECT_NEAR(hidden, 30, 2);
    EXPECT_TRUE(blinker->isVisible());
}

// Update call-backs run by priority, lowest first, then in the order they were scheduled;
// scheduling a node again moves it to its new priority.
TEST_F(Actions, UpdatesRunByPriorityThenByOrder) {
    // Writes its name to a shared log on each update, so the log spells out the order of one
    // frame. The log must be set before the node is scheduled and a frame stepped.
    struct Recorder : Node {
        std::vector<char>* log = nullptr;
        char name = 0;
        void update(float) override { log->push_back(name); }
    };
    std::vector<char> log;
    std::vector<RefPtr<Recorder>> nodes;
    const std::pair<char, int> schedule[] = {{'a', 5}, {'b', -1}, {'c', 0}, {'d', -1}, {'e', 5}};
    for (const auto& [name, priority] : schedule) {
        RefPtr<Recorder> node = make<Recorder>();
        node->log = &log;
        node->name = name;
        scene()->addChild(node);
        node->scheduleUpdate(priority);
        nodes.push_back(node);
    }
    frames(1);
    // Priority -1 gives b then d, 0 gives c, 5 gives a then e; ties keep the order of scheduling.
    EXPECT_EQ(std::string(log.begin(), log.end()), "bdcae");
    log.clear();
    // The name a must move to the front and appear only once: the new priority replaces the old
    // one instead of adding a second call.
    nodes[0]->scheduleUpdate(-2);
    frames(1);
    EXPECT_EQ(std::string(log.begin(), log.end()), "abdce");
}

TEST_F(Actions, OffStageNodesWaitUntilTheyEnter) {
    RefPtr<Node> node = Node::create();
    node->runAction(MoveTo::create(0.5, {30, 0}));
    // These frames must not use up any of the move, which still needs its full 30 once the node is
    // in the scene.
    frames(10);
    EXPECT_EQ(node->position().x, 0);
    scene()->addChild(node);
    frames(30);
    EXPECT_NEAR(node->position().x, 30, 1e-3);
}

TEST_F(Actions, FollowKeepsTheTargetCentredInsideBounds) {
    RefPtr<Node> world = add();
    RefPtr<Node> hero = Node::create();
    world->addChild(hero);
    world->runAction(Follow::create(hero.get(), {0, 0, 2000, 1000}));
    hero->setPosition(1000, 500);
    frames(1);
    // The world shifts so that the hero lands on the screen's centre, (480, 320) on a 960 x 640
    // screen.
    EXPECT_EQ(world->position(), Vec2(480 - 1000, 320 - 500));
    hero->setPosition(10, 10);  // near the corner: clamped, nothing outside the bounds shows
    frames(1);
    EXPECT_EQ(world->position(), Vec2(0, 0));
    hero->setPosition(1990, 990);
    frames(1);
    // Centring would give (-1510, -670); the shift stops at screen size minus world size, (-1040,
    // -360).
    EXPECT_EQ(world->position(), Vec2(960 - 2000, 640 - 1000));
}

}  // namespace
}  // namespace ct::test

namespace ct::test {
namespace {

TEST_F(HeadlessTest, AnimateShowsEachFrameForItsDelayAndCanRestore) {
    writePng(data_.file("frames.png"), 30, 10, [](int x, int) { return Color4B{Uint8(x * 8), 0, 0, 255}; });
    Texture* sheet = TextureCache::instance().addImage("frames.png");
    ASSERT_TRUE(sheet);
    std::vector<RefPtr<SpriteFrame>> frames3;
    for (int i = 0; i < 3; ++i)
        frames3.push_back(SpriteFrame::create(sheet, {float(i * 10), 0, 10, 10}, false, {}, {10, 10}));
    RefPtr<Sprite> sprite = Sprite::createWithSpriteFrame(frames3[0].get());
    // The whole strip also starts at x = 0, as the first picture does, so the loop below tells it
    // apart by pointer, not by its rectangle.
    RefPtr<SpriteFrame> original = SpriteFrame::create(sheet, {0, 0, 30, 10}, false, {}, {30, 10});
    sprite->setSpriteFrame(original.get());
    scene()->addChild(sprite);
    RefPtr<Animation> animation = Animation::create(frames3, 0.1f);  // 6 frames of 1/60 s each
    animation->setRestoreOriginalFrame(true);
    sprite->runAction(Animate::create(animation.get()));
    std::vector<int> shown;
    for (int i = 0; i < 18; ++i) {
        this->frames(1);
        const SpriteFrame* f = sprite->spriteFrame();
        shown.push_back(f == original.get() ? -1 : int(f->rect().origin.x / 10));
    }
    // Frame 6 completes the first 0.1 s and already shows the second picture, so the first is seen
    // only five times. Frame 18 ends the animation and brings back the original, logged as -1.
    const std::vector<int> expected{0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, -1};
    EXPECT_EQ(shown, expected);
}

TEST_F(HeadlessTest, TexturesSurviveARendererReset) {
    writePng(data_.file("green.png"), 8, 8, [](int, int) { return Color4B{0, 255, 0, 255}; });
    RefPtr<Sprite> sprite = Sprite::create("green.png");
    sprite->setPosition(100, 100);
    scene()->addChild(sprite);
    // Held until the test ends, so that a render target exists while everything is restored; only
    // the sprite's pixels are checked.
    RefPtr<RenderTexture> target = RenderTexture::create(16, 16);
    TextureCache::instance().restoreAll();  // as after SDL_RENDER_TARGETS_RESET / DEVICE_RESET
    frames(1);
    EXPECT_EQ(screenPixel(100, 100).g, 255);
}

}  // namespace
}  // namespace ct::test
