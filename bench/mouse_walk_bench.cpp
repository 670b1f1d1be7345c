// The mouse walking a full drawn route (300 queued segments) through a furnished room of the
// game's own levels, with its items and the level sheet: one frame is the mouse's update (the
// walk, the facing, the dots it passes) and the engine's frame. Compare with
// RouteDotsEngineWalking (png_path_bench.cpp), a walker passing one dot per frame without a
// character; this frame also runs the engine's actions (the room's item pulses among them).
// Counters:
//   update_us         the mouse's own update per frame, in microseconds
//   allocs_per_frame  allocations per frame, update, actions and drawing together (must be 0)
// MouseWalkUpdate measures the update alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

#include "AllocationCounter.h"
#include "Classes/characters/Mouse.h"
#include "Classes/items/Items.h"
#include "Classes/level/TiledMap.h"
#include "engine/app/Director.h"
#include "engine/core/Log.h"
#include "engine/files/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Scene.h"

namespace {

using namespace ct;

constexpr float kDt = 1.0f / 60.0f;
constexpr const char* kLevel = "lev2-5";

struct WalkingMouse {
    RefPtr<Scene> scene;
    RefPtr<Node> gameLayer;
    TiledMap map;
    LevelItems items;
    std::unique_ptr<Mouse> mouse;
    Vec2 start;

    WalkingMouse() {
        setLogToStderr(false);
        Director::instance().init(DirectorConfig{});
        FileUtils::instance().setDataDir(CRUMBTRAIL_ASSET_DIR);
        SpriteFrameCache::instance().addSpriteFramesWithFile(Items::kSheet);
        if (!map.createExampleMap(kLevel) || !map.mouseStart) std::abort();
        scene = Scene::create();
        gameLayer = Node::create();
        scene->addChild(gameLayer);
        items = Items::createForLevel(map, gameLayer.get());
        mouse = std::make_unique<Mouse>(&map, gameLayer.get());
        gameLayer->addChild(mouse->getMainActor());
        start = map.mouseStart->tile * float(map.tileSize);
        mouse->getMainActor()->setPosition(start);
        Director::instance().runWithScene(scene);
        layRoute();
        // A few seconds of walking first: the engine's lists reach their working size, so
        // the measured frames show the steady state.
        for (int i = 0; i < 600; ++i) {
            step();
            Director::instance().stepFrame();
        }
    }
    ~WalkingMouse() {
        mouse.reset();
        items = LevelItems();
        scene = nullptr;
        gameLayer = nullptr;
        SpriteFrameCache::instance().removeAll();
        Director::instance().shutdown();
        setLogToStderr(true);
    }

    // 300 segments of 40 to 50 units winding around the start, as a long stroke leaves them.
    void layRoute() {
        mouse->StopRoute();
        for (int i = 1; i <= MarkerPool::kSegments; ++i) {
            const float a = float(i) * 0.3f;
            mouse->AddWayPoint(start + Vec2{150 * std::sin(a), 100 * std::sin(a * 0.7f)}, nullptr, false);
        }
    }
    // One walking step; a new route when this one is walked.
    void step() {
        mouse->update(kDt, mouse.get());
        if (mouse->pathMarkers.empty() && !mouse->currentMarker) layRoute();
    }
};

void reportAllocations(benchmark::State& state, long before) {
    state.counters["allocs_per_frame"] =
        benchmark::Counter(double(bench::allocationCount() - before) / double(state.iterations()));
}

void MouseWalkFrame(benchmark::State& state) {
    WalkingMouse level;
    using Clock = std::chrono::steady_clock;
    double updating = 0;
    const long before = bench::allocationCount();
    for (auto _ : state) {
        const auto t0 = Clock::now();
        level.step();
        updating += std::chrono::duration<double>(Clock::now() - t0).count();
        Director::instance().stepFrame();  // actions (the mouse's animation, the items' pulses), drawing
    }
    reportAllocations(state, before);
    state.counters["update_us"] = updating * 1e6 / double(state.iterations());
    state.counters["queued"] = double(level.mouse->pathMarkers.size());
}

// The update alone, without the engine's frame (so without the action list's upkeep, which
// MouseWalkFrame counts).
void MouseWalkUpdate(benchmark::State& state) {
    WalkingMouse level;
    for (auto _ : state) level.step();
}

BENCHMARK(MouseWalkFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(MouseWalkUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace
