// A resizable desktop window with a hardware renderer when there is one. Mouse and
// fingers become touches; Esc and the AC Back key are the back key; F11 and Alt+Enter
// toggle full screen; losing focus or minimising sends the game to the background.
#include <SDL.h>

#include <SDL_image.h>
#include <cmath>

#include "engine/app/Backend.h"
#include "engine/app/Director.h"
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"

namespace ct {
namespace {

constexpr float kWheelStep = 1.1f;  // one notch of the wheel
// The gain is applied to each gesture event's own change in distance, so a whole pinch reaches the
// dispatcher as a run of factors near 1.
constexpr float kPinchGain = 3.0f;  // a pinch across a third of the screen doubles the zoom

// Esc and AC Back both give Back, so listeners cannot tell them apart. A key outside the table
// becomes Unknown and is still passed on, both when pressed and when released.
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
        case SDLK_f:
            return KeyCode::F;
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_F3:
            return KeyCode::F3;
        case SDLK_F11:
            return KeyCode::F11;
        default:
            return KeyCode::Unknown;
    }
}

// Owns both handles from construction on. pollEvents turns SDL's events into calls on the Director
// and its dispatcher, with positions brought first to renderer pixels and then to design
// coordinates.
class WindowBackend final : public Backend {
  public:
    WindowBackend(SDL_Window* window, SDL_Renderer* renderer) : window_(window), renderer_(renderer) {}
    // The renderer goes first because it draws into the window. Its textures die with it, so no
    // SDL_Texture made from it may be used afterwards.
    ~WindowBackend() override {
        SDL_DestroyRenderer(renderer_);
        SDL_DestroyWindow(window_);
    }

    SDL_Renderer* renderer() const override { return renderer_; }
    // Real pixels, not window points: on a HiDPI display an 800-point window may report 1600.
    void pixelSize(int& width, int& height) const override {
        SDL_GetRendererOutputSize(renderer_, &width, &height);
    }
    void present() override { SDL_RenderPresent(renderer_); }
    // Call it after drawing and before present(), since SDL treats the back buffer's contents as
    // lost once presented.
    bool readPixels(Image& out) override {
        int w = 0, h = 0;
        pixelSize(w, h);
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
        if (!surface) return false;
        // With a texture as target the read would come from that texture. The target stays on the
        // window afterwards, so a caller drawing into a texture must set it again.
        SDL_SetRenderTarget(renderer_, nullptr);
        if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ABGR8888, surface->pixels,
                                 surface->pitch) != 0) {
            SDL_FreeSurface(surface);
            return false;
        }
        return out.initWithSurface(surface);
    }
    bool headless() const override { return false; }
    // Takes window points. True means the size was asked for, not reached; the Director hears of
    // the change through SDL_WINDOWEVENT_SIZE_CHANGED in pollEvents.
    bool resize(int width, int height) override {
        SDL_SetWindowSize(window_, width, height);
        return true;
    }
    void toggleFullscreen() override {
        // The state is read from the window, not remembered, so it cannot drift. The desktop flag
        // includes the plain full-screen bit, so the test holds for either kind of full screen.
        const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    }

    // Empties the queue in one call. The left mouse button is touch 0 and fingers are 1 and up, so
    // the two never share an id.
    void pollEvents(Director& director) override {
        SDL_Event e;
        EventDispatcher& input = director.eventDispatcher();
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT:
                    // The loop goes on after this: events queued behind the quit are still
                    // delivered.
                    director.end();
                    break;
                case SDL_WINDOWEVENT:
                    windowEvent(director, e.window);
                    break;
                case SDL_RENDER_TARGETS_RESET:
                case SDL_RENDER_DEVICE_RESET:
                    // After a reset, texture contents may be gone from the device, so they are
                    // restored before anything is drawn with them again.
                    TextureCache::instance().restoreAll();
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    // SDL also reports a finger as a mouse with this special id. Without the check
                    // one tap would begin two touches, 0 and the finger's own.
                    if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
                        input.touchBegan(0, toDesign(director, e.button.x, e.button.y));
                    }
                    break;
                case SDL_MOUSEMOTION:
                    // Movement without the left button held is mere hovering and has no touch to
                    // move.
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
                        // Powers make notches cancel out: two up give 1.21, one down about 0.91,
                        // and 1.1 to the power 0 would change nothing.
                        input.zoom(std::pow(kWheelStep, float(e.wheel.y)), toDesign(director, x, y));
                    }
                    break;
                case SDL_MULTIGESTURE:
                    // Two fingers apart or together: the distance's change, screen-relative, about
                    // the point between them.
                    if (e.mgesture.numFingers == 2 && e.mgesture.dDist != 0) {
                        int pw = 1, ph = 1;
                        pixelSize(pw, ph);
                        // dDist is the change since the previous gesture event: 0.02 gives a
                        // factor of 1.06, -0.02 gives 0.94. The centre comes as fractions of the
                        // window, hence the multiplication by the pixel size.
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
                case SDL_KEYDOWN: {
                    const SDL_Keycode key = e.key.keysym.sym;
                    // Tested before the key is translated, so Alt+Enter does not also press Enter
                    // in the game.
                    if (key == SDLK_F11 || (key == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT))) {
                        // A held key repeats, which would flip the window back and forth; repeats
                        // are swallowed here too.
                        if (!e.key.repeat) director.toggleFullscreen();
                        break;
                    }
                    if (!e.key.repeat) input.keyPressed(keyCodeOf(key));
                    break;
                }
                case SDL_KEYUP:
                    input.keyReleased(keyCodeOf(e.key.keysym.sym));
                    break;
                default:
                    break;
            }
        }
    }

  private:
    // Keeps the low 30 bits and adds 1, so the result fits an int and runs from 1 to 1073741824,
    // even for a negative SDL id. SDL's finger 0 becomes 1, leaving 0 to the mouse.
    static int fingerId(const SDL_Event& e) { return 1 + int(e.tfinger.fingerId & 0x3fffffff); }

    Vec2 toDesign(Director& director, int x, int y) const {
        // Mouse coordinates are in window points; the renderer may have more pixels (HiDPI).
        int ww = 1, wh = 1, pw = 1, ph = 1;
        SDL_GetWindowSize(window_, &ww, &wh);
        pixelSize(pw, ph);
        // With a window 800 points wide and 1600 pixels across, x = 200 becomes pixel 400.
        return director.windowToDesign(float(x) * float(pw) / float(ww), float(y) * float(ph) / float(wh));
    }

    // Finger positions are fractions from 0 to 1, so the window's size in points plays no part:
    // 0.25 of 1600 pixels is 400.
    Vec2 fingerToDesign(Director& director, const SDL_Event& e) const {
        int pw = 1, ph = 1;
        pixelSize(pw, ph);
        return director.windowToDesign(e.tfinger.x * float(pw), e.tfinger.y * float(ph));
    }

    void windowEvent(Director& director, const SDL_WindowEvent& w) {
        switch (w.event) {
            // SIZE_CHANGED also follows size changes made by the program, so resize() is covered
            // as well as the user's dragging.
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                director.windowResized();
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
            case SDL_WINDOWEVENT_MINIMIZED:
                // Minimising can bring both events, so the Director may be told twice in a row;
                // the same goes for restoring.
                director.enterBackground();
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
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

// Returns null, with the reason logged, when video, window or renderer fails; an unreadable icon
// only costs the icon. Width and height are in window points.
std::unique_ptr<Backend> createWindowBackend(const std::string& title, const std::string& icon, int width,
                                             int height, bool fullscreen) {
    // startPlatform brings up only events and timers; video is added here, so headless runs can do
    // without it.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        logf("window: SDL video could not start: %s", SDL_GetError());
        return nullptr;
    }
    // SDL reads this hint as each texture is created, so it must be set before any are.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* window =
        SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!window) {
        logf("window: cannot open a window: %s", SDL_GetError());
        return nullptr;
    }
    if (!icon.empty()) {
        Image picture;
        if (picture.initWithFile(icon)) {
            SDL_SetWindowIcon(window, picture.surface());  // SDL keeps its own copy
        } else {
            logf("window: icon '%s' could not be read; the window has none", icon.c_str());
        }
    }
    // Vsync makes present() wait for the display. The software fallback does not ask for it, so
    // frames there need their pace from elsewhere.
    SDL_Renderer* renderer = SDL_CreateRenderer(
        window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer)
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (!renderer) {
        logf("window: no renderer: %s", SDL_GetError());
        // No WindowBackend owns the window yet, so it is closed by hand.
        SDL_DestroyWindow(window);
        return nullptr;
    }
    // Drawn in software (no graphics driver, or SDL's dummy video), copies are scaled to the
    // nearest pixel as in memory frames: the same pixels, and the renderer's fast paths and
    // kept copies apply (smoothed scaling in software blends through a temporary picture per copy).
    SDL_RendererInfo info{};
    // Asks the renderer itself, not which of the two calls made it. No texture has been created
    // here yet, so the new hint reaches all that follow.
    if (SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE))
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    return std::make_unique<WindowBackend>(window, renderer);
}

}  // namespace ct
