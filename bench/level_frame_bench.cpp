// One frame of a level against the least a hand-written SDL loop needs to show the same
// picture: the visible part of the room copied without blending, then every visible sprite.
// Both run on the same software renderer in one run, at the design size and at full HD.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "Callgrind.h"
#include "LevelView.h"
#include "engine/app/Director.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Scene.h"

namespace {

using namespace ct;

struct Size2 {
    int width, height;
};
constexpr Size2 kSizes[] = {{960, 640}, {1920, 1080}};
const char* const kLevels[] = {"2-8", "2-9"};

// A plain copy the hand-written loop makes.
struct Copy {
    SDL_Texture* texture;
    SDL_Rect src;
    SDL_FRect dst;
};

// Every sprite the level shows, as the copies a hand-written loop would make (the room as
// the part of it on screen, copied without blending).
void collectCopies(Node* node, const Affine& parent, const Node* room, std::vector<Copy>& out,
                   SDL_Texture** roomTexture) {
    if (!node->isVisible()) return;
    const Affine world = parent * node->nodeToParentTransform();
    auto* sprite = dynamic_cast<Sprite*>(node);
    SpriteFrame* frame = sprite ? sprite->spriteFrame() : nullptr;
    Texture* texture = !frame ? nullptr : frame->rotated() ? frame->uprightTexture() : frame->texture();
    if (texture && texture->valid() && sprite->opacity() > 0) {
        const Renderer& renderer = *Director::instance().renderer();
        const Size pixels = renderer.screenPixels();
        const float k = pixels.height / 640.0f;
        const Size original = frame->originalSize(), trimmed = frame->trimmedSize();
        const Vec2 origin{(original.width - trimmed.width) * 0.5f + frame->offset().x,
                          (original.height - trimmed.height) * 0.5f + frame->offset().y};
        const Vec2 a = world.apply(origin),
                   b = world.apply({origin.x + trimmed.width, origin.y + trimmed.height});
        SDL_FRect dst{std::fmin(a.x, b.x) * k, pixels.height - std::fmax(a.y, b.y) * k,
                      std::fabs(b.x - a.x) * k, std::fabs(b.y - a.y) * k};
        SDL_Rect src{0, 0, texture->width(), texture->height()};
        if (!frame->rotated()) {
            src = {int(frame->rect().origin.x), int(frame->rect().origin.y), int(frame->rect().size.width),
                   int(frame->rect().size.height)};
        }
        if (node == room) {
            // Only the part on screen, one pixel of room per pixel of screen scaled as shown.
            const float sx = float(src.w) / dst.w, sy = float(src.h) / dst.h;
            const float x0 = std::fmax(0, dst.x), y0 = std::fmax(0, dst.y);
            const float x1 = std::fmin(pixels.width, dst.x + dst.w),
                        y1 = std::fmin(pixels.height, dst.y + dst.h);
            src = {int((x0 - dst.x) * sx), int((y0 - dst.y) * sy), int((x1 - x0) * sx), int((y1 - y0) * sy)};
            dst = {x0, y0, x1 - x0, y1 - y0};
            *roomTexture = texture->sdl();
        }
        const bool onScreen =
            dst.x < pixels.width && dst.y < pixels.height && dst.x + dst.w > 0 && dst.y + dst.h > 0;
        if (onScreen) out.push_back({texture->sdl(), src, dst});
    }
    for (const auto& child : node->children()) collectCopies(child.get(), world, room, out, roomTexture);
}

__attribute__((noinline)) void drawCopies(SDL_Renderer* renderer, const std::vector<Copy>& copies) {
    for (const Copy& c : copies) SDL_RenderCopyF(renderer, c.texture, &c.src, &c.dst);
    SDL_RenderPresent(renderer);
}

void LevelFrame(benchmark::State& state, std::string level, Size2 size) {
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
}

void OpaqueRoomCopy(benchmark::State& state, std::string level, Size2 size) {
    LevelView view(level, size.width, size.height);
    if (!view.ok()) {
        state.SkipWithError("the level could not be built");
        return;
    }
    std::vector<Copy> copies;
    SDL_Texture* room = nullptr;
    collectCopies(Director::instance().runningScene(), Affine::identity(), view.room(), copies, &room);
    if (room) SDL_SetTextureBlendMode(room, SDL_BLENDMODE_NONE);
    SDL_Renderer* renderer = Director::instance().renderer()->sdl();
    for (auto _ : state) {
        bench::measureBegin();
        drawCopies(renderer, copies);
        bench::measureEnd();
    }
    if (room) SDL_SetTextureBlendMode(room, SDL_BLENDMODE_BLEND);
    state.counters["draws"] = double(copies.size());
}

const bool registered = [] {
    for (const char* level : kLevels) {
        for (const Size2 size : kSizes) {
            const std::string suffix = std::string("lev") + level + "/" + std::to_string(size.width) + "x" +
                                       std::to_string(size.height);
            benchmark::RegisterBenchmark(("LevelFrame/" + suffix).c_str(), LevelFrame, level, size)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("OpaqueRoomCopy/" + suffix).c_str(), OpaqueRoomCopy, level, size)
                ->Unit(benchmark::kMillisecond);
        }
    }
    return true;
}();

}  // namespace
