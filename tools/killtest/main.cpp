// progress_saver: the game's progress store under a kill test (kill_test.sh).
//   progress_saver save FROM   records a win of level 2-3 with score FROM, FROM + 1, ... for
//                              ever, printing each score once its save has returned
//   progress_saver check LAST  reads the store as the game does at start; passes when it
//                              parses and holds score LAST (the last one printed) or
//                              LAST + 1 (a save under way), and prints the score
// The store is settings.txt in CRUMBTRAIL_PREF_DIR.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Classes/progress/Progress.h"
#include "engine/core/Log.h"
#include "engine/settings/Settings.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: progress_saver save FROM | check LAST\n");
        return 2;
    }
    const std::string verb = argv[1];
    const long from = std::strtol(argv[2], nullptr, 10);
    ct::setLogToStderr(false);
    ct::Settings& settings = ct::Settings::instance();
    const bool opened = settings.openDefault();
    if (verb == "check") {
        const std::string path = settings.path();
        const int score = Progress::levelScore(2, 3);
        if (!opened || std::filesystem::exists(path + ".corrupt")) {
            std::printf("broken: the store was set aside\n");
            return 1;
        }
        if (score != from && score != from + 1) {
            std::printf("lost: score %d where %ld or %ld was saved\n", score, from, from + 1);
            return 1;
        }
        std::printf("%d\n", score);
        return 0;
    }
    if (verb != "save" || !opened) return 2;
    for (long score = from;; ++score) {
        Progress::recordWin(2, 3, 1 + static_cast<int>(score % 3), static_cast<int>(score));
        std::printf("%ld\n", score);
        std::fflush(stdout);
    }
}
