// Route dots: a full pool (300 segments, 9,000 dots, all shown) drawn through the engine
// against the same dots drawn by a bare SDL_RenderCopyF loop on the same software renderer,
// and the cached dot layer in frames where the route did or did not change.
//
// RouteDotsPaired draws the three kinds of frame in turn inside every iteration, so a busy
// machine slows all of them alike; its counters are the ratios to read:
//   fresh_vs_raw        every dot drawn through the engine / the bare SDL loop
//   unchanged_vs_fresh  a frame in which the route stood still (cached) / drawing it afresh
// The single-kind benchmarks below it give the same frames one at a time, plus laying out
// all 300 segments before a frame, a walker passing a dot every frame, and a frame without dots.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "AllocationCounter.h"
#include "Classes/route/MarkerPool.h"
#include "engine/app/Director.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Scene.h"

namespace {

using namespace ct;

constexpr int kDotPixels = 24;

// A headless director, the dot picture in the sprite-frame cache, and two pools in a game
// layer with every segment laid out 305 units long (30 dots each) in 100 rows of 3: `pool`
// draws through its cache, `fresh` draws every dot every frame. Only one is visible at once.
struct FullRoute {
    RefPtr<Texture> dotTexture;
    RefPtr<Scene> scene;
    RefPtr<Node> gameLayer;
    MarkerPool pool;
    MarkerPool fresh;
    std::vector<SDL_FRect> rawRects;  // the rectangles the dots cover on screen (y down)

    FullRoute() {
        Director::instance().init(DirectorConfig{});
        SDL_Surface* s =
            SDL_CreateRGBSurfaceWithFormat(0, kDotPixels, kDotPixels, 32, SDL_PIXELFORMAT_ABGR8888);
        for (int y = 0; y < kDotPixels; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < kDotPixels; ++x) {
                const float d = std::hypot(float(x) - 11.5f, float(y) - 11.5f);
                const Uint8 alpha = d < 10 ? 255 : d < 12 ? Uint8(255 * (12 - d) / 2) : 0;
                row[x] = d < 8 ? SDL_MapRGBA(s->format, 255, 250, 235, 255)
                               : SDL_MapRGBA(s->format, 0x2b, 0x1d, 0x14, alpha);
            }
        }
        Image image;
        image.initWithSurface(s);
        dotTexture = Texture::createWithImage(image);
        SpriteFrameCache::instance().addSpriteFrame(SpriteFrame::create(dotTexture.get()).get(),
                                                    PngPath::kDotPicture);

        scene = Scene::create();
        gameLayer = Node::create();
        scene->addChild(gameLayer);
        for (MarkerPool* p : {&pool, &fresh}) {
            p->create(gameLayer.get(), {-32, -32, 1024, 704});
            layOut(*p);
        }
        fresh.dots()->setCaching(false);
        show(pool);
        for (int i = 0; i < MarkerPool::kSegments; ++i) {
            for (const Sprite* dot : pool[i]->dots) {
                const float size = float(kDotPixels) * dot->scale();
                rawRects.push_back(
                    {dot->position().x - size / 2, 640 - dot->position().y - size / 2, size, size});
            }
        }
        Director::instance().runWithScene(scene);
        Director::instance().drawFrame();  // first frame sorts and fills the cache
    }
    ~FullRoute() {
        scene = nullptr;
        gameLayer = nullptr;
        pool = MarkerPool();
        fresh = MarkerPool();
        SpriteFrameCache::instance().removeAll();
        dotTexture = nullptr;
        Director::instance().shutdown();
    }

    static void layOut(MarkerPool& p) {
        for (int i = 0; i < MarkerPool::kSegments; ++i) {
            const float x = 15 + float(i % 3) * 315;
            const float y = 10 + float(i / 3) * 6.2f;
            p[i]->setPos({x, y}, {x + 305, y});
        }
    }
    void show(MarkerPool& shown) {
        pool.dots()->setVisible(&shown == &pool);
        fresh.dots()->setVisible(&shown == &fresh);
    }
    void drawRaw() const {
        SDL_Renderer* renderer = Director::instance().renderer()->sdl();
        const SDL_Rect src{0, 0, kDotPixels, kDotPixels};
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        for (const SDL_FRect& r : rawRects) SDL_RenderCopyF(renderer, dotTexture->sdl(), &src, &r);
        SDL_RenderPresent(renderer);
    }
};

void reportAllocations(benchmark::State& state, long before) {
    state.counters["allocs_per_iter"] =
        benchmark::Counter(double(bench::allocationCount() - before) / double(state.iterations()));
}

void RouteDotsPaired(benchmark::State& state) {
    FullRoute route;
    using Clock = std::chrono::steady_clock;
    double unchanged = 0, fresh = 0, raw = 0;
    const long before = bench::allocationCount();
    for (auto _ : state) {
        route.show(route.pool);
        const auto t0 = Clock::now();
        Director::instance().drawFrame();
        const auto t1 = Clock::now();
        route.show(route.fresh);
        Director::instance().drawFrame();
        const auto t2 = Clock::now();
        route.drawRaw();
        const auto t3 = Clock::now();
        unchanged += std::chrono::duration<double>(t1 - t0).count();
        fresh += std::chrono::duration<double>(t2 - t1).count();
        raw += std::chrono::duration<double>(t3 - t2).count();
    }
    reportAllocations(state, before);
    state.counters["fresh_vs_raw"] = fresh / raw;
    state.counters["unchanged_vs_fresh"] = unchanged / fresh;
    state.counters["cache_redraws"] = route.pool.dots()->redraws() - 1;
}

void RouteDotsEngineFresh(benchmark::State& state) {
    FullRoute route;
    route.show(route.fresh);
    Director::instance().drawFrame();
    const long before = bench::allocationCount();
    for (auto _ : state) Director::instance().drawFrame();
    reportAllocations(state, before);
}

void RouteDotsRawSdl(benchmark::State& state) {
    FullRoute route;
    for (auto _ : state) route.drawRaw();
    state.counters["dots"] = double(route.rawRects.size());
}

void RouteDotsEngineUnchanged(benchmark::State& state) {
    FullRoute route;
    const long before = bench::allocationCount();
    for (auto _ : state) Director::instance().drawFrame();
    reportAllocations(state, before);
    state.counters["cache_redraws"] = route.pool.dots()->redraws() - 1;
}

// All 300 segments cleaned and laid out again before every frame: the whole cache redrawn.
void RouteDotsEngineLaidOut(benchmark::State& state) {
    FullRoute route;
    const long before = bench::allocationCount();
    for (auto _ : state) {
        route.pool.cleanAll();
        FullRoute::layOut(route.pool);
        Director::instance().drawFrame();
    }
    reportAllocations(state, before);
}

// A walker passing a dot on every frame: the cache is redrawn around that dot only.
void RouteDotsEngineWalking(benchmark::State& state) {
    FullRoute route;
    int segment = 0, dot = 0;
    const long before = bench::allocationCount();
    for (auto _ : state) {
        PngPath& walked = *route.pool[segment];
        walked.checkPos(walked.dots[std::size_t(dot)]->position());
        if (++dot == PngPath::kDots) {
            dot = 0;
            if (++segment == MarkerPool::kSegments) {
                segment = 0;
                FullRoute::layOut(route.pool);
            }
        }
        Director::instance().drawFrame();
    }
    reportAllocations(state, before);
}

// The walker eating dots at the tail of the route while the finger lays out its head, on
// every frame: two small places change, far apart (the last segment and the first).
void RouteDotsEngineTailAndHead(benchmark::State& state) {
    FullRoute route;
    int dot = 0;
    PngPath& tail = *route.pool[0];
    PngPath& head = *route.pool[MarkerPool::kSegments - 1];
    const Vec2 from = head.from, to = head.to;
    const long before = bench::allocationCount();
    for (auto _ : state) {
        tail.checkPos(tail.dots[std::size_t(dot)]->position());
        if (++dot == PngPath::kDots) {
            dot = 0;
            tail.setPos(tail.from, tail.to);
        }
        head.setPos(from, {to.x - float(dot % 2) * 10, to.y});  // the head moves back and forth
        Director::instance().drawFrame();
    }
    reportAllocations(state, before);
    state.counters["dots_last_redraw"] = route.pool.dots()->lastRedrawDots();
}

// The same frame without the dots: what every frame costs anyway (clearing, presenting).
void RouteDotsEmptyFrame(benchmark::State& state) {
    FullRoute route;
    route.pool.dots()->setVisible(false);
    for (auto _ : state) Director::instance().drawFrame();
}

// Laying out and consuming a whole pool, without drawing: must not allocate.
void RouteDotsLayoutAndConsume(benchmark::State& state) {
    FullRoute route;
    const long before = bench::allocationCount();
    for (auto _ : state) {
        FullRoute::layOut(route.pool);
        for (int i = 0; i < MarkerPool::kSegments; ++i) {
            PngPath& segment = *route.pool[i];
            for (int d = 0; d < PngPath::kDots; d += 3)
                segment.checkPos(segment.dots[std::size_t(d)]->position());
            segment.removeBigOne();
            segment.clean();
        }
    }
    reportAllocations(state, before);
}

BENCHMARK(RouteDotsPaired)->Unit(benchmark::kMillisecond);
BENCHMARK(RouteDotsEngineFresh)->Unit(benchmark::kMillisecond);
BENCHMARK(RouteDotsRawSdl)->Unit(benchmark::kMillisecond);
BENCHMARK(RouteDotsEngineUnchanged)->Unit(benchmark::kMillisecond);
BENCHMARK(RouteDotsEngineLaidOut)->Unit(benchmark::kMillisecond);
BENCHMARK(RouteDotsEngineWalking)->Unit(benchmark::kMillisecond);
BENCHMARK(RouteDotsEngineTailAndHead)->Unit(benchmark::kMillisecond);
BENCHMARK(RouteDotsEmptyFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(RouteDotsLayoutAndConsume)->Unit(benchmark::kMicrosecond);

}  // namespace
