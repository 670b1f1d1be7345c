// Sheet frames shown mirrored, turned or scaled are drawn from copies made once; each pose
// must give the pixels the renderer's own turning copy of the sheet region gives.
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "support/Headless.h"

namespace ct::test {
namespace {

// Draws a sheet region straight through SDL, as the engine drew every pose before.
class DirectCopy : public Node {
  public:
    static RefPtr<DirectCopy> create(Texture* sheet, SDL_Rect src, SDL_FRect dst, double angle, int flip) {
        RefPtr<DirectCopy> node(new DirectCopy());
        node->sheet_ = sheet, node->src_ = src, node->dst_ = dst, node->angle_ = angle, node->flip_ = flip;
        return node;
    }

  protected:
    void draw(Renderer& renderer, const Affine&, std::uint8_t) override {
        sheet_->setModulation({255, 255, 255}, 255);
        SDL_RenderCopyExF(renderer.sdl(), sheet_->sdl(), &src_, &dst_, angle_, nullptr,
                          SDL_RendererFlip(flip_));
    }

  private:
    Texture* sheet_ = nullptr;
    SDL_Rect src_{};
    SDL_FRect dst_{};
    double angle_ = 0;
    int flip_ = 0;
};

TEST_F(HeadlessTest, PosedSheetFramesMatchTheRenderersOwnTurning) {
    // A 64 x 32 sheet whose second half holds a 20 x 12 frame with soft, uneven alpha.
    ASSERT_TRUE(writePng(data_.file("sheet.png"), 64, 32, [](int x, int y) -> Color4B {
        return {std::uint8_t(x * 4), std::uint8_t(y * 8), std::uint8_t(x * y),
                std::uint8_t(90 + (x * 13 + y * 7) % 166)};
    }));
    Texture* sheet = TextureCache::instance().addImage("sheet.png");
    ASSERT_TRUE(sheet);
    const SDL_Rect src{32, 10, 20, 12};
    RefPtr<SpriteFrame> frame = SpriteFrame::create(sheet, {32, 10, 20, 12}, false, {}, {20, 12});
    struct Case {
        const char* name;
        bool flipX;
        float rotation, scale;
        double angle;
        int flip;
    };
    const Case cases[] = {
        {"mirrored", true, 0, 1, 0, SDL_FLIP_HORIZONTAL},
        {"a quarter turn", false, 90, 1, 90, SDL_FLIP_NONE},
        {"a half turn", false, 180, 1, 180, SDL_FLIP_NONE},
        {"three quarters, mirrored", true, 270, 1, 270, SDL_FLIP_HORIZONTAL},
        {"scaled up", false, 0, 1.5f, 0, SDL_FLIP_NONE},
        {"scaled down", false, 0, 0.85f, 0, SDL_FLIP_NONE},
    };
    for (const Case& c : cases) {
        // Centred on pixel (100, 200): design (100, 440).
        const float w = 20 * c.scale, h = 12 * c.scale;
        scene()->removeAllChildren();
        scene()->addChild(ColorLayer::create({40, 90, 30, 255}, 960, 640));
        scene()->addChild(DirectCopy::create(sheet, src, {100 - w / 2, 200 - h / 2, w, h}, c.angle, c.flip));
        frames(1);
        Image reference, posed;
        ASSERT_TRUE(Director::instance().readScreen(reference));
        scene()->removeAllChildren();
        scene()->addChild(ColorLayer::create({40, 90, 30, 255}, 960, 640));
        RefPtr<Sprite> sprite = Sprite::createWithSpriteFrame(frame.get());
        sprite->setPosition(100, 440);
        sprite->setFlippedX(c.flipX);
        sprite->setRotation(c.rotation);
        sprite->setScale(c.scale);
        scene()->addChild(sprite);
        frames(1);
        ASSERT_TRUE(Director::instance().readScreen(posed));
        EXPECT_EQ(differingPixels(posed, reference), 0) << c.name;
    }
}

}  // namespace
}  // namespace ct::test
