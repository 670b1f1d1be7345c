// Touches, keys and buttons through the dispatcher, as the backends deliver them.
#include "engine/actions/Action.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Menu.h"
#include "support/Headless.h"

namespace ct::test {
namespace {

// Feeds touches and key releases straight into the dispatcher and checks which listeners hear
// them, through a string log, a key list or a counter that the callbacks write to. The usual path
// is to build nodes in the running scene, step a frame so that the draw order is known, send
// events by finger id, then compare the whole record, so a stray event fails as surely as a
// missing one. The last two tests turn to the timing of a scene change and to text layout read
// back from the screen.
class Input : public HeadlessTest {
  protected:
    EventDispatcher& input() { return Director::instance().eventDispatcher(); }

    // The callbacks hold the log by reference, so it must outlive the last event sent to the node;
    // name and claim are copied because they end with this call.
    RefPtr<Node> listening(std::vector<std::string>& log, const std::string& name, bool claim, int z) {
        RefPtr<Node> node = Node::create();
        scene()->addChild(node, z);
        TouchListener l;
        l.onTouchBegan = [&log, name, claim](const Touch&) {
            log.push_back(name + " began");
            // True makes this listener the owner of the touch, so its moves and end come here;
            // false offers the touch to the next node below.
            return claim;
        };
        l.onTouchMoved = [&log, name](const Touch& t) {
            // The cast to int keeps the log short: to_string of the float 20 would give
            // "20.000000".
            log.push_back(name + " moved " + std::to_string(int(t.location.x)));
        };
        l.onTouchEnded = [&log, name](const Touch&) { log.push_back(name + " ended"); };
        l.onTouchCancelled = [&log, name](const Touch&) { log.push_back(name + " cancelled"); };
        input().addTouchListener(node.get(), l);
        return node;
    }
};

TEST_F(Input, TopMostClaimsAndOtherFingersWait) {
    std::vector<std::string> log;
    RefPtr<Node> below = listening(log, "below", true, 0);
    RefPtr<Node> above = listening(log, "above", false, 1);
    frames(1);  // draw order decides who hears first
    input().touchBegan(1, {10, 10});
    input().touchBegan(2, {50, 50});  // a second finger is ignored
    input().touchMoved(2, {60, 60});
    input().touchMoved(1, {20, 10});
    input().touchEnded(1, {20, 10});
    // The node above declines and hears no more of the touch. Had finger 2 been let in, "below
    // moved 60" would stand here too.
    const std::vector<std::string> expected{"above began", "below began", "below moved 20", "below ended"};
    EXPECT_EQ(log, expected);
}

// Pausing is the listener's own node only; hiding counts along the whole ancestry.
TEST_F(Input, WhoHearsUnderPausedOrHiddenNodes) {
    struct Case {
        const char* name;
        std::function<void(Node& parent, Node& node)> change;
        bool hears;
    };
    const Case cases[] = {
        {"as it is", [](Node&, Node&) {}, true},
        {"node paused", [](Node&, Node& n) { n.pause(); }, false},
        {"node hidden", [](Node&, Node& n) { n.setVisible(false); }, false},
        {"parent paused", [](Node& p, Node&) { p.pause(); }, true},
        {"parent hidden", [](Node& p, Node&) { p.setVisible(false); }, false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> log;
        std::vector<KeyCode> keys;
        RefPtr<Node> parent = Node::create();
        scene()->addChild(parent);
        RefPtr<Node> node = listening(log, "n", true, 0);
        // Moves the node from the scene to the parent. The handle keeps it alive in between, and
        // its touch listener has to survive the move, or the first row would hear nothing.
        node->removeFromParent(false);
        parent->addChild(node);
        KeyListener k;
        k.onKeyReleased = [&keys](KeyCode key) { keys.push_back(key); };
        input().addKeyListener(node.get(), k);
        // The frame comes before the change, so the dispatcher has to notice a pause or a hidden
        // ancestor when the event arrives, with no new frame to help it.
        frames(1);
        c.change(*parent, *node);
        input().touchBegan(1, {1, 1});
        input().touchMoved(1, {5, 1});
        input().touchEnded(1, {5, 1});
        input().keyReleased(KeyCode::Back);
        const std::vector<std::string> heard{"n began", "n moved 5", "n ended"};
        EXPECT_EQ(log, c.hears ? heard : std::vector<std::string>{}) << c.name;
        EXPECT_EQ(keys.size(), c.hears ? 1u : 0u) << c.name;
        // This round's listeners refer to the log and keys that end with it, so the nodes must be
        // gone before the next round sends its events.
        parent->removeFromParent();
    }
}

TEST_F(Input, RemovedNodesHearNothingEvenMidTouch) {
    std::vector<std::string> log;
    RefPtr<Node> node = listening(log, "n", true, 0);
    frames(1);
    input().touchBegan(1, {1, 1});
    node->removeFromParent();
    node = nullptr;  // listener goes with its node, even mid-touch
    input().touchEnded(1, {1, 1});
    EXPECT_EQ(log, std::vector<std::string>{"n began"});
}

// A touch down while the scene is replaced is cancelled for the old scene; the new scene
// never sees its moves or its end, only the next touch.
TEST_F(Input, ReplacingTheSceneCancelsTheTouchThatIsDown) {
    std::vector<std::string> log;
    // This handle keeps the old node alive through the replacement, so the cancel comes from the
    // scene change and not from the node being destroyed.
    RefPtr<Node> old = listening(log, "old", true, 0);
    frames(1);
    input().touchBegan(1, {10, 10});
    input().touchMoved(1, {20, 10});

    RefPtr<Scene> next = Scene::create();
    RefPtr<Node> fresh = Node::create();
    next->addChild(fresh);
    TouchListener l;
    l.onTouchBegan = [&log](const Touch& t) {
        log.push_back("new began " + std::to_string(int(t.location.x)));
        return true;
    };
    l.onTouchMoved = [&log](const Touch&) { log.push_back("new moved"); };
    l.onTouchEnded = [&log](const Touch&) { log.push_back("new ended"); };
    input().addTouchListener(fresh.get(), l);
    Director::instance().replaceScene(next);
    // The replacement takes effect during this frame, which is when "old cancelled" is logged.
    frames(1);
    ASSERT_EQ(Director::instance().runningScene(), next.get());
    EXPECT_FALSE(input().touchActive());
    input().touchMoved(1, {30, 10});  // the same finger, still down
    input().touchEnded(1, {40, 10});
    input().touchBegan(1, {50, 10});  // the next touch is the new scene's
    input().touchEnded(1, {50, 10});
    const std::vector<std::string> expected{"old began", "old moved 20", "old cancelled", "new began 50",
                                            "new ended"};
    EXPECT_EQ(log, expected);
}

TEST_F(Input, BackKeyReachesKeyListeners) {
    std::vector<KeyCode> keys;
    KeyListener l;
    l.onKeyReleased = [&](KeyCode k) { keys.push_back(k); };
    input().addKeyListener(scene(), l);
    input().keyReleased(KeyCode::Back);
    EXPECT_EQ(keys, std::vector<KeyCode>{KeyCode::Back});
}

TEST_F(Input, ButtonsShowThePressedLookAndFireOnRelease) {
    writePng(data_.file("button.png"), 80, 40, [](int, int) { return Color4B{255, 179, 71, 255}; });
    int fired = 0;
    RefPtr<MenuItem> item = MenuItem::createWithFile("button.png", [&](MenuItem*) { ++fired; });
    item->setPosition(200, 200);
    RefPtr<Menu> menu = Menu::create({item.get()});
    scene()->addChild(menu);
    frames(1);

    input().touchBegan(1, {210, 205});
    EXPECT_TRUE(item->isSelected());
    EXPECT_FLOAT_EQ(item->picture()->scale(), 0.75f);
    // At 0.75 the picture is 60 x 30, so moving it by (80 - 60) / 2 = 10 and (40 - 30) / 2 = 5
    // keeps it centred in the item.
    EXPECT_EQ(item->picture()->position(), Vec2(10, 5));  // an eighth of 80 x 40
    input().touchEnded(1, {210, 205});
    EXPECT_EQ(fired, 1);
    EXPECT_FLOAT_EQ(item->picture()->scale(), 1.0f);

    input().touchBegan(1, {210, 205});
    input().touchMoved(1, {400, 400});  // slid off: no press
    input().touchEnded(1, {400, 400});
    menu->setEnabled(false);
    input().touchBegan(1, {210, 205});
    input().touchEnded(1, {210, 205});
    // The menu is enabled again before the item is disabled, so each switch is tried alone.
    menu->setEnabled(true);
    item->setEnabled(false);
    input().touchBegan(1, {210, 205});
    input().touchEnded(1, {210, 205});
    // Still the one press from before: the slide, the disabled menu and the disabled item added
    // none.
    EXPECT_EQ(fired, 1);
}

// A round button's box corners belong to what lies under it: a stroke that starts beside the
// drawn button reaches the room.
TEST_F(Input, RoundButtonsAnswerOnlyInsideTheirCircle) {
    writePng(data_.file("round.png"), 100, 100, [](int, int) { return Color4B{255, 179, 71, 255}; });
    std::vector<std::string> log;
    RefPtr<Node> under = listening(log, "room", true, 0);
    RefPtr<MenuItem> item =
        MenuItem::createWithFile("round.png", [&](MenuItem*) { log.push_back("pressed"); });
    item->setRound(true);
    item->setPosition(50, 50);
    RefPtr<Menu> menu = Menu::create({item.get()});
    // The menu lies above the room node, so the room hears a touch only when the button turns it
    // down.
    scene()->addChild(menu, 1);
    frames(1);
    struct Case {
        Vec2 at;
        const char* heard;
    };
    // The circle has radius 50 around (50, 50). (95, 50) is 45 away and inside; (86, 86) is within
    // the box but 36 * 1.414 = 50.9 away, just outside.
    for (const Case& c :
         {Case{{50, 50}, "pressed"}, Case{{95, 50}, "pressed"}, Case{{50, 4}, "pressed"},
          Case{{96, 96}, "room began"}, Case{{2, 98}, "room began"}, Case{{86, 86}, "room began"}}) {
        log.clear();
        input().touchBegan(1, c.at);
        input().touchEnded(1, c.at);
        // Stops here on an empty log, since front() on an empty vector is undefined.
        ASSERT_FALSE(log.empty()) << c.at.x << "," << c.at.y;
        // Only the first entry counts, because the room also logs its end.
        EXPECT_EQ(log.front(), c.heard) << c.at.x << "," << c.at.y;
    }
}

TEST_F(Input, SceneReplacementHappensAfterTheUpdate) {
    RefPtr<Scene> next = Scene::create();
    bool sawOld = false;
    scene()->runAction(CallFunc::create([&] {
        Director::instance().replaceScene(next);
        // Read right after the request, inside the running action: the old scene must still be the
        // running one.
        sawOld = Director::instance().runningScene() == scene();
    }));
    frames(1);
    EXPECT_TRUE(sawOld);
    EXPECT_EQ(Director::instance().runningScene(), next.get());
    EXPECT_FALSE(scene()->isRunning());
    EXPECT_TRUE(next->isRunning());
}

TEST_F(Input, LabelLaysTextOutInItsBox) {
    const std::string font = findSystemFont("DejaVuSans.ttf");
    if (font.empty()) GTEST_SKIP() << "DejaVu Sans not installed";
    RefPtr<Label> line = Label::createWithTTF("Crumbs", font, 24);
    // A loose bound, as exact glyph widths depend on the installed font.
    EXPECT_GT(line->contentSize().width, 40);
    RefPtr<Label> boxed = Label::createWithTTF("Crumbs and cheese", font, 24, {120, 200},
                                               TextHAlignment::Center, TextVAlignment::Bottom);
    EXPECT_EQ(boxed->contentSize(), Size(120, 200));
    // With the anchor in the corner, the box covers x 100 to 219 and y 100 to 299.
    boxed->setAnchorPoint({0, 0});
    boxed->setPosition(100, 100);
    scene()->addChild(boxed);
    frames(1);
    // Wrapped onto several lines sitting at the bottom of the box; the top stays empty.
    int inkTop = 0, inkBottom = 0;
    for (int x = 100; x < 220; ++x) {
        // Counts bright pixels in the lowest 40 rows of the box; the next line does the same for
        // the highest 40.
        for (int y = 100; y < 140; ++y) inkBottom += screenPixel(float(x), float(y)).r > 128;
        for (int y = 260; y < 300; ++y) inkTop += screenPixel(float(x), float(y)).r > 128;
    }
    EXPECT_GT(inkBottom, 50);
    EXPECT_EQ(inkTop, 0);
}

}  // namespace
}  // namespace ct::test
