#pragma once
// The common core of every character, the mouse and the cats: pictures and numbered
// animations, the position in the room, the flags both kinds share, and the per-frame step
// that walks toward a target point and turns the character's facing. What only the mouse
// has (its drawn route, the states the level's objects put it into) lives on Mouse.
//
// How a cat plugs in. Cat derives from Actor and overrides the hooks below; Actor calls them
// from update and updateWalk at the fixed places of the step, and only for an actor that
// `patrols` (setRoute sets it; the mouse never does):
//   decisionStep(dt, mouse)   update step 9, when patrols and cone are set: vision and chase
//   turnCone(angle)           facing step, whenever a patrolling actor turns
//   Rebreath()                updateWalk, when a chased mouse has just hidden
//   arrivalStep()             updateWalk, the cat reached `target`: next path cell or route point
//   pounceTakeOff(dt)         updateWalk, pounceReady with a target: the wait and the leap
//   pounceStep(dt, mx, my)    updateWalk, every move while pouncing (height, hops)
//   catchTest(mouse)          updateWalk, before every move of a patrolling actor
//   wallTest()                updateWalk, after the catch test
//   mouseIsDeath()            the cat's freeze (Actor's own version is the mouse's death)
// Hooks returning bool return true when the walk goes on this frame (arrivalStep,
// pounceTakeOff) or when it ends this frame (catchTest, wallTest). The cat owns its ConeView
// and points `cone` at it; refresh() clears `cone`, and the scene calls setRoute again. The
// path-search lists (openList, closedList, goalNode, currentNode, path) come from
// PathSearchState, so an actor can be handed to PathSearch::findBestWay as it is.
//
// The mouse plugs into the same step through floorStep, effectTimers, stepSpeed,
// routeArrival, routeStep, walkPoseDelay, outOfAction and stopIdle (see Mouse.h).
//
// How the level scene drives the mouse. Make it with `Mouse(map, gameLayer)` after the map is
// loaded (the constructor loads its animations and makes the 300 route segments on the
// layer), add getMainActor() to the game layer, place it on the start cell, and hand the
// level's items to mouse->drawnPath->setItems. Every frame call mouse->update(dt, mouse), then
// test every item against mouse->toucher(). Touches in a level go to TouchedStart / TouchedMove
// / TouchedEnd. An item's contact leaves its values in the fields below. Read and
// clear the pending fields (pendingScore, pendingTime, pickedSprite, dogBarkPending,
// clearPathMarks), read cheeseCount, crumbCount, reachedExit and outOfPlay, and set exitOpen.
// The items and the level call HideHim, TubeHim (after setting the tube's colour flag),
// exitTube, isInOil, becomeImmortal, becomeFaster and mouseIsDeath; a restart calls refresh
// and puts the mouse back on its start cell.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Classes/items/Items.h"
#include "Classes/search/PathSearch.h"
#include "engine/actions/Action.h"
#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scene/Node.h"

class ConeView;
class Mouse;
class TiledMap;
struct AstarNode;
struct Waypoint;

class Actor : public PathSearchState {
  public:
    // Animation indices; a direction d is 0 to 7 (0 up, clockwise).
    static constexpr int kWalk = 0;      // + d
    static constexpr int kStand = 8;     // + d
    static constexpr int kTakeOff = 16;  // + d, cats
    static constexpr int kStunned = 24;  // cats
    static constexpr int kStunnedSecond = 25;
    static constexpr int kCatching = 26;  // cats
    static constexpr int kDying = 27;     // mouse
    static constexpr int kHiding = 28;    // mouse
    static constexpr int kLanding = 29;   // + d, cats
    // Standing picture shown when no walk has been played since a restart: facing down.
    static constexpr int kStandDown = kStand + 4;

    // Walking speeds, scene units per second.
    static constexpr float kMouseSpeed = 110;
    static constexpr float kSlowFloorSpeed = 80;
    static constexpr float kSlowFloorFasterSpeed = 200;
    static constexpr float kFasterSpeed = 220;
    static constexpr float kPounceSpeed = 220;
    static constexpr float kSlideStartSpeed = 250;
    static constexpr float kSlideSpeedLoss = 30;
    static constexpr float kSlideMinSpeed = 30;
    static constexpr float kSlideTick = 0.01f;
    // Timers, seconds.
    static constexpr float kImmortalSeconds = 15;
    static constexpr float kImmortalBlinkFrom = 10;
    static constexpr float kFasterSeconds = 8;
    static constexpr float kLeaveHidingSeconds = 1.5f;
    static constexpr float kCaughtSeconds = 4;
    static constexpr float kDeathRiseSeconds = 4.5f;
    static constexpr float kDeathRise = 30;
    static constexpr float kReachTolerance = 0.2f;
    static constexpr float kStunClearDistance = 64;
    // Slide directions tried before the mouse gives up and stands (every way is walled).
    static constexpr int kSlideTries = 64;
    static constexpr float kSpriteScale = 0.66f;
    static constexpr float kSpriteLift = -8;  // sprite offset inside mainNode
    static constexpr float kShadowLift = 5;

    float pounceWait = 0;
    bool seesMouse = false;
    bool patrols = false;
    bool chasing = false;
    bool lookingAround = false;
    bool pounceReady = false;
    bool pouncing = false;
    bool catchingBreath = false;
    bool stunned = false;
    bool pounceInFlight = false;
    bool walking = false;
    ct::Vec2 pounceTile;
    ct::Vec2 stunTile;
    float radius = 0;
    float facingAngle = 0;
    float jumpHeight = 0;
    float jumpTravel = 0;
    float chaseSpeed = 200;
    float patrolSpeed = 40;
    int jumpStep = 0;
    float jumpStepLength = 0;
    std::map<int, ct::RefPtr<ct::Animation>> animations;
    int currentAnimation = -1;
    Waypoint* currentWaypoint = nullptr;
    Waypoint* previousWaypoint = nullptr;
    ConeView* cone = nullptr;  // owned by the cat
    TiledMap* map = nullptr;
    int kind = 0;
    bool isCaught = false;  // the mouse in a cat's paws, and the cat that holds it
    ct::RefPtr<ct::Sprite> hitSprite;
    ct::RefPtr<ct::Sprite> underSprite;
    std::vector<ct::RefPtr<ct::Sprite>> starSprites;
    std::optional<ct::Vec2> nextTile;
    std::optional<ct::Vec2> searchStart;
    std::optional<ct::Vec2> chaseTargetTile;
    std::optional<ct::Vec2> pounceStart;
    ct::RefPtr<ct::Sprite> sprite;
    ct::RefPtr<ct::Sprite> shadow;  // null when the character has none
    ct::RefPtr<ct::Node> mainNode;
    std::vector<Waypoint*> waypoints;
    std::optional<ct::Vec2> stunPosition;
    std::optional<ct::Vec2> positionBeforeWalk;
    std::optional<ct::Vec2> target;
    // openList, closedList, goalNode, currentNode, path: PathSearchState.

    Actor();
    virtual ~Actor();
    Actor(const Actor&) = delete;
    Actor& operator=(const Actor&) = delete;

    // The per-frame step; for a cat other is the mouse, for the mouse the mouse itself.
    virtual void update(float dt, Mouse* other);
    // Suspend and resume the actions of sprite and mainNode.
    virtual void Pause();
    virtual void Resume();
    // Releases the animations and the nodes (mainNode leaves its parent).
    virtual void onDestroy();
    // Gives a cat its route graph; here it only keeps the list.
    virtual void setRoute(const std::vector<Waypoint*>& route);
    // Stores (and retains) an animation under index, replacing the entry.
    virtual void setAnimation(ct::Animation* animation, int index);

    // Cat hooks (see the top of this file); they do nothing here.
    virtual void decisionStep(float dt, Mouse* other);
    virtual void turnCone(float angle);
    virtual void Rebreath();
    virtual bool arrivalStep();
    virtual bool pounceTakeOff(float dt);
    virtual void pounceStep(float dt, float moveX, float moveY);
    virtual bool catchTest(Mouse* other);
    virtual bool wallTest();

    // Builds sprite (and the shadow when shadowFrame is not empty) in a new mainNode.
    void createActor(const std::string& spriteFrame, const std::string& shadowFrame, float actorRadius);
    // One animation of frames prefix + first .. end - 1 + ".png" (numbers below 10 padded to two
    // digits when padNumbers; unpadded frame 1 is shown four times); loops -1 is for ever.
    void LoadAnim(const std::string& prefix, int loops, float delay, bool restoreFrame, int first, int end,
                  int index, bool padNumbers);
    // Plays animation index on sprite: stops the sprite's actions, sets the loop count (-1 for
    // ever) and delay, and records currentAnimation when record. False when not loaded.
    bool playAnimation(int index, int loops, float delay, bool record = true);

    ct::Node* getMainActor() const { return mainNode.get(); }
    ct::Vec2 getPosition() const;
    ct::Vec2 getPositionTile() const;
    void setCurrentMap(TiledMap* levelMap) { map = levelMap; }

    // The walking step, called by update.
    void updateWalk(float dt, Mouse* other);
    // Update step 9 for an actor that does not patrol (the mouse's floor); nothing here.
    virtual void floorStep(float dt);

    // Back to the start state for a level restart.
    virtual void refresh();

    // Ends a walk: the standing picture of the last walking direction.
    virtual void stopIdle();

    // The mouse's death (Mouse) or the cat's freeze (Cat); nothing here.
    virtual void mouseIsDeath();

    // What the items' contact test needs of this character.
    virtual ItemToucher toucher() const;
    // Takes no part in the step now: caught (and, for the mouse, dying or out of play).
    virtual bool outOfAction() const;

    // Facing direction 0..7 of an angle in degrees.
    static int directionOf(float angle);
    static double degrees(double radians);
    static float getAngle(ct::Vec2 v);
    static float getDistance(ct::Vec2 a, ct::Vec2 b);
    // Whether `p` is within kStunClearDistance of the place of the last stun: a cat is not
    // stunned again there, and forgets the place once it has walked farther.
    bool nearLastStun(ct::Vec2 p) const {
        return stunPosition && getDistance(p, *stunPosition) <= kStunClearDistance;
    }
    static bool hasReachedPoint(ct::Vec2 a, ct::Vec2 b);
    static int randomValueBetween(int a, int b);
    // Whether the grid line between two cells meets a blocked cell (or leaves the grid).
    bool raytrace(int x0, int y0, int x1, int y1) const;

  protected:
    // The walking speed of this frame.
    virtual float stepSpeed(float dt);
    // Timed effects before the step (the mouse's hat and pepper); nothing here.
    virtual void effectTimers(float dt);
    // A non-patrolling actor reached its target: here it stands.
    virtual void routeArrival();
    // After each move of a non-patrolling actor; nothing here.
    virtual void routeStep();
    // Frame delay of the walking animation.
    virtual float walkPoseDelay() const;

  private:
    // The endless action of each animation, made once (again only when its delay changes), so
    // turning while walking allocates nothing.
    struct Looped {
        ct::RefPtr<ct::Action> action;
        float delay = 0;
    };
    Looped& looped(int index, ct::Animation* animation);
    std::map<int, Looped> looped_;
};
