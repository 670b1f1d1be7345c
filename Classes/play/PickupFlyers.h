#pragma once
// The little shows of what the mouse picked up: a big cheese flying from where it lay to
// its slot on the HUD, and the time bonus pulsing where the clock was.
#include <string>

#include "engine/render/Label.h"
#include "engine/render/Sprite.h"

class Gui;
class Mouse;

// Where a node of the scene shows on the screen (the scene's design units).
inline ct::Vec2 screenPointOf(const ct::Node* node) {
    if (!node) return {};
    const ct::Node* parent = node->parent();
    return parent ? parent->convertToWorldSpace(node->position()) : node->position();
}

class PickupFlyers {
  public:
    void build(ct::Node& scene, const std::string& font);
    // A big cheese taken at screen point `from`, the level having `bigCheeseTotal`.
    void cheeseTaken(ct::Vec2 from, int bigCheeseTotal);
    // A time bonus; the flyer stays where it last was when `at` is null.
    void timeAdded(const ct::Vec2* at);
    // What the mouse collected since the last frame goes to the HUD: the cheese count (the
    // big cheese flying to its slot), the score and the time bonus; the mouse's pending
    // values are cleared.
    void handOver(Mouse& mouse, Gui& gui, int bigCheeseTotal);

  private:
    ct::RefPtr<ct::Sprite> cheese_;
    ct::RefPtr<ct::Label> time_;
};
