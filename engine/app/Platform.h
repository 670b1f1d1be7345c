#pragma once
// Starting and stopping the platform under the engine (SDL's event and timer services),
// and where the executable lives.
#include <string>

namespace ct {

// Headless runs also keep the sound device closed. A batch run (a search or check that
// steps levels itself, never reading events) leaves SIGINT and SIGTERM to end the process:
// caught for the event queue, they would never be read. False, with `error` set, on failure.
bool startPlatform(bool headless, std::string& error, bool batch = false);
void stopPlatform();
// The folder of the running executable, with a trailing slash; empty when unknown.
std::string executableDir();

}  // namespace ct
