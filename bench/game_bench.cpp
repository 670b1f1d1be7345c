// A running level as the game runs it: the level scene of lev2-9 with its cats walking and
// the mouse on a 300-segment drawn route.
//   GameFrame/lev2-9      one whole frame: the loop, the actions and the drawing
//   RawSceneQuads/lev2-9  the least a hand-written SDL loop needs for the same picture: the
//                         visible part of the room copied without blending, then each
//                         visible sprite of the level's frame, as quads gathered once
//   GameUpdate/lev2-9     one frame without drawing (the loop and the actions)
//   GameFrame/endPanel, RawSceneQuads/endPanel  the same pair with the level won: the end
//                         panel over the dimmed level, its stars lit and the confetti flying
//   ReplaySpeed           a headless replay of a shipped winning run without drawing;
//                         items per second are frames per second
// Counter allocs_per_frame: allocations per frame (the goal is 0).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "AllocationCounter.h"
#include "Classes/play/GameScene.h"
#include "Classes/play/ReplayPlayer.h"
#include "Classes/play/RunLog.h"
#include "Classes/progress/Progress.h"
#include "engine/app/Director.h"
#include "engine/core/Clock.h"
#include "engine/core/Frame.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/files/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"

namespace {

using namespace ct;

void startEngine() {
    setLogToStderr(false);
    Director::instance().init(DirectorConfig{});
    FileUtils::instance().setDataDir(CRUMBTRAIL_ASSET_DIR);
    rng().seed(Random::kDefaultSeed);
    setClockSource(
        [] { return 1'000'000'000'000 + std::int64_t(Director::instance().frames()) * 1000 / 60; });
    RunLog::instance().setEnabled(false);
}

void stopEngine() {
    Director::instance().setSkipDrawing(false);
    Director::instance().shutdown();
    SpriteFrameCache::instance().removeAll();
    setClockSource({});
    setLogToStderr(true);
}

GameScene* runningLevel() {
    for (const auto& child : Director::instance().runningScene()->children()) {
        if (auto* level = dynamic_cast<GameScene*>(child.get())) return level;
    }
    return nullptr;
}

// lev2-9 running: the spotlight gone, the cats on their beats, the mouse on a long route.
struct RunningLevel {
    GameScene* game = nullptr;
    Vec2 start;

    RunningLevel() {
        startEngine();
        Progress::setWorld(2);
        Progress::setLevel(9);
        RefPtr<Scene> scene = GameScene::scene();
        if (!scene) std::abort();
        Director::instance().runWithScene(scene);
        game = runningLevel();
        game->CloseShading();
        for (int i = 0; i < 3; ++i) Director::instance().stepFrame();
        game->CloseShading();
        start = game->mouse()->getPosition();
        layRoute();
        for (int i = 0; i < 300; ++i) frame(true);  // the engine's lists reach their working size
    }
    ~RunningLevel() { stopEngine(); }

    // 300 segments winding around the start, as a long stroke leaves them.
    void layRoute() {
        Mouse& mouse = *game->mouse();
        mouse.StopRoute();
        for (int i = 1; i <= MarkerPool::kSegments; ++i) {
            const float a = float(i) * 0.3f;
            mouse.AddWayPoint(start + Vec2{60 * std::sin(a), 40 * std::sin(a * 0.7f)}, nullptr, false);
        }
    }
    void frame(bool draw) {
        Director::instance().setSkipDrawing(!draw);
        Director::instance().stepFrame();
        Mouse& mouse = *game->mouse();
        if (mouse.pathMarkers.empty() && !mouse.currentMarker) layRoute();
        // A catch or a defeat would freeze the cats: the mouse stays out of their reach.
        mouse.immortal = true;
        mouse.immortalTimer = 0;
    }
};

// The level won: the end panel is up with its stars, and confetti flies again every second
// (the panel's own way out is cancelled so the level stays on screen).
struct WonLevel : RunningLevel {
    int sinceConfetti = 0;
    int slot = 0;

    WonLevel() {
        game->StartEndAnim();
        game->stopAllActions();
        for (int star = 0; star < 3; ++star) game->endPanel().showStar(star);
        for (int i = 0; i < 120; ++i) frame(true);
    }
    void frame(bool draw) {
        Director::instance().setSkipDrawing(!draw);
        Director::instance().stepFrame();
        if (++sinceConfetti == 60) {
            sinceConfetti = 0;
            game->endPanel().showStar(slot);
            slot = (slot + 1) % 3;
        }
    }
};

void reportAllocations(benchmark::State& state, long before) {
    state.counters["allocs_per_frame"] =
        benchmark::Counter(double(bench::allocationCount() - before) / double(state.iterations()));
}

void GameFrame(benchmark::State& state) {
    RunningLevel level;
    const long before = bench::allocationCount();
    for (auto _ : state) level.frame(true);
    reportAllocations(state, before);
    state.counters["draws"] = double(Director::instance().renderer()->drawCalls());
}

void GameFrameEndPanel(benchmark::State& state) {
    WonLevel level;
    const long before = bench::allocationCount();
    for (auto _ : state) level.frame(true);
    reportAllocations(state, before);
}

void GameUpdate(benchmark::State& state) {
    RunningLevel level;
    const long before = bench::allocationCount();
    for (auto _ : state) level.frame(false);
    reportAllocations(state, before);
}

struct Quad {
    SDL_Texture* texture;
    SDL_Rect src;
    SDL_Rect dst;
};

// Every visible sprite of the level's current frame as a window quad, the room first.
void gatherQuads(Node* node, std::vector<Quad>& out, const Size& win) {
    if (!node->isVisible()) return;
    if (auto* sprite = dynamic_cast<Sprite*>(node)) {
        SpriteFrame* frame = sprite->spriteFrame();
        if (frame && frame->texture() && sprite->opacity() > 0) {
            Texture* texture = frame->rotated() ? frame->uprightTexture() : frame->texture();
            const Rect r = frame->rect();
            const Size picture = frame->trimmedSize();
            SDL_Rect src{int(r.origin.x), int(r.origin.y), int(picture.width), int(picture.height)};
            if (frame->rotated()) src = {0, 0, int(picture.width), int(picture.height)};
            const Rect box = sprite->boundingBox();
            const Vec2 low =
                sprite->parent() ? sprite->parent()->convertToWorldSpace(box.origin) : box.origin;
            const Vec2 high = sprite->parent()
                                  ? sprite->parent()->convertToWorldSpace({box.maxX(), box.maxY()})
                                  : Vec2{box.maxX(), box.maxY()};
            const bool onScreen = high.x > 0 && low.x < win.width && high.y > 0 && low.y < win.height;
            if (texture && onScreen) {
                out.push_back(
                    {texture->sdl(),
                     src,
                     {int(low.x), int(win.height - high.y), int(high.x - low.x), int(high.y - low.y)}});
            }
        }
    }
    for (const auto& child : node->children()) gatherQuads(child.get(), out, win);
}

// `dimFrom`: the quad the end panel's half-dark cover goes under (none: quads.size()).
__attribute__((noinline)) void drawRawFrame(SDL_Renderer* renderer, const Quad& room,
                                            const std::vector<Quad>& quads, std::size_t dimFrom) {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, room.texture, &room.src, &room.dst);
    for (std::size_t i = 0; i < quads.size(); ++i) {
        if (i == dimFrom) {
            SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, 128);
            SDL_RenderFillRect(renderer, nullptr);
        }
        SDL_RenderCopy(renderer, quads[i].texture, &quads[i].src, &quads[i].dst);
    }
    SDL_RenderPresent(renderer);
}

template <class Level>
void RawSceneQuads(benchmark::State& state) {
    Level level;
    const Size win = Director::instance().winSize();
    std::vector<Quad> quads;
    gatherQuads(Director::instance().runningScene(), quads, win);
    // The room: only its visible part, copied without blending.
    Sprite* roomSprite = level.game->roomSprite();
    Quad room{nullptr, {}, {}};
    for (auto it = quads.begin(); it != quads.end(); ++it) {
        if (roomSprite->spriteFrame() && it->texture == roomSprite->spriteFrame()->texture()->sdl()) {
            room = *it;
            quads.erase(it);
            break;
        }
    }
    if (room.texture) {
        SDL_SetTextureBlendMode(room.texture, SDL_BLENDMODE_NONE);
        // Clip to the window: the source shrinks with the destination.
        const SDL_Rect full = room.dst;
        SDL_Rect shown{std::max(0, full.x), std::max(0, full.y), 0, 0};
        shown.w = std::min(int(win.width), full.x + full.w) - shown.x;
        shown.h = std::min(int(win.height), full.y + full.h) - shown.y;
        room.src = {room.src.x + (shown.x - full.x), room.src.y + (shown.y - full.y), shown.w, shown.h};
        room.dst = shown;
    }
    // With the level won, the dim cover lies under the end panel, whose picture comes first.
    std::size_t dimFrom = quads.size();
    if (level.game->endPanel().dimLayer()->isVisible()) {
        std::vector<Quad> panel;
        gatherQuads(level.game->endPanel().panel(), panel, win);
        for (std::size_t i = 0; i < quads.size() && !panel.empty(); ++i) {
            if (quads[i].texture == panel[0].texture && quads[i].dst.x == panel[0].dst.x &&
                quads[i].dst.y == panel[0].dst.y) {
                dimFrom = i;
                break;
            }
        }
    }
    SDL_Renderer* renderer = Director::instance().renderer()->sdl();
    for (auto _ : state) drawRawFrame(renderer, room, quads, dimFrom);
    state.counters["quads"] = double(quads.size() + 1);
    if (room.texture) SDL_SetTextureBlendMode(room.texture, SDL_BLENDMODE_BLEND);
}

void ReplaySpeed(benchmark::State& state) {
    const std::string path = std::string(CRUMBTRAIL_SOURCE_DIR) + "/levels/world1/lev1-0.solution";
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    const auto script = ReplayScript::parse(text.str(), path, error);
    if (!script) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::int64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        startEngine();
        Progress::setWorld(1);
        Progress::setLevel(0);
        Director::instance().runWithScene(GameScene::scene());
        Director::instance().setSkipDrawing(true);
        ReplayPlayer player(*script);
        state.ResumeTiming();
        Director& director = Director::instance();
        while (true) {
            setCurrentFrame(director.frames());
            if (!player.deliver(director.frames())) break;
            director.stepFrame();
            ++frames;
        }
        state.PauseTiming();
        stopEngine();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(frames);
}

}  // namespace

BENCHMARK(GameFrame)->Name("GameFrame/lev2-9")->Unit(benchmark::kMillisecond);
BENCHMARK(RawSceneQuads<RunningLevel>)->Name("RawSceneQuads/lev2-9")->Unit(benchmark::kMillisecond);
BENCHMARK(GameFrameEndPanel)->Name("GameFrame/endPanel")->Unit(benchmark::kMillisecond);
BENCHMARK(RawSceneQuads<WonLevel>)->Name("RawSceneQuads/endPanel")->Unit(benchmark::kMillisecond);
BENCHMARK(GameUpdate)->Name("GameUpdate/lev2-9")->Unit(benchmark::kMicrosecond);
BENCHMARK(ReplaySpeed)->Unit(benchmark::kMillisecond);
