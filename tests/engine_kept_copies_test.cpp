// Scaled, turned and mirrored copies on the software renderer are drawn from copies kept from
// frame to frame instead of SDL's own paths, which make temporary pictures at every draw. Both
// must give the same pixels, at the design size and at full HD (where every copy is scaled),
// wholly on the screen and reaching past its edges.
#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "support/Headless.h"

namespace ct::test {
namespace {

struct Pose {
    Vec2 at;
    bool flipX, flipY;
    float rotation, scale;
    std::uint8_t opacity;
    bool fromSheet;  // a region of a sheet, or a picture of its own
};

// Every way of drawing, at fractional places, and each again overhanging a screen edge.
const Pose kPoses[] = {
    {{100.3f, 440.6f}, true, false, 0, 1, 255, true},
    {{220.5f, 440.2f}, false, false, 90, 1, 255, true},
    {{340.7f, 440.9f}, false, false, 180, 1.3f, 255, true},
    {{460.2f, 440.1f}, true, false, 270, 0.9f, 255, true},
    {{580.4f, 440.5f}, true, false, 0, 1.06f, 255, false},
    {{700.6f, 440.3f}, false, true, 90, 0.94f, 200, false},
    {{820.1f, 440.8f}, false, false, 0, 1.17f, 128, true},
    {{100.9f, 200.4f}, false, false, 0, 1.5f, 255, false},
    {{3.2f, 300.5f}, true, false, 0, 1.2f, 255, true},
    {{2.5f, 100.5f}, false, false, 0, 1.6f, 255, false},
    {{500.5f, 636.2f}, false, false, 90, 1.1f, 255, true},
    {{300.4f, 2.7f}, true, false, 180, 0.8f, 180, false},
};

TEST(KeptCopies, DrawTheSamePixelsAsTheRenderersOwnPaths) {
    struct Size2 {
        int width, height;
    };
    for (const Size2 size : {Size2{960, 640}, Size2{1920, 1080}}) {
        TempDir dir;
        DirectorConfig config;
        config.width = size.width;
        config.height = size.height;
        ASSERT_TRUE(Director::instance().init(config));
        Director::instance().setDesignResolution(960, 640);
        FileUtils::instance().setDataDir(dir.path().string());
        // Soft, uneven alpha, so that every blend and every sampled pixel shows.
        auto pattern = [](int x, int y) -> Color4B {
            return {std::uint8_t(x * 5), std::uint8_t(y * 7), std::uint8_t(x * y),
                    std::uint8_t(70 + (x * 13 + y * 7) % 186)};
        };
        ASSERT_TRUE(writePng(dir.file("sheet.png"), 64, 48, pattern));
        ASSERT_TRUE(writePng(dir.file("own.png"), 27, 19, pattern));
        Texture* sheet = TextureCache::instance().addImage("sheet.png");
        Texture* own = TextureCache::instance().addImage("own.png");
        ASSERT_TRUE(sheet && own);
        RefPtr<SpriteFrame> region = SpriteFrame::create(sheet, {30, 11, 23, 17}, false, {}, {23, 17});
        RefPtr<SpriteFrame> whole = SpriteFrame::create(own);

        RefPtr<Scene> scene = Scene::create();
        scene->addChild(ColorLayer::create({40, 90, 30, 255}, 1200, 640));
        std::vector<RefPtr<Sprite>> sprites;
        for (const Pose& p : kPoses) {
            RefPtr<Sprite> sprite = Sprite::createWithSpriteFrame(p.fromSheet ? region.get() : whole.get());
            sprite->setPosition(p.at.x, p.at.y);
            sprite->setFlippedX(p.flipX);
            sprite->setFlippedY(p.flipY);
            sprite->setRotation(p.rotation);
            sprite->setScale(p.scale);
            sprite->setOpacity(p.opacity);
            scene->addChild(sprite);
            sprites.push_back(sprite);
        }
        Director& director = Director::instance();
        director.runWithScene(scene);
        const std::string at = std::to_string(size.width) + "x" + std::to_string(size.height);
        // A few frames of pulsing sizes: copies are made, then drawn again as kept.
        for (int frame = 0; frame < 4; ++frame) {
            for (std::size_t i = 0; i < sprites.size(); ++i) {
                sprites[i]->setScale(kPoses[i].scale * (1.0f + 0.03f * float((frame + int(i)) % 3)));
            }
            Image own_paths, kept;
            director.renderer()->setKeptCopies(false);
            director.stepFrame();
            ASSERT_TRUE(director.readScreen(own_paths));
            director.renderer()->setKeptCopies(true);
            director.stepFrame();
            ASSERT_TRUE(director.readScreen(kept));
            director.stepFrame();  // and once more, from what was kept
            Image again;
            ASSERT_TRUE(director.readScreen(again));
            EXPECT_EQ(differingPixels(kept, own_paths), 0) << at << " frame " << frame;
            EXPECT_EQ(differingPixels(again, own_paths), 0) << at << " frame " << frame << ", drawn again";
        }
        scene = nullptr;
        sprites.clear();
        region = nullptr;
        whole = nullptr;
        SpriteFrameCache::instance().removeAll();
        director.shutdown();
    }
}

}  // namespace
}  // namespace ct::test
