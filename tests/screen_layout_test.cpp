// Every screen at every window shape a player may have, from 4:3 through 21:9 to an upright
// phone: each button a player can press now stands with its centre on the screen, whether the
// screen was built at that shape or the window changed to it afterwards. The level's HUD is
// readable: its texts stand out from their plates, the start spotlight does not dim it, and
// its cheese icons lie side by side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Classes/frontend/IntroScene.h"
#include "Classes/frontend/LogoScene.h"
#include "Classes/frontend/MenuScene.h"
#include "Classes/hud/Gui.h"
#include "Classes/play/GameScene.h"
#include "Classes/play/StartShade.h"
#include "Classes/progress/Progress.h"
#include "engine/core/Clock.h"
#include "engine/settings/Settings.h"
#include "engine/system/Locale.h"
#include "support/Headless.h"
#include "support/LevelRun.h"
#include "support/Strokes.h"

namespace ct::test {
namespace {

struct Shape {
    const char* name;
    int width, height;  // window pixels
};
// 4:3, 16:9, 21:9, an upright phone and a narrow desktop window.
const Shape kShapes[] = {
    {"4:3", 1024, 768},   {"16:9", 1920, 1080},  {"21:9", 2560, 1080},
    {"9:16", 1080, 1920}, {"640x700", 640, 700},
};

const std::vector<std::string> kRoom = {
    "############",  //
    "#..........#",  //
    "#..........#",  //
    "#.M.c.B.B..#",  //
    "#..........#",  //
    "#...B...D..#",  //
    "#.....B....#",  //
    "############",
};

// The named buttons a touch would press now, anywhere under `root`.
void pressableButtons(Node* root, std::vector<MenuItem*>& out) {
    if (auto* item = dynamic_cast<MenuItem*>(root); item && !item->name().empty() && Gui::pressable(item))
        out.push_back(item);
    for (const auto& child : root->children()) pressableButtons(child.get(), out);
}

class ScreenLayout : public ::testing::Test {
  protected:
    void SetUp() override {
        Settings::instance().clear();
        setLanguageOverride("en");
        run_.emplace();
        // One memory frame large enough for every shape; each shape is a smaller window in it.
        Director& director = Director::instance();
        director.shutdown();
        DirectorConfig config;
        config.width = 2560;
        config.height = 1920;
        ASSERT_TRUE(director.init(config));
        director.setDesignResolution(960, 640);
        director.setSkipDrawing(true);
        setClockSource(
            [] { return 1'000'000'000'000 + std::int64_t(Director::instance().frames()) * 1000 / 60; });
        run_->writeLevel(2, 1, drawn(kRoom, 64), int(kRoom[0].size()), int(kRoom.size()), 64);
    }
    void TearDown() override {
        run_.reset();
        Settings::instance().clear();
        setLanguageOverride("");
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) Director::instance().stepFrame();
    }
    void show(const RefPtr<Scene>& scene) {
        Director::instance().replaceScene(scene);
        frames(1);
    }
    template <class T>
    T* front() const {
        Scene* running = Director::instance().runningScene();
        if (!running || running->children().empty()) return nullptr;
        return dynamic_cast<T*>(running->children().front().get());
    }

    // Lists what is wrong with the running screen: an expected button not pressable, or a
    // pressable one whose centre is off the screen.
    std::string problems(const std::vector<std::string>& expected) const {
        std::vector<MenuItem*> buttons;
        pressableButtons(Director::instance().runningScene(), buttons);
        const Size screen = Director::instance().visibleSize();
        std::ostringstream out;
        Scene* running = Director::instance().runningScene();
        auto* target = running && !running->children().empty()
                           ? dynamic_cast<ReplayTarget*>(running->children().front().get())
                           : nullptr;
        for (const std::string& name : expected) {
            const bool found =
                std::any_of(buttons.begin(), buttons.end(), [&](MenuItem* b) { return b->name() == name; });
            if (found) continue;
            // A button known to replays by this name only.
            MenuItem* item = target ? target->replayButton(name) : nullptr;
            if (item && Gui::pressable(item)) {
                buttons.push_back(item);
            } else {
                out << " '" << name << "' cannot be pressed;";
            }
        }
        for (MenuItem* b : buttons) {
            const Size size = b->contentSize();
            const Vec2 c = b->convertToWorldSpace({size.width / 2, size.height / 2});
            if (c.x <= 0 || c.y <= 0 || c.x >= screen.width || c.y >= screen.height)
                out << " '" << b->name() << "' at " << c.x << "," << c.y << " is off the " << screen.width
                    << " x " << screen.height << " screen;";
        }
        return out.str();
    }

    std::optional<LevelRun> run_;
};

struct ScreenCase {
    const char* name;
    std::vector<std::string> buttons;
};

TEST_F(ScreenLayout, EveryButtonStaysOnScreenAtEveryShapeAndAfterEveryResize) {
    std::vector<std::string> plan = {"tutorial", "back"}, grid = {"back"};
    for (int k = 1; k <= 10; ++k) {
        plan.push_back("room" + std::to_string(k));
        grid.push_back("level" + std::to_string(k));
    }
    auto menuAt = [&](const std::function<void(MenuScene&)>& open, double seconds) {
        return [=, this] {
            show(MenuScene::scene());
            if (MenuScene* m = front<MenuScene>()) open(*m);
            frames(int(seconds * 60));
        };
    };
    auto level = [this](const std::function<void(Gui&)>& then) {
        return [=, this] {
            ASSERT_TRUE(run_->start(2, 1));
            frames(1);  // it takes over from the screen before at the end of a frame
            GameScene* game = run_->game();
            ASSERT_NE(game, nullptr);
            // Past the start spotlight: the pause button takes taps.
            ASSERT_TRUE(run_->runUntil([&] { return Gui::pressable(game->gui()->button("pause")); }, 600));
            then(*game->gui());
            frames(40);
        };
    };
    struct Screen {
        ScreenCase what;
        std::function<void()> build;
    };
    const Screen screens[] = {
        {{"home", {"play", "help", "options", "exit"}}, menuAt([](MenuScene&) {}, 0.5)},
        {{"options", {"optionsClose", "soundOff", "sightOff"}},
         menuAt([](MenuScene& m) { m.openOptions(); }, 0.6)},
        {{"exit question", {"yes", "no"}}, menuAt([](MenuScene& m) { m.openExit(); }, 0.6)},
        {{"house plan", plan}, menuAt([](MenuScene& m) { m.gotoGame(); }, 0.1)},
        {{"level grid", grid},
         menuAt(
             [](MenuScene& m) {
                 m.gotoGame();
                 m.gotoSubMenu(1);
             },
             1.1)},
        {{"locked room message", {"messageClose"}},
         menuAt(
             [](MenuScene& m) {
                 m.gotoGame();
                 m.gotoSubMenu(2);
             },
             0.6)},
        {{"help", {"helpClose"}},
         [this] {
             show(IntroScene::scene());
             frames(40);
         }},
        {{"level", {"pause"}}, level([](Gui&) {})},
        {{"pause overlay", {"play", "soundOff", "exit", "restart"}}, level([](Gui& gui) { gui.Pause(); })},
        {{"end panel", {"retry", "next"}}, level([](Gui&) {
             GameScene* game = nullptr;
             for (const auto& child : Director::instance().runningScene()->children()) {
                 if (auto* found = dynamic_cast<GameScene*>(child.get())) game = found;
             }
             if (game) game->endPanel().StartEndAnim(*game, 20, 100, 3, {[] {}, [] {}, [] {}});
             for (int i = 0; i < 4 * 60; ++i) Director::instance().stepFrame();  // the stars shown
         })},
        {{"leave question", {"yes", "no"}}, level([](Gui& gui) {
             gui.Pause();
             gui.openExit();
         })},
    };
    Director& director = Director::instance();
    for (const Screen& screen : screens) {
        for (std::size_t i = 0; i < std::size(kShapes); ++i) {
            const Shape& built = kShapes[i];
            const Shape& then = kShapes[(i + 1) % std::size(kShapes)];
            director.resizeWindow(built.width, built.height);
            screen.build();
            EXPECT_EQ(problems(screen.what.buttons), "") << screen.what.name << " built at " << built.name;
            director.resizeWindow(then.width, then.height);
            frames(2);
            EXPECT_EQ(problems(screen.what.buttons), "")
                << screen.what.name << " built at " << built.name << ", then at " << then.name;
        }
    }
}

// The home screen's buttons are large enough to read and hit at every shape, an upright
// phone included (the whole wide design scaled to its width drew them 35 units across).
TEST_F(ScreenLayout, HomeButtonsAreLargeEnoughAtEveryShape) {
    Director& director = Director::instance();
    for (const Shape& shape : kShapes) {
        director.resizeWindow(shape.width, shape.height);
        show(MenuScene::scene());
        frames(30);
        MenuScene* menu = front<MenuScene>();
        ASSERT_NE(menu, nullptr);
        for (const auto& child : menu->mainMenu->children()) {
            auto* button = dynamic_cast<MenuItem*>(child.get());
            ASSERT_NE(button, nullptr);
            const Size size = button->contentSize();
            const float across =
                button->convertToWorldSpace({size.width, 0}).x - button->convertToWorldSpace({0, 0}).x;
            EXPECT_GE(across, 50) << shape.name << ": '" << button->name() << "'";
        }
    }
}

// The fast button, off and on, covers none of the HUD's line at any shape, built there or
// after a resize, and stands on the screen.
TEST_F(ScreenLayout, TheFastButtonCoversNoneOfTheHudAtEveryShape) {
    struct Box {
        Vec2 low, high;
    };
    auto box = [](Node* node) {
        const Size size = node->contentSize();
        return Box{node->convertToWorldSpace({0, 0}), node->convertToWorldSpace({size.width, size.height})};
    };
    auto overlaps = [](Box a, Box b) {
        return a.low.x < b.high.x && b.low.x < a.high.x && a.low.y < b.high.y && b.low.y < a.high.y;
    };
    auto covered = [&](GameScene& game) {
        Gui& gui = *game.gui();
        std::vector<Node*> line = {gui.pointsSkin.get(), gui.pointsIcon.get(), gui.pointsLabel.get(),
                                   gui.timerSkin.get(),  gui.timerIcon.get(),  gui.timerLabel.get()};
        for (const auto& icon : gui.cheeseEmpty) line.push_back(icon.get());
        MenuItem* fast = game.replayButton("fast");
        const Box button = box(fast);
        const Size screen = Director::instance().visibleSize();
        std::ostringstream out;
        if (button.low.x < 0 || button.low.y < 0 || button.high.x > screen.width ||
            button.high.y > screen.height)
            out << " off the screen (" << button.low.x << "," << button.low.y << " to " << button.high.x
                << "," << button.high.y << ");";
        for (Node* node : line) {
            if (overlaps(button, box(node))) out << " over a node at " << node->position().x << ";";
        }
        return out.str();
    };
    Director& director = Director::instance();
    for (std::size_t i = 0; i < std::size(kShapes); ++i) {
        const Shape& built = kShapes[i];
        const Shape& then = kShapes[(i + 1) % std::size(kShapes)];
        director.resizeWindow(built.width, built.height);
        ASSERT_TRUE(run_->start(2, 1));
        run_->runTo(run_->frame() + 1);
        GameScene* game = run_->game();
        ASSERT_NE(game, nullptr);
        ASSERT_TRUE(run_->runUntil([&] { return Gui::pressable(game->gui()->button("pause")); }, 600));
        // A long walk along the room's row, and fast play on after a few steps.
        std::uint64_t f = run_->frame() + 1;
        const Vec2 from = game->mouse()->getPosition();
        std::string lines = stroke(f, {from, from + Vec2{64 * 8, 0}});
        ASSERT_TRUE(run_->script(lines + std::to_string(f + 30) + " tap button fast\n"));
        MenuItem* fast = game->replayButton("fast");
        ASSERT_TRUE(run_->runUntil([&] { return Gui::pressable(fast); }, 60)) << built.name;
        EXPECT_EQ(covered(*game), "") << "off, built at " << built.name;
        run_->runTo(f + 32);
        ASSERT_EQ(director.stepsPerDraw(), 3) << built.name;
        EXPECT_EQ(covered(*game), "") << "on, built at " << built.name;
        director.resizeWindow(then.width, then.height);
        run_->runTo(run_->frame() + 1);
        EXPECT_EQ(covered(*game), "") << "on, built at " << built.name << ", then at " << then.name;
    }
}

// The splash has no buttons: its logos stand wholly on the screen at every shape.
TEST_F(ScreenLayout, TheSplashLogosStandOnTheScreenAtEveryShape) {
    Director& director = Director::instance();
    for (const Shape& shape : kShapes) {
        director.resizeWindow(shape.width, shape.height);
        show(LogoScene::scene());
        frames(30);
        const Size screen = director.visibleSize();
        int logos = 0;
        std::function<void(Node*)> visit = [&](Node* node) {
            if (auto* sprite = dynamic_cast<Sprite*>(node); sprite && !dynamic_cast<ColorLayer*>(node)) {
                ++logos;
                const Size size = sprite->contentSize();
                const Vec2 low = sprite->convertToWorldSpace({0, 0});
                const Vec2 high = sprite->convertToWorldSpace({size.width, size.height});
                EXPECT_TRUE(low.x >= -0.5f && low.y >= -0.5f && high.x <= screen.width + 0.5f &&
                            high.y <= screen.height + 0.5f)
                    << shape.name << ": a logo spans " << low.x << "," << low.y << " to " << high.x << ","
                    << high.y;
            }
            for (const auto& child : node->children()) visit(child.get());
        };
        visit(director.runningScene());
        EXPECT_EQ(logos, 3) << shape.name;
    }
}

// ---- The level's HUD ----

double luminance(Color4B c) {
    auto channel = [](std::uint8_t v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

double contrast(Color4B a, Color4B b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The frame's pixels under the middle part of a node's box (`part` of its width and height),
// in screen pixels of the memory frame.
std::vector<Color4B> pixelsUnder(const Image& frame, Node* node, float part = 1) {
    const Size size = node->contentSize();
    const float mx = size.width * (1 - part) / 2, my = size.height * (1 - part) / 2;
    const Vec2 low = node->convertToWorldSpace({mx, my});
    const Vec2 high = node->convertToWorldSpace({size.width - mx, size.height - my});
    const float toPixels = float(frame.height()) / 640.0f;
    std::vector<Color4B> pixels;
    for (int y = int(low.y * toPixels); y < int(high.y * toPixels); ++y) {
        for (int x = int(low.x * toPixels); x < int(high.x * toPixels); ++x) {
            if (x >= 0 && y >= 0 && x < frame.width() && y < frame.height())
                pixels.push_back(pixelAt(frame, x, frame.height() - 1 - y));
        }
    }
    return pixels;
}

class HudLook : public ::testing::Test {
  protected:
    void SetUp() override {
        Settings::instance().clear();
        run_.writeLevel(2, 1, drawn(kRoom, 64), int(kRoom[0].size()), int(kRoom.size()), 64);
        ASSERT_TRUE(run_.start(2, 1, true));
        game_ = run_.game();
        ASSERT_NE(game_, nullptr);
        run_.runTo(3);
    }
    void draw(Image& frame) {
        Director::instance().drawFrame();
        ASSERT_TRUE(Director::instance().readScreen(frame));
    }
    LevelRun run_;
    GameScene* game_ = nullptr;
};

TEST_F(HudLook, TheTimeAndThePointsStandOutFromTheirPlates) {
    Gui& gui = *game_->gui();
    // The plates as drawn without their texts, under the texts' boxes.
    gui.timerLabel->setVisible(false);
    gui.pointsLabel->setVisible(false);
    Image bare;
    draw(bare);
    struct Text {
        const char* what;
        Label* label;
        Color3B color;
    };
    const Text texts[] = {{"timer", gui.timerLabel.get(), gui.timerLabel->color()},
                          {"timer in its last 30 s", gui.timerLabel.get(), Gui::kTimerRed},
                          {"points", gui.pointsLabel.get(), gui.pointsLabel->color()}};
    for (const Text& text : texts) {
        // The plate's colour behind the text: its pixels' median by brightness.
        std::vector<Color4B> plate = pixelsUnder(bare, text.label, 0.8f);
        ASSERT_FALSE(plate.empty()) << text.what;
        std::sort(plate.begin(), plate.end(),
                  [](Color4B a, Color4B b) { return luminance(a) < luminance(b); });
        const Color4B behind = plate[plate.size() / 2];
        EXPECT_GE(contrast({text.color.r, text.color.g, text.color.b, 255}, behind), 4.5)
            << text.what << " on " << int(behind.r) << "," << int(behind.g) << "," << int(behind.b);
    }
    // And the timer really turns that red for its last seconds.
    gui.secondsLeft = 31;
    gui.StartTimer();
    run_.runTo(run_.frame() + 70);
    EXPECT_EQ(gui.timerLabel->color(), Gui::kTimerRed);
}

TEST_F(HudLook, TheStartSpotlightLeavesTheHudBright) {
    StartShade* shade = nullptr;
    for (const auto& child : game_->children()) {
        if (auto* found = dynamic_cast<StartShade*>(child.get())) shade = found;
    }
    ASSERT_TRUE(shade && shade->isVisible()) << "the spotlight is on at the start";
    Image shaded, bare;
    draw(shaded);
    shade->setVisible(false);
    draw(bare);
    Gui& gui = *game_->gui();
    // The plates' solid middles (their soft rims and the see-through cheese slots let the
    // shaded room show through).
    for (Node* node : {static_cast<Node*>(gui.timerSkin.get()), static_cast<Node*>(gui.pointsSkin.get()),
                       static_cast<Node*>(gui.pauseButtonMenu.get()->children().front().get())}) {
        const std::vector<Color4B> a = pixelsUnder(shaded, node, 0.5f), b = pixelsUnder(bare, node, 0.5f);
        ASSERT_EQ(a.size(), b.size());
        int dimmed = 0;
        for (std::size_t i = 0; i < a.size(); ++i)
            dimmed += a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b;
        EXPECT_EQ(dimmed, 0) << "of " << a.size() << " pixels";
    }
}

TEST_F(HudLook, CheeseIconsLieSideBySideLeftOfThePoints) {
    Gui& gui = *game_->gui();
    ASSERT_EQ(gui.cheeseEmpty.size(), 4u);
    auto box = [](Node* node) {
        const Size size = node->contentSize();
        return std::pair{node->convertToWorldSpace({0, 0}),
                         node->convertToWorldSpace({size.width, size.height})};
    };
    const float pointsLeft = box(gui.pointsSkin.get()).first.x;
    float lastRight = 0;
    // The list holds the rightmost first: walk it from the left.
    for (auto it = gui.cheeseEmpty.rbegin(); it != gui.cheeseEmpty.rend(); ++it) {
        const auto [low, high] = box(it->get());
        EXPECT_GE(low.x, lastRight) << "icons overlap";
        EXPECT_GT(low.y, 0);
        EXPECT_LE(high.y, 640);
        lastRight = high.x;
    }
    EXPECT_LE(lastRight, pointsLeft);
    gui.refreshCheese(1);  // the first eaten shows at the left
    EXPECT_TRUE(gui.cheeseTaken.back()->isVisible());
    EXPECT_FALSE(gui.cheeseEmpty.back()->isVisible());
}

}  // namespace
}  // namespace ct::test
