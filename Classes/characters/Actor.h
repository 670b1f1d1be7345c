#pragma once
// The common core of every character, the mouse and the cats: pictures and numbered
// animations, the position in the room, and the per-frame step that walks toward a target
// point and turns the character's facing. What only the mouse has (its drawn route, the
// states the level's objects put it into) lives on Mouse; what only a cat has (its state,
// route, pounce and stun) lives on Cat.
//
// The step. update() runs, for a character not out of action:
//   effectTimers(dt)          the mouse's hat and pepper
//   decisionStep(dt, other)   the mouse's floor; a cat's vision and chase
//   walkStep(dt, other)       toward `target` at stepSpeed(); a cat also pounces, catches, stuns
//   the facing                after a move, when facesWalk(): turnCone, facingAngle, walk pose
// Actor's walkStep is the mouse's: routeArrival when it reaches target, routeStep after
// each move. A cat replaces decisionStep, walkStep, turnCone, stepSpeed and facesWalk.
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
    // Slide directions tried before the mouse gives up and stands (every way is walled).
    static constexpr int kSlideTries = 64;
    static constexpr float kSpriteScale = 0.66f;
    static constexpr float kSpriteLift = -8;  // sprite offset inside mainNode
    static constexpr float kShadowLift = 5;

    bool patrols = false;  // a cat with its route; the mouse never patrols
    bool walking = false;
    float radius = 0;
    float facingAngle = 0;
    std::map<int, ct::RefPtr<ct::Animation>> animations;
    int currentAnimation = -1;
    TiledMap* map = nullptr;
    int kind = 0;
    ct::RefPtr<ct::Sprite> sprite;
    ct::RefPtr<ct::Sprite> shadow;  // null when the character has none
    ct::RefPtr<ct::Node> mainNode;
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
    // Stores (and retains) an animation under index, replacing the entry.
    virtual void setAnimation(ct::Animation* animation, int index);

    // Steps of update (see the top of this file). decisionStep here is the floor step.
    virtual void decisionStep(float dt, Mouse* other);
    virtual void walkStep(float dt, Mouse* other);
    // A move turned the character to angle; a cat turns its cone with it. Nothing here.
    virtual void turnCone(float angle);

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

    // The mouse's floor (slow floor, the end of a touch); nothing here.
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
    static bool hasReachedPoint(ct::Vec2 a, ct::Vec2 b);
    static int randomValueBetween(int a, int b);
    // Whether the grid line between two cells meets a blocked cell (or leaves the grid).
    bool raytrace(int x0, int y0, int x1, int y1) const;

  protected:
    // The walking speed of this frame.
    virtual float stepSpeed(float dt);
    // Whether a move this frame turns the character (a cat in a pounce keeps its leap's way).
    virtual bool facesWalk() const;
    // One step toward target at stepSpeed, never past it on either axis (the last step lands
    // exactly); nothing when the character stands on target. Sets walking.
    std::optional<ct::Vec2> stepTowardTarget(float dt, ct::Vec2 from);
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
