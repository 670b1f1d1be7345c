#pragma once
// Where the level's view looks. A room that fits on the screen stays fixed and centred;
// a bigger one follows an invisible target node that chases the mouse in half-second hops,
// goes to the door for its show, and follows the finger while the player drags the view.
#include <functional>

#include "engine/scene/Node.h"

class LevelCamera {
  public:
    static constexpr double kHop = 0.5;

    // `layer` holds the room with its corner half a tile left of and below its origin.
    void setUp(ct::Node& layer, ct::Size room, int halfTile, ct::Node& mouseNode,
               std::function<ct::Vec2()> mousePosition);

    // The room fits on the screen: no camera step moves anything.
    bool fixed() const { return fixed_; }
    float followWidth() const { return followWidth_; }
    float followHeight() const { return followHeight_; }

    // A touch came down: the layer's own movement stops (also for a fixed room).
    void touchBegan();
    // A stroke starts: the view stays where it is while drawing.
    void drawBegins();
    // A drag of the view starts or goes on at a screen point.
    void panBegins(ct::Vec2 screen);
    void panMoves(ct::Vec2 screen);
    // A stroke ended: back to the mouse, then chasing it.
    void afterStroke();
    // Back to the mouse in one hop (after a death, a tube exit, a hint).
    void backToMouse();
    void FollowMouse();
    // The door's show: the view goes to it.
    void showDoor(ct::Vec2 door);
    // The door's show ended.
    void stopLayer();
    // The window's width changed by `dx`: a fixed room stays centred.
    void widthChanged(float dx);

  private:
    void startFollow();
    ct::Vec2 withinView(ct::Vec2 target) const;

    ct::RefPtr<ct::Node> layer_;
    ct::RefPtr<ct::Node> target_;  // null for a fixed room
    std::function<ct::Vec2()> mousePosition_;
    ct::Vec2 panTouch_;
    float followWidth_ = 0, followHeight_ = 0;
    int halfTile_ = 0;
    bool fixed_ = false;
    bool followsMouseNode_ = false;  // the follow action holds the mouse, not the target
};
