#pragma once
// In a web page the files the game writes live in memory; this hands them to the browser's
// own storage, where they outlast the page. Nothing to do on the desktop.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace ct {

// Called after a file in the user's data folder has been replaced. The page copies the
// folder in one storage transaction, so a copy is either all there or not at all.
inline void keepInBrowserStorage() {
#ifdef __EMSCRIPTEN__
    EM_ASM({
        if (Module.crumbtrailPersist) Module.crumbtrailPersist();
    });
#endif
}

}  // namespace ct
