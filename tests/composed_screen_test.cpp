// Screens drawn from a kept picture of their still part: every frame must show exactly the
// pixels drawing every node shows, while a part moves and after a still part changes.
#include "engine/app/Director.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/scene/ComposedScreen.h"
#include "support/Headless.h"

namespace ct::test {
namespace {

class Composed : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // Soft-edged pictures, so that blending order shows in the pixels.
        ASSERT_TRUE(writePng(data_.file("soft.png"), 60, 40, [](int x, int y) {
            return Color4B{std::uint8_t(x * 4), std::uint8_t(y * 6), 200, std::uint8_t(60 + (x + y) % 190)};
        }));
        scene()->addChild(ColorLayer::create({30, 90, 140, 255}));
        // A picture moving under the others: one still picture lies over its way, the rest not.
        under_ = Sprite::create("soft.png");
        scene()->addChild(under_);
        over_ = Sprite::create("soft.png");
        over_->setPosition(100, 120);
        scene()->addChild(over_);
        for (int i = 0; i < 6; ++i) {
            RefPtr<Sprite> still = Sprite::create("soft.png");
            still->setPosition(200 + 45 * i, 300 + 20 * (i % 2));
            still->setScale(1.0f + 0.3f * i);
            still->setOpacity(std::uint8_t(255 - 25 * i));
            stills_.push_back(still.get());
            scene()->addChild(still);
        }
        mover_ = Sprite::create("soft.png");
        scene()->addChild(mover_);
    }

    // Draws the frame both ways and counts the pixels that differ.
    int drawBothWays(ComposedScreen& composed) {
        Renderer& renderer = *Director::instance().renderer();
        Image kept, direct;
        composed.draw(*scene(), renderer, {0, 0, 0, 255}, true);
        EXPECT_TRUE(Director::instance().readScreen(kept));
        scene()->visitScreen(renderer, {0, 0, 0, 255}, true);
        EXPECT_TRUE(Director::instance().readScreen(direct));
        return differingPixels(kept, direct);
    }

    std::vector<Sprite*> stills_;
    RefPtr<Sprite> under_, over_, mover_;
};

TEST_F(Composed, FramesAreTheSameAsDrawingEveryNodeWhileAPartMovesAndAfterAStillPartChanges) {
    ComposedScreen composed;
    for (int frame = 0; frame < 40; ++frame) {
        // The last picture moves over the others every frame, the first under one of them; at
        // frame 20 a still one fades.
        mover_->setPosition(210 + 7 * frame, 310 + 3 * (frame % 5));
        under_->setPosition(100 + 2 * (frame % 4), 100 + frame % 3);
        if (frame == 20) stills_[2]->setOpacity(90);
        ASSERT_EQ(drawBothWays(composed), 0) << "frame " << frame;
    }
    // Made once for the still part, once again after the fade; the moving pictures and the one
    // over the way of the lower never kept.
    EXPECT_EQ(composed.compositions(), 2);
    EXPECT_EQ(composed.keptNodes(), int(1 + stills_.size()));  // the fill and the six
}

}  // namespace
}  // namespace ct::test
