#pragma once
// The start of a level: the screen dimmed but for a spot on the mouse, while the view opens
// on the whole room and closes in. Play waits while it is up; closing it starts the clock.
#include "Classes/play/StartShade.h"
#include "engine/core/Geometry.h"

class StartSpotlight {
  public:
    // The shade, added to scene over what is already there and under what comes after.
    void build(ct::Node& scene);
    // The spotlight comes up at the next frame.
    void comeUp() { pending_ = true; }
    // Up now, or coming up at the next frame.
    bool up() const { return pending_ || active_; }
    bool pending() const { return pending_; }
    bool active() const { return active_; }
    // A frame while up(): the spot follows the mouse at screen point `mouse`.
    void follow(ct::Vec2 mouse);
    // The spot a little up and to the right of the mouse's position, over its body.
    void CreateShadow(ct::Vec2 mouse);
    // Puts the shade away; false when it was not up.
    bool close();
    // The shade is cut to the screen: a new size makes it again at the next frame.
    void screenChanged() {
        if (active_) pending_ = true;
    }

  private:
    ct::RefPtr<StartShade> shade_;
    bool pending_ = false;
    bool active_ = false;
};
