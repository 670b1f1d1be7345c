#pragma once
// A screen drawn mostly from a picture of itself. The nodes that have stayed the same for a few
// frames are drawn once into a picture of the screen's size; each frame copies that picture and
// then draws the nodes that move, in their order. A moving node is drawn after still nodes that
// come later in the drawing order only where the two do not overlap (otherwise the still node is
// drawn each frame too), so the pixels are those of drawing every node in order. Menus, plans and
// grids cost one copy a frame plus their few moving parts.
//
// Whether a node stayed the same is told from its place, size, opacity, colour and what it shows
// (Node::stillKey); a node that cannot tell (any kind that draws by itself) is drawn every frame,
// and so is everything drawn after it.
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

namespace ct {

class Node;
class Renderer;
class Texture;

// One node as it was drawn: `known` when its drawing can be told from `signature`; `draws`
// whether it draws anything itself, within `box` (the scene's units).
struct StillNode {
    const Node* node = nullptr;
    std::uint64_t signature = 0;
    bool known = false;
    bool draws = true;
    bool opaque = false;  // replaces every pixel of its box
    Rect box;
};

// What covers the screen, as the screen's drawing leaves out what it hides.
struct ScreenCover {
    const Node* node = nullptr;
    bool overFill = false;
    Color3B fill;
};

class ComposedScreen {
  public:
    ComposedScreen();
    ~ComposedScreen();
    ComposedScreen(const ComposedScreen&) = delete;
    ComposedScreen& operator=(const ComposedScreen&) = delete;

    // Draws `root` as the screen's root, as Node::visitScreen does.
    void draw(Node& root, Renderer& renderer, Color4B clearColour, bool leaveOutHidden);

    // How many times the kept picture was drawn, and how many nodes it holds (tests, benchmarks).
    int compositions() const { return compositions_; }
    int keptNodes() const { return keptNodes_; }

  private:
    // Frames the still part must stay the same before it is drawn into the picture.
    static constexpr int kSettleFrames = 3;
    // What each node is this frame: 0 not drawn (hidden by the cover), 1 in the picture, 2 drawn.
    static constexpr std::uint8_t kHidden = 0, kKept = 1, kDrawn = 2;

    std::vector<StillNode> now_;
    std::vector<std::pair<const Node*, std::uint64_t>> sorted_, sortedLast_;
    std::vector<std::uint8_t> parts_;
    std::vector<Rect> moving_;         // boxes of what is drawn each frame so far
    std::vector<std::size_t> covers_;  // opaque pictures, the last drawn first
    RefPtr<Texture> picture_;
    Size keptFor_;  // the screen's pixels the picture was drawn for
    std::uint64_t keptPlan_ = 0, lastPlan_ = 0;
    int stableFrames_ = 0;
    int compositions_ = 0;
    int keptNodes_ = 0;
};

}  // namespace ct
