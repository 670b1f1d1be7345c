#pragma once
// The player's character: it walks the route the player draws and carries the states the
// level's objects put it into (hiding, tubes, the oil slide, slow floor, pepper, hat, caught
// and dying). Everything it does is an Actor operation; the mouse adds its pictures and its
// path capture. See the top of Actor.h for how a level drives it.
#include <memory>

#include "Classes/characters/Actor.h"
#include "Classes/route/VellSplinePath.h"

class TiledMap;
namespace ct {
class Node;
}

class Mouse : public Actor {
  public:
    static constexpr float kRadius = 10;
    static constexpr const char* kStandingFrame = "P_Idle_04.png";
    // Points a cheese and a big cheese leave in pendingScore.
    static constexpr int kCheeseScore = 100;
    static constexpr int kBigCheeseScore = 500;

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
};
