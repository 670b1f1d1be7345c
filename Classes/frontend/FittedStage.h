#pragma once
// The stage of a front-end screen: a node holding the screen's composition in design units
// (960 x 640), fitted to the window by ScreenFit, over a fill that covers the whole window.
// Where the design is scaled down (a narrow or upright window) bands above and below it, in
// the fill's colour, hide what waits outside the design (panels parked above it, pictures
// waiting below). A resize calls fit() again: nothing inside the stage has to move.
#include <vector>

#include "Classes/level/ScreenFit.h"
#include "engine/scene/Scene.h"

class FittedStage {
  public:
    // Adds the fill, the stage (at `stageZ`) and, unless nothing waits outside the design, the
    // bands (above everything) to `owner`.
    void build(ct::Node* owner, ct::Color4B fill, int stageZ = 0, bool bands = true);
    ct::Node* node() const { return stage_.get(); }
    // A fill that is a child of the stage and must cover the whole window (a full-screen layer).
    void addCover(ct::ColorLayer* fill) { covers_.push_back(fill); }
    // Lays the stage out for a window `visible` units large, with the design's part from
    // `focusLeft` over `focusWidth` in view (see ScreenFit).
    void fit(ct::Size visible, float focusLeft = 0, float focusWidth = ScreenFit::kWidth);
    const ScreenFit& screen() const { return fit_; }

  private:
    ScreenFit fit_;
    ct::RefPtr<ct::Node> stage_;
    ct::RefPtr<ct::ColorLayer> fill_, bandBelow_, bandAbove_;
    std::vector<ct::ColorLayer*> covers_;  // children of the stage
};
