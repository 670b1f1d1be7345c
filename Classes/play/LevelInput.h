#pragma once
// One finger in a level: near the mouse it draws the mouse's route, farther away it drags
// the view, and while the mouse sits in a tube it drags the view and, when it lifts, picks
// the tube the mouse comes out of.
#include <functional>

#include "engine/input/EventDispatcher.h"

class LevelCast;
class LevelCamera;

class LevelInput {
  public:
    // A touch this close to the mouse draws; farther away it drags the camera.
    static constexpr float kDrawReach = 100;

    struct Hooks {
        std::function<bool()> leaves;      // the touch leaves the level (the end panel allows it)
        std::function<bool()> ignored;     // touches do nothing now (pause, hint, dying mouse)
        std::function<void()> drawStarts;  // a stroke begins (the start spotlight closes)
    };
    LevelInput(LevelCast& cast, LevelCamera& camera, Hooks hooks)
        : cast_(cast), camera_(camera), hooks_(std::move(hooks)) {}

    // Takes the touches (and the pinch's zoom) that reach owner, for as long as it lives.
    void listen(ct::Node& owner);

    bool onTouchBegan(const ct::Touch& touch);
    void onTouchMoved(const ct::Touch& touch);
    void onTouchEnded(const ct::Touch& touch);

    bool drawing() const { return drawing_; }
    bool panning() const { return panning_; }

  private:
    ct::Vec2 roomPoint(ct::Vec2 screen) const;

    LevelCast& cast_;
    LevelCamera& camera_;
    Hooks hooks_;
    bool wasInTube_ = false;  // the mouse's place when the touch began
    bool drawing_ = false;
    bool panning_ = false;
};
