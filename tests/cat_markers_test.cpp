// Markers of cats off screen: none for a cat the player can see, on the edge toward the
// others, clear of the HUD, and never on top of one another.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Classes/play/CatMarkers.h"

namespace {

constexpr ct::Size kWindow{960, 640};
constexpr ct::Size kMarker{56, 56};
// What the HUD covers: its row reaches 76 units down from the top, the pause button (at 50, 50)
// 96 units into the bottom-left corner.
constexpr float kHudRow = 76;
constexpr float kPauseButton = 96;

bool overlaps(ct::Vec2 a, ct::Vec2 b) {
    return std::abs(a.x - b.x) < kMarker.width && std::abs(a.y - b.y) < kMarker.height;
}

// A cat picture of 80 x 80 centred at (x, y).
CatMarkers::Marker cat(float x, float y) {
    return {{x - 40, y - 40, 80, 80}, false, {}};
}

bool clearOfHud(ct::Vec2 c) {
    const float top = c.y + kMarker.height / 2, left = c.x - kMarker.width / 2,
                bottom = c.y - kMarker.height / 2;
    const bool onPause = left < kPauseButton && bottom < kPauseButton;
    return top <= kWindow.height - kHudRow && !onPause && left >= 0 &&
           c.x + kMarker.width / 2 <= kWindow.width && bottom >= 0;
}

TEST(CatMarkers, OnlyCatsOutOfSightHaveOneOnTheirSide) {
    struct Case {
        const char* what;
        ct::Vec2 at;
        bool shown;
        int side;  // 0 left, 1 right, 2 bottom, 3 top
    };
    const Case cases[] = {
        {"in the middle", {480, 320}, false, 0},
        {"half past the left edge", {-20, 320}, false, 0},
        {"just past the right edge", {1010, 300}, true, 1},
        {"far below", {500, -400}, true, 2},
        {"above, under the HUD", {500, 800}, true, 3},
        {"left, level with the pause button", {-300, 30}, true, 0},
        {"right, level with the timer", {1200, 630}, true, 1},
        {"below, under the pause button", {20, -100}, true, 2},
    };
    CatMarkers markers;
    for (const Case& c : cases) {
        std::vector<CatMarkers::Marker> one{cat(c.at.x, c.at.y)};
        markers.place(one, kWindow, kMarker);
        EXPECT_EQ(one[0].shown, c.shown) << c.what;
        if (!one[0].shown) continue;
        const ct::Vec2 m = one[0].centre;
        EXPECT_TRUE(clearOfHud(m)) << c.what << ": (" << m.x << ", " << m.y << ")";
        const float fromEdge[4] = {m.x, kWindow.width - m.x, m.y, kWindow.height - CatMarkers::kHudRow - m.y};
        EXPECT_LE(fromEdge[c.side], kMarker.width / 2 + CatMarkers::kMargin + 0.01f) << c.what;
    }
}

TEST(CatMarkers, MarkersOfCatsTogetherSpreadAlongTheEdge) {
    // Four cats in a huddle to the left, three above in a row near the right corner, two
    // far below on the right: nine markers, none over another or the HUD.
    std::vector<CatMarkers::Marker> all{cat(-200, 300), cat(-220, 310), cat(-210, 290),
                                        cat(-200, 305), cat(900, 900),  cat(930, 900),
                                        cat(950, 950),  cat(1000, -50), cat(1010, -60)};
    CatMarkers markers;
    markers.place(all, kWindow, kMarker);
    for (std::size_t i = 0; i < all.size(); ++i) {
        ASSERT_TRUE(all[i].shown) << i;
        EXPECT_TRUE(clearOfHud(all[i].centre))
            << i << ": (" << all[i].centre.x << ", " << all[i].centre.y << ")";
        for (std::size_t j = 0; j < i; ++j) {
            EXPECT_FALSE(overlaps(all[i].centre, all[j].centre)) << i << " and " << j;
        }
    }
}

}  // namespace
