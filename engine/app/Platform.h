#pragma once
// Starting and stopping the platform under the engine (SDL's event and timer services),
// and where the executable lives.
#include <string>

namespace ct {

// Headless runs also keep the sound device closed. False, with `error` set, on failure.
bool startPlatform(bool headless, std::string& error);
void stopPlatform();
// The folder of the running executable, with a trailing slash; empty when unknown.
std::string executableDir();

}  // namespace ct
