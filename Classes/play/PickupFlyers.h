#pragma once
// The little shows of what the mouse picked up: a big cheese flying from where it lay to
// its slot on the HUD, and the time bonus pulsing where the clock was.
#include <string>

#include "engine/render/Label.h"
#include "engine/render/Sprite.h"

class PickupFlyers {
  public:
    void build(ct::Node& scene, const std::string& font);
    // A big cheese taken at screen point `from`, the level having `bigCheeseTotal`.
    void cheeseTaken(ct::Vec2 from, int bigCheeseTotal);
    // A time bonus; the flyer stays where it last was when `at` is null.
    void timeAdded(const ct::Vec2* at);

  private:
    ct::RefPtr<ct::Sprite> cheese_;
    ct::RefPtr<ct::Label> time_;
};
