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

// The window shapes a player may have, each as a frame 640 pixels high (the design height:
// one pixel per unit): the default window, 4:3, 16:9, 21:9, an upright phone, a narrow
// desktop window and a narrow upright one.
struct Shape {
    const char* name;
    int width;
};
const Shape kShapes[] = {{"960x640", 960}, {"4:3", 853},     {"16:9", 1138},  {"21:9", 1493},
                         {"9:16", 360},    {"640x700", 585}, {"480x900", 341}};

// How many of the mouse's pixels the HUD covers in the view as drawn now; `mousePixels` gets
// the mouse's own count.
int coveredPixels(GameScene& game, const std::vector<Node*>& hud, int& mousePixels) {
    // Three frames: with the HUD, without it, and without the mouse as well.
    Director& director = Director::instance();
    Image withHud, withoutHud, withoutMouse;
    director.drawFrame();
    if (!director.readScreen(withHud)) return -1;
    std::vector<bool> shown;
    for (Node* node : hud) {
        shown.push_back(node->isVisible());
        node->setVisible(false);
    }
    director.drawFrame();
    if (!director.readScreen(withoutHud)) return -1;
    Node* mouse = game.mouse()->getMainActor();
    mouse->setVisible(false);
    director.drawFrame();
    if (!director.readScreen(withoutMouse)) return -1;
    mouse->setVisible(true);
    for (std::size_t i = 0; i < hud.size(); ++i) hud[i]->setVisible(shown[i]);

    // Straight from the frames' memory: colour bits only, the alpha of a frame is opaque.
    SDL_Surface* a = withHud.surface();
    SDL_Surface* b = withoutHud.surface();
    SDL_Surface* c = withoutMouse.surface();
    if (!a || !b || !c) return -1;
    const Uint32 colour = ~a->format->Amask;
    int covered = 0;
    mousePixels = 0;
    for (int y = 0; y < a->h; ++y) {
        auto row = [y](SDL_Surface* s) {
            return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        };
        const Uint32 *hud = row(a), *bare = row(b), *noMouse = row(c);
        for (int x = 0; x < a->w; ++x) {
            if (((bare[x] ^ noMouse[x]) & colour) == 0) continue;
            ++mousePixels;
            if ((bare[x] ^ hud[x]) & colour) ++covered;
        }
    }
    return covered;
}

class HudStart : public ::testing::TestWithParam<int> {};

// Each level at each shape, in the view it opens with (a big room's whole-room overview) and
// in the 1:1 view the first touch brings, where the player starts the first stroke.
TEST_P(HudStart, TheMouseStartsClearOfTheHud) {
    const int world = GetParam();
    std::string under;
    int checked = 0;
    // One memory frame as wide as the widest shape; each shape is a frame in its corner. The
    // pictures stay loaded from level to level.
    LevelRun run(CRUMBTRAIL_ASSET_DIR);
    Director& director = Director::instance();
    director.shutdown();
    DirectorConfig config;
    config.width = 1493;
    config.height = 640;
    ASSERT_TRUE(director.init(config));
    for (int level = game::kFirstLevel; level <= game::kLastLevel; ++level) {
        const std::string name = std::to_string(world) + "-" + std::to_string(level);
        if (!std::filesystem::exists(kLevels / ("world" + std::to_string(world)) / ("lev" + name + ".tmx")))
            continue;
        for (const Shape& shape : kShapes) {
            const std::string where = name + " at " + shape.name;
            director.resizeWindow(shape.width, 640);
            ASSERT_TRUE(run.start(world, level, true)) << where;
            run.runTo(run.frame() + 1);  // it takes over from the level before
            GameScene* game = run.game();
            ASSERT_TRUE(game && game->gui() && game->mouse()) << where;
            std::vector<Node*> hud = hudNodes(*game->gui());
            for (Node* node : hud) ASSERT_NE(node, nullptr) << where;
            ++checked;
            // A first hint's balloon may lie over the mouse: the player closes it first.
            if (MenuItem* close = game->replayButton("hint")) {
                Node* balloon = close;
                while (balloon->parent() && balloon->parent() != game) balloon = balloon->parent();
                balloon->setVisible(false);
            }
            for (const char* view : {"first view", "1:1 view"}) {
                if (view[0] == '1') {
                    if (game->camera().fixed()) continue;  // the room stands still: one view
                    game->camera().touchBegan();
                }
                int mousePixels = 0;
                const int covered = coveredPixels(*game, hud, mousePixels);
                ASSERT_GE(covered, 0) << where;
                ASSERT_GT(mousePixels, 0) << where << ", " << view << ": the mouse is not on the screen";
                if (covered == 0) continue;
                std::ostringstream why;
                why << "\n  " << where << ", " << view << ": " << covered << " of the mouse's " << mousePixels
                    << " pixels under the HUD";
                under += why.str();
            }
        }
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
