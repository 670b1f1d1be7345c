#include "engine/app/Application.h"

#include <SDL.h>

#include "engine/core/Log.h"

namespace ct {

bool Application::launch(const DirectorConfig& view) {
    Director& director = Director::instance();
    if (!director.init(view)) return false;
    director.onEnterBackground = [this] { applicationDidEnterBackground(); };
    director.onEnterForeground = [this] { applicationWillEnterForeground(); };
    return applicationDidFinishLaunching();
}

int Application::run(const RunOptions& options) {
    if (!launch(options.view)) {
        logLine("crumbtrail: the view could not start");
        return 1;
    }
    Director& director = Director::instance();
    const bool headless = director.headless();
    const std::uint64_t frameTicks =
        std::uint64_t(director.animationInterval() * double(SDL_GetPerformanceFrequency()));
    std::uint64_t next = SDL_GetPerformanceCounter();
    std::int64_t done = 0;
    while (!director.shouldQuit() && (options.frames < 0 || done < options.frames)) {
        director.step();
        ++done;
        if (!headless) {
            // Fixed steps at the frame interval; never faster, and no catch-up bursts.
            next += frameTicks;
            const std::uint64_t now = SDL_GetPerformanceCounter();
            if (next > now) {
                SDL_Delay(Uint32((next - now) * 1000 / SDL_GetPerformanceFrequency()));
            } else {
                next = now;
            }
        }
    }
    int status = 0;
    if (!options.screenshot.empty() && !director.saveScreenshot(options.screenshot)) status = 1;
    director.shutdown();
    return status;
}

}  // namespace ct
