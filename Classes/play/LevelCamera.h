#pragma once
// Where the level's view looks. A room that fits on the screen stays fixed and centred;
// a bigger one opens with the whole room in view, then follows an invisible target node
// that chases the mouse in half-second hops, goes to the door for its show, and follows the
// finger while the player drags the view. The wheel or a pinch zooms between the whole
// room and 1:1.
#include <functional>

#include "engine/actions/Action.h"
#include "engine/scene/Node.h"

class LevelCamera {
  public:
    static constexpr double kHop = 0.5;
    static constexpr double kOverviewSeconds = 2;
    static constexpr double kZoomInSeconds = 0.5;
    // The top and bottom bands the HUD takes; the whole room shows between them.
    static constexpr float kHudBand = 100;

    // `layer` holds the room with its corner half a tile left of and below its origin.
    void setUp(ct::Node& layer, ct::Size room, int halfTile, ct::Node& mouseNode,
               std::function<ct::Vec2()> mousePosition);

    // The room fits on the screen: no camera step moves anything.
    bool fixed() const { return fixed_; }
    float followWidth() const { return followWidth_; }
    float followHeight() const { return followHeight_; }
    // The whole room is in view at the start; the first touch ends it at once.
    bool overview() const { return overview_; }
    // The view's scale: 1 is 1:1; the whole room fits at the smallest.
    float zoom() const { return zoom_; }
    float smallestZoom() const { return fit_; }
    // The wheel or a pinch: closer above 1, farther below, about a screen point, which keeps
    // the room point under it (as far as the room's bounds allow). The view then stays where
    // the zoom left it, as after a drag, until the next stroke brings it back to the mouse.
    void zoomBy(float factor, ct::Vec2 about);
    // A room point on the screen as touches read it: during the overview, where the 1:1
    // view that the first touch brings will show it.
    ct::Vec2 roomToScreen(ct::Vec2 room) const;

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
    // The window's width changed by `dx`: a fixed room stays centred, or starts following the
    // mouse once the screen is too narrow for it.
    void widthChanged(float dx);

  private:
    // Where the view may go: the room, and above it a band as deep as the HUD's top line, so
    // a mouse in the room's top row stands clear of the HUD once the view is at the top.
    ct::Rect bounds() const;
    void follow(ct::Node* followed);
    void startFollow();
    void endOverview();
    ct::Vec2 withinView(ct::Vec2 target) const;

    ct::RefPtr<ct::Node> layer_;
    ct::RefPtr<ct::Node> target_;  // null for a fixed room
    ct::RefPtr<ct::Node> mouseNode_;
    ct::RefPtr<ct::Action> overviewShow_;
    // The follow's hop to the mouse and the call that starts the next: two kept in turn, so
    // that following costs no allocation (a hop's own call starts the other one).
    struct FollowHop {
        ct::RefPtr<ct::MoveTo> move;
        ct::RefPtr<ct::Action> hop;
    };
    FollowHop follow_[2];
    int nextFollow_ = 0;
    std::function<ct::Vec2()> mousePosition_;
    ct::Vec2 panTouch_;
    float followWidth_ = 0, followHeight_ = 0;
    int halfTile_ = 0;
    float topBand_ = 0;
    float fit_ = 1;  // the scale that shows the whole room
    float zoom_ = 1;
    bool overview_ = false;
    bool fixed_ = false;
    bool followsMouseNode_ = false;  // the follow action holds the mouse, not the target
};
