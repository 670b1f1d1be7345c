#include "engine/app/Platform.h"

#include <SDL.h>

namespace ct {

bool startPlatform(bool headless, std::string& error, bool batch) {
    if (headless) SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (batch) SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        error = SDL_GetError();
        return false;
    }
    return true;
}

void stopPlatform() {
    // Sound left open for the exit (Audio::leave) goes with the process: shutting SDL's
    // audio down would wait for the audio thread to play out its buffer.
    if (SDL_WasInit(SDL_INIT_AUDIO) != 0) {
        SDL_QuitSubSystem(SDL_INIT_EVERYTHING & ~Uint32(SDL_INIT_AUDIO));
        return;
    }
    SDL_Quit();
}

std::string executableDir() {
    char* base = SDL_GetBasePath();
    if (!base) return {};
    std::string dir = base;
    SDL_free(base);
    return dir;
}

}  // namespace ct
