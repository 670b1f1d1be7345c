// Frames as the player gets them: the level's scene run through the windowed backend on SDL's
// dummy video driver (every frame drawn and presented), playing the level's winning replay,
// against the least a hand-written SDL program needs for the same screen, paired frame by
// frame in one run so a busy machine slows both alike.
//   WindowLevel     every frame after the first second against one opaque copy of the visible
//                   room, already at the screen's scale (ARGB8888), and a present;
//                   allocations counted on the thread that draws.
//   WindowSpotlight the start spotlight's frames against the same level's frames once it has
//                   gone (the mouse standing, nothing drawn by the player).
// Counters: *_vs_* are ratios of summed thread CPU time; *_wall_* of wall-clock time;
// max_frame_ms is the slowest frame after the first second by the wall clock.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "Callgrind.h"
#include "Classes/play/GameScene.h"
#include "Classes/play/ReplayPlayer.h"
#include "LevelView.h"
#include "engine/app/Director.h"
#include "engine/core/Clock.h"
#include "engine/core/Frame.h"
#include "engine/core/Random.h"
#include "engine/render/Renderer.h"

namespace {

using namespace ct;

struct Size2 {
    int width, height;
};
constexpr Size2 kSizes[] = {{960, 640}, {1920, 1080}};

constexpr int kFirstSecond = 60;
constexpr int kMeasuredFrames = 600;

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Time of one call by both clocks.
struct Timed {
    double cpu = 0, wall = 0;
    template <class F>
    void add(F&& f, double* wallOut = nullptr) {
        const double c0 = threadSeconds(), w0 = wallSeconds();
        f();
        const double w = wallSeconds() - w0;
        cpu += threadSeconds() - c0;
        wall += w;
        if (wallOut) *wallOut = w;
    }
};

// The opaque picture the hand-written program copies: `pixels` on the screen, in the window's
// own 32-bit layout, drawn without blending.
class OpaqueCopy {
  public:
    OpaqueCopy(SDL_Renderer* renderer, SDL_Rect at) : renderer_(renderer), at_(at) {
        if (at.w <= 0 || at.h <= 0) return;
        texture_ =
            SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, at.w, at.h);
        if (!texture_) return;
        std::vector<Uint32> grey(std::size_t(at.w) * std::size_t(at.h), 0xff806040u);
        SDL_UpdateTexture(texture_, nullptr, grey.data(), at.w * 4);
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    }
    ~OpaqueCopy() {
        if (texture_) SDL_DestroyTexture(texture_);
    }
    OpaqueCopy(const OpaqueCopy&) = delete;
    OpaqueCopy& operator=(const OpaqueCopy&) = delete;
    bool ok() const { return texture_ != nullptr; }
    __attribute__((noinline)) void draw() {
        SDL_RenderCopy(renderer_, texture_, nullptr, &at_);
        SDL_RenderPresent(renderer_);
    }

  private:
    SDL_Renderer* renderer_;
    SDL_Rect at_;
    SDL_Texture* texture_ = nullptr;
};

// The screen pixels the room covers, cut to the screen.
SDL_Rect roomOnScreen(Node* room) {
    Renderer& renderer = *Director::instance().renderer();
    const Size pixels = renderer.screenPixels();
    const float k = pixels.height / Director::instance().winSize().height;
    const Affine world = room->nodeToWorldTransform();
    const Size size = room->contentSize();
    const Vec2 a = world.apply({0, 0}), b = world.apply({size.width, size.height});
    const float x0 = std::fmax(0, std::fmin(a.x, b.x) * k),
                x1 = std::fmin(pixels.width, std::fmax(a.x, b.x) * k);
    const float y0 = std::fmax(0, pixels.height - std::fmax(a.y, b.y) * k),
                y1 = std::fmin(pixels.height, pixels.height - std::fmin(a.y, b.y) * k);
    return {int(x0), int(y0), int(x1 - x0), int(y1 - y0)};
}

GameScene* gameOf(Scene* scene) {
    if (!scene) return nullptr;
    for (const auto& child : scene->children()) {
        if (auto* game = dynamic_cast<GameScene*>(child.get())) return game;
    }
    return nullptr;
}

// The level set up as a replayed run is: seeded, one frame step of clock per frame.
std::unique_ptr<LevelScene> startLevel(const std::string& level, Size2 size) {
    openBenchView(size.width, size.height, true);
    rng().seed(Random::kDefaultSeed);
    setClockSource([] {
        constexpr std::int64_t kStart = 1'000'000'000'000;
        return kStart + std::int64_t(Director::instance().frames()) * 1000 / 60;
    });
    auto built = buildLevel(level);
    if (built) Director::instance().runWithScene(built->scene);
    return built;
}

void stopLevel(std::unique_ptr<LevelScene>& built) {
    built.reset();
    closeBenchView();
    setClockSource({});
}

void WindowLevel(benchmark::State& state, std::string level, Size2 size) {
    for (auto _ : state) {
        auto built = startLevel(level, size);
        const std::string world = level.substr(0, level.find('-'));
        std::string error;
        auto script = ReplayScript::load(
            std::string(CRUMBTRAIL_SOURCE_DIR) + "/levels/world" + world + "/lev" + level + ".solution",
            error);
        if (!built || !script) {
            stopLevel(built);
            state.SkipWithError(("the level or its solution could not be read: " + error).c_str());
            return;
        }
        ReplayPlayer player(std::move(*script));
        Director& director = Director::instance();
        bool replaying = true;
        auto frame = [&] {
            setCurrentFrame(director.frames());
            if (replaying && !player.deliver(director.frames())) replaying = false;
            director.step();
        };
        for (int i = 0; i < kFirstSecond; ++i) frame();
        OpaqueCopy room(director.renderer()->sdl(), roomOnScreen(built->room));
        if (!room.ok()) {
            stopLevel(built);
            state.SkipWithError("no baseline picture");
            return;
        }
        Timed game, copy;
        // BENCH_TRACE_ALLOCATIONS=1: where the measured frames allocate, on stderr.
        const bool trace = std::getenv("BENCH_TRACE_ALLOCATIONS") != nullptr;
        double slowest = 0;
        long allocations = 0;
        for (int i = 0; i < kMeasuredFrames; ++i) {
            const long before = bench::mainThreadAllocationCount();
            double wall = 0;
            game.add(
                [&] {
                    bench::measureBegin("frame");
                    bench::traceAllocations(trace);
                    frame();
                    bench::traceAllocations(false);
                    bench::measureEnd();
                },
                &wall);
            allocations += bench::mainThreadAllocationCount() - before;
            slowest = std::max(slowest, wall);
            copy.add([&] {
                bench::measureBegin("baseline");
                room.draw();
                bench::measureEnd();
            });
        }
        state.SetIterationTime(game.wall / kMeasuredFrames);
        state.counters["frame_ms"] = game.cpu * 1e3 / kMeasuredFrames;
        state.counters["room_copy_ms"] = copy.cpu * 1e3 / kMeasuredFrames;
        state.counters["frame_vs_room"] = game.cpu / copy.cpu;
        state.counters["frame_vs_room_wall"] = game.wall / copy.wall;
        state.counters["allocs_per_frame"] = double(allocations) / kMeasuredFrames;
        state.counters["max_frame_ms"] = slowest * 1e3;
        stopLevel(built);
    }
}

void WindowSpotlight(benchmark::State& state, std::string level, Size2 size) {
    for (auto _ : state) {
        auto built = startLevel(level, size);
        GameScene* game = built ? gameOf(built->scene.get()) : nullptr;
        if (!game) {
            stopLevel(built);
            state.SkipWithError("the level could not be built");
            return;
        }
        Director& director = Director::instance();
        director.step();
        Timed spot, play;
        int spotFrames = 0, playFrames = 0;
        const bool trace = std::getenv("BENCH_TRACE_ALLOCATIONS") != nullptr;
        long spotAllocations = 0;
        // The spotlight lasts 2.5 s; then as many frames of the standing level.
        for (int i = 0; i < 400; ++i) {
            const bool shaded = game->shadingActive();
            Timed& timed = shaded ? spot : play;
            if (!shaded && i < 200) {
                director.step();  // the spotlight just went: a second to settle
                continue;
            }
            const long before = bench::mainThreadAllocationCount();
            timed.add([&] {
                bench::traceAllocations(trace && shaded);
                director.step();
                bench::traceAllocations(false);
            });
            if (shaded) spotAllocations += bench::mainThreadAllocationCount() - before;
            ++(shaded ? spotFrames : playFrames);
        }
        if (spotFrames == 0 || playFrames == 0) {
            stopLevel(built);
            state.SkipWithError("no spotlight in this level");
            return;
        }
        state.SetIterationTime(spot.wall / spotFrames);
        state.counters["spotlight_ms"] = spot.cpu * 1e3 / spotFrames;
        state.counters["play_ms"] = play.cpu * 1e3 / playFrames;
        state.counters["spotlight_vs_play"] = (spot.cpu / spotFrames) / (play.cpu / playFrames);
        state.counters["spotlight_vs_play_wall"] = (spot.wall / spotFrames) / (play.wall / playFrames);
        state.counters["spotlight_allocs_per_frame"] = double(spotAllocations) / spotFrames;
        stopLevel(built);
    }
}

const bool registered = [] {
    for (const Size2 size : kSizes) {
        const std::string at = std::to_string(size.width) + "x" + std::to_string(size.height);
        for (const char* level : {"2-8", "5-9", "11-9"}) {
            benchmark::RegisterBenchmark(("WindowLevel/lev" + std::string(level) + "/" + at).c_str(),
                                         WindowLevel, std::string(level), size)
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->Iterations(1);
        }
        benchmark::RegisterBenchmark(("WindowSpotlight/lev5-9/" + at).c_str(), WindowSpotlight,
                                     std::string("5-9"), size)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1);
    }
    return true;
}();

}  // namespace
