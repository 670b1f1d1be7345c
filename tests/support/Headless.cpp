/*
 * Gives each test a running scene on a headless director and reads back the pixels that were
 * drawn. A probe goes from screenPixel, which keeps one screen read per frame count, to pixelAt,
 * which decodes a single pixel. SetUp has to succeed before frames are stepped or probed, because
 * both use the director it initialises.
 */
#include "support/Headless.h"

#include <cmath>
#include <random>

#include "engine/core/Log.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

namespace ct::test {

TempDir::TempDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() /
            ("crumbtrail-test-" + std::to_string(rd()) + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path_);
}

// The error code overload keeps a failed removal from throwing, which would terminate the process
// from a destructor.
TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

Color4B pixelAt(const Image& image, int x, int y) {
    SDL_Surface* s = image.surface();
    if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return {0, 0, 0, 0};
    // The pitch counts bytes, so the row is found on a byte pointer before indexing whole 32-bit
    // pixels.
    const Uint32 value =
        reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch)[x];
    Color4B c;
    SDL_GetRGBA(value, s->format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

int differingPixels(const Image& a, const Image& b) {
    if (a.width() != b.width() || a.height() != b.height()) return -1;
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) count += !(pixelAt(a, x, y) == pixelAt(b, x, y));
    }
    return count;
}

void HeadlessTest::SetUp() {
    DirectorConfig config;
    config.headless = true;
    ASSERT_TRUE(Director::instance().init(config));
    FileUtils::instance().setDataDir(data_.path().string());
    scene_ = Scene::create();
    Director::instance().runWithScene(scene_);
}

void HeadlessTest::TearDown() {
    SpriteFrameCache::instance().removeAll();
    scene_ = nullptr;
    Director::instance().shutdown();
}

void HeadlessTest::frames(int n) {
    for (int i = 0; i < n; ++i) Director::instance().stepFrame();
}

Color4B HeadlessTest::screenPixel(float x, float y) {
    // Read the frame once per drawn frame; probes then come from memory.
    if (screenFrame_ != Director::instance().frames()) {
        EXPECT_TRUE(Director::instance().readScreen(screen_));
        screenFrame_ = Director::instance().frames();
    }
    // Design row [k, k + 1) is pixel row 639 - k.
    return pixelAt(screen_, int(std::floor(x)), 639 - int(std::floor(y)));
}

}  // namespace ct::test
