#pragma once
// The frame loop of a web page: the browser calls each animation frame, and the game steps
// at the fixed frame interval on it (never faster, no catch-up bursts), as the desktop loop
// does. Engine-internal.
#include "engine/app/Application.h"

namespace ct {

// Hands the frames to the browser and does not return: the page goes on after main ends.
// When the run ends (quit, --frames), the last frame stays on the canvas and the page is
// told through Module.crumbtrailEnded(status).
[[noreturn]] void runBrowserFrames(const RunOptions& options);

}  // namespace ct
