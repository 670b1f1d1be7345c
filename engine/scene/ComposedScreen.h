#pragma once
// A screen drawn mostly from a picture of itself: the leading part of a frame (in drawing
// order) that has stayed the same for a few frames is drawn once into a picture of the
// screen's size, and each frame copies that picture, then draws only what follows it. Menus,
// plans and grids that stand still cost one copy a frame plus their few moving parts.
//
// Whether a part stayed the same is told from each node's place, size, opacity, colour and
// what it shows (Node::stillKey); a node that cannot tell (any kind that draws by itself) ends
// the part that can be kept. The pixels are the same as drawing everything: the picture starts
// opaque, as the screen does, and its blending is the screen's.
#include <cstdint>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

namespace ct {

class Node;
class Renderer;
class Texture;

// One node as it was drawn: `known` when its drawing can be told from `signature`.
struct StillNode {
    const Node* node = nullptr;
    std::uint64_t signature = 0;
    bool known = false;
    bool operator==(const StillNode&) const = default;
};

class ComposedScreen {
  public:
    ComposedScreen();
    ~ComposedScreen();
    ComposedScreen(const ComposedScreen&) = delete;
    ComposedScreen& operator=(const ComposedScreen&) = delete;

    // Draws `root` as the screen's root, as Node::visitScreen does.
    void draw(Node& root, Renderer& renderer, Color4B clearColour, bool leaveOutHidden);

    // How many times the kept picture was drawn again, and where it ends in drawing order
    // (0: none kept). Tests and benchmarks.
    int compositions() const { return compositions_; }
    std::uint32_t keptEnd() const { return keptEnd_; }

  private:
    // Frames the leading part must stay the same before it is drawn into the picture.
    static constexpr int kSettleFrames = 3;

    std::vector<StillNode> now_, last_, kept_;
    RefPtr<Texture> picture_;
    Size keptFor_;                // the screen's pixels the picture was drawn for
    std::uint32_t keptStart_ = 0;  // the first node drawn (the cover), and one past the last
    std::uint32_t keptEnd_ = 0;
    std::uint32_t lastStable_ = 0;
    int stableFrames_ = 0;
    int compositions_ = 0;
};

}  // namespace ct
