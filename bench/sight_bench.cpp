// The cats' sight on the floor against the same level without it, in one run: a drawn frame
// (every cat's lit area copied), and a played frame (the cats walk and turn, so the areas are
// cut again and traced anew at each change of cell). The setting "Sight" picks the variant.
#include <benchmark/benchmark.h>

#include <string>

#include "AllocationCounter.h"
#include "Callgrind.h"
#include "Classes/characters/SightLayer.h"
#include "Classes/play/GameScene.h"
#include "LevelView.h"
#include "engine/app/Director.h"
#include "engine/core/Random.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/settings/Settings.h"

namespace {

using namespace ct;

struct Size2 {
    int width, height;
};
constexpr Size2 kSizes[] = {{960, 640}, {1920, 1080}};
// A large scrolling room with walls and doorways, and a room of the last world with seven cats.
const char* const kLevels[] = {"2-9", "11-5"};
constexpr int kPlayedFrames = 600;

const SightLayer* runningSight() {
    for (const auto& child : Director::instance().runningScene()->children()) {
        if (auto* game = dynamic_cast<GameScene*>(child.get()); game && game->gameLayer())
            return dynamic_cast<const SightLayer*>(game->gameLayer()->getChildByTag(SightLayer::kTag));
    }
    return nullptr;
}

void countAreas(benchmark::State& state) {
    const SightLayer* sight = runningSight();
    int shown = 0, cats = 0;
    if (sight) {
        cats = int(sight->catCount());
        double units = 0, rects = 0;
        for (std::size_t i = 0; i < sight->catCount(); ++i) {
            shown += sight->areaOf(i).empty() ? 0 : 1;
            for (const Rect& r : sight->areaOf(i).rects())
                units += double(r.size.width * r.size.height), ++rects;
        }
        state.counters["lit_units"] = units;
        state.counters["rects"] = rects;
    }
    state.counters["cats"] = cats;
    state.counters["areas"] = shown;
}

void SightDrawn(benchmark::State& state, std::string level, Size2 size, bool on) {
    Settings::instance().setBool("Sight", on);
    rng().seed(25);
    LevelView view(level, size.width, size.height);
    if (!view.ok()) {
        state.SkipWithError("the level could not be built");
        return;
    }
    Director& director = Director::instance();
    director.drawFrame();  // the first frame makes what is kept
    const long before = bench::allocationCount();
    for (auto _ : state) {
        bench::measureBegin();
        director.drawFrame();
        bench::measureEnd();
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(double(bench::allocationCount() - before) / double(state.iterations()));
    state.counters["draws"] = director.renderer()->drawCalls();
    countAreas(state);
    Settings::instance().setBool("Sight", true);
}

// The same frames played in both variants: the level is built afresh with the same seed and
// runs the same number of frames.
void SightPlayed(benchmark::State& state, std::string level, Size2 size, bool on) {
    Settings::instance().setBool("Sight", on);
    rng().seed(25);
    LevelView view(level, size.width, size.height);
    if (!view.ok()) {
        state.SkipWithError("the level could not be built");
        return;
    }
    Director& director = Director::instance();
    const long before = bench::allocationCount();
    for (auto _ : state) director.stepFrame();
    state.counters["allocs_per_frame"] =
        benchmark::Counter(double(bench::allocationCount() - before) / double(state.iterations()));
    countAreas(state);
    Settings::instance().setBool("Sight", true);
}

const bool registered = [] {
    for (const char* level : kLevels) {
        for (const Size2 size : kSizes) {
            const std::string suffix = std::string("lev") + level + "/" + std::to_string(size.width) + "x" +
                                       std::to_string(size.height);
            for (const bool on : {false, true}) {
                const std::string variant = on ? "/sight" : "/off";
                benchmark::RegisterBenchmark(("SightDrawn/" + suffix + variant).c_str(), SightDrawn, level,
                                             size, on)
                    ->Unit(benchmark::kMillisecond);
                benchmark::RegisterBenchmark(("SightPlayed/" + suffix + variant).c_str(), SightPlayed, level,
                                             size, on)
                    ->Unit(benchmark::kMillisecond)
                    ->Iterations(kPlayedFrames);
            }
        }
    }
    return true;
}();

}  // namespace
