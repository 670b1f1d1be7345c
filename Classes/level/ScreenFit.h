#pragma once
// How a screen composed for the 960 x 640 design fits a window of any shape. The visible
// height is always 640 units. A wider window shows the composition at its middle with more
// room at the sides; a narrower one (4:3, portrait) would cut its sides off, so there it is
// scaled down to the visible width and centred upright. A screen may name the part of the
// design that holds everything it shows (its focus): a narrower window then scales that part
// to its width, centred, and cuts the design's bare sides.
#include "Classes/level/GameConstants.h"
#include "engine/core/Geometry.h"

struct ScreenFit {
    static constexpr float kWidth = static_cast<float>(game::kDesignWidth);
    static constexpr float kHeight = static_cast<float>(game::kDesignHeight);

    ct::Size visible{kWidth, kHeight};
    float scale = 1;
    ct::Vec2 origin;  // where the design's bottom-left corner stands on the screen

    // `focusLeft` and `focusWidth`: the focus's span across the design.
    static ScreenFit of(ct::Size visible, float focusLeft = 0, float focusWidth = kWidth) {
        ScreenFit fit;
        fit.visible = visible;
        if (visible.width >= kWidth) {
            fit.origin = {(visible.width - kWidth) / 2, (visible.height - kHeight) / 2};
            return fit;
        }
        fit.scale = visible.width < focusWidth ? visible.width / focusWidth : 1.0f;
        fit.origin = {visible.width / 2 - (focusLeft + focusWidth / 2) * fit.scale,
                      (visible.height - kHeight * fit.scale) / 2};
        return fit;
    }

    // A screen point in design units, and back.
    ct::Vec2 toDesign(ct::Vec2 screen) const {
        return {(screen.x - origin.x) / scale, (screen.y - origin.y) / scale};
    }
    ct::Vec2 toScreen(ct::Vec2 design) const {
        return {origin.x + design.x * scale, origin.y + design.y * scale};
    }
    // The whole visible area in design units (for fills that must cover the screen).
    ct::Vec2 visibleOrigin() const { return toDesign({0, 0}); }
    ct::Size visibleSize() const { return {visible.width / scale, visible.height / scale}; }
};
