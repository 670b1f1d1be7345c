#pragma once
// Where the markers of cats off screen go: on the window's edge toward the cat, never over
// the HUD (the row across the top, the pause button in the bottom-left corner), and spread
// along their edge so that no two overlap. A cat any part of whose picture is on screen has
// no marker: the player sees it.
#include <cstddef>
#include <span>
#include <vector>

#include "engine/core/Geometry.h"

class CatMarkers {
  public:
    // The HUD's row across the top of the window, and the pause button's corner.
    static constexpr float kHudRow = 84;
    static constexpr float kPauseCorner = 104;
    // Space kept between a marker and the window's edge.
    static constexpr float kMargin = 6;

    struct Marker {
        ct::Rect cat;  // the cat's picture, in window units (y up)
        bool shown = false;
        ct::Vec2 centre;  // where the marker's centre goes, when shown
    };

    // Places every marker for a window of `window` with markers of `size`. Allocates nothing
    // once it has placed as many markers.
    void place(std::span<Marker> markers, ct::Size window, ct::Size size);

  private:
    enum Edge { kLeft, kRight, kBottom, kTop };
    struct OnEdge {
        float along;
        std::size_t index;
    };
    std::vector<OnEdge> edges_[4];
};
