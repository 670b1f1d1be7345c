// Sprite drawing through the engine against the same quads drawn by a bare
// SDL_RenderCopy loop on the same software renderer, in one run.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <random>

#include "AllocationCounter.h"
#include "engine/app/Director.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scene/Scene.h"

namespace {

using namespace ct;

// One picture to copy: src is in sheet pixels, dst in window pixels with y down, so both can go to
// SDL_RenderCopy unchanged.
struct Quad {
    SDL_Rect src;
    SDL_Rect dst;
};

// A 512 x 512 sheet of 64 x 64 pictures with soft alpha edges, and N random placements.
struct SpriteField {
    RefPtr<Texture> sheet;
    std::vector<Quad> quads;

    // Starts the Director before making the sheet, and the destructor undoes this in reverse
    // order.
    explicit SpriteField(int n) {
        DirectorConfig config;
        Director::instance().init(config);
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 512, 512, 32, SDL_PIXELFORMAT_ABGR8888);
        for (int y = 0; y < 512; ++y) {
            // The pitch counts bytes, so the row offset is added to a byte pointer before the cast
            // to 32-bit pixels.
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < 512; ++x) {
                const int dx = x % 64 - 32, dy = y % 64 - 32;
                // Opaque at a cell's centre and clear at its rim: dx = -32, dy = 0 gives 255 -
                // 1024 / 4 = -1. Without the clamp to 0, the Uint8 cast would wrap that to 255.
                const int alpha = std::max(0, 255 - (dx * dx + dy * dy) / 4);
                row[x] = SDL_MapRGBA(s->format, Uint8(x), Uint8(y), Uint8(x ^ y), Uint8(alpha));
            }
        }
        Image image;
        image.initWithSurface(s);
        sheet = Texture::createWithImage(image);
        // The fixed seed gives both benchmarks the same quads for the same n.
        std::mt19937 random(42);
        for (int i = 0; i < n; ++i) {
            const int frame = int(random() % 64);
            // Frame 19 is column 3, row 2, so its corner is at (192, 128).
            const SDL_Rect src{(frame % 8) * 64, (frame / 8) * 64, 64, 64};
            // x runs from -32 to 927 and y from -32 to 607, so some quads are cut by the window's
            // edges.
            const SDL_Rect dst{int(random() % 960) - 32, int(random() % 640) - 32, 64, 64};
            quads.push_back({src, dst});
        }
    }
    ~SpriteField() {
        // Members are destroyed only after this body, so the texture must be dropped by hand to go
        // before the shutdown.
        sheet = nullptr;
        Director::instance().shutdown();
    }
};

void EngineSprites(benchmark::State& state) {
    SpriteField field(int(state.range(0)));
    Director& director = Director::instance();
    RefPtr<Scene> scene = Scene::create();
    for (const Quad& q : field.quads) {
        RefPtr<SpriteFrame> frame = SpriteFrame::create(
            field.sheet.get(), {float(q.src.x), float(q.src.y), 64, 64}, false, {}, {64, 64});
        RefPtr<Sprite> sprite = Sprite::createWithSpriteFrame(frame.get());
        // With the anchor at the lower left corner, dst.y = 100 becomes a position of 640 - 100 -
        // 64 = 476.
        sprite->setAnchorPoint({0, 0});
        // Same pixels as the raw loop: dst is in window rows (y down).
        sprite->setPosition(float(q.dst.x), float(640 - q.dst.y - 64));
        scene->addChild(sprite);
    }
    director.runWithScene(scene);
    director.drawFrame();  // first frame sorts and warms up
    // Read after the first frame, so building the scene and warming up stay out of the count.
    const long before = bench::allocationCount();
    for (auto _ : state) director.drawFrame();
    state.counters["allocs_per_frame"] =
        benchmark::Counter(double(bench::allocationCount() - before) / double(state.iterations()));
}

// The hand-written loop the engine is measured against.
__attribute__((noinline)) void drawRawFrame(SDL_Renderer* renderer, SDL_Texture* texture,
                                            const std::vector<Quad>& quads) {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    for (const Quad& q : quads) SDL_RenderCopy(renderer, texture, &q.src, &q.dst);
    SDL_RenderPresent(renderer);
}

void RawSdlSprites(benchmark::State& state) {
    SpriteField field(int(state.range(0)));
    SDL_Renderer* renderer = Director::instance().renderer()->sdl();
    SDL_Texture* texture = field.sheet->sdl();
    for (auto _ : state) drawRawFrame(renderer, texture, field.quads);
}

BENCHMARK(EngineSprites)->Arg(1000)->Arg(9000)->Unit(benchmark::kMillisecond);
BENCHMARK(RawSdlSprites)->Arg(1000)->Arg(9000)->Unit(benchmark::kMillisecond);

}  // namespace
