// Leaving out what a later node hides: every frame must be the one drawing everything gives,
// at the design size and scaled to full HD, wherever the covering picture lies.
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "support/Headless.h"

namespace ct::test {
namespace {

struct Placement {
    const char* name;
    Vec2 position;
    float scale;
    bool covers;  // the picture covers the whole screen: the fill under it is left out
};

// Fill, a large soft picture over it (alpha 140 to 255, as a baked room has from rounding),
// a small sprite above both, at the frame size of the director that is running.
class CoverFrames {
  public:
    CoverFrames(const std::string& dir, bool opaquePicture) {
        const std::string file = opaquePicture ? "solid.png" : "soft.png";
        writePng(dir + "/" + file, 1200, 800, [opaquePicture](int x, int y) -> Color4B {
            const auto alpha = std::uint8_t(opaquePicture ? 255 : 140 + (x * 7 + y * 3) % 116);
            return {std::uint8_t(x), std::uint8_t(y), std::uint8_t(x ^ y), alpha};
        });
        writePng(dir + "/dot.png", 9, 9, [](int, int) -> Color4B { return {250, 240, 10, 200}; });
        scene_ = Scene::create();
        const Size win = Director::instance().winSize();
        scene_->addChild(ColorLayer::create({13, 115, 174, 255}, win.width, win.height));
        picture_ = Sprite::create(file);
        picture_->setAnchorPoint({0, 0});
        scene_->addChild(picture_);
        RefPtr<Sprite> dot = Sprite::create("dot.png");
        dot->setPosition(100.5f, 80.25f);
        scene_->addChild(dot);
        Director::instance().runWithScene(scene_);
        Director::instance().stepFrame();  // takes over from a scene already running
    }

    // The frame with the picture at `p`, drawn with and without leaving out.
    void draw(const Placement& p, Image& leftOut, Image& whole, int& drawsLeftOut, int& drawsWhole) {
        picture_->setPosition(p.position);
        picture_->setScale(p.scale);
        Director& director = Director::instance();
        director.setLeaveOutHidden(false);
        director.drawFrame();
        drawsWhole = director.renderer()->drawCalls();
        ASSERT_TRUE(director.readScreen(whole));
        director.setLeaveOutHidden(true);
        director.drawFrame();
        drawsLeftOut = director.renderer()->drawCalls();
        ASSERT_TRUE(director.readScreen(leftOut));
    }

  private:
    RefPtr<Scene> scene_;
    RefPtr<Sprite> picture_;
};

const Placement kDesignSize[] = {
    {"exactly over the screen's corner", {-100, -80}, 1, true},
    {"at fractions of a unit", {-100.4f, -79.7f}, 1, true},
    // The renderer cuts a corner to a whole pixel toward zero: 0.6 still starts on pixel 0.
    {"a fraction in from the left edge", {0.6f, -80}, 1, true},
    {"a pixel in from the left edge", {1.2f, -80}, 1, false},
    {"a fraction below the top", {-100, -159.5f}, 1, true},
    {"a pixel below the top", {-100, -161.2f}, 1, false},
    {"scaled, overhanging every edge", {-150.3f, -120.6f}, 1.3f, true},
    {"scaled, short of the right edge", {-10, -10}, 0.8f, false},
};

class Cover : public HeadlessTest {};

TEST_F(Cover, FramesAreTheSameWithAndWithoutLeavingOut) {
    for (const bool opaque : {false, true}) {
        CoverFrames frames(data_.path().string(), opaque);
        for (const Placement& p : kDesignSize) {
            Image leftOut, whole;
            int drawsLeftOut = 0, drawsWhole = 0;
            frames.draw(p, leftOut, whole, drawsLeftOut, drawsWhole);
            EXPECT_EQ(differingPixels(leftOut, whole), 0) << p.name << (opaque ? ", opaque" : ", soft");
            // The fill under a covering picture is not drawn at all.
            EXPECT_EQ(drawsLeftOut, p.covers ? drawsWhole - 1 : drawsWhole) << p.name;
        }
    }
}

TEST_F(Cover, AFillAtFullAlphaGivesTheColourItself) {
    // Over a soft red, a full-alpha fill must leave exactly its colour, alpha included.
    auto under = ColorLayer::create({200, 0, 0, 90}, 960, 640);
    auto over = ColorLayer::create({13, 115, 174, 255}, 300, 200);
    over->setPosition(10.5f, 20.25f);
    scene()->addChild(under);
    scene()->addChild(over);
    frames(1);
    EXPECT_EQ(screenPixel(100, 100), (Color4B{13, 115, 174, 255}));
    EXPECT_EQ(screenPixel(500, 500).r, screenPixel(600, 600).r);
}

// Full HD: pictures are scaled up to the window, the covering one composed onto its fill
// at the window's scale.
TEST(CoverFullHd, FramesAreTheSameWithAndWithoutLeavingOut) {
    TempDir dir;
    DirectorConfig config;
    config.width = 1920;
    config.height = 1080;
    ASSERT_TRUE(Director::instance().init(config));
    Director::instance().setDesignResolution(960, 640);
    FileUtils::instance().setDataDir(dir.path().string());
    const Placement placements[] = {
        {"overhanging every edge", {-100, -80}, 1.2f, true},
        {"at fractions of a unit", {-100.37f, -79.71f}, 1.2f, true},
        {"short of the right edge", {-100, -80}, 0.9f, false},
        {"wholly inside, short of every edge", {20, 20}, 0.3f, false},
    };
    {
        CoverFrames frames(dir.path().string(), false);
        for (const Placement& p : placements) {
            Image leftOut, whole;
            int drawsLeftOut = 0, drawsWhole = 0;
            frames.draw(p, leftOut, whole, drawsLeftOut, drawsWhole);
            EXPECT_EQ(differingPixels(leftOut, whole), 0) << p.name;
            EXPECT_EQ(drawsLeftOut, p.covers ? drawsWhole - 1 : drawsWhole) << p.name;
        }
    }
    Director::instance().shutdown();
}

}  // namespace
}  // namespace ct::test
