#pragma once
// The enemy character: the cat hero (kind 0, at most one per level), the black cat (kind 1)
// and the robot kitten (kind 2). A cat patrols the level's waypoint graph, looks ahead with
// its ConeView, chases the mouse along searched paths, pounces (kinds 0 and 1), catches the
// mouse on contact and is stunned when a pounce ends on a wall or in a hole, or by the dog.
//
// How the level scene drives a cat:
//   auto cat = Cat::create(Cat::kBlack, map, gameLayer, startCell);  // after the map loaded
//   scene->addChild(cat->calmIcon); scene->addChild(cat->chaseIcon);   // hidden off-screen marks
//   every frame:  cat->update(dt, mouse);      // Actor::update: vision, chase, walk, catch
//   the dog:      cat->stunByDog();            // 15 s on its own cell
//   a hole:       cat->fallIntoHole();         // the hole's contact: a pouncing cat, 10 s
//   the defeat:   cat->mouseIsDeath();         // every cat freezes facing down
//   a restart:    cat->restart(startCell);     // refresh, back on the start cell, new route
//   pause:        cat->Pause(); cat->Resume();
// create() does what the level set-up needs (map, node on the layer at the start cell, the
// map's whole waypoint graph as route); a cat keeps its own path search over the map.
// Destroy cats before the map they walk on.
//
// The cat's state is one value (state()), changed only by the entry steps below; each makes
// what the state needs and drops what the state left behind:
//   Patrol      ComeBackToRoute   walks its route graph (the start state; restart and refresh)
//   Chase       sighting          saw the mouse: alarm, the mouse's chase claim, searched paths
//   Pounce      startPounce       the mouse near: crouches kPounceWait, then leaps past it
//   Breath      Rebreath          a chase or a pounce ended: still for kBreathSeconds
//   LookAround  LookAroundLeft    left, then right (LookAroundRight), then back to Patrol
//   Stunned     hasBeenStunned    a pounce into a wall or a hole, or the dog; then LookAround
//   Caught      catchTest         holds the mouse; then the mouse's death
// A cat sees the mouse only in Patrol, LookAround and Chase, and walks only in Patrol, Chase
// and Pounce.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "Classes/characters/Actor.h"
#include "Classes/characters/ConeView.h"
#include "Classes/characters/Mouse.h"
#include "Classes/search/PathSearch.h"
#include "engine/actions/Action.h"
#include "engine/core/Geometry.h"
#include "engine/render/Sprite.h"

class TiledMap;
struct Waypoint;
namespace ct {
class Node;
}

class Cat : public Actor {
  public:
    enum Kind { kHero = 0, kBlack = 1, kRobot = 2 };

    static constexpr float kRadius = 8;
    static constexpr float kRobotSpeed = 80;
    // Kinds 0 and 1 pounce when the mouse is nearer than this; the robot notices it within it.
    static constexpr float kPounceDistance = 75;
    // A chasing robot keeps looking up to this distance.
    static constexpr float kRobotChaseSight = 150;
    static constexpr float kPounceWait = 0.2f;
    static constexpr int kPounceSteps = 12;
    static constexpr float kJumpRiseSpeed = 200;  // units per second, up and down
    static constexpr float kWallStunSeconds = 10;
    static constexpr float kDogStunSeconds = 15;
    static constexpr float kBreathSeconds = 2;
    static constexpr float kLookSeconds = 2;
    static constexpr float kCatchSeconds = 4;
    static constexpr float kStunHitSeconds = 0.5f;
    static constexpr int kStars = 10;
    static constexpr int kStarSpread = 50;
    // findNearestNode takes the first waypoint (by straight distance) with a path this short.
    static constexpr std::size_t kShortPath = 35;
    static constexpr float kNoDistance = 999999;

    static constexpr const char* kAlarmSound = "alarm.wav";
    static constexpr const char* kCatchSound = "fight.wav";
    static constexpr const char* kWallSound = "fall_bounce_1.mp3";

    enum class State { Patrol, Breath, LookAround, Chase, Pounce, Stunned, Caught };

    // A cat is not stunned again within this distance of where it was last stunned.
    static constexpr float kStunClearDistance = 64;

    // Off-screen indicators, added to the scene by the level, placed by the game loop.
    ct::RefPtr<ct::Sprite> calmIcon;   // "icat1.png": not chasing
    ct::RefPtr<ct::Sprite> chaseIcon;  // "icat0.png": chasing

    // Counts path searches (chase re-searches and the way back to the route).
    std::uint64_t searchCount = 0;
    // When set, the time spent in path searches is added here (benchmarks).
    double* searchSeconds = nullptr;

    float chaseSpeed = 200;
    float patrolSpeed = 40;
    ConeView* cone = nullptr;  // ownCone_ once the cat has its route; null after refresh
    Waypoint* currentWaypoint = nullptr;
    Waypoint* previousWaypoint = nullptr;
    std::vector<Waypoint*> waypoints;         // the route graph, nearest first after findNearestNode
    std::optional<ct::Vec2> nextTile;         // the next cell of a chase or of the way back
    std::optional<ct::Vec2> searchStart;      // where the next search starts, when not the cat
    std::optional<ct::Vec2> chaseTargetTile;  // the mouse's cell of the last chase search
    std::optional<ct::Vec2> stunPosition;     // where it was last stunned, until 64 away
    ct::Vec2 pounceTile;                      // the cell a leap started from
    ct::Vec2 stunTile;                        // where a stun lays the cat
    float pounceWait = 0;                     // the crouch so far
    float jumpHeight = 0;
    float jumpTravel = 0;
    int jumpStep = 0;
    float jumpStepLength = 0;
    ct::RefPtr<ct::Sprite> hitSprite;
    ct::RefPtr<ct::Sprite> underSprite;
    std::vector<ct::RefPtr<ct::Sprite>> starSprites;

    // Builds the pictures and animations of a kind (0, 1 or 2; any other number builds none).
    explicit Cat(int catKind);
    ~Cat() override;

    // A cat as the level set-up makes it: map set, main node added to layer at startCell
    // (column, row) times the tile size, and the map's whole waypoint graph as its route.
    static std::unique_ptr<Cat> create(int catKind, TiledMap& levelMap, ct::Node* layer, ct::Vec2 startCell);

    // The level restarts: every flag back to the start, pending sequences cancelled, the cat
    // on startCell with its route again.
    void restart(ct::Vec2 startCell);
    // The mouse called the dog: stunned for 15 s on the cat's own cell.
    void stunByDog();
    // A hole's contact with this cat: a pouncing cat that is not stunned, and not within 64
    // units of where it was last stunned, falls in and is stunned for 10 s on its own cell.
    // Returns whether it fell.
    bool fallIntoHole();

    // The cat's own number, unique in the run: what the mouse's chase claim names.
    std::uint32_t id() const { return id_; }

    void update(float dt, Mouse* other) override;
    void refresh() override;
    void Pause() override;
    void Resume() override;
    void onDestroy() override;
    virtual void Hit() {}

    // Patrol.
    // The route graph: the cat patrols it from its nearest reachable waypoint.
    void setRoute(const std::vector<Waypoint*>& route);
    Waypoint* findNearestNode();
    void Rebreath();
    void LookAroundLeft();
    void LookAroundRight();
    void ComeBackToRoute();

    // The steps of Actor::update: vision and chase; the walk with its pounce, catch and stun.
    void decisionStep(float dt, Mouse* other) override;
    void walkStep(float dt, Mouse* other) override;
    void turnCone(float angle) override;
    // At target: the next cell of the path or the next waypoint; false when the walk stops.
    bool arrivalStep();
    // The crouch before a leap; true once the leap begins.
    bool pounceTakeOff(float dt);
    // The leap's height and hops, every move of a pounce.
    void pounceStep(float dt, float moveX, float moveY);
    // The catch on contact with the mouse, and the stun on a wall in a pounce; true when the
    // walk ends this frame.
    bool catchTest(Mouse* other);
    bool wallTest();
    void mouseIsDeath() override;
    bool outOfAction() const override;

    bool IsCollidedPlayer(const Actor* other) const;
    bool isColliding();
    // The blocked cells (column, row) around (x, y) within r, column by column; into out.
    void getAllTileInRadius(float x, float y, float r, std::vector<ct::Vec2>& out) const;
    static bool intersects(ct::Vec2 c, float r, ct::Vec2 q, int size);
    void hasBeenStunned(float seconds);
    void StunnedAnim();
    void LaunchStar();

    // The path search over the map, from the cat (or searchStart) to target; leaves path.
    void findBestWay(ct::Vec2 targetPoint);

    State state() const { return state_; }
    static const char* stateName(State s);
    // After the mouse: chasing or pouncing, or holding the mouse caught in a chase.
    bool chasing() const;
    // In a pounce, or holding the mouse caught in one.
    bool pouncing() const;
    // In a pounce, crouched before the take-off.
    bool crouching() const { return crouching_; }
    // Sets the state without its entry step: for tests that start a cat in the middle of one.
    void putInState(State s) { state_ = s; }
    // Whether `p` is within kStunClearDistance of the place of the last stun: a cat is not
    // stunned again there, and forgets the place once it has walked farther.
    bool nearLastStun(ct::Vec2 p) const {
        return stunPosition && getDistance(p, *stunPosition) <= kStunClearDistance;
    }
    // Whether the cat makes its vision test at all now (not resting, stunned or holding the
    // mouse), whatever the mouse is doing.
    bool watching() const;
    // How far the cat notices a mouse in its cone: 0 for no limit; the robot kitten's 75, or
    // 150 once it chases.
    float sightReach() const;
    // The cells still to walk of the current path (for the debug overlay).
    const std::vector<AstarNode*>& pathCells() const { return path; }

  protected:
    float stepSpeed(float dt) override;
    bool facesWalk() const override;

  private:
    // The entry steps of Chase and Pounce (the others are public above).
    void sighting(Mouse* mouse);
    void startPounce(ct::Vec2 mouseAt);
    // Leaves the state: its exit step, then the new value. Every change goes through here.
    void changeState(State next);

    void loadEightDirectionCat(const char* prefix, const char* catchPrefix);
    void loadRobotKitten();
    void chaseSearch(ct::Vec2 goalCell);
    // Whether the cat may look for the mouse at all this frame.
    bool mayLookFor(const Mouse* mouse) const;
    void robotDecision(float dt, Mouse* mouse);
    void catDecision(Mouse* mouse);
    // Takes the first cell of path as nextTile; false when path is empty.
    bool takeFirstPathCell();
    void ensureSearch();
    ct::Vec2 cellOf(ct::Vec2 p) const;
    float tile() const;
    void playLooked(bool right, int direction);
    // The timed sequences are made once and run again each time, so a breath, a look, a
    // catch or a stun allocates nothing after its first time.
    ct::Action* breathAction();
    ct::Action* lookAction(bool right, int direction);
    ct::Action* catchAction();
    ct::Action* stunAction(float seconds);
    ct::Action* ringAction();
    void stopSequences();
    // Gives up the mouse's chase claim if this cat holds it.
    void releaseMouse();
    static void playSound(const char* name);

    State state_ = State::Patrol;
    State caughtIn_ = State::Patrol;  // what the cat was doing when it caught the mouse
    // The two moments of a pounce: the crouch before the take-off, and the leap's start
    // marked by the first decision after the pounce began.
    bool crouching_ = false;
    bool launched_ = false;

    std::uint32_t id_;
    std::weak_ptr<Mouse::ChaseClaim> mouseChase_;  // the claim of the mouse of the last step

    ConeView ownCone_{this};
    std::unique_ptr<PathSearch> search_;
    TiledMap* searchMap_ = nullptr;
    std::vector<ct::Vec2> cellsNear_;  // scratch of isColliding
    struct Ranked {
        float distance;
        Waypoint* waypoint;
    };
    std::vector<Ranked> ranked_;        // scratch of findNearestNode
    std::vector<AstarNode*> bestPath_;  // the best way findNearestNode has found
    int pounceDirection_ = 0;
    ct::RefPtr<ct::Action> breathAction_;
    ct::RefPtr<ct::Action> lookActions_[2][8];
    ct::RefPtr<ct::Action> catchAction_;
    ct::RefPtr<ct::Action> ringAction_;
    struct Stun {
        float seconds = -1;
        ct::RefPtr<ct::Action> action;
    };
    Stun stunActions_[2];  // the wall's and the dog's
    struct StarFlight {
        ct::RefPtr<ct::MoveBy> move;  // a new random way at every burst
        ct::RefPtr<ct::Action> action;
    };
    std::vector<StarFlight> starFlights_;
    void makeSequences();
};
