#pragma once
// The player's character: it walks the route the player draws and carries the states the
// level's objects put it into (hiding, tubes, the oil slide, slow floor, pepper, hat, caught
// and dying). Everything it does is an Actor operation; the mouse adds its pictures and its
// path capture. See the top of Actor.h for how a level drives it.
#include <cstdint>
#include <memory>
#include <vector>

#include "Classes/characters/Actor.h"
#include "Classes/route/MarkerPool.h"
#include "Classes/route/RouteWalker.h"
#include "Classes/route/VellSplinePath.h"

class PngPath;
class TiledMap;
namespace ct {
class Node;
}

class Mouse : public Actor, public RouteWalker {
  public:
    static constexpr float kRadius = 10;
    static constexpr int kMaxQueuedSegments = MarkerPool::kSegments;
    static constexpr const char* kStandingFrame = "P_Idle_04.png";
    // Points a cheese and a big cheese leave in pendingScore.
    static constexpr int kCheeseScore = 100;
    static constexpr int kBigCheeseScore = 500;

    // What the level's objects left for the scene to read and clear.
    int pendingScore = 0;
    int pendingTime = 0;
    ct::RefPtr<ct::Sprite> pickedSprite;  // the picture of the item last taken, for its flight to the HUD
    bool dogBarkPending = false;
    bool clearPathMarks = true;
    // Counts and the door.
    int cheeseCount = 0;  // big cheese eaten
    int crumbCount = 0;   // small cheese eaten
    bool exitOpen = false;
    bool reachedExit = false;
    // The states the level's objects put the mouse into.
    bool inGreenTube = false;
    bool inRedTube = false;
    bool inYellowTube = false;
    bool inBlueTube = false;
    bool inTube = false;
    bool hidden = false;
    int hidingItem = -1;  // id of the hiding place, -1 for none
    bool touchJustEnded = false;
    float touchEndTimer = 0;
    bool onSlowFloor = false;
    bool sliding = false;
    float slideSpeed = 0;
    float slideTimer = 0;
    bool immortal = false;
    float immortalTimer = 0;
    bool blinkFalling = false;
    int blinkOpacity = 255;
    bool faster = false;
    float fasterTimer = 0;
    bool isCaught = false;  // in a cat's paws
    bool dying = false;
    bool outOfPlay = false;
    // The drawn route.
    std::vector<PngPath*> pathMarkers;  // segments still to walk, oldest first
    MarkerPool markerPool;              // the 300 segments, reused in a ring
    int markerPoolIndex = 0;
    PngPath* currentMarker = nullptr;
    PngPath* lastMarker = nullptr;

    // Which cat chases the mouse (its Cat::id, 0 for none): one at a time. Shared so that a cat
    // gives the chase up through a weak handle, never through a pointer to a mouse that is gone.
    struct ChaseClaim {
        std::uint32_t cat = 0;
    };
    std::shared_ptr<ChaseClaim> chase = std::make_shared<ChaseClaim>();
    std::uint32_t chaser() const { return chase->cat; }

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

    // The mouse's floor step (slow floor, leaving a hiding place).
    void floorStep(float dt) override;
    void refresh() override;
    void stopIdle() override;
    ItemToucher toucher() const override;
    bool outOfAction() const override;

    // The drawn-path queue.
    void createPathRoute(ct::Node* layer);
    void AddWayPoint(ct::Vec2 point, ct::Node* layer, bool endsAtItem) override;
    void onEndTouch() override;
    void StopRoute() override;
    RouteWalkerState walkerState() const override;

    // Mouse states, called by the items, the cats and the level.
    void HideHim();
    void TubeHim();
    void exitTube(int column, int row);
    void isInOil();
    void becomeImmortal();
    void becomeFaster();
    void caught();
    void mouseIsDeath() override;
    void prepareNewGame();

  protected:
    // Speed of the slide, the slow floor and pepper.
    float stepSpeed(float dt) override;
    void effectTimers(float dt) override;
    void routeArrival() override;
    void routeStep() override;
    float walkPoseDelay() const override;

  private:
    void cleanMarker(PngPath* marker);
};
