// Starts the game: reads the command line, opens the data, the settings and the audio,
// and runs frames until the player quits (or --frames runs out).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "Classes/app/AppDelegate.h"
#include "Classes/app/CommandLine.h"
#include "Classes/characters/DebugOverlay.h"
#include "Classes/frontend/LogoScene.h"
#include "Classes/level/GameConstants.h"
#include "Classes/level/PictureTable.h"
#include "Classes/level/RoomBaker.h"
#include "Classes/play/FairnessCheck.h"
#include "Classes/play/GameScene.h"
#include "Classes/play/LevelSolver.h"
#include "Classes/play/ReplayPlayer.h"
#include "Classes/play/ReplayRecorder.h"
#include "Classes/play/RunLog.h"
#include "Classes/play/SceneFlow.h"
#include "Classes/progress/Progress.h"
#include "engine/app/Director.h"
#include "engine/app/Platform.h"
#include "engine/audio/Audio.h"
#include "engine/core/AssetStats.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/files/FileUtils.h"
#include "engine/settings/Settings.h"
#include "engine/system/Locale.h"

#ifndef CRUMBTRAIL_DEFAULT_DATA_DIR
// Used when the build defines no directory of its own. Being relative, it is looked up from the
// working directory.
#define CRUMBTRAIL_DEFAULT_DATA_DIR "assets"
#endif

namespace {

// The data beside the executable (build/assets for build/crumbtrail), then an installed
// game's (share/crumbtrail beside bin/crumbtrail), else the build's.
std::string defaultDataDir() {
    const std::string base = ct::executableDir();
    // An empty base means the executable's place is unknown, so only the build's directory is left
    // to try.
    if (!base.empty()) {
        const std::filesystem::path dir(base);
        for (const std::filesystem::path& candidate : {dir / "assets", dir / ".." / "share" / "crumbtrail"}) {
            std::error_code ec;
            // The error_code form reports an unreadable path as "not a directory" instead of
            // throwing. Normalising drops the "..": /usr/bin/../share/crumbtrail becomes
            // /usr/share/crumbtrail.
            if (std::filesystem::is_directory(candidate, ec)) return candidate.lexically_normal().string();
        }
    }
    return CRUMBTRAIL_DEFAULT_DATA_DIR;
}

void listPictures() {
    for (int i = 0; i < kPictureCount; ++i) {
        // One tab-separated line per picture, led by its index in the table.
        std::printf("%d\t%s\t%s\t%s\n", i, pngPos[i].path, pngPos[i].start, pngPos[i].end);
    }
}

// Bakes one room picture file headless and writes it the right way up as a PNG.
int bakeRoomToPng(const std::string& name, const std::string& out) {
    ct::DirectorConfig view;
    view.headless = true;
    if (!ct::Director::instance().init(view)) return 1;
    int status = 0;
    if (auto room = RoomBaker::bake(name)) {
        ct::Image pixels;
        std::string why = "cannot be read back";
        if (!room->target->readPixels(pixels) || !pixels.savePng(out, &why)) {
            std::fprintf(stderr, "crumbtrail: could not write '%s': it %s\n", out.c_str(), why.c_str());
            status = 1;
        }
    } else {
        std::fprintf(stderr, "crumbtrail: room '%s.xml' could not be baked (see the log above)\n",
                     name.c_str());
        status = 1;
    }
    ct::Director::instance().shutdown();
    return status;
}

// Searches a winning run of one level, writes it as a replay file and prints its figures.
int solveLevel(const LevelId& id, const std::string& out) {
    const std::string source = "levels/world" + std::to_string(id.world) + "/lev" + std::to_string(id.world) +
                               "-" + std::to_string(id.level) + ".tmx";
    LevelSolver solver(id.world, id.level, source);
    // CRUMBTRAIL_SOLVER_RUNS caps the level runs the search may take (default 400).
    const char* cap = std::getenv("CRUMBTRAIL_SOLVER_RUNS");
    const SolverResult found = solver.solve(cap ? std::max(1, std::atoi(cap)) : 400);
    if (!found.solved) {
        std::fprintf(stderr, "crumbtrail: level %d-%d: no solution found after %d runs: %s\n", id.world,
                     id.level, found.simulations, found.reason.c_str());
        return 1;
    }
    std::string why;
    if (!ct::writeWholeFile(out, found.script, why)) {
        std::fprintf(stderr, "crumbtrail: could not write '%s': it %s\n", out.c_str(), why.c_str());
        return 1;
    }
    std::string how;
    const bool greedy = solver.greedyWins(how);
    std::printf("level %d-%d: solved in %d runs: %s; greedy stroke %s%s\n", id.world, id.level,
                found.simulations, found.fairness.summary().c_str(), how.c_str(),
                greedy ? " (cats do not matter)" : "");
    return 0;
}

// Replays a level's run as a person would play it and prints the figures: 0 when fair,
// 1 when not, 2 when the run cannot be read.
int checkFairness(const LevelId& id, const std::string& replay) {
    const std::string name = std::to_string(id.world) + "-" + std::to_string(id.level);
    const std::string file =
        replay.empty() ? "levels/world" + std::to_string(id.world) + "/lev" + name + ".solution" : replay;
    std::string error;
    const auto script = ReplayScript::load(file, error);
    if (!script) {
        std::fprintf(stderr, "crumbtrail: %s\n", error.c_str());
        return 2;
    }
    FairnessReport report;
    if (!FairnessCheck(id.world, id.level).check(script->events, {}, report, error)) {
        std::fprintf(stderr, "crumbtrail: %s\n", error.c_str());
        return 2;
    }
    std::string how;
    const bool greedy = LevelSolver(id.world, id.level).greedyWins(how);
    std::printf("level %s: %s; greedy stroke %s%s\n", name.c_str(), report.summary().c_str(), how.c_str(),
                greedy ? " (cats do not matter)" : "");
    return report.fair() ? 0 : 1;
}

// Every file the run will write, checked before it starts: a FIFO there would hold the end
// of the run for good, a directory or device would fail it after all the work.
bool outputsUsable(const CommandLine& options) {
    struct Output {
        const char* option;
        std::string path;
    };
    const Output outputs[] = {{"--record", options.record},
                              {"--screenshot", options.screenshot},
                              {"--out", options.out},
                              {"--result", options.result == "-" ? std::string() : options.result}};
    for (const Output& output : outputs) {
        if (output.path.empty()) continue;
        if (auto problem = ct::outputProblem(output.path)) {
            std::fprintf(stderr, "crumbtrail: %s '%s' %s; give a regular file or a new name\n", output.option,
                         output.path.c_str(), problem->c_str());
            return false;
        }
    }
    return true;
}

// Lists what could not be loaded during the run and gives the exit status: 0 when nothing is
// missing, 3 otherwise.
int strictAssetsStatus() {
    const auto missing = ct::missingAssets();
    if (missing.empty()) return 0;
    std::fprintf(stderr, "crumbtrail: %zu missing or unreadable data file(s):\n", missing.size());
    for (const auto& m : missing) {
        std::fprintf(stderr, "  %s %s%s%s\n", m.kind.c_str(), m.name.c_str(), m.reason.empty() ? "" : ": ",
                     m.reason.c_str());
    }
    return 3;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    const auto options = CommandLine::parse(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(CommandLine::usage().c_str(), stdout);
        return 0;
    }

    if (options->listPictures) {
        listPictures();
        return 0;
    }
    if (!outputsUsable(*options)) return 2;
    const std::string dataDir = options->dataDir.empty() ? defaultDataDir() : options->dataDir;
    std::error_code ec;
    if (!std::filesystem::is_directory(dataDir, ec)) {
        std::fprintf(stderr, "crumbtrail: data directory '%s' not found\n", dataDir.c_str());
        return 2;
    }
    ct::FileUtils::instance().setDataDir(dataDir);
    ct::logf("crumbtrail: data from %s", dataDir.c_str());
    if (!options->language.empty()) ct::setLanguageOverride(options->language);
    // Replays, records and headless runs are repeatable: a seeded random source and a clock
    // that advances exactly one frame step per frame.
    std::optional<ReplayPlayer> player;
    if (!options->replay.empty()) {
        auto script = ReplayScript::load(options->replay, error);
        if (!script) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 2;
        }
        player.emplace(std::move(*script));
    }
    const bool repeatable = options->headless || player || !options->record.empty();
    if (options->seed || repeatable) ct::rng().seed(options->seed.value_or(ct::Random::kDefaultSeed));
    if (repeatable) {
        ct::setClockSource([] {
            constexpr std::int64_t kStart = 1'000'000'000'000;  // any fixed instant will do
            return kStart + std::int64_t(ct::Director::instance().frames()) * 1000 / 60;
        });
    }
    RunLog::instance().setEnabled(!options->result.empty());
    DebugOverlay::shownAtStart = options->debugOverlay;

    const bool batch = options->solve || options->fairness;
    if (!ct::startPlatform(options->headless || batch, error, batch)) {
        std::fprintf(stderr, "crumbtrail: the platform could not start: %s\n", error.c_str());
        return 1;
    }
    if (!options->bakeRoom.empty()) {
        const int status = bakeRoomToPng(options->bakeRoom, options->out);
        ct::stopPlatform();
        return status;
    }
    if (options->solve) {
        // The search plays the level many times: the player's settings and progress are
        // neither read nor written (its wins stay in memory).
        const int status = solveLevel(*options->solve, options->out);
        ct::stopPlatform();
        return status;
    }
    if (options->fairness) {
        const int status = checkFairness(*options->fairness, options->replay);
        ct::stopPlatform();
        return status;
    }
    ct::Settings::instance().openDefault();
    ct::setLogFile(ct::Settings::preferenceDir() + "crumbtrail.log");
    // The sound device opens on a worker: the first frame does not wait for it.
    if (options->headless) {
        ct::Audio::instance().init(true);
    } else {
        ct::Audio::instance().initInBackground();
    }

    AppDelegate app;
    if (options->level) {
        Progress::setWorld(options->level->world);
        Progress::setLevel(options->level->level);
        app.firstScene = [] {
            ct::RefPtr<ct::Scene> level = SceneFlow::make(SceneFlow::level);
            return level ? level : LogoScene::scene();
        };
    }
    ReplayRecorder recorder;
    if (!options->record.empty()) {
        if (!recorder.open(options->record, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            ct::Audio::instance().shutdown();
            ct::stopPlatform();
            return 2;
        }
        recorder.attach(ct::Director::instance().eventDispatcher());
    }
    ct::RunOptions run;
    run.view.headless = options->headless;
    run.view.width = options->windowWidth;
    run.view.height = options->windowHeight;
    run.view.fullscreen = options->fullscreen;
    run.view.title = game::kTitle;
    // Replayed or recorded input runs the same whether the window has focus or not.
    run.view.staysInForeground = player.has_value() || !options->record.empty();
    run.view.icon = ct::FileUtils::instance().fullPath(game::kIconFile);
    if (run.view.icon.empty() && !options->headless) {
        ct::logf("crumbtrail: %s is not in the data directory; the window has no icon", game::kIconFile);
    }
    run.frames = options->frames;
    run.screenshot = options->screenshot;
    run.screenshotEvery = options->screenshotEvery;
    run.screenshotDir = options->screenshotDir;
    if (player) run.beforeFrame = [&player](std::uint64_t frame) { return player->deliver(frame); };
    bool resultWritten = true;
    bool recordWritten = true;
    run.onEnd = [&](std::uint64_t frames) {
        recorder.detach(ct::Director::instance().eventDispatcher());
        recorder.finish(frames);
        if (!recorder.failure().empty()) {
            std::fprintf(stderr, "%s\n", recorder.failure().c_str());
            recordWritten = false;
        }
        if (!options->result.empty() && !RunLog::instance().write(options->result, frames, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            resultWritten = false;
        }
    };
    int status = app.run(run);
    if (status == 0 && (!resultWritten || !recordWritten)) status = 1;

    ct::Audio::instance().leave();  // the exit does not wait for the audio thread
    ct::stopPlatform();
    if (status == 0 && options->strictAssets) status = strictAssetsStatus();
    return status;
}
