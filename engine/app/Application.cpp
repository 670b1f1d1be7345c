/*
 * Starts the director and steps it until it asks to quit, the frame limit is reached or
 * beforeFrame returns false. run() goes through launch(), which opens the view and connects the
 * lifecycle hooks before the game's own launch code runs. Each pass decides whether to draw before
 * stepping, since the director reads that flag during the step. In the web build a windowed run is
 * handed to the browser and does not come back here.
 */
#include "engine/app/Application.h"

#include <SDL.h>

#include <cstdio>

#include "engine/audio/Audio.h"
#include "engine/core/Frame.h"
#include "engine/core/Log.h"
#ifdef __EMSCRIPTEN__
#include "engine/app/BrowserLoop.h"
#endif

namespace ct {

bool Application::launch(const DirectorConfig& view) {
    Director& director = Director::instance();
    if (!director.init(view)) return false;
    // These hooks hold this, and shutdown() does not clear them, so the application must outlive
    // their use.
    director.onEnterBackground = [this] { applicationDidEnterBackground(); };
    director.onEnterForeground = [this] { applicationWillEnterForeground(); };
    return applicationDidFinishLaunching();
}

int Application::run(const RunOptions& options) {
    if (!launch(options.view)) {
        logLine("crumbtrail: the view could not start");
        return 1;
    }
#ifdef __EMSCRIPTEN__
    if (!Director::instance().headless()) runBrowserFrames(options);
#endif
    Director& director = Director::instance();
    const bool headless = director.headless();
    const std::uint64_t frameTicks =
        std::uint64_t(director.animationInterval() * double(SDL_GetPerformanceFrequency()));
    std::uint64_t next = SDL_GetPerformanceCounter();
    std::int64_t done = 0;
    int status = 0;
    bool lastDrawn = false;
    int sinceDrawn = 0;
    while (!director.shouldQuit() && (options.frames < 0 || done < options.frames)) {
        setCurrentFrame(director.frames());
        Audio::instance().poll();  // takes up a sound device opened in the background
        if (options.beforeFrame && !options.beforeFrame(director.frames())) break;
        // done starts at 0, so an interval of 10 saves frames 0, 10, 20.
        const bool every = options.screenshotEvery > 0 && done % options.screenshotEvery == 0;
        const bool last = options.frames >= 0 && done + 1 == options.frames && !options.screenshot.empty();
        // In fast play only the last of each group of steps is drawn and waited for.
        const bool shown = ++sinceDrawn >= director.stepsPerDraw();
        // With three steps per draw the count goes 1, 2, 3, and the third is shown.
        if (shown) sinceDrawn = 0;
        director.setSkipDrawing((headless || !shown) && !every && !last);
        director.step();
        lastDrawn = !director.skipsDrawing() && director.isAnimating();
        if (every && !options.screenshotDir.empty()) {
            char name[32];
            std::snprintf(name, sizeof name, "/frame-%06lld.png", static_cast<long long>(done));
            if (!director.saveScreenshot(options.screenshotDir + name)) status = 1;
        }
        ++done;
        if (!headless && shown) {
            // Fixed steps at the frame interval; never faster, and no catch-up bursts.
            next += frameTicks;
            const std::uint64_t now = SDL_GetPerformanceCounter();
            if (next > now) {
                // The wait is cut to whole milliseconds, but next keeps the exact deadline, so the
                // lost fractions do not add up.
                SDL_Delay(Uint32((next - now) * 1000 / SDL_GetPerformanceFrequency()));
            } else {
                next = now;
            }
        }
    }
    if (!options.screenshot.empty()) {
        if (!lastDrawn) director.drawFrame();  // the run ended early: show where it stands
        if (!director.saveScreenshot(options.screenshot)) status = 1;
    }
    director.setSkipDrawing(false);
    // Must come before shutdown(), which releases the scene and sets the frame count to 0.
    if (options.onEnd) options.onEnd(director.frames());
    director.shutdown();
    return status;
}

}  // namespace ct
