#pragma once
// A view for people who make levels, drawn over the room: every cat's view cone as the game
// tests it, the cells left on its path and where it heads, the waypoint graph with its
// links, the contact circles of the characters (the catch test) and of the items (the item
// test), and each cat's state as a small label.
//
// How a level uses it: after the cats, mouse and items exist,
//   auto overlay = DebugOverlay::create(map, {cats...}, mouse, {items...});
//   gameLayer->addChild(overlay, DebugOverlay::kZOrder, DebugOverlay::kTag);
//   overlay->setShown(DebugOverlay::shownAtStart);  // the command line's --debug-overlay
// The overlay listens for F3 itself and switches on and off. The level's drawing-order sort
// should leave the node of tag kTag at kZOrder, so the overlay stays on top. Switched off,
// only the (empty) overlay node is visited: nothing is computed or drawn.
#include <memory>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/scene/Node.h"

class Actor;
class Cat;
class Items;
class TiledMap;
namespace ct {
class Label;
}

class DebugOverlay : public ct::Node {
  public:
    static constexpr int kTag = -997;
    static constexpr int kZOrder = 1 << 20;
    // Whether a level opens with the overlay shown; the application sets it from its options.
    static inline bool shownAtStart = false;

    static ct::RefPtr<DebugOverlay> create(const TiledMap& map, std::vector<const Cat*> cats,
                                           const Actor* mouse, std::vector<const Items*> items);
    ~DebugOverlay() override;

    void setShown(bool shown);
    bool isShown() const;
    void toggle() { setShown(!isShown()); }

  private:
    class Canvas;
    DebugOverlay() = default;
    bool init(const TiledMap& map, std::vector<const Cat*> cats, const Actor* mouse,
              std::vector<const Items*> items);

    ct::RefPtr<Canvas> canvas_;
};
