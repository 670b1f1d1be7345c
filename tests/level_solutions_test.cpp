// Every shipped winning run (levels/world*/lev*.solution) still wins its level, with every
// star and no death, when replayed the way --replay plays it. A change to the game that
// breaks a level's known way through fails here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "Classes/play/RunLog.h"
#include "support/LevelRun.h"

namespace ct::test {
namespace {

TEST(LevelSolutions, EveryShippedSolutionWinsWithThreeStarsAndNoDeath) {
    const std::filesystem::path levels = std::filesystem::path(CRUMBTRAIL_SOURCE_DIR) / "levels";
    const std::regex name(R"(lev(\d+)-(\d)\.solution)");
    int played = 0;
    for (const auto& world : std::filesystem::directory_iterator(levels)) {
        if (!world.is_directory()) continue;
        for (const auto& file : std::filesystem::directory_iterator(world.path())) {
            std::smatch m;
            const std::string base = file.path().filename().string();
            if (!std::regex_match(base, m, name)) continue;
            SCOPED_TRACE(base);
            std::ifstream in(file.path());
            std::stringstream text;
            text << in.rdbuf();
            LevelRun run(CRUMBTRAIL_ASSET_DIR);
            ASSERT_TRUE(run.start(std::stoi(m[1]), std::stoi(m[2])));
            ASSERT_TRUE(run.script(text.str())) << run.error;
            run.runTo(60 * 60 * 6);  // a level's longest time, with room to spare
            EXPECT_TRUE(run.ended()) << "a solution ends with an end line";
            const auto& results = RunLog::instance().levels();
            ASSERT_FALSE(results.empty());
            EXPECT_TRUE(results[0].won);
            EXPECT_EQ(results[0].stars, 3);
            EXPECT_EQ(results[0].deaths, 0);
            ++played;
        }
    }
    EXPECT_GE(played, 2);
}

}  // namespace
}  // namespace ct::test
