// The game's window in a web page: a canvas that follows the page's size, drawn by WebGL
// when the browser has it and by the software renderer otherwise. Mouse and touch become
// the finger, the wheel and a pinch zoom; Escape and the page's back gesture (see the page)
// are the back key; a hidden page sends the game to the background.
// Only the web build has a page to run in.
#ifdef __EMSCRIPTEN__
#include <SDL.h>
#include <emscripten.h>

#include <cmath>

#include "engine/app/Backend.h"
#include "engine/app/Director.h"
#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"

namespace {

// Back presses from the page, taken in at the next frame's events.
int pendingBack = 0;
constexpr float kWheelStep = 1.1f;  // one notch of the wheel, as in the desktop's window
constexpr float kPinchGain = 3.0f;  // a pinch across a third of the screen doubles the zoom

}  // namespace

// Called by the page when the browser's back gesture or button is used.
extern "C" EMSCRIPTEN_KEEPALIVE void crumbtrail_back() {
    ++pendingBack;
}

namespace ct {
namespace {

KeyCode keyCodeOf(SDL_Keycode key) {
    switch (key) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return KeyCode::Back;
        case SDLK_LEFT:
            return KeyCode::Left;
        case SDLK_RIGHT:
            return KeyCode::Right;
        case SDLK_UP:
            return KeyCode::Up;
        case SDLK_DOWN:
            return KeyCode::Down;
        case SDLK_RETURN:
            return KeyCode::Enter;
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_F3:
            return KeyCode::F3;
        default:
            return KeyCode::Unknown;
    }
}

class BrowserBackend final : public Backend {
  public:
    BrowserBackend(SDL_Window* window, SDL_Renderer* renderer) : window_(window), renderer_(renderer) {}
    ~BrowserBackend() override {
        SDL_DestroyRenderer(renderer_);
        SDL_DestroyWindow(window_);
    }

    SDL_Renderer* renderer() const override { return renderer_; }
    void pixelSize(int& width, int& height) const override {
        SDL_GetRendererOutputSize(renderer_, &width, &height);
    }
    void present() override { SDL_RenderPresent(renderer_); }
    bool readPixels(Image& out) override {
        int w = 0, h = 0;
        pixelSize(w, h);
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
        if (!surface) return false;
        SDL_SetRenderTarget(renderer_, nullptr);
        if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ABGR8888, surface->pixels,
                                 surface->pitch) != 0) {
            SDL_FreeSurface(surface);
            return false;
        }
        return out.initWithSurface(surface);
    }
    bool headless() const override { return false; }
    // The page decides the canvas's size; the game follows it.
    bool resize(int /*width*/, int /*height*/) override { return false; }
    void toggleFullscreen() override {
        const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    }

    void pollEvents(Director& director) override {
        EventDispatcher& input = director.eventDispatcher();
        for (; pendingBack > 0; --pendingBack) {
            input.keyPressed(KeyCode::Back);
            input.keyReleased(KeyCode::Back);
        }
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT:
                    director.end();
                    break;
                case SDL_WINDOWEVENT:
                    windowEvent(director, e.window);
                    break;
                case SDL_RENDER_TARGETS_RESET:
                case SDL_RENDER_DEVICE_RESET:
                    TextureCache::instance().restoreAll();
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
                        input.touchBegan(0, toDesign(director, e.button.x, e.button.y));
                    }
                    break;
                case SDL_MOUSEMOTION:
                    if (e.motion.which != SDL_TOUCH_MOUSEID && (e.motion.state & SDL_BUTTON_LMASK)) {
                        input.touchMoved(0, toDesign(director, e.motion.x, e.motion.y));
                    }
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
                        input.touchEnded(0, toDesign(director, e.button.x, e.button.y));
                    }
                    break;
                case SDL_MOUSEWHEEL:
                    if (e.wheel.y != 0) {
                        int x = 0, y = 0;
                        SDL_GetMouseState(&x, &y);  // the wheel zooms about the pointer
                        input.zoom(std::pow(kWheelStep, float(e.wheel.y)), toDesign(director, x, y));
                    }
                    break;
                case SDL_MULTIGESTURE:
                    // Two fingers apart or together, about the point between them.
                    if (e.mgesture.numFingers == 2 && e.mgesture.dDist != 0) {
                        int pw = 1, ph = 1;
                        pixelSize(pw, ph);
                        input.zoom(
                            1.0f + e.mgesture.dDist * kPinchGain,
                            director.windowToDesign(e.mgesture.x * float(pw), e.mgesture.y * float(ph)));
                    }
                    break;
                case SDL_FINGERDOWN:
                    input.touchBegan(fingerId(e), fingerToDesign(director, e));
                    break;
                case SDL_FINGERMOTION:
                    input.touchMoved(fingerId(e), fingerToDesign(director, e));
                    break;
                case SDL_FINGERUP:
                    input.touchEnded(fingerId(e), fingerToDesign(director, e));
                    break;
                case SDL_KEYDOWN:
                    if (!e.key.repeat) input.keyPressed(keyCodeOf(e.key.keysym.sym));
                    break;
                case SDL_KEYUP:
                    input.keyReleased(keyCodeOf(e.key.keysym.sym));
                    break;
                default:
                    break;
            }
        }
    }

  private:
    static int fingerId(const SDL_Event& e) { return 1 + int(e.tfinger.fingerId & 0x3fffffff); }

    Vec2 toDesign(Director& director, int x, int y) const {
        // Mouse coordinates are in CSS pixels; the canvas may have more (high-density screens).
        int ww = 1, wh = 1, pw = 1, ph = 1;
        SDL_GetWindowSize(window_, &ww, &wh);
        pixelSize(pw, ph);
        return director.windowToDesign(float(x) * float(pw) / float(ww), float(y) * float(ph) / float(wh));
    }

    Vec2 fingerToDesign(Director& director, const SDL_Event& e) const {
        int pw = 1, ph = 1;
        pixelSize(pw, ph);
        return director.windowToDesign(e.tfinger.x * float(pw), e.tfinger.y * float(ph));
    }

    void windowEvent(Director& director, const SDL_WindowEvent& w) {
        switch (w.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESIZED:
                director.windowResized();
                break;
            case SDL_WINDOWEVENT_HIDDEN:
            case SDL_WINDOWEVENT_MINIMIZED:
                director.enterBackground();
                break;
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_RESTORED:
                director.enterForeground();
                break;
            default:
                break;
        }
    }

    SDL_Window* window_;
    SDL_Renderer* renderer_;
};

}  // namespace

std::unique_ptr<Backend> createWindowBackend(const std::string& title, const std::string& /*icon*/, int width,
                                             int height, bool /*fullscreen*/) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        logf("browser: SDL video could not start: %s", SDL_GetError());
        return nullptr;
    }
    // Keys the game does not use (F5, F12, Ctrl+R) stay the browser's.
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          width, height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        logf("browser: cannot open the canvas: %s", SDL_GetError());
        return nullptr;
    }
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (!renderer) {
        logf("browser: no WebGL renderer (%s); drawing in software", SDL_GetError());
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    }
    if (!renderer) {
        logf("browser: no renderer: %s", SDL_GetError());
        SDL_DestroyWindow(window);
        return nullptr;
    }
    // Smooth scaling where WebGL does it; drawn in software, pictures scale as the desktop's
    // headless frames do (and cheaply).
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) == 0 && !(info.flags & SDL_RENDERER_SOFTWARE)) {
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    }
    return std::make_unique<BrowserBackend>(window, renderer);
}

}  // namespace ct

#endif  // __EMSCRIPTEN__
