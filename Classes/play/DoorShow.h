#pragma once
// The door's show when it opens: its open picture, the sound, and its glow growing, turning
// and fading out; `done` runs at the end, at once for a door without a glow.
#include <functional>

#include "Classes/items/Items.h"

class DoorShow {
  public:
    void start(Items& door, std::function<void()> done);
    // The glow put away (the show over).
    static void stop(Items* door);

  private:
    std::function<void()> done_;
};
