// Frames drawn in memory by the software renderer: no window, exact fixed steps, and
// every frame readable as pixels.
#include <SDL.h>

#include "engine/app/Backend.h"
#include "engine/app/Director.h"
#include "engine/core/Log.h"
#include "engine/render/Texture.h"

namespace ct {
namespace {

// Owns the surface and the software renderer bound to it. Drawing lands directly in the surface's
// memory, which is why readPixels() can take the frame from there without asking the renderer.
class HeadlessBackend final : public Backend {
  public:
    HeadlessBackend(SDL_Surface* surface, SDL_Renderer* renderer)
        : surface_(surface), renderer_(renderer), width_(surface->w), height_(surface->h) {}
    ~HeadlessBackend() override {
        // The renderer goes first, since it draws into the surface.
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(surface_);
    }

    SDL_Renderer* renderer() const override { return renderer_; }
    void pixelSize(int& width, int& height) const override {
        width = width_;
        height = height_;
    }
    // The frame shrinks or grows back within the memory it was made with (the renderer stays
    // bound to that memory): the frame is its top-left corner.
    bool resize(int width, int height) override {
        // The limit is the surface, not the current frame: one made at 960 x 640 and shrunk to 480
        // x 320 can return to 960 x 640, but 961 x 640 is refused and the size stays as it was.
        if (width > surface_->w || height > surface_->h) {
            logf("headless: a %dx%d frame does not fit the %dx%d one it was made with", width, height,
                 surface_->w, surface_->h);
            return false;
        }
        width_ = width;
        height_ = height;
        return true;
    }
    void present() override { SDL_RenderPresent(renderer_); }
    bool readPixels(Image& out) override {
        // A view onto the same pixels, not a copy. It keeps the full surface's pitch, so a
        // 480-pixel-wide frame in a 960-pixel-wide surface still steps 3840 bytes from row to row.
        SDL_Surface* corner = SDL_CreateRGBSurfaceWithFormatFrom(surface_->pixels, width_, height_, 32,
                                                                 surface_->pitch, surface_->format->format);
        if (!corner) return false;
        // The conversion makes pixels of its own, so later frames do not change the picture handed
        // out.
        SDL_Surface* copy = SDL_ConvertSurfaceFormat(corner, SDL_PIXELFORMAT_ABGR8888, 0);
        SDL_FreeSurface(corner);
        return out.initWithSurface(copy);
    }
    bool headless() const override { return true; }
    void pollEvents(Director& director) override {
        SDL_Event event;
        // The queue is emptied each frame, though only a request to quit has an effect.
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) director.end();
        }
    }

  private:
    SDL_Surface* surface_;
    SDL_Renderer* renderer_;
    int width_, height_;
};

}  // namespace

std::unique_ptr<Backend> createHeadlessBackend(int width, int height) {
    if (!SDL_WasInit(SDL_INIT_EVENTS) && SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
        // Not fatal: frames can be drawn without events.
        logf("headless: SDL events unavailable: %s", SDL_GetError());
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        logf("headless: cannot create a %dx%d frame: %s", width, height, SDL_GetError());
        return nullptr;
    }
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        logf("headless: no software renderer: %s", SDL_GetError());
        // No backend has taken the surface over yet, so it is freed here.
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return std::make_unique<HeadlessBackend>(surface, renderer);
}

}  // namespace ct
