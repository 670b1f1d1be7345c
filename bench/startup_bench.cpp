// From launch to the first drawn frame of the home screen, headless: the splash's frames
// (stepped, not drawn, as a headless run does), its loading of the menu sheets, the menu's
// build and its first frame. Against it, decoding the
// pictures that road needs (the three logos, both menu sheets and the loading picture) in a
// bare loop. Both start from a cold picture cache.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include "Classes/app/AppDelegate.h"
#include "Classes/frontend/MenuScene.h"
#include "engine/app/Director.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/files/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/settings/Settings.h"

namespace {

using namespace ct;

constexpr const char* kPictures[] = {"vxlogo.png", "kestrel.png",   "qm_logo.png",
                                     "kqMenu.png", "levSelect.png", "Loading.jpg"};

void quiet() {
    setLogToStderr(false);
    FileUtils::instance().setDataDir(CRUMBTRAIL_ASSET_DIR);
    Settings::instance().clear();
    Audio::instance().init(true);
}

bool menuShown() {
    Scene* running = Director::instance().runningScene();
    return running && !running->children().empty() &&
           dynamic_cast<MenuScene*>(running->children().front().get()) != nullptr;
}

void StartupToMenu(benchmark::State& state) {
    quiet();
    std::int64_t frames = 0;
    for (auto _ : state) {
        AppDelegate app;
        DirectorConfig view;
        if (!app.launch(view)) {
            state.SkipWithError("the view could not start");
            break;
        }
        Director& director = Director::instance();
        // As a headless run goes: frames nobody looks at are stepped, not drawn; the home
        // screen's first frame is drawn.
        director.setSkipDrawing(true);
        while (!menuShown() && director.frames() < 1000) director.stepFrame();
        director.setSkipDrawing(false);
        director.drawFrame();
        frames += static_cast<std::int64_t>(director.frames());
        if (!menuShown()) state.SkipWithError("the menu never came");
        director.shutdown();
        SpriteFrameCache::instance().removeAll();
        Settings::instance().clear();
    }
    state.counters["frames"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(StartupToMenu)->Unit(benchmark::kMillisecond);

void StartupToMenuBaseline(benchmark::State& state) {
    quiet();
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    std::vector<std::string> paths;
    for (const char* name : kPictures) paths.push_back(FileUtils::instance().fullPath(name));
    for (auto _ : state) {
        for (const std::string& path : paths) {
            SDL_Surface* surface = IMG_Load(path.c_str());
            benchmark::DoNotOptimize(surface);
            if (surface) SDL_FreeSurface(surface);
        }
    }
}
BENCHMARK(StartupToMenuBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
