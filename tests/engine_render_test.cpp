// Drawing: transforms checked on the pixels of rendered frames, z-order, render
// textures, the texture cache and sheet frames.
#include <fstream>

#include "engine/core/AssetStats.h"
#include "engine/core/Log.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "support/Headless.h"

namespace ct::test {
namespace {

constexpr Color4B kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kGreen{0, 255, 0, 255},
    kWhite{255, 255, 255, 255};

// Allows a difference of up to 7 in each channel, so small rounding in blending or filtering does
// not fail a test. The channels widen to int before the subtraction, so a negative difference does
// not wrap.
bool near(Color4B a, Color4B b) {
    return std::abs(a.r - b.r) < 8 && std::abs(a.g - b.g) < 8 && std::abs(a.b - b.b) < 8 &&
           std::abs(a.a - b.a) < 8;
}

class Render : public HeadlessTest {
  protected:
    // Written anew for each test. Picture rows count from the top while design y counts upwards,
    // so the green rows 0 to 3 show at the upper edge of an upright sprite.
    void SetUp() override {
        HeadlessTest::SetUp();
        // 40 x 20: left half red, right half blue, and a green top row strip (y < 4).
        ASSERT_TRUE(writePng(data_.file("quad.png"), 40, 20, [](int x, int y) {
            if (y < 4) return kGreen;
            return x < 20 ? kRed : kBlue;
        }));
    }
};

// The sprite is 40 x 20, so its green strip lies 6 to 10 above the centre and a probe at 9 falls
// inside it. A clockwise quarter turn takes (-10, 0) to (0, 10) and (0, 9) to (9, 0). The last
// case fixes the order of flip and turn: flipping first puts the strip at (0, -9), which the turn
// takes to (-9, 0); turning first would leave it on the right.
TEST_F(Render, AnchorRotationAndFlipLandOnTheRightPixels) {
    struct Case {
        const char* name;
        float rotation;
        bool flipX, flipY;
        Vec2 probe;  // design point relative to the sprite's position (its centre)
        Color4B expected;
    };
    // Sprite centred at (480, 320); unrotated: red left, blue right, green on top.
    const Case cases[] = {
        {"plain left", 0, false, false, {-10, 0}, kRed},
        {"plain right", 0, false, false, {10, 0}, kBlue},
        {"plain top", 0, false, false, {0, 9}, kGreen},
        {"flipX left", 0, true, false, {-10, 0}, kBlue},
        {"flipY bottom", 0, false, true, {0, -9}, kGreen},
        {"rot 90 cw: left half goes up", 90, false, false, {0, 10}, kRed},
        {"rot 90 cw: top strip goes right", 90, false, false, {9, 0}, kGreen},
        {"rot 180: left half goes right", 180, false, false, {10, 0}, kRed},
        {"rot 270: top strip goes left", 270, false, false, {-9, 0}, kGreen},
        {"rot 90 + flipY: top strip goes left", 90, false, true, {-9, 0}, kGreen},
    };
    for (const Case& c : cases) {
        // A sprite left from an earlier case could show where the new one does not reach, since a
        // quarter turn changes the box from 40 x 20 to 20 x 40.
        scene()->removeAllChildren();
        RefPtr<Sprite> sprite = Sprite::create("quad.png");
        sprite->setPosition(480, 320);
        sprite->setRotation(c.rotation);
        sprite->setFlippedX(c.flipX);
        sprite->setFlippedY(c.flipY);
        scene()->addChild(sprite);
        frames(1);
        EXPECT_TRUE(near(screenPixel(480 + c.probe.x, 320 + c.probe.y), c.expected)) << c.name;
    }
}

// With its anchor at the lower left corner and doubled, the sprite covers x 100 to 180 and y 100
// to 140. Its green strip grows to 8 high, from y 132 to 140. The probes at x 178 and 182 stand on
// either side of the right edge, so a wrong scale or anchor fails one of them.
TEST_F(Render, AnchorPlacesTheBoxAndScaleStretchesIt) {
    RefPtr<Sprite> sprite = Sprite::create("quad.png");
    sprite->setAnchorPoint({0, 0});
    sprite->setPosition(100, 100);
    sprite->setScale(2);
    scene()->addChild(sprite);
    frames(1);
    EXPECT_TRUE(near(screenPixel(101, 101), kRed));
    EXPECT_TRUE(near(screenPixel(178, 101), kBlue));
    EXPECT_TRUE(near(screenPixel(101, 138), kGreen));
    EXPECT_TRUE(near(screenPixel(182, 101), {0, 0, 0, 255}));
}

TEST_F(Render, EqualZKeepsArrivalOrderAndReorderingSorts) {
    // Each square is opaque and at the same place, so the pixel at (50, 50) names the one drawn
    // last.
    auto square = [&](const char* file, Color4B c, int z) {
        writePng(data_.file(file), 10, 10, [c](int, int) { return c; });
        RefPtr<Sprite> s = Sprite::create(file);
        s->setPosition(50, 50);
        scene()->addChild(s, z);
        return s;
    };
    // The returned handle is dropped here; the scene's own reference keeps the square alive.
    square("a.png", kRed, 1);
    RefPtr<Sprite> b = square("b.png", kBlue, 1);
    square("c.png", kGreen, 0);
    frames(1);
    EXPECT_TRUE(near(screenPixel(50, 50), kBlue));  // later arrival among equals wins
    // The change is made on a child already in the scene, so the next frame has to put the
    // children in order again. Whichever of b and c comes first at z 0, a is now drawn over both.
    b->setLocalZOrder(0);
    frames(1);
    EXPECT_TRUE(near(screenPixel(50, 50), kRed));  // now the only one at z 1
}

// Position, rotation, scale and anchor all differ from their defaults on the way up, so leaving
// one out or applying them in the wrong order moves the result.
TEST_F(Render, CoordinateConversionRoundTrips) {
    RefPtr<Node> parent = Node::create();
    parent->setPosition(100, 50);
    parent->setRotation(90);
    parent->setScale(2);
    RefPtr<Node> child = Node::create();
    child->setContentSize({10, 10});
    child->setAnchorPoint({0.5f, 0.5f});
    child->setPosition(10, 0);
    parent->addChild(child);
    scene()->addChild(parent);
    // The child's centre: (10, 0) in the parent, turned a quarter clockwise, doubled.
    const Vec2 world = child->convertToWorldSpace({5, 5});
    // Node point (5, 5) is the anchor and so sits at (10, 0) in the parent. Doubled it is (20, 0),
    // turned clockwise (0, -20), and moved by (100, 50) it is (100, 30).
    EXPECT_NEAR(world.x, 100, 1e-3);
    EXPECT_NEAR(world.y, 30, 1e-3);
    // The inverse must undo the parent's transform as well as the child's, giving the starting
    // point back.
    const Vec2 back = child->convertToNodeSpace(world);
    EXPECT_NEAR(back.x, 5, 1e-3);
    EXPECT_NEAR(back.y, 5, 1e-3);
}

TEST_F(Render, FixedHeightDesignResolution) {
    Director& director = Director::instance();
    // The window size is given at init, so the director is shut down and started again with the
    // wider window.
    director.shutdown();
    DirectorConfig wide;
    wide.width = 1920;
    wide.height = 1080;
    ASSERT_TRUE(director.init(wide));
    // Only the height of 640 is kept. The width follows the window's shape: 640 * 1920 / 1080 =
    // 1137.78, not the 960 asked for.
    director.setDesignResolution(960, 640);
    EXPECT_FLOAT_EQ(director.winSize().height, 640);
    EXPECT_NEAR(director.winSize().width, 1137.78f, 0.01f);
    // Window y counts down from the top and design y counts up from the bottom, so window y 0
    // becomes design y 640.
    const Vec2 topRight = director.windowToDesign(1920, 0);
    EXPECT_NEAR(topRight.x, 1137.78f, 0.01f);
    EXPECT_NEAR(topRight.y, 640, 1e-3);
    // The restarted director needs a scene of its own. The fixture's handle is replaced too, so
    // that it and the director refer to the same scene.
    scene_ = Scene::create();
    director.runWithScene(scene_);
}

// Checks both ways out of a target, reading its pixels and showing it as a sprite, since either
// one could come out upside down on its own.
TEST_F(Render, RenderTextureReadsAndShowsUpright) {
    RefPtr<RenderTexture> target = RenderTexture::create(40, 20);
    ASSERT_TRUE(target);
    RefPtr<Sprite> sprite = Sprite::create("quad.png");
    sprite->setAnchorPoint({0, 0});
    target->begin();
    // The sprite is in no scene and is drawn by hand. The calls must stand between begin and end
    // to land in the target, and the lower left anchor makes the 40 x 20 picture fill it exactly.
    sprite->visit(*Director::instance().renderer());
    target->end();

    Image pixels;
    ASSERT_TRUE(target->readPixels(pixels));  // turned the right way up
    EXPECT_TRUE(near(pixelAt(pixels, 5, 1), kGreen));
    EXPECT_TRUE(near(pixelAt(pixels, 5, 10), kRed));
    EXPECT_TRUE(near(pixelAt(pixels, 35, 10), kBlue));

    RefPtr<Sprite> shown = target->sprite();
    shown->setPosition(200, 200);
    scene()->addChild(shown);
    frames(1);
    // The target's sprite stands with its lower left corner on its position, covering x 200 to 240
    // and y 200 to 220. Design y 218 therefore lies in the strip from 216 to 220; a centred sprite
    // would end at y 210.
    EXPECT_TRUE(near(screenPixel(205, 218), kGreen));
    EXPECT_TRUE(near(screenPixel(205, 205), kRed));
}

TEST_F(Render, TextureCacheSharesOneTexture) {
    TextureCache& cache = TextureCache::instance();
    // The cache is shared, so the test counts the loads it adds and does not expect a fixed total.
    const int before = cache.fileLoads();
    RefPtr<Sprite> a = Sprite::create("quad.png");
    RefPtr<Sprite> b = Sprite::create("quad.png");
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(a->texture(), b->texture());
    EXPECT_EQ(cache.fileLoads(), before + 1);
}

// A picture that fails still gives a sprite, with a size of zero, so callers can place it and add
// it to a scene without checking for null.
TEST_F(Render, MissingOrBrokenPictureDrawsNothingAndIsReported) {
    std::ofstream(data_.file("broken.png")) << "not a picture";
    // Empties the list so that the count at the end holds only this test's two names.
    clearMissingAssets();
    LogCapture log;
    for (const char* name : {"nowhere.png", "broken.png"}) {
        RefPtr<Sprite> sprite = Sprite::create(name);
        EXPECT_EQ(sprite->contentSize(), Size{}) << name;
        EXPECT_TRUE(log.contains(name)) << name;
        scene()->addChild(sprite);
    }
    frames(1);
    // Counted after a frame has been drawn: showing the two sprites must not report either picture
    // again.
    EXPECT_EQ(missingAssets().size(), 2u);
}

// A 2-frame sheet: "wide.png" (trimmed, stored plainly) and "tall.png" (stored a
// quarter turn clockwise). Frames drawn through the cache must match their sources.
TEST_F(Render, SheetFramesRotatedAndTrimmed) {
    // Sheet 32 x 16. wide: 12 x 6 region at (0,0), original 16 x 10, offset (1, -1).
    // tall: shown 6 x 12 (left half red, right half blue), stored 12 x 6 at (16, 0).
    ASSERT_TRUE(writePng(data_.file("sheet.png"), 32, 16, [](int x, int y) {
        // The two filled regions are the two frames. Everything else is transparent, so a frame
        // cut from the wrong place shows the background.
        if (x < 12 && y < 6) return kGreen;
        if (x >= 16 && x < 28 && y < 6)
            return y < 3 ? kRed : kBlue;  // turned clockwise: shown left -> stored top
        return Color4B{0, 0, 0, 0};
    }));
    // The plist gives the turned frame by its shown size, {6,12}, although it takes up 12 x 6
    // pixels of the sheet. The reader has to swap the two sides when it cuts the region out.
    std::ofstream(data_.file("sheet.plist")) << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>frames</key><dict>
  <key>wide.png</key><dict>
    <key>frame</key><string>{{0,0},{12,6}}</string><key>offset</key><string>{1,-1}</string>
    <key>rotated</key><false/><key>sourceColorRect</key><string>{{3,3},{12,6}}</string>
    <key>sourceSize</key><string>{16,10}</string></dict>
  <key>tall.png</key><dict>
    <key>frame</key><string>{{16,0},{6,12}}</string><key>offset</key><string>{0,0}</string>
    <key>rotated</key><true/><key>sourceColorRect</key><string>{{0,0},{6,12}}</string>
    <key>sourceSize</key><string>{6,12}</string></dict>
</dict>
<key>metadata</key><dict><key>format</key><integer>2</integer>
  <key>textureFileName</key><string>sheet.png</string><key>size</key><string>{32,16}</string></dict>
</dict></plist>)";
    ASSERT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile("sheet.plist"));

    RefPtr<Sprite> wide = Sprite::createWithSpriteFrameName("wide.png");
    // The content size is the untrimmed 16 x 10, not the stored 12 x 6, so trimming a picture does
    // not move what is laid out around it.
    EXPECT_EQ(wide->contentSize(), Size(16, 10));
    wide->setAnchorPoint({0, 0});
    wide->setPosition(100, 100);
    RefPtr<Sprite> tall = Sprite::createWithSpriteFrameName("tall.png");
    EXPECT_EQ(tall->contentSize(), Size(6, 12));
    tall->setAnchorPoint({0, 0});
    tall->setPosition(300, 100);
    scene()->addChild(wide);
    scene()->addChild(tall);
    frames(1);
    // Trimmed box: x from 2 + 1 = 3 to 15, y from 2 - 1 = 1 to 7 (y up).
    EXPECT_TRUE(near(screenPixel(103.5f, 101.5f), kGreen));
    EXPECT_TRUE(near(screenPixel(114.5f, 106.5f), kGreen));
    // At 2.5 this is just left of the trimmed box, which starts at 3. The next probe, at 7.5, is
    // just above its upper edge at 7.
    EXPECT_FALSE(near(screenPixel(102.5f, 104.5f), kGreen));
    EXPECT_FALSE(near(screenPixel(103.5f, 107.5f), kGreen));
    // The rotated frame shows upright: red on its left, blue on its right, full height.
    EXPECT_TRUE(near(screenPixel(301.5f, 101.5f), kRed));
    // Drawn without being turned back, the frame would be only 6 high and this point, 10.5 up,
    // would be empty.
    EXPECT_TRUE(near(screenPixel(301.5f, 110.5f), kRed));
    EXPECT_TRUE(near(screenPixel(304.5f, 106.5f), kBlue));
}

// The first sheet is cut off in the middle of its XML. The second parses and names a picture that
// exists, so it gets as far as the size check, where a 99 x 99 frame does not fit into 40 x 20.
TEST_F(Render, MalformedSheetIsRefusedWithItsReason) {
    std::ofstream(data_.file("bad.plist")) << "<plist><dict><key>frames</key>";
    std::ofstream(data_.file("outside.plist")) << R"(<plist><dict><key>frames</key><dict>
      <key>x.png</key><dict><key>frame</key><string>{{0,0},{99,99}}</string><key>offset</key><string>{0,0}</string>
      <key>rotated</key><false/><key>sourceSize</key><string>{99,99}</string></dict></dict>
      <key>metadata</key><dict><key>textureFileName</key><string>quad.png</string></dict></dict></plist>)";
    LogCapture log;
    EXPECT_FALSE(SpriteFrameCache::instance().addSpriteFramesWithFile("bad.plist"));
    EXPECT_TRUE(log.contains("bad.plist"));
    EXPECT_FALSE(SpriteFrameCache::instance().addSpriteFramesWithFile("outside.plist"));
    EXPECT_TRUE(log.contains("outside the picture"));
    // A refused sheet must leave none of its frames behind to be found by name.
    EXPECT_EQ(SpriteFrameCache::instance().findSpriteFrame("x.png"), nullptr);
}

TEST_F(Render, OpacityAndTintModulateTheDraw) {
    writePng(data_.file("white.png"), 10, 10, [](int, int) { return kWhite; });
    RefPtr<Sprite> sprite = Sprite::create("white.png");
    sprite->setPosition(50, 50);
    sprite->setColor({255, 0, 0});
    sprite->setOpacity(128);
    scene()->addChild(sprite);
    frames(1);
    const Color4B p = screenPixel(50, 50);
    // White tinted red at opacity 128 over black gives 255 * 128 / 255 = 128 in red and nothing in
    // green. The margin of 3 leaves room for rounding.
    EXPECT_NEAR(p.r, 128, 3);
    EXPECT_NEAR(p.g, 0, 3);
}

}  // namespace
}  // namespace ct::test
