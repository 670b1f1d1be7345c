#pragma once
// What a scene tells a replay so that a recorded line can name a room point, a cell or a
// button instead of a screen position. The replay asks the first child of the running
// scene that answers to this.
#include <string_view>

#include "engine/core/Geometry.h"
#include "engine/ui/Menu.h"

class ReplayTarget {
  public:
    virtual ~ReplayTarget() = default;
    // The screen point (design units) where a room point stands with the camera as it is
    // now; false when the scene has no room.
    virtual bool roomToScreen(ct::Vec2 room, ct::Vec2& screen) const = 0;
    // The room's tile size; 0 when the scene has no room.
    virtual float cellSize() const = 0;
    // The scene's button of that replay name, or null.
    virtual ct::MenuItem* replayButton(std::string_view name) const = 0;
};
