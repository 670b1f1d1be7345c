#pragma once
// Shows one level's baked room, placed as the level places it (its bottom-left corner half
// a tile below and left of cell (0, 0)). A room that fits the screen is centred; a larger
// one pans with the arrow keys and a drag, never showing beyond its edges.
#include <string>

#include "engine/scene/Scene.h"

class RoomScene : public ct::Layer {
  public:
    // Null (logged) when the level's room or map cannot be read.
    static ct::RefPtr<ct::Scene> scene(int world, int level);

    ct::Node* gameLayer() const { return gameLayer_.get(); }
    // Moves the room by (dx, dy) units, kept within its bounds.
    void pan(float dx, float dy);

  private:
    RoomScene() = default;
    // Not an override of the layer's init(): it needs the level.
    bool initWithLevel(const std::string& levelName);
    ct::Vec2 clamp(ct::Vec2 position) const;

    ct::RefPtr<ct::Node> gameLayer_;
    ct::Size room_;
    float halfTile_ = 0;
    bool fixed_ = false;
};
