#pragma once
// The game's entry points, called by the engine: launch finished, going to the
// background, coming back. run() opens the view and steps frames until asked to stop.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/app/Director.h"

namespace ct {

struct RunOptions {
    DirectorConfig view;
    std::int64_t frames = -1;  // stop after this many frames; -1 runs until quit
    std::string screenshot;    // PNG of the last frame, when set
    // Headless runs draw only the frames they save (the last one for `screenshot`, every
    // `screenshotEvery`-th into `screenshotDir`); windowed runs draw every frame.
    int screenshotEvery = 0;
    std::string screenshotDir;
    // Called before each frame with its number (input of that frame goes in here); false
    // ends the run before that frame.
    std::function<bool(std::uint64_t)> beforeFrame;
    // Called once with the number of frames run, while the last scene still stands.
    std::function<void(std::uint64_t)> onEnd;
};

class Application {
  public:
    virtual ~Application() = default;
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    // Returns the process exit status: 0, or 1 when the view cannot start or a
    // screenshot cannot be written.
    int run(const RunOptions& options);
    // Opens the view and calls the launch entry point without running frames (tests).
    bool launch(const DirectorConfig& view);
};

}  // namespace ct
