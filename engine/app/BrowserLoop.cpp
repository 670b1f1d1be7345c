// Only the web build has a page to run in.
#ifdef __EMSCRIPTEN__
#include "engine/app/BrowserLoop.h"

#include <emscripten.h>

#include <cstdio>

#include "engine/core/Frame.h"
#include "engine/core/Log.h"

// The page's hooks: whether to replay without waiting for the clock, and the end of the run.
EM_JS(int, crumbtrail_page_fast, (), { return Module.crumbtrailFast ? 1 : 0; });
EM_JS(void, crumbtrail_page_first_frame, (), { window.crumbtrailFirstFrame = performance.now(); });
EM_JS(void, crumbtrail_page_ended, (int status), {
    if (Module.crumbtrailEnded) Module.crumbtrailEnded(status);
});
// How many frames the run stepped and how many it drew (fast play draws one of each three).
EM_JS(void, crumbtrail_page_frames, (double stepped, double drawn), {
    window.crumbtrailSteppedFrames = stepped;
    window.crumbtrailDrawnFrames = drawn;
});

namespace ct {
namespace {

struct BrowserRun {
    RunOptions options;
    double intervalMs = 1000.0 / 60.0;
    double next = 0;
    std::int64_t done = 0;
    int status = 0;
    bool lastDrawn = false;
    // Set by the page (fast=1) for replays: as many frames as fit in a few milliseconds per
    // animation frame, only the last one drawn. A replay's run is the same either way.
    bool fast = false;
    bool firstShown = false;
    int sinceDrawn = 0;  // steps of the present group of fast play
    double drawn = 0;
};

BrowserRun* current = nullptr;

bool finished(const BrowserRun& run) {
    const Director& director = Director::instance();
    return director.shouldQuit() || (run.options.frames >= 0 && run.done >= run.options.frames);
}

// One frame, as the desktop loop steps it; false when the replay ended the run.
bool stepOnce(BrowserRun& run, bool draw) {
    Director& director = Director::instance();
    const RunOptions& options = run.options;
    setCurrentFrame(director.frames());
    if (options.beforeFrame && !options.beforeFrame(director.frames())) return false;
    const bool every = options.screenshotEvery > 0 && run.done % options.screenshotEvery == 0;
    const bool last = options.frames >= 0 && run.done + 1 == options.frames;
    director.setSkipDrawing(!draw && !every && !last);
    director.step();
    run.lastDrawn = !director.skipsDrawing() && director.isAnimating();
    if (run.lastDrawn) run.drawn += 1;
    if (every && !options.screenshotDir.empty()) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%06lld.png", static_cast<long long>(run.done));
        if (!director.saveScreenshot(options.screenshotDir + name)) run.status = 1;
    }
    ++run.done;
    return true;
}

// The page learns when the first frame is on the canvas.
void shown(BrowserRun& run) {
    if (run.firstShown) return;
    run.firstShown = true;
    crumbtrail_page_first_frame();
}

void finish(BrowserRun& run) {
    Director& director = Director::instance();
    emscripten_cancel_main_loop();
    if (!run.lastDrawn) {
        director.drawFrame();  // the canvas keeps where the run stands
        run.drawn += 1;
    }
    crumbtrail_page_frames(double(run.done), run.drawn);
    shown(run);
    if (!run.options.screenshot.empty() && !director.saveScreenshot(run.options.screenshot)) run.status = 1;
    director.setSkipDrawing(false);
    if (run.options.onEnd) run.options.onEnd(director.frames());
    logf("browser: the run ended after %llu frames", static_cast<unsigned long long>(director.frames()));
    EM_ASM(
        {
            if (Module.crumbtrailEnded) Module.crumbtrailEnded($0);
        },
        run.status);
}

void animationFrame(void* arg) {
    BrowserRun& run = *static_cast<BrowserRun*>(arg);
    const double now = emscripten_get_now();
    if (!run.fast) {
        if (now < run.next) return;
        run.next += run.intervalMs;
        if (run.next < now) run.next = now;
    }
    Director& director = Director::instance();
    if (run.fast) {
        do {
            if (finished(run) || !stepOnce(run, false)) {
                finish(run);
                return;
            }
        } while (emscripten_get_now() - now < 12.0);
        if (!run.lastDrawn) {
            director.drawFrame();
            run.drawn += 1;
        }
    } else {
        // Fast play: a group of steps in one interval, only the last of them drawn, as the
        // desktop loop does.
        for (bool last = false; !last;) {
            last = ++run.sinceDrawn >= director.stepsPerDraw();
            if (last) run.sinceDrawn = 0;
            if (finished(run) || !stepOnce(run, last)) {
                finish(run);
                return;
            }
        }
    }
    shown(run);
}

}  // namespace

void runBrowserFrames(const RunOptions& options) {
    // Lives as long as the page: the browser calls back into it after main has gone.
    current = new BrowserRun();
    current->options = options;
    current->intervalMs = Director::instance().animationInterval() * 1000.0;
    current->next = emscripten_get_now();
    current->fast = crumbtrail_page_fast() != 0;
    // 0 frames a second: the browser's animation frame paces the calls. The call unwinds
    // main without running its destructors, so what main set up stays for the callbacks.
    emscripten_set_main_loop_arg(animationFrame, current, 0, 1);
    __builtin_unreachable();
}

}  // namespace ct

#endif  // __EMSCRIPTEN__
