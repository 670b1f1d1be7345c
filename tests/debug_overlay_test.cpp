// The level makers' overlay: drawn when shown (cones, waypoints, states), switched by F3, and
// leaving the frame untouched when off.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "Classes/characters/DebugOverlay.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/Label.h"
#include "tests/cat_fixture.h"

namespace {

class DebugOverlayTest : public CatTest {
  protected:
    void SetUp() override {
        CatTest::SetUp();
        ct::Director::instance().startAnimation();
    }

    // Whether the last drawn frame equals the picture in before.
    static bool sameAs(const ct::Image& before) {
        ct::Image now;
        if (!ct::Director::instance().readScreen(now)) return false;
        SDL_Surface* x = now.surface();
        SDL_Surface* y = before.surface();
        if (!x || !y || x->h != y->h || x->pitch != y->pitch) return false;
        return std::memcmp(x->pixels, y->pixels, std::size_t(x->h) * std::size_t(x->pitch)) == 0;
    }
    static bool yellowish(ct::Color4B c) { return c.r > 100 && c.g > 90 && c.b * 3 < c.r; }
};

const std::vector<std::string> kRoom = {
    ".......", ".......", ".......", ".......", ".......", ".......", ".......",
};

TEST_F(DebugOverlayTest, ShowsConesWaypointsAndStatesAndNothingWhenOff) {
    load(kRoom, {{{3, 3}, {6, 3}}});
    Cat& cat = addCat(Cat::kBlack, {3, 3});
    addMouse(point({1, 6})).hidden = true;
    step(20);  // the cat walks right: its cone faces right
    ASSERT_EQ(cat.facingAngle, 90.0f);

    cat.Pause();  // its walking pictures stand still, so two frames can be compared
    frames(1);
    ct::Image without;
    ASSERT_TRUE(ct::Director::instance().readScreen(without));
    auto overlay = DebugOverlay::create(*map_, {&cat}, mouse_.get(), {});
    layer_->addChild(overlay, DebugOverlay::kZOrder, DebugOverlay::kTag);
    EXPECT_FALSE(overlay->isShown()) << "off unless asked for";
    frames(1);
    EXPECT_TRUE(sameAs(without)) << "an overlay that is off draws nothing";

    ct::Director::instance().eventDispatcher().keyPressed(ct::KeyCode::F3);
    EXPECT_TRUE(overlay->isShown()) << "F3 switches it on";
    frames(1);
    if (const char* shot = std::getenv("CRUMBTRAIL_OVERLAY_SHOT"))
        ct::Director::instance().saveScreenshot(shot);
    // The upper edge of the cone leaves the cat at 30 degrees to the right of up.
    const ct::Vec2 p = cat.getPosition();
    const ct::Vec2 onEdge{p.x + 50.0f, p.y + 86.6f};
    EXPECT_TRUE(yellowish(screenPixel(onEdge.x, onEdge.y)) || yellowish(screenPixel(onEdge.x + 1, onEdge.y)))
        << "the cone's edge";
    const ct::Color4B waypoint = screenPixel(6 * 64, 3 * 64);
    EXPECT_GT(waypoint.r, 150);
    EXPECT_GT(waypoint.b, 150) << "the waypoint's mark";
    bool labelled = false;
    for (const auto& child : overlay->children().front()->children()) {
        if (auto* label = dynamic_cast<ct::Label*>(child.get())) labelled = label->string() == "patrol";
    }
    EXPECT_TRUE(labelled) << "the cat's state";

    ct::Director::instance().eventDispatcher().keyPressed(ct::KeyCode::F3);
    EXPECT_FALSE(overlay->isShown());
    frames(1);
    EXPECT_TRUE(sameAs(without));
}

}  // namespace
