// Memory that comes back: no picture keeps a copy of its pixels in main memory, a lost
// picture comes back from its source, and what only a scene that left used goes with it.
#include <fstream>
#include <iterator>

#include "engine/core/Log.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "support/Headless.h"

namespace ct::test {
namespace {

class Memory : public HeadlessTest {
  protected:
    void picture(const std::string& name, Color4B colour) {
        ASSERT_TRUE(writePng(data_.file(name), 8, 8, [colour](int, int) { return colour; }));
    }
};

TEST_F(Memory, ALostPictureIsDecodedAgainFromItsFile) {
    picture("swap.png", {0, 255, 0, 255});
    RefPtr<Sprite> sprite = Sprite::create("swap.png");
    sprite->setPosition(100, 100);
    scene()->addChild(sprite);
    frames(1);
    EXPECT_EQ(screenPixel(100, 100), (Color4B{0, 255, 0, 255}));
    // Restored from the file, not from a copy in memory: a changed file shows.
    picture("swap.png", {255, 0, 255, 255});
    TextureCache::instance().restoreAll();  // as after SDL_RENDER_TARGETS_RESET / DEVICE_RESET
    frames(1);
    EXPECT_EQ(screenPixel(100, 100), (Color4B{255, 0, 255, 255}));
}

TEST_F(Memory, LeavingASceneLetsGoOfWhatOnlyItUsed) {
    picture("only.png", {255, 0, 0, 255});
    picture("shared.png", {0, 0, 255, 255});
    scene()->addChild(Sprite::create("only.png"));
    scene()->addChild(Sprite::create("shared.png"));
    frames(1);
    const std::size_t before = Texture::liveCount();
    RefPtr<Scene> next = Scene::create();
    next->addChild(Sprite::create("shared.png"));
    Director::instance().replaceScene(next);
    scene_ = nullptr;
    frames(1);
    TextureCache& cache = TextureCache::instance();
    EXPECT_EQ(cache.getTextureForKey("only.png"), nullptr);
    EXPECT_NE(cache.getTextureForKey("shared.png"), nullptr);
    EXPECT_EQ(Texture::liveCount(), before - 1);
    // Asked for again, it is read again.
    const int loads = cache.fileLoads();
    EXPECT_NE(cache.addImage("only.png"), nullptr);
    EXPECT_EQ(cache.fileLoads(), loads + 1);
}

TEST_F(Memory, NothingHoldsADroppedDrawingTarget) {
    const std::size_t before = Texture::liveCount();
    {
        RefPtr<RenderTexture> target = RenderTexture::create(64, 64);
        ASSERT_TRUE(target);
        EXPECT_EQ(Texture::liveCount(), before + 1);
        TextureCache::instance().restoreAll();
    }
    EXPECT_EQ(Texture::liveCount(), before);
}

TEST_F(Memory, ATargetIsDrawnAgainByItsOwner) {
    RefPtr<RenderTexture> target = RenderTexture::create(4, 4);
    ASSERT_TRUE(target);
    int redraws = 0;
    target->texture()->setRedraw([&](Texture& t) {
        ++redraws;
        EXPECT_EQ(&t, target->texture());
    });
    TextureCache::instance().restoreAll();
    EXPECT_EQ(redraws, 1);
}

TEST_F(Memory, APictureIsDecodedWhenFirstShown) {
    picture("later.png", {0, 0, 255, 255});
    // A picture file with a sound header and a broken body.
    {
        std::string bytes;
        {
            std::ifstream in(data_.file("later.png"), std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        bytes.resize(40);
        std::ofstream(data_.file("broken.png"), std::ios::binary) << bytes;
    }
    RefPtr<Sprite> later = Sprite::create("later.png");
    RefPtr<Sprite> broken = Sprite::create("broken.png");
    // Both have their size from the start.
    EXPECT_EQ(later->contentSize(), Size(8, 8));
    EXPECT_EQ(broken->contentSize(), Size(8, 8));
    later->setPosition(100, 100);
    broken->setPosition(200, 100);
    later->setOpacity(0);
    scene()->addChild(later);
    scene()->addChild(broken);
    LogCapture log;
    frames(1);
    EXPECT_TRUE(log.contains("picture 'broken.png' could not be decoded"));
    EXPECT_EQ(screenPixel(200, 100), (Color4B{0, 0, 0, 255}));  // draws nothing
    later->setOpacity(255);
    frames(1);
    EXPECT_EQ(screenPixel(100, 100), (Color4B{0, 0, 255, 255}));
}

TEST_F(Memory, APictureHeldPastTheRendererGoesWithoutTouchingIt) {
    // A sprite frame or label may outlive the renderer at shutdown (the frame cache is
    // emptied after it); its texture must not hand the freed renderer its copy back then.
    picture("kept.png", {0, 255, 0, 255});
    RefPtr<Sprite> sprite = Sprite::create("kept.png");
    scene()->addChild(sprite);
    frames(1);
    RefPtr<Texture> kept(sprite->texture());
    ASSERT_NE(kept->sdl(), nullptr);
    scene_ = nullptr;
    sprite = nullptr;
    Director::instance().shutdown();
    EXPECT_EQ(kept->sdl(), nullptr);
    kept = nullptr;  // the address checker sees any read of the renderer's freed memory
}

}  // namespace
}  // namespace ct::test
