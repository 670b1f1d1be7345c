// Resident memory after entering and leaving every level in turn, against the peak of the
// largest level played alone. Each side runs in a child process of its own, forked from the
// same state, so neither sees what the other left behind. LevelVisits: headless, against
// lev2-9; WindowLevelVisits: through the window backend on the dummy driver, the memory in
// the level with the largest map (the one of them that needs most) after every other level
// was visited first, against the same level played alone.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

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

// Plays `level` for a few frames as the running scene, then leaves it for an empty scene;
// `inside`, when given, gets the resident memory (KiB) while the level still runs.
bool visit(const std::string& level, long* inside = nullptr) {
    ct::Director& director = ct::Director::instance();
    auto built = buildLevel(level);
    if (!built) return false;
    director.replaceScene(built->scene);
    for (int i = 0; i < kFramesPerVisit; ++i) director.stepFrame();
    if (inside) *inside = statusKiB("VmRSS");
    if (std::getenv("BENCH_HEAP")) {
        const struct mallinfo2 heap = mallinfo2();
        std::fprintf(stderr, "%s: rss %ld KiB, heap in use %zu KiB, free kept %zu KiB, mmapped %zu KiB\n",
                     level.c_str(), statusKiB("VmRSS"), heap.uordblks / 1024, heap.fordblks / 1024,
                     heap.hblkhd / 1024);
    }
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

// The levels ("W-L") whose maps have the most cells, read from the level sources.
std::vector<std::string> largestMaps() {
    std::vector<std::string> best;
    long most = 0;
    const std::regex size(R"re(<map [^>]*width="(\d+)" height="(\d+)")re");
    std::error_code ec;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(std::string(CRUMBTRAIL_SOURCE_DIR) + "/levels", ec)) {
        const std::string name = entry.path().stem().string();
        if (entry.path().extension() != ".tmx" || name.rfind("lev", 0) != 0) continue;
        std::ifstream in(entry.path());
        std::string head(4096, '\0');
        in.read(head.data(), std::streamsize(head.size()));
        std::smatch m;
        if (!std::regex_search(head, m, size)) continue;
        const long cells = std::stol(m[1]) * std::stol(m[2]);
        if (cells > most) best.clear(), most = cells;
        if (cells == most) best.push_back(name.substr(3));
    }
    return best;
}

void WindowLevelVisits(benchmark::State& state, int width, int height) {
    long alone = -1, after = -1;
    std::string largest;
    for (auto _ : state) {
        for (const std::string& level : largestMaps()) {
            const long rss = inChild([&] {
                openBenchView(width, height, true);
                ct::Director::instance().runWithScene(ct::Scene::create());
                long kib = -1;
                const bool ok = visit(level, &kib);
                closeBenchView();
                return ok ? kib : -1;
            });
            if (rss > alone) alone = rss, largest = level;
        }
        const auto all = builtLevels();
        after = inChild([&] {
            openBenchView(width, height, true);
            ct::Director::instance().runWithScene(ct::Scene::create());
            for (const std::string& level : all) {
                if (level != largest) visit(level);
            }
            long kib = -1;
            const bool ok = visit(largest, &kib);
            closeBenchView();
            return ok ? kib : -1;
        });
    }
    if (alone <= 0 || after <= 0) {
        state.SkipWithError("a child process failed");
        return;
    }
    state.SetLabel("in lev" + largest);
    state.counters["rss_after_all_MiB"] = double(after) / 1024;
    state.counters["rss_alone_MiB"] = double(alone) / 1024;
    state.counters["after_all_vs_alone"] = double(after) / double(alone);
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
BENCHMARK_CAPTURE(WindowLevelVisits, 960x640, 960, 640)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WindowLevelVisits, 1920x1080, 1920, 1080)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
