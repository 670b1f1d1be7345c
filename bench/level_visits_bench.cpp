// Resident memory after entering and leaving every level in turn, against the peak of the
// largest level played alone. Each side runs in a child process of its own, forked from the
// same state, so neither sees what the other left behind.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "LevelView.h"
#include "engine/app/Director.h"

namespace {

constexpr int kFramesPerVisit = 30;
constexpr const char* kLargest = "2-9";

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM").
long statusKiB(const char* field) {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long value = -1;
    const std::size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, field, n) == 0 && line[n] == ':') value = std::atol(line + n + 1);
    }
    std::fclose(f);
    return value;
}

// Plays `level` for a few frames as the running scene, then leaves it for an empty scene.
bool visit(const std::string& level) {
    ct::Director& director = ct::Director::instance();
    auto built = buildLevel(level);
    if (!built) return false;
    director.replaceScene(built->scene);
    for (int i = 0; i < kFramesPerVisit; ++i) director.stepFrame();
    director.replaceScene(ct::Scene::create());
    built->scene = nullptr;
    director.stepFrame();
    return true;
}

// Runs `work` in a child process and returns the number it reports (KiB), or -1.
template <class F>
long inChild(F work) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const long result = work();
        if (write(fds[1], &result, sizeof result) != sizeof result) _exit(1);
        _exit(0);
    }
    close(fds[1]);
    long result = -1;
    if (pid < 0 || read(fds[0], &result, sizeof result) != sizeof result) result = -1;
    close(fds[0]);
    if (pid > 0) waitpid(pid, nullptr, 0);
    return result;
}

void LevelVisits(benchmark::State& state, int width, int height) {
    long alone = -1, after = -1;
    std::size_t levels = 0;
    for (auto _ : state) {
        alone = inChild([&] {
            openBenchView(width, height);
            ct::Director::instance().runWithScene(ct::Scene::create());
            const bool ok = visit(kLargest);
            const long peak = statusKiB("VmHWM");
            closeBenchView();
            return ok ? peak : -1;
        });
        const auto all = builtLevels();
        levels = all.size();
        after = inChild([&] {
            openBenchView(width, height);
            ct::Director::instance().runWithScene(ct::Scene::create());
            for (const std::string& level : all) visit(level);
            const long rss = statusKiB("VmRSS");
            closeBenchView();
            return rss;
        });
    }
    if (alone <= 0 || after <= 0) {
        state.SkipWithError("a child process failed");
        return;
    }
    state.counters["levels"] = double(levels);
    state.counters["rss_after_all_MiB"] = double(after) / 1024;
    state.counters["peak_lev2_9_alone_MiB"] = double(alone) / 1024;
    state.counters["rss_all_vs_peak_alone"] = double(after) / double(alone);
}

BENCHMARK_CAPTURE(LevelVisits, 960x640, 960, 640)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LevelVisits, 1920x1080, 1920, 1080)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
