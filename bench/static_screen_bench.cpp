// Screens that stand still as the player gets them: the menu, the house plan, a world's level
// grid and the help pages, run through the windowed backend on SDL's dummy video driver (every
// frame drawn and presented), against one full-screen opaque copy and a present, paired frame
// by frame in one run. Buttons are tapped by their replay names, as a replay does.
// Counters: frame_vs_copy is the ratio of summed thread CPU time; allocs_per_frame counts the
// drawing thread's allocations over the measured frames. The /direct cases draw every node
// every frame (the screens' composition switched off), for comparison.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "Callgrind.h"
#include "Classes/frontend/IntroScene.h"
#include "Classes/frontend/MenuScene.h"
#include "Classes/play/ReplayPlayer.h"
#include "Classes/play/SceneFlow.h"
#include "Classes/progress/Progress.h"
#include "LevelView.h"
#include "engine/app/Director.h"
#include "engine/core/Clock.h"
#include "engine/core/Frame.h"
#include "engine/core/Random.h"
#include "engine/render/Renderer.h"

namespace {

using namespace ct;

constexpr int kSettleFrames = 150;
constexpr int kMeasuredFrames = 300;

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void StaticScreen(benchmark::State& state, std::string script, int width, int height, bool direct) {
    for (auto _ : state) {
        openBenchView(width, height, true);
        rng().seed(Random::kDefaultSeed);
        setClockSource(
            [] { return 1'000'000'000'000 + std::int64_t(Director::instance().frames()) * 1000 / 60; });
        Progress::setSoundOn(false);
        SceneFlow::menu = [] { return MenuScene::scene(); };
        Director& director = Director::instance();
        director.runWithScene(MenuScene::scene());
        std::string error;
        auto parsed = ReplayScript::parse(script, "screen", error);
        if (!parsed) {
            closeBenchView();
            state.SkipWithError(error.c_str());
            return;
        }
        ReplayPlayer player(std::move(*parsed));
        auto frame = [&] {
            setCurrentFrame(director.frames());
            player.deliver(director.frames());
            if (direct && director.runningScene()) director.runningScene()->setComposedOnce(false);
            director.step();
        };
        for (int i = 0; i < kSettleFrames; ++i) frame();
        SDL_Renderer* sdl = director.renderer()->sdl();
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(sdl, &w, &h);
        SDL_Texture* copy = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
        std::vector<Uint32> grey(std::size_t(w) * std::size_t(h), 0xff0c73aeu);
        SDL_UpdateTexture(copy, nullptr, grey.data(), w * 4);
        SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_NONE);
        double game = 0, base = 0;
        long allocations = 0;
        for (int i = 0; i < kMeasuredFrames; ++i) {
            const long before = bench::mainThreadAllocationCount();
            double t0 = threadSeconds();
            bench::measureBegin("frame");
            bench::traceAllocations(std::getenv("BENCH_TRACE_ALLOCATIONS") != nullptr);
            frame();
            bench::traceAllocations(false);
            bench::measureEnd();
            game += threadSeconds() - t0;
            allocations += bench::mainThreadAllocationCount() - before;
            t0 = threadSeconds();
            bench::measureBegin("baseline");
            SDL_RenderCopy(sdl, copy, nullptr, nullptr);
            SDL_RenderPresent(sdl);
            bench::measureEnd();
            base += threadSeconds() - t0;
        }
        SDL_DestroyTexture(copy);
        state.SetIterationTime(game / kMeasuredFrames);
        state.counters["frame_ms"] = game * 1e3 / kMeasuredFrames;
        state.counters["copy_ms"] = base * 1e3 / kMeasuredFrames;
        state.counters["frame_vs_copy"] = game / base;
        state.counters["allocs_per_frame"] = double(allocations) / kMeasuredFrames;
        SceneFlow::menu = nullptr;
        closeBenchView();
        setClockSource({});
    }
}

const bool registered = [] {
    struct Screen {
        const char* name;
        const char* script;
    };
    const Screen screens[] = {{"menu", ""},
                              {"plan", "5 tap button play\n"},
                              {"grid", "5 tap button play\n15 tap button tutorial\n"},
                              {"help", "5 tap button help\n"}};
    for (const auto& [w, h] : {std::pair{960, 640}, std::pair{1920, 1080}}) {
        for (const Screen& s : screens) {
            for (const bool direct : {true, false}) {
                benchmark::RegisterBenchmark(
                    (std::string("StaticScreen/") + s.name + "/" + std::to_string(w) + "x" +
                     std::to_string(h) + (direct ? "/direct" : "/composed"))
                        .c_str(),
                    StaticScreen, std::string(s.script), w, h, direct)
                    ->Unit(benchmark::kMillisecond)
                    ->UseManualTime()
                    ->Iterations(1);
            }
        }
    }
    return true;
}();

}  // namespace
