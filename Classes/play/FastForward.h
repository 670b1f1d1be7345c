#pragma once
// Fast play while the mouse walks its route: the button (and the key F) runs three fixed
// steps for every frame drawn, so the game goes three times as fast and a run ends the
// same as at normal speed. The button shows only while the mouse walks, beside the HUD's
// line, and steps aside while the mouse is near it (a stroke from the mouse always draws);
// fast play ends with the route.
#include "engine/ui/Menu.h"

class Gui;

class FastForward {
  public:
    static constexpr int kSteps = 3;

    FastForward() = default;
    FastForward(const FastForward&) = delete;
    FastForward& operator=(const FastForward&) = delete;
    ~FastForward();

    // The button on `scene`, hidden, placed beside the HUD's line.
    void build(ct::Node& scene, const Gui& gui);
    // Each frame: whether the mouse walks a route and play runs, and where it is on screen.
    void update(bool walking, ct::Vec2 mouseOnScreen);
    // The button or the key F: on, or off again (only while the mouse walks).
    void toggle();
    bool on() const { return on_; }
    ct::MenuItem* button() const { return button_.get(); }
    // The HUD was laid out again (the window's width changed): the button follows it.
    void place(const Gui& gui);

  private:
    void apply();

    ct::RefPtr<ct::Menu> menu_;
    ct::RefPtr<ct::MenuItem> button_;
    bool on_ = false;
    bool walking_ = false;
    bool shown_ = false;
    float scale_ = 1;  // off; on, a little larger
};
