#pragma once
// Test fixtures: a headless director at 960 x 640 with a scratch data directory, plus
// helpers to make pictures and read pixels.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <string>

#include "engine/app/Director.h"
#include "engine/files/FileUtils.h"
#include "engine/render/Texture.h"
#include "engine/scene/Scene.h"

namespace ct::test {

// A fresh temporary directory, removed when the object dies.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

// Writes a w x h PNG filled by `pixel(x, y)` (y = 0 is the top row).
template <class F>
bool writePng(const std::string& path, int w, int h, F pixel) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
    if (!s) return false;
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < w; ++x) {
            const Color4B c = pixel(x, y);
            row[x] = SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a);
        }
    }
    const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

inline Color4B solid(Color4B c) {
    return c;
}

// RGBA at (x, y) of an image, y = 0 the top row.
Color4B pixelAt(const Image& image, int x, int y);
// How many pixels of two frames differ; -1 when their sizes differ.
int differingPixels(const Image& a, const Image& b);

class HeadlessTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The scene the test draws; running from SetUp on.
    Scene* scene() const { return scene_.get(); }
    // Steps n frames (update, scene change, draw).
    void frames(int n);
    // The last drawn frame's pixel at design (x, y), y up.
    Color4B screenPixel(float x, float y);

    TempDir data_;
    RefPtr<Scene> scene_;
    Image screen_;
    std::uint64_t screenFrame_ = ~0ull;
};

}  // namespace ct::test
