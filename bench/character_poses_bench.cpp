// Eight characters from the level sheet in the poses play shows them in: mirrored, turned a
// quarter or half, pulsing in size, and mirrored while pulsing, against the same frames drawn
// upright, in one run, at the design size and at full HD (where every copy is also scaled).
// Allocations count SDL's own too (see AllocationCounter.h).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "AllocationCounter.h"
#include "Callgrind.h"
#include "LevelView.h"
#include "engine/app/Director.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"

namespace {

using namespace ct;

const char* const kFrames[] = {"B_Walk_00.png", "B_Idle_00.png", "R_Walk_00.png",  "R_Jump_00.png",
                               "P_Walk_00.png", "P_Idle_00.png", "B_Crush_00.png", "R_Idle_00.png"};

struct Pose {
    bool mirrored;
    float rotation;
    bool pulsing;
};
// As characters face and as items pulse: each way of drawing at least twice.
constexpr Pose kPoses[] = {{true, 0, false}, {false, 90, false}, {false, 180, false}, {true, 270, false},
                           {false, 0, true}, {true, 0, true},    {false, 270, false}, {true, 0, true}};

struct Characters {
    RefPtr<Scene> scene = Scene::create();
    std::vector<RefPtr<Sprite>> sprites;

    Characters() {
        SpriteFrameCache::instance().addSpriteFramesWithFile("pemmet.plist");
        for (int i = 0; i < 8; ++i) {
            RefPtr<Sprite> sprite = Sprite::createWithSpriteFrameName(kFrames[i]);
            sprite->setPosition(120.0f + float(i % 4) * 220.0f, 180.0f + float(i / 4) * 280.0f);
            scene->addChild(sprite);
            sprites.push_back(sprite);
        }
        Director::instance().runWithScene(scene);
        Director::instance().stepFrame();
    }

    // Frame n of the poses, or of the same characters upright.
    void pose(int frame, bool upright) {
        for (std::size_t i = 0; i < sprites.size(); ++i) {
            const Pose& p = kPoses[i];
            Sprite& s = *sprites[i];
            s.setFlippedX(!upright && p.mirrored);
            s.setRotation(upright ? 0 : p.rotation);
            // A pulse between 0.94 and 1.06 of the size, as items breathe.
            s.setScale(!upright && p.pulsing ? 1.0f + 0.06f * std::sin(float(frame) * 0.2f) : 1.0f);
        }
    }
};

void CharacterPoses(benchmark::State& state, int width, int height) {
    openBenchView(width, height);
    {
        Characters characters;
        Director& director = Director::instance();
        // Every pose once, so what is made once is made before measuring.
        for (int i = 0; i < 200; ++i) {
            characters.pose(i, false);
            director.drawFrame();
        }
        using Clock = std::chrono::steady_clock;
        Clock::duration posed{}, upright{};
        long allocations = 0;
        int frame = 0;
        for (auto _ : state) {
            characters.pose(frame, false);
            const long before = bench::allocationCount();
            auto start = Clock::now();
            bench::measureBegin("posed");
            director.drawFrame();
            bench::measureEnd();
            posed += Clock::now() - start;
            allocations += bench::allocationCount() - before;
            state.PauseTiming();
            characters.pose(frame, true);
            start = Clock::now();
            bench::measureBegin("upright");
            director.drawFrame();
            bench::measureEnd();
            upright += Clock::now() - start;
            state.ResumeTiming();
            ++frame;
        }
        state.counters["allocs_per_frame"] = double(allocations) / double(state.iterations());
        state.counters["posed_vs_upright"] = double(posed.count()) / double(upright.count());
    }
    closeBenchView();
}

const bool registered = [] {
    benchmark::RegisterBenchmark("CharacterPoses/960x640", CharacterPoses, 960, 640)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("CharacterPoses/1920x1080", CharacterPoses, 1920, 1080)
        ->Unit(benchmark::kMicrosecond);
    return true;
}();

}  // namespace
