// Every level ships a winning run (levels/world<W>/lev<W>-<L>.solution) that still wins it,
// with every star and no death, when replayed the way --replay plays it; and no level from
// world 2 on is won with three stars by the plain stroke through its big cheeses to the door.
// A change to the game or to a level that breaks its known way through, or a picture, frame
// or sound the level asks for on the way that the data lacks, fails here, naming the level. One test per
// world, so that ctest can spread the worlds over the cores.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "Classes/level/GameConstants.h"
#include "Classes/play/RunLog.h"
#include "engine/core/AssetStats.h"
#include "support/LevelRun.h"
#include "support/Strokes.h"

namespace ct::test {
namespace {

const std::filesystem::path kLevels = std::filesystem::path(CRUMBTRAIL_SOURCE_DIR) / "levels";

// The levels of a world that have a map, in order.
std::vector<int> levelsOf(int world) {
    std::vector<int> found;
    for (int level = game::kFirstLevel; level <= game::kLastLevel; ++level) {
        const auto map = kLevels / ("world" + std::to_string(world)) /
                         ("lev" + std::to_string(world) + "-" + std::to_string(level) + ".tmx");
        if (std::filesystem::exists(map)) found.push_back(level);
    }
    return found;
}

std::string name(int world, int level) {
    return std::to_string(world) + "-" + std::to_string(level);
}

std::filesystem::path solutionOf(int world, int level) {
    return kLevels / ("world" + std::to_string(world)) / ("lev" + name(world, level) + ".solution");
}

class WorldSolutions : public ::testing::TestWithParam<int> {};

TEST_P(WorldSolutions, EveryLevelHasASolutionBesideItsMap) {
    const int world = GetParam();
    std::string missing;
    for (int level : levelsOf(world)) {
        if (!std::filesystem::exists(solutionOf(world, level))) missing += " " + name(world, level);
    }
    EXPECT_TRUE(missing.empty()) << "levels without a .solution:" << missing;
}

TEST_P(WorldSolutions, EveryShippedSolutionWinsWithThreeStarsAndNoDeath) {
    const int world = GetParam();
    std::string failed;
    for (int level : levelsOf(world)) {
        const auto file = solutionOf(world, level);
        if (!std::filesystem::exists(file)) continue;  // reported by the test above
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        clearMissingAssets();
        LevelRun run(CRUMBTRAIL_ASSET_DIR);
        if (!run.start(world, level)) {
            failed += " " + name(world, level) + " (does not start)";
            continue;
        }
        if (!run.script(text.str())) {
            failed += " " + name(world, level) + " (" + run.error + ")";
            continue;
        }
        run.runTo(60 * 60 * 6);  // a level's longest time, with room to spare
        const auto& results = RunLog::instance().levels();
        std::ostringstream why;
        if (!run.ended()) why << " no end line;";
        if (results.empty()) {
            why << " no level played;";
        } else {
            if (!results[0].won) why << " not won;";
            if (results[0].stars != 3) why << " " << results[0].stars << " stars;";
            if (results[0].deaths != 0) why << " " << results[0].deaths << " deaths;";
        }
        // Every picture, frame, sound and file the level asked for on the way was there.
        for (const MissingAsset& asset : missingAssets())
            why << " missing " << asset.kind << " " << asset.name << ";";
        if (!why.str().empty()) failed += " " + name(world, level) + " (" + why.str() + ")";
    }
    EXPECT_TRUE(failed.empty()) << "solutions that no longer win:" << failed;
}

// The stroke a player would try first: from the mouse straight through every big cheese to
// the door, drawn at once. From world 2 on it must not win with every cheese and no death.
TEST_P(WorldSolutions, TheStraightStrokeDoesNotWinWithThreeStars) {
    const int world = GetParam();
    if (world == game::kTutorialWorld) GTEST_SKIP() << "the tutorial has no cats";
    std::string trivial;
    for (int level : levelsOf(world)) {
        LevelRun run(CRUMBTRAIL_ASSET_DIR);
        ASSERT_TRUE(run.start(world, level)) << name(world, level);
        GameScene* game = run.game();
        ASSERT_NE(game, nullptr);
        std::vector<Vec2> points{game->mouse()->getPosition()};
        for (Items* item : game->items()) {
            if (item->kind == Items::kBigCheese) points.push_back(item->position);
        }
        points.push_back(game->door()->position);
        std::uint64_t frame = 1;
        ASSERT_TRUE(run.script(stroke(frame, points))) << run.error;
        const std::uint64_t drawn = frame;
        int standing = 0;
        Vec2 before = game->mouse()->getPosition();
        run.runUntil(
            [&] {
                GameScene* g = run.game();
                if (!g || g->levelWon() || g->deaths() > 0) return true;
                const Vec2 now = g->mouse()->getPosition();
                standing = now.distance(before) < 0.01f && !g->frozen() ? standing + 1 : 0;
                before = now;
                return run.frame() > drawn && standing > 120;  // the walk is over
            },
            60 * 200);
        const auto& results = RunLog::instance().levels();
        ASSERT_FALSE(results.empty());
        if (results[0].won && results[0].stars == 3 && results[0].deaths == 0)
            trivial += " " + name(world, level);
    }
    EXPECT_TRUE(trivial.empty()) << "levels won with three stars by the straight stroke:" << trivial;
}

INSTANTIATE_TEST_SUITE_P(Worlds, WorldSolutions, ::testing::Range(game::kFirstWorld, game::kLastWorld + 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "World" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace ct::test
