/*
 * Checks that the random generator repeats for a given seed and keeps to its ranges, and that the
 * clock can be driven by a source the test supplies.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Random.h"

namespace {

TEST(Random, SameSeedSameSequenceOtherSeedOther) {
    ct::Random a(42), b(42), c(43);
    std::vector<std::uint32_t> first;
    first.reserve(8);
    for (int i = 0; i < 8; ++i) first.push_back(a.next32());
    for (int i = 0; i < 8; ++i) EXPECT_EQ(b.next32(), first[i]);
    int same = 0;
    // Compares position by position and tolerates one chance match between the two seeds.
    for (int i = 0; i < 8; ++i) same += c.next32() == first[i];
    EXPECT_LT(same, 2);
    a.seed(42);
    EXPECT_EQ(a.next32(), first[0]);
}

TEST(Random, RangesHoldAndReachBothEnds) {
    ct::Random r(7);
    const struct { int lo, hi; } ranges[] = {{0, 7}, {-50, 50}, {3, 3}, {INT_MIN, INT_MAX}};
    for (const auto& range : ranges) {
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            const int v = r.nextInt(range.lo, range.hi);
            ASSERT_GE(v, range.lo);
            ASSERT_LE(v, range.hi);
            seen.insert(v);
        }
        // Widened first because INT_MAX - INT_MIN overflows an int. Only small ranges can be
        // covered by 2000 draws: -50 to 50 must give all 101 values.
        if (range.hi - static_cast<long long>(range.lo) < 200) {
            EXPECT_EQ(seen.size(), static_cast<std::size_t>(range.hi - range.lo + 1)) << range.lo;
        }
    }
    EXPECT_EQ(r.nextInt(5, 2), 5);  // an empty range gives its low end
    for (int i = 0; i < 2000; ++i) {
        const float f = r.nextFloat();
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 1.0f);
    }
}

TEST(Clock, InjectedSourceThenRealClock) {
    std::int64_t fake = 1'048'575'999;
    // The source captures the local by reference, so later additions show at once; it has to be
    // removed before the local goes out of scope.
    ct::setClockSource([&] { return fake; });
    EXPECT_EQ(ct::nowMillis(), 1'048'575'999);
    fake += 2;
    EXPECT_EQ(ct::nowMillis(), 1'048'576'001);
    ct::setClockSource({});
    EXPECT_GT(ct::nowMillis(), 1'600'000'000'000);  // after 2020, in milliseconds
}

}  // namespace
