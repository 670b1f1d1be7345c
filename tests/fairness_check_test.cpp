// The fairness check: how it puts a run's strokes off and moves their points (seeded, the
// first stroke left as it is), and its verdict on runs of a small level played on the game.
#include <gtest/gtest.h>

#include <set>

#include "Classes/play/FairnessCheck.h"
#include "support/LevelRun.h"
#include "support/Strokes.h"

namespace ct::test {
namespace {

// Two strokes, a tube tap between them and a button tap on the way.
const char* const kRun =
    "0 tap button hint\n"
    "10 down room 64 64\n11 move room 128 64\n12 up room 128 64\n"
    "40 tap room 320 64\n"
    "50 tap button hint2\n"
    "60 down room 320 256\n61 move room 320 320\n62 up room 320 320\n";

std::vector<ReplayEvent> events() {
    std::string error;
    auto script = ReplayScript::parse(kRun, "run", error);
    EXPECT_TRUE(script) << error;
    return script ? script->events : std::vector<ReplayEvent>{};
}

std::vector<std::uint64_t> framesOf(const std::vector<ReplayEvent>& e) {
    std::vector<std::uint64_t> f;
    for (const ReplayEvent& x : e) f.push_back(x.frame);
    return f;
}

TEST(FairnessCheck, StrokesAndTubeTapsAreTheUnitsPutOff) {
    const auto e = events();
    EXPECT_EQ(FairnessCheck::strokeOf(e), (std::vector<int>{-1, 0, 0, 0, 1, 1, 2, 2, 2}));
    const FairnessCheck check(3, 0);
    // From the tap on, everything later by 25; the first stroke and the hint stay.
    EXPECT_EQ(framesOf(check.shifted(e, 1, 25)),
              (std::vector<std::uint64_t>{0, 10, 11, 12, 65, 75, 85, 86, 87}));
}

TEST(FairnessCheck, ReactionsAddUpAfterTheFirstStrokeAndRepeatBySeed) {
    const auto e = events();
    const FairnessCheck check(3, 0);
    std::set<std::vector<std::uint64_t>> seen;
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        const auto f = framesOf(check.reacted(e, seed));
        EXPECT_EQ(f, framesOf(check.reacted(e, seed)));
        seen.insert(f);
        EXPECT_EQ(std::vector<std::uint64_t>(f.begin(), f.begin() + 4),
                  (std::vector<std::uint64_t>{0, 10, 11, 12}));
        const std::uint64_t tapLate = f[4] - 40, secondLate = f[6] - 60;
        EXPECT_LE(tapLate, 20u);
        EXPECT_EQ(f[5] - 50, tapLate);  // the button goes with the tap before it
        EXPECT_GE(secondLate, tapLate);
        EXPECT_LE(secondLate - tapLate, 20u);
        EXPECT_EQ(f[8] - f[6], 2u);  // a stroke keeps its own pace
    }
    EXPECT_GT(seen.size(), 10u);
}

TEST(FairnessCheck, OnlyStrokePointsMoveAndByAtMostTheRule) {
    const auto e = events();
    const FairnessCheck check(3, 0);
    float largest = 0;
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        const auto moved = check.jittered(e, seed);
        ASSERT_EQ(moved.size(), e.size());
        for (std::size_t i = 0; i < e.size(); ++i) {
            EXPECT_EQ(moved[i].frame, e[i].frame);
            const float dx = std::fabs(moved[i].x - e[i].x), dy = std::fabs(moved[i].y - e[i].y);
            if (e[i].type == ReplayEvent::Type::Tap) {
                EXPECT_EQ(dx + dy, 0) << "tap " << i;
            } else {
                EXPECT_LE(std::max(dx, dy), check.rule().jitterMost);
                largest = std::max({largest, dx, dy});
            }
        }
    }
    EXPECT_GT(largest, 3);
}

TEST(FairnessCheck, TheFirstWorldsAreGentler) {
    EXPECT_EQ(FairnessRule::forWorld(1).clearance, 60);
    EXPECT_EQ(FairnessRule::forWorld(2).shifts.back(), 40);
    EXPECT_EQ(FairnessRule::forWorld(3).clearance, 40);
    EXPECT_EQ(FairnessRule::forWorld(11).shifts.back(), 25);
}

// The whole set needs 18 wins of 20; a prefix of its seeds fails only once it holds more
// than the two losses the rule allows (one loss in the first six proves nothing).
TEST(FairnessCheck, AReducedSetFailsOnlyWhereTheWholeSetMust) {
    const FairnessReport report;
    const std::pair<int, int> cases[] = {{20, 18}, {6, 4}, {2, 0}, {1, 0}};
    for (const auto& [runs, wins] : cases) EXPECT_EQ(report.needed(runs), wins) << runs;
}

// On a room without cats a walk to the door survives every delay; a run that never reaches
// the door is not fair, and neither is a script that does not parse.
TEST(FairnessCheck, PlaysTheRunOnTheGame) {
    LevelRun data;
    const std::string wall(12, '#'), open = "#..........#";
    data.writeLevel(3, 0, drawn({wall, open, open, "#M........D#", open, open, wall}), 12, 7);
    const FairnessCheck check(3, 0);
    FairnessReport report;
    std::string error;
    std::uint64_t f = 400;
    std::string walk = stroke(f, {cell(1, 3), cell(5, 3)});
    f += 200;  // the first walk is over
    walk += stroke(f, {cell(5, 3), cell(10, 3)});
    ASSERT_TRUE(check.check(walk, {.runs = 4}, report, error)) << error;
    EXPECT_TRUE(report.shipped.ok());
    EXPECT_EQ(report.shipped.closest, -1);
    EXPECT_EQ(report.strokes, 2);
    EXPECT_EQ(report.shiftRuns, 2);
    EXPECT_TRUE(report.shiftsOk()) << report.summary();
    EXPECT_EQ(report.largestDelay, 25);
    EXPECT_EQ(report.reactionWins, 4);

    f = 400;
    ASSERT_TRUE(check.check(stroke(f, {cell(1, 3), cell(4, 3)}), {.runs = 2}, report, error)) << error;
    EXPECT_FALSE(report.shipped.won);
    EXPECT_FALSE(report.fair());
    EXPECT_NE(report.summary().find("does not win"), std::string::npos) << report.summary();

    EXPECT_FALSE(check.check("5 wobble\n", report, error));
    EXPECT_NE(error.find("wobble"), std::string::npos) << error;
}

}  // namespace
}  // namespace ct::test
