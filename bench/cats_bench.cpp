// One game frame of N cats on our largest level (30 x 20): every cat's update (vision, chase
// searches, patrol, pounce, catch and wall tests) and the engine's actions, with a mouse that
// moves to a neighbouring open cell every 35 frames. A catch restarts the level outside the
// timed part. Counters: allocations per frame, path searches per frame, the share of the
// frame spent in path search and the mean search, the share of cat-frames spent chasing, and
// the most search time any one frame took.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <vector>

#include "AllocationCounter.h"
#include "Classes/characters/Cat.h"
#include "Classes/characters/Mouse.h"
#include "Classes/level/TiledMap.h"
#include "engine/app/Director.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/files/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Scene.h"
#include "engine/settings/Settings.h"

namespace {

// Every update gets this fixed step, however long the frame really took, so the cats' timing does
// not depend on the machine's speed.
constexpr float kDt = 1.0f / 60.0f;
constexpr int kMouseCellFrames = 35;

// The level under test with all it needs, from opening the engine in setUp to closing it in the
// destructor. The random generator has a fixed seed, so the added cats and the mouse's moves are
// drawn from the same sequence in each run. The cats hold a pointer to searchSeconds, so the
// object must stay where it is while they live.
struct CatLevel {
    TiledMap map;
    ct::RefPtr<ct::Scene> scene;
    ct::RefPtr<ct::Node> layer;
    std::vector<std::unique_ptr<Cat>> cats;
    std::vector<ct::Vec2> starts;
    std::unique_ptr<Mouse> mouse;
    std::vector<ct::Vec2> open;  // open cells
    std::mt19937 random{12345};
    ct::Vec2 mouseCell;
    double searchSeconds = 0;
    std::vector<const AstarNode*> ways;  // scratch of moveMouse

    bool setUp(int n) {
        ct::DirectorConfig config;
        config.headless = true;
        if (!ct::Director::instance().init(config)) return false;
        ct::Director::instance().stopAnimation();  // the cats' work only, no drawing
        ct::setLogToStderr(false);
        ct::FileUtils::instance().setDataDir(CRUMBTRAIL_ASSET_DIR);
        ct::Settings::instance().clear();
        ct::Settings::instance().setBool("Sound", false);
        if (!ct::SpriteFrameCache::instance().addSpriteFramesWithFile("pemmet.plist")) return false;
        if (!map.createExampleMap("lev2-9") || map.width != 30 || map.height != 20) return false;
        scene = ct::Scene::create();
        layer = ct::Node::create();
        scene->addChild(layer);
        ct::Director::instance().runWithScene(scene);
        ct::Director::instance().stepFrame();

        for (int c = 0; c < map.width; ++c) {
            for (int r = 0; r < map.height; ++r) {
                // Kind 1 is the one kind treated as closed, here and in moveMouse.
                if (map.grid[std::size_t(c)][std::size_t(r)]->kind != 1) open.push_back({float(c), float(r)});
            }
        }
        // The level's own cats first, then more on random open cells; one hero at most.
        struct Start {
            int kind;
            ct::Vec2 cell;
        };
        std::vector<Start> wanted;
        if (map.heroCatStart) wanted.push_back({Cat::kHero, map.heroCatStart->tile});
        for (const AstarNode* s : map.blackCatStarts) wanted.push_back({Cat::kBlack, s->tile});
        for (const AstarNode* s : map.robotCatStarts) wanted.push_back({Cat::kRobot, s->tile});
        // Fills up to n cats, the kind following the count so far: the cat added at size 3 is a
        // robot, the one at size 4 black. The modulo needs at least one open cell.
        while (int(wanted.size()) < n) {
            wanted.push_back({wanted.size() % 2 ? Cat::kRobot : Cat::kBlack, open[random() % open.size()]});
        }
        // Cuts the list when the level itself has more than n cats; those at the front, the hero
        // first, are kept.
        wanted.resize(std::size_t(n));
        for (const Start& s : wanted) {
            cats.push_back(Cat::create(s.kind, map, layer.get(), s.cell));
            cats.back()->searchSeconds = &searchSeconds;
            // Kept in step with cats: restart sends cat i back to starts[i].
            starts.push_back(s.cell);
        }
        // Room set aside now, so that moveMouse does not allocate in the counted frames while a
        // cell has at most 8 neighbours.
        ways.reserve(8);
        mouse = std::make_unique<Mouse>(&map, layer.get());
        layer->addChild(mouse->getMainActor());
        mouseCell = map.mouseStart ? map.mouseStart->tile : open.front();
        placeMouse();
        return true;
    }

    void placeMouse() {
        // Cell (3, 2) becomes three and two tile sizes, plus 5 on both axes.
        mouse->getMainActor()->setPosition(mouseCell * float(map.tileSize) + ct::Vec2{5, 5});
    }

    // The mouse steps to a random open neighbour of its cell.
    void moveMouse() {
        const AstarNode* here = map.grid[std::size_t(mouseCell.x)][std::size_t(mouseCell.y)];
        ways.clear();
        for (const AstarNode* n : here->neighbours) {
            if (n->kind != 1) ways.push_back(n);
        }
        // With no open neighbour the mouse stays in its cell.
        if (!ways.empty()) mouseCell = ways[random() % ways.size()]->tile;
        placeMouse();
    }

    // The cats return to their first cells, but the mouse goes to a random open one, so the chases
    // after a catch differ from those before.
    void restart() {
        mouse->refresh();
        mouseCell = open[random() % open.size()];
        placeMouse();
        for (std::size_t i = 0; i < cats.size(); ++i) cats[i]->restart(starts[i]);
    }

    // The mouse jumps on frames 0, 35, 70 and so on, before the cats update, so they react to its
    // new cell in the same frame. The engine's actions run last.
    void frame(long number) {
        if (number % kMouseCellFrames == 0) moveMouse();
        for (auto& cat : cats) cat->update(kDt, mouse.get());
        mouse->update(kDt, mouse.get());
        ct::Director::instance().stepFrame();
    }

    ~CatLevel() {
        // Cats and mouse were built on a plain pointer to the layer, so they go before it, and the
        // scene goes before the director shuts down.
        cats.clear();
        mouse.reset();
        layer = nullptr;
        scene = nullptr;
        ct::SpriteFrameCache::instance().removeAll();
        ct::Director::instance().shutdown();
        ct::setLogToStderr(true);
    }
};

void CatsFrame(benchmark::State& state) {
    CatLevel level;
    if (!level.setUp(int(state.range(0)))) {
        state.SkipWithError("the level or its pictures could not be loaded");
        return;
    }
    // Settle: the first frames make the cats' first animations.
    for (long i = 0; i < 120; ++i) level.frame(i);
    // The settling frames also searched. The time is set back to zero, while the cats' own search
    // counts go on and are subtracted as a starting value.
    level.searchSeconds = 0;
    std::uint64_t searches = 0;
    for (const auto& cat : level.cats) searches += cat->searchCount;

    long frame = 0, restarts = 0, chasingFrames = 0, allocsPaused = 0;
    double timed = 0, mostSearch = 0;
    const long allocsBefore = bench::allocationCount();
    for (auto _ : state) {
        const double searchedBefore = level.searchSeconds;
        const auto start = std::chrono::steady_clock::now();
        // Numbering starts again at 0, so the first measured frame moves the mouse, 15 frames
        // after its last move at settling frame 105.
        level.frame(frame++);
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        timed += took;
        // The sum grows over the whole run, so one frame's share is the difference across it.
        mostSearch = std::max(mostSearch, level.searchSeconds - searchedBefore);
        for (const auto& cat : level.cats) chasingFrames += cat->chasing();
        if (level.mouse->isCaught || level.mouse->dying || level.mouse->outOfPlay) {
            state.PauseTiming();
            const long a = bench::allocationCount();
            level.restart();
            ++restarts;
            // Allocations made by a restart are taken out of the total later: 500 counted with 80
            // in restarts leaves 420 for the frames.
            allocsPaused += bench::allocationCount() - a;
            state.ResumeTiming();
        }
    }
    std::uint64_t searchesAfter = 0;
    for (const auto& cat : level.cats) searchesAfter += cat->searchCount;
    const double frames = double(state.iterations());
    state.counters["allocs_per_frame"] =
        benchmark::Counter(double(bench::allocationCount() - allocsBefore - allocsPaused) / frames);
    state.counters["searches_per_frame"] = benchmark::Counter(double(searchesAfter - searches) / frames);
    const double searchCalls = double(searchesAfter - searches);
    // A run without searches reports 0 instead of dividing by zero.
    state.counters["us_per_search"] =
        benchmark::Counter(searchCalls > 0 ? level.searchSeconds * 1e6 / searchCalls : 0);
    state.counters["search_share"] = benchmark::Counter(timed > 0 ? level.searchSeconds / timed : 0);
    state.counters["chasing_share"] =
        benchmark::Counter(double(chasingFrames) / (frames * double(level.cats.size())));
    state.counters["most_search_us_in_a_frame"] = benchmark::Counter(mostSearch * 1e6);
    state.counters["restarts"] = benchmark::Counter(double(restarts));
}

// Runs with 3 and with 12 cats. The fixed count gives both the same number of frames, about 333
// seconds of play at 60 per second.
BENCHMARK(CatsFrame)->Name("CatsFrame")->Arg(3)->Arg(12)->Unit(benchmark::kMicrosecond)->Iterations(20000);

}  // namespace
