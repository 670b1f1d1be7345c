#pragma once
// The player's character: it walks the route the player draws and carries the states the
// level's objects put it into (hiding, tubes, the oil slide, slow floor, pepper, hat, caught
// and dying). Everything it does is an Actor operation; the mouse adds its pictures, its path
// capture and what the pickups do to it. See the top of Actor.h for how a level drives it.
#include <memory>

#include "Classes/characters/Actor.h"
#include "Classes/route/VellSplinePath.h"

class Items;
class TiledMap;
namespace ct {
class Node;
}

class Mouse : public Actor {
  public:
    static constexpr float kRadius = 10;
    static constexpr const char* kStandingFrame = "P_Idle_04.png";
    // Pickup values.
    static constexpr int kCheeseScore = 100;
    static constexpr int kBigCheeseScore = 500;
    static constexpr int kCakeScore = 1000;
    static constexpr int kClockSeconds = 60;

    // The capture of the player's strokes.
    std::unique_ptr<VellSplinePath> drawnPath;

    // layer: the game layer, which also holds the route dots.
    Mouse(TiledMap* levelMap, ct::Node* layer);
    ~Mouse() override;

    void Pause() override;
    void Resume() override;
    void onDestroy() override;
    void Hit() {}

    // Touches in a level, forwarded to drawnPath.
    void TouchedStart(ct::Vec2 touch, ct::Vec2 from);
    void TouchedMove(ct::Vec2 p);
    void TouchedEnd(ct::Vec2 p);

    // What eating or picking up item does to the mouse: cheese, big cheese and the pickups
    // (clock, pepper, heart, cake, dog, hat) play their sound, leave their values on the
    // mouse and are used up (hidden). False, with nothing changed, for every other kind and
    // for an item already used up.
    bool takeItem(Items& item);
};
