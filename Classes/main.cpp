// Starts the game: reads the command line, opens the data, the settings and the audio,
// and runs frames until the player quits (or --frames runs out).
#include <cstdio>
#include <filesystem>

#include "AppDelegate.h"
#include "CommandLine.h"
#include "engine/app/Platform.h"
#include "engine/audio/Audio.h"
#include "engine/core/AssetStats.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/files/FileUtils.h"
#include "engine/settings/Settings.h"
#include "engine/system/Locale.h"

#ifndef CRUMBTRAIL_DEFAULT_DATA_DIR
#define CRUMBTRAIL_DEFAULT_DATA_DIR "assets"
#endif

namespace {

// The data beside the executable (build/assets for build/crumbtrail), else the build's.
std::string defaultDataDir() {
    // The result is checked to be a directory, so a stray file called "assets" does not count. The
    // error_code overload returns false instead of throwing when the path cannot be examined, and
    // the function then falls back to the built-in path.
    const std::string base = ct::executableDir();
    if (!base.empty()) {
        const std::filesystem::path beside = std::filesystem::path(base) / "assets";
        std::error_code ec;
        if (std::filesystem::is_directory(beside, ec)) return beside.string();
    }
    return CRUMBTRAIL_DEFAULT_DATA_DIR;
}

// Returns 0 when nothing is missing. Otherwise it lists the kind and name of each entry on stderr
// and returns 3, a value main uses for no other failure: 1 is a platform that did not start, 2 a
// bad command line or data directory.
int strictAssetsStatus() {
    const auto missing = ct::missingAssets();
    if (missing.empty()) return 0;
    std::fprintf(stderr, "crumbtrail: %zu missing data file(s):\n", missing.size());
    for (const auto& m : missing) std::fprintf(stderr, "  %s %s\n", m.kind.c_str(), m.name.c_str());
    return 3;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    // argv + 1 leaves out the program name. An empty result means the arguments were refused and
    // `error` holds the text to print.
    const auto options = CommandLine::parse(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(CommandLine::usage(), stdout);
        return 0;
    }

    const std::string dataDir = options->dataDir.empty() ? defaultDataDir() : options->dataDir;
    std::error_code ec;
    if (!std::filesystem::is_directory(dataDir, ec)) {
        std::fprintf(stderr, "crumbtrail: data directory '%s' not found\n", dataDir.c_str());
        return 2;
    }
    ct::FileUtils::instance().setDataDir(dataDir);
    if (!options->language.empty()) ct::setLanguageOverride(options->language);
    // Seeded before the app runs, so what the game draws from this generator can be repeated with
    // the same seed.
    if (options->seed) ct::rng().seed(*options->seed);

    if (!ct::startPlatform(options->headless, error)) {
        std::fprintf(stderr, "crumbtrail: the platform could not start: %s\n", error.c_str());
        return 1;
    }
    ct::Settings::instance().openDefault();
    ct::setLogFile(ct::Settings::preferenceDir() + "crumbtrail.log");
    ct::Audio::instance().init(options->headless);

    AppDelegate app;
    ct::RunOptions run;
    run.view.headless = options->headless;
    run.view.width = options->windowWidth;
    run.view.height = options->windowHeight;
    run.view.fullscreen = options->fullscreen;
    run.view.title = "My Game";
    run.frames = options->frames;
    run.screenshot = options->screenshot;
    int status = app.run(run);

    // Shut down in the reverse of the starting order: audio first, then the platform.
    ct::Audio::instance().shutdown();
    ct::stopPlatform();
    // The check replaces only a status of 0, so a run that failed keeps its own code.
    if (status == 0 && options->strictAssets) status = strictAssetsStatus();
    return status;
}
