// Launch to first frame: the game started headless for one frame, against the bare SDL
// program that makes the same renderer and draws the same first picture, each a fresh
// process, timed from spawn to exit in one run.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Runs the program to its end; false when it cannot be started or fails.
bool runOnce(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 1, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 1, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void StartupFirstFrame(benchmark::State& state, bool windowed) {
    const std::string bin = CRUMBTRAIL_BINARY_DIR;
    // The game keeps its settings and log in a scratch folder, not the user's.
    const std::filesystem::path pref = std::filesystem::temp_directory_path() / "crumbtrail-bench-pref";
    std::filesystem::create_directories(pref);
    setenv("CRUMBTRAIL_PREF_DIR", (pref.string() + "/").c_str(), 1);
    std::vector<std::string> game{bin + "/crumbtrail", "--frames", "1", "--data", CRUMBTRAIL_ASSET_DIR};
    if (windowed) {
        // A window on SDL's dummy video driver, as the player's frames are presented; no sound device.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("BARE_WINDOW", "1", 1);
    } else {
        game.insert(game.begin() + 1, "--headless");
        unsetenv("BARE_WINDOW");
    }
    const std::vector<std::string> bare{bin + "/first_frame_bare", "960", "640"};
    using Clock = std::chrono::steady_clock;
    Clock::duration gameTime{}, bareTime{};
    for (auto _ : state) {
        auto start = Clock::now();
        if (!runOnce(game)) {
            state.SkipWithError("the game did not start");
            return;
        }
        gameTime += Clock::now() - start;
        state.PauseTiming();
        start = Clock::now();
        if (!runOnce(bare)) {
            state.SkipWithError("the bare program did not run");
            return;
        }
        bareTime += Clock::now() - start;
        state.ResumeTiming();
    }
    state.counters["bare_ms"] =
        std::chrono::duration<double, std::milli>(bareTime).count() / double(state.iterations());
    state.counters["startup_vs_bare"] = double(gameTime.count()) / double(bareTime.count());
}

BENCHMARK_CAPTURE(StartupFirstFrame, headless, false)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK_CAPTURE(StartupFirstFrame, window, true)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace
