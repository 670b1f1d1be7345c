// No level starts its mouse under the HUD: where the level's camera first shows the mouse,
// nothing the HUD draws then (the empty cheese icons, the points, the timer, the pause
// button) covers any of it. A player who cannot see the mouse cannot start a
// stroke on it. Measured on the drawn frame: the mouse's pixels are those that change when
// the mouse is hidden, the HUD's those that change when the HUD is hidden.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "Classes/level/GameConstants.h"
#include "support/Headless.h"
#include "support/LevelRun.h"

namespace ct::test {
namespace {

const std::filesystem::path kLevels = std::filesystem::path(CRUMBTRAIL_SOURCE_DIR) / "levels";

bool differs(Color4B a, Color4B b) {
    return a.r != b.r || a.g != b.g || a.b != b.b;
}

// Every node of the HUD: whatever of it draws at the start (the empty cheese icons, the points,
// the timer and the pause button; the pause overlay, its sound buttons and the exit balloon
// are hidden or off the screen then) is what may not cover the mouse.
std::vector<Node*> hudNodes(const Gui& gui) {
    std::vector<Node*> nodes{gui.pointsSkin.get(), gui.pointsIcon.get(),      gui.pointsLabel.get(),
                             gui.timerSkin.get(),  gui.timerIcon.get(),       gui.timerLabel.get(),
                             gui.pauseShade.get(), gui.pauseButtonMenu.get(), gui.pauseMenu.get(),
                             gui.exitBalloon.get()};
    for (const auto& icon : gui.cheeseEmpty) nodes.push_back(icon.get());
    for (const auto& icon : gui.cheeseTaken) nodes.push_back(icon.get());
    return nodes;
}

class HudStart : public ::testing::TestWithParam<int> {};

TEST_P(HudStart, TheMouseStartsClearOfTheHud) {
    const int world = GetParam();
    std::string under;
    int checked = 0;
    for (int level = game::kFirstLevel; level <= game::kLastLevel; ++level) {
        const std::string name = std::to_string(world) + "-" + std::to_string(level);
        if (!std::filesystem::exists(kLevels / ("world" + std::to_string(world)) / ("lev" + name + ".tmx")))
            continue;
        LevelRun run(CRUMBTRAIL_ASSET_DIR);
        ASSERT_TRUE(run.start(world, level, true)) << name;
        GameScene* game = run.game();
        ASSERT_TRUE(game && game->gui() && game->mouse()) << name;
        const std::vector<Node*> hud = hudNodes(*game->gui());
        for (Node* node : hud) ASSERT_NE(node, nullptr) << name;
        ++checked;

        // Three frames of the level as set up: with the HUD, without it, and without the
        // mouse as well.
        Director& director = Director::instance();
        Image withHud, withoutHud, withoutMouse;
        director.drawFrame();
        ASSERT_TRUE(director.readScreen(withHud)) << name;
        for (Node* node : hud) node->setVisible(false);
        director.drawFrame();
        ASSERT_TRUE(director.readScreen(withoutHud)) << name;
        game->mouse()->getMainActor()->setVisible(false);
        director.drawFrame();
        ASSERT_TRUE(director.readScreen(withoutMouse)) << name;

        int covered = 0, mousePixels = 0;
        for (int y = 0; y < withHud.height(); ++y) {
            for (int x = 0; x < withHud.width(); ++x) {
                const Color4B bare = pixelAt(withoutHud, x, y);
                if (!differs(bare, pixelAt(withoutMouse, x, y))) continue;
                ++mousePixels;
                if (differs(bare, pixelAt(withHud, x, y))) ++covered;
            }
        }
        ASSERT_GT(mousePixels, 0) << name << ": the mouse is not on the screen at start";
        if (covered == 0) continue;
        std::ostringstream why;
        why << "\n  " << name << ": " << covered << " of the mouse's " << mousePixels
            << " pixels under the HUD";
        under += why.str();
    }
    EXPECT_GT(checked, 0) << "no levels in world " << world;
    EXPECT_TRUE(under.empty()) << "levels whose mouse starts under the HUD:" << under;
}

INSTANTIATE_TEST_SUITE_P(Worlds, HudStart, ::testing::Range(game::kFirstWorld, game::kLastWorld + 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "World" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace ct::test
