#pragma once
// What the player is shown of the cats besides their pictures: the floor each one sees, lit
// just above the room (the setting "Sight"), and the marker of each cat off screen, calm or
// chasing, on the window's edge toward it.
#include <vector>

#include "Classes/play/CatMarkers.h"
#include "Classes/play/LevelCast.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Node.h"

class CatIndicators {
  public:
    // The sight layer on gameLayer at depth z, over the room picture; the markers' places.
    void build(LevelCast& cast, ct::Node& gameLayer, ct::Sprite* room, int z);
    // Every frame: each cat's marker shown where it goes, or hidden while the cat is seen.
    void place(LevelCast& cast);

  private:
    CatMarkers markers_;
    std::vector<CatMarkers::Marker> slots_;  // one per cat, in forEachCat's order
};
