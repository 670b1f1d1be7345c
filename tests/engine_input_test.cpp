// Touches, keys and buttons through the dispatcher, as the backends deliver them.
#include "engine/actions/Action.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Menu.h"
#include "support/Headless.h"

namespace ct::test {
namespace {

class Input : public HeadlessTest {
  protected:
    EventDispatcher& input() { return Director::instance().eventDispatcher(); }

    RefPtr<Node> listening(std::vector<std::string>& log, const std::string& name, bool claim, int z) {
        RefPtr<Node> node = Node::create();
        scene()->addChild(node, z);
        TouchListener l;
        l.onTouchBegan = [&log, name, claim](const Touch&) {
            log.push_back(name + " began");
            return claim;
        };
        l.onTouchMoved = [&log, name](const Touch& t) {
            log.push_back(name + " moved " + std::to_string(int(t.location.x)));
        };
        l.onTouchEnded = [&log, name](const Touch&) { log.push_back(name + " ended"); };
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
    const std::vector<std::string> expected{"above began", "below began", "below moved 20", "below ended"};
    EXPECT_EQ(log, expected);
}

TEST_F(Input, PausedHiddenOrRemovedNodesHearNothing) {
    std::vector<std::string> log;
    RefPtr<Node> node = listening(log, "n", true, 0);
    frames(1);
    node->pause();
    input().touchBegan(1, {1, 1});
    input().touchEnded(1, {1, 1});
    node->resume();
    node->setVisible(false);
    input().touchBegan(1, {1, 1});
    input().touchEnded(1, {1, 1});
    EXPECT_TRUE(log.empty());
    node->setVisible(true);
    input().touchBegan(1, {1, 1});
    node->removeFromParent();
    node = nullptr;  // listener goes with its node, even mid-touch
    input().touchEnded(1, {1, 1});
    EXPECT_EQ(log, std::vector<std::string>{"n began"});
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
    menu->setEnabled(true);
    item->setEnabled(false);
    input().touchBegan(1, {210, 205});
    input().touchEnded(1, {210, 205});
    EXPECT_EQ(fired, 1);
}

TEST_F(Input, SceneReplacementHappensAfterTheUpdate) {
    RefPtr<Scene> next = Scene::create();
    bool sawOld = false;
    scene()->runAction(CallFunc::create([&] {
        Director::instance().replaceScene(next);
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
    EXPECT_GT(line->contentSize().width, 40);
    RefPtr<Label> boxed = Label::createWithTTF("Crumbs and cheese", font, 24, {120, 200},
                                               TextHAlignment::Center, TextVAlignment::Bottom);
    EXPECT_EQ(boxed->contentSize(), Size(120, 200));
    boxed->setAnchorPoint({0, 0});
    boxed->setPosition(100, 100);
    scene()->addChild(boxed);
    frames(1);
    // Wrapped onto several lines sitting at the bottom of the box; the top stays empty.
    int inkTop = 0, inkBottom = 0;
    for (int x = 100; x < 220; ++x) {
        for (int y = 100; y < 140; ++y) inkBottom += screenPixel(float(x), float(y)).r > 128;
        for (int y = 260; y < 300; ++y) inkTop += screenPixel(float(x), float(y)).r > 128;
    }
    EXPECT_GT(inkBottom, 50);
    EXPECT_EQ(inkTop, 0);
}

}  // namespace
}  // namespace ct::test
