/*
 * Drives a cat through patrol, sighting, chase, pounce, catch and stun. Each frame update() notes
 * the mouse's chase claim, then Actor's step calls decisionStep, which picks a state and target,
 * and walkStep, which moves toward it and tests for arrival, catch and wall. The waits between
 * (breath, look-around, stun, catch) are action sequences whose callbacks move the cat on; they
 * end in ComeBackToRoute, which finds the way back to the waypoints, except after a catch. state_
 * decides which of these may act, so a change of state must also stop the sequence it interrupts.
 * The map and position must be set before setRoute.
 */
#include "Classes/characters/Cat.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

#include "Classes/level/AstarNode.h"
#include "Classes/level/TiledMap.h"
#include "Classes/level/Waypoint.h"
#include "Classes/progress/Progress.h"
#include "engine/actions/Action.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scene/Node.h"

namespace {

constexpr float kFrameDelay = 0.1f;
constexpr int kForever = -1;

// Sheet entry k of an eight-direction set faces direction (8 - k) mod 8.
int directionOfEntry(int k) {
    // The sheets turn the opposite way to the directions: entry 1 gives 7, entry 7 gives 1. The
    // modulo brings entry 0 back from 8 to 0.
    return (8 - k) % 8;
}

}  // namespace

Cat::Cat(int catKind) {
    static std::uint32_t lastId = 0;
    // Ids start at 1, because 0 in the mouse's chase claim means that no cat is after it.
    id_ = ++lastId;
    calmIcon = ct::Sprite::createWithSpriteFrameName("icat1.png");
    chaseIcon = ct::Sprite::createWithSpriteFrameName("icat0.png");
    for (ct::Sprite* icon : {calmIcon.get(), chaseIcon.get()}) {
        icon->setAnchorPoint({0, 0.5f});
        icon->setVisible(false);  // the game loop shows one while the cat is off screen
    }
    kind = catKind;
    if (kind == kHero) {
        loadEightDirectionCat("R_", "P_Crush_");
    } else if (kind == kBlack) {
        loadEightDirectionCat("B_", "Black_Crush_");
    } else if (kind == kRobot) {
        patrolSpeed = kRobotSpeed;
        chaseSpeed = kRobotSpeed;
        loadRobotKitten();
    } else {
        // Without pictures mainNode stays null; the methods below test for it before touching
        // nodes.
        ct::logf("VELL cat of unknown kind %d: no pictures", kind);
    }
    currentAnimation = -1;
    if (!mainNode) return;  // an unknown kind has no nodes

    hitSprite = ct::Sprite::createWithSpriteFrameName("Hit.png");
    hitSprite->setScale(kSpriteScale);
    hitSprite->setVisible(false);
    mainNode->addChild(hitSprite, 1);
    underSprite = ct::Sprite::createWithSpriteFrameName("UnderFX.png");
    underSprite->setScale(kSpriteScale);
    underSprite->setVisible(false);
    mainNode->addChild(underSprite, 0);
    starSprites.reserve(kStars);
    for (int i = 0; i < kStars; ++i) {
        auto star =
            ct::Sprite::createWithSpriteFrameName(i % 2 == 0 ? "Star_Particle1.png" : "Star_Particle2.png");
        star->runAction(ct::FadeOut::create(0.1));  // starts invisible
        mainNode->addChild(star);
        starSprites.push_back(star);
    }
    // Room for the blocked cells around the cat, so the wall test seldom has to allocate during
    // play.
    cellsNear_.reserve(16);
    // Comes last: the look actions copy the loaded walking animations, and each star made above
    // gets its own flight.
    makeSequences();
}

// Calls each sequence's accessor once so that its cache is filled before play begins. Later calls
// hand back the same action object, which is run again and again instead of being rebuilt.
void Cat::makeSequences() {
    breathAction();
    catchAction();
    ringAction();
    stunAction(kWallStunSeconds);
    stunAction(kDogStunSeconds);
    for (int d = 0; d < 8; ++d) {
        lookAction(false, d);
        lookAction(true, d);
    }
    for (std::size_t i = 0; i < starSprites.size(); ++i) {
        StarFlight flight;
        // The zero delta is a placeholder. The move is kept beside its sequence so that LaunchStar
        // can give it a new random delta before each run.
        flight.move = ct::MoveBy::create(0.5, {});
        flight.action =
            ct::sequence(ct::FadeIn::create(0),
                         ct::spawn(flight.move, ct::RotateBy::create(0.5, 3600), ct::FadeOut::create(0.5)));
        starFlights_.push_back(std::move(flight));
    }
}

// The sequences call back through a captured this, and the layer may keep the nodes alive after
// the cat is gone, so they must be stopped here.
Cat::~Cat() {
    stopSequences();
}

// Loads the sheets shared by the hero and black cats. The end index is exclusive: walking entry 1
// takes frames 4 to 7 and serves direction 7, while standing, take-off and landing have a single
// frame for each direction.
void Cat::loadEightDirectionCat(const char* prefix, const char* catchPrefix) {
    const std::string p = prefix;
    createActor(p + "Idle_04.png", "R_Shadow.png", kRadius);
    for (int k = 0; k < 8; ++k)
        LoadAnim(p + "Walk_", kForever, kFrameDelay, false, 4 * k, 4 * k + 4, kWalk + directionOfEntry(k),
                 true);
    for (int k = 0; k < 8; ++k)
        LoadAnim(p + "Idle_", kForever, kFrameDelay, false, k, k + 1, kStand + directionOfEntry(k), true);
    for (int k = 0; k < 8; ++k)
        LoadAnim(p + "Jump_", kForever, kFrameDelay, false, k, k + 1, kTakeOff + directionOfEntry(k), true);
    // One sheet holds both stun animations: frames 0 to 4, then 5 to 9.
    LoadAnim(p + "Crush_", kForever, kFrameDelay, false, 0, 5, kStunned, true);
    LoadAnim(p + "Crush_", kForever, kFrameDelay, false, 5, 10, kStunnedSecond, true);
    LoadAnim(catchPrefix, kForever, kFrameDelay, false, 0, 8, kCatching, true);
    for (int k = 0; k < 8; ++k)
        LoadAnim(p + "Jump_Down_", kForever, kFrameDelay, false, k, k + 1, kLanding + directionOfEntry(k),
                 true);
}

// Loads the robot, which has no shadow, hence the null tests on shadow elsewhere. It gets no
// take-off or landing pictures either, since robotDecision does not start a pounce.
void Cat::loadRobotKitten() {
    createActor("RobotKitten_Front01.png", "", kRadius);
    // Four picture sets, each serving two directions, in the order 0, 7, 6, 5, 4, 3, 2, 1.
    static constexpr const char* kSets[4] = {"RobotKitten_Back", "RobotKitten_Left", "RobotKitten_Front",
                                             "RobotKitten_Right"};
    for (int k = 0; k < 8; ++k)
        LoadAnim(kSets[k / 2], kForever, kFrameDelay, false, 1, 5, kWalk + directionOfEntry(k), true);
    for (int k = 0; k < 8; ++k)
        LoadAnim(kSets[k / 2], kForever, kFrameDelay, false, 1, 2, kStand + directionOfEntry(k), true);
    LoadAnim("KittenRobot_StunnedLeft_", kForever, kFrameDelay, false, 1, 5, kStunned, true);
    LoadAnim("KittenRobot_StunnedRight_", kForever, kFrameDelay, false, 1, 5, kStunnedSecond, true);
    LoadAnim("Black_Crush_", kForever, kFrameDelay, false, 0, 8, kCatching, true);
}

// The order matters: setRoute looks for the nearest waypoint from the cat's position on its map,
// so the map and the start position are set first. The start cell is multiplied by the tile size
// to get scene units.
std::unique_ptr<Cat> Cat::create(int catKind, TiledMap& levelMap, ct::Node* layer, ct::Vec2 startCell) {
    auto cat = std::make_unique<Cat>(catKind);
    cat->setCurrentMap(&levelMap);
    if (cat->mainNode) {
        if (layer) layer->addChild(cat->mainNode);
        cat->mainNode->setPosition(startCell * static_cast<float>(levelMap.tileSize));
    }
    cat->setRoute(levelMap.waypoints);
    return cat;
}

void Cat::restart(ct::Vec2 startCell) {
    // Sequences still pending from the run that ended (a stun, a look-around) would call
    // back into the new run: cancel them and put the effect pictures away.
    stopSequences();
    if (hitSprite) hitSprite->setVisible(false);
    if (underSprite) underSprite->setVisible(false);
    // A star stopped in mid-flight would otherwise stay visible where it was, as its fade-out no
    // longer runs.
    for (auto& star : starSprites) star->setOpacity(0);
    if (sprite) sprite->setPosition(0, kSpriteLift);
    if (shadow) shadow->setVisible(false);
    jumpHeight = 0;
    // Must come before setRoute: refresh clears the cone and the previous waypoint, and setRoute
    // puts the cone back and picks the first target from the position set in between.
    refresh();
    if (mainNode && map) mainNode->setPosition(startCell * tile());
    if (sprite) sprite->setVisible(true);
    if (map) setRoute(map->waypoints);
}

// Keeps a handle to the mouse's claim because releaseMouse is reached from places that have no
// Mouse at hand, such as arrivalStep and stunByDog. Without a mouse the handle is dropped.
void Cat::update(float dt, Mouse* other) {
    if (patrols) {
        if (other) {
            mouseChase_ = other->chase;
        } else {
            mouseChase_.reset();
        }
    }
    Actor::update(dt, other);
}

void Cat::refresh() {
    Actor::refresh();
    changeState(State::Patrol);
    caughtIn_ = State::Patrol;
    mouseChase_.reset();
    previousWaypoint = nullptr;
    cone = nullptr;
    searchStart.reset();
    nextTile.reset();
    chaseTargetTile.reset();
    stunPosition.reset();
    pounceWait = 0;
}

// State changes go through here so that the two leap flags cannot outlive the pounce. If launched_
// stayed set, facesWalk would keep the cat from turning on its next walk. Pounce to Pounce leaves
// them alone.
void Cat::changeState(State next) {
    if (state_ == State::Pounce && next != State::Pounce) {
        // The leap is over, or the catch ended it.
        crouching_ = false;
        launched_ = false;
    }
    state_ = next;
}

// A caught cat answers for the state it made the catch in, so a catch in mid-chase still counts as
// chasing.
bool Cat::chasing() const {
    const State s = state_ == State::Caught ? caughtIn_ : state_;
    return s == State::Chase || s == State::Pounce;
}

bool Cat::pouncing() const {
    return (state_ == State::Caught ? caughtIn_ : state_) == State::Pounce;
}

bool Cat::outOfAction() const {
    return state_ == State::Caught;
}

// Clears the claim just when it carries this cat's id; a cat giving up must not free a mouse that
// another one is chasing. The lock fails when the mouse is gone, and then there is nothing to
// clear.
void Cat::releaseMouse() {
    const auto claim = mouseChase_.lock();
    if (claim && claim->cat == id_) claim->cat = 0;
}

// Covers the nodes that run this cat's sequences: breath, stun and catch on mainNode, looks on
// sprite, the ring on underSprite and the flights on the stars. hitSprite is just shown and
// hidden.
void Cat::stopSequences() {
    if (mainNode) mainNode->stopAllActions();
    if (sprite) sprite->stopAllActions();
    if (underSprite) underSprite->stopAllActions();
    for (auto& star : starSprites) star->stopAllActions();
}

void Cat::stunByDog() {
    // hasBeenStunned places the cat on stunTile, so each way into a stun has to set that cell
    // first.
    stunTile = cellOf(getPosition());
    hasBeenStunned(kDogStunSeconds);
}

// Works just during a pounce, the crouch included; a walking cat is not stunned. The result tells
// the caller whether a stun began. Recording stunPosition keeps the same spot from stunning the
// cat again until walkStep sees that it has moved away.
bool Cat::fallIntoHole() {
    if (!pouncing()) return false;
    const ct::Vec2 p = getPosition();
    if (nearLastStun(p)) return false;
    stunPosition = p;
    stunTile = cellOf(p);
    hasBeenStunned(kWallStunSeconds);
    return true;
}

// The stun's ring and stars run their own actions: they pause with the cat.
void Cat::Pause() {
    Actor::Pause();
    if (underSprite) underSprite->pause();
    for (auto& star : starSprites) star->pause();
}

void Cat::Resume() {
    Actor::Resume();
    if (underSprite) underSprite->resume();
    for (auto& star : starSprites) star->resume();
}

void Cat::onDestroy() {
    // Before Actor's part, which releases the nodes these actions run on.
    stopSequences();
    Actor::onDestroy();
}

// Zero stands for no map; cellOf and findNearestNode test for it before they use the grid.
float Cat::tile() const {
    return map ? static_cast<float>(map->tileSize) : 0.0f;
}

ct::Vec2 Cat::cellOf(ct::Vec2 p) const {
    if (tile() <= 0) return {};
    return map->tileOf(p);
}

void Cat::playSound(const char* name) {
    if (Progress::soundOn()) ct::Audio::instance().playEffect(name);
}

// ---------------------------------------------------------------------------------------------
// Path search and patrol

void Cat::findBestWay(ct::Vec2 targetPoint) {
    ++searchCount;
    if (!map) {
        path.clear();
        return;
    }
    ensureSearch();
    const ct::Vec2 from = pathsearch::actorPoint(getPosition(), searchStart);
    if (searchSeconds) {
        const auto start = std::chrono::steady_clock::now();
        search_->findBestWay(*this, targetPoint, from);
        *searchSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    } else {
        search_->findBestWay(*this, targetPoint, from);
    }
}

// Makes the search for the current map, and makes it anew when the map has changed. bestPath_ gets
// room for as many entries as there are cells, so keeping a way in findNearestNode need not
// allocate.
void Cat::ensureSearch() {
    if (map && (!search_ || searchMap_ != map)) {
        search_ = std::make_unique<PathSearch>(*map);
        search_->reserve(*this);
        bestPath_.reserve(search_->cellCount());
        searchMap_ = map;
    }
}

// Moves the head of path into nextTile. On an empty path nextTile is left as it was, which
// chaseSearch relies on to keep the last cell.
bool Cat::takeFirstPathCell() {
    if (path.empty()) return false;
    nextTile = path.front()->tile;
    path.erase(path.begin());
    return true;
}

void Cat::setRoute(const std::vector<Waypoint*>& route) {
    // Switches update, decisionStep and walkStep from the plain walk to the cat's own behaviour.
    patrols = true;
    ensureSearch();  // made with the route, so no chase has to make it
    ownCone_.leftEdge = {};
    ownCone_.rightEdge = {};
    cone = &ownCone_;
    // The cat keeps its own list because findNearestNode reorders it; the map's list is left
    // alone.
    waypoints.assign(route.begin(), route.end());
    ranked_.reserve(waypoints.size());
    Waypoint* w = findNearestNode();
    currentWaypoint = w;
    if (takeFirstPathCell()) {
        target = *nextTile * tile();
    } else if (w) {
        // No way was found, so the cat heads straight for the fallback waypoint.
        target = w->position;
    } else {
        // No route at all: the cat stands where it is.
        target.reset();
    }
}

// Chooses the waypoint with the shortest searched way, not the shortest straight line, and leaves
// that way in path. Null comes back just for an empty list. A waypoint in the cat's own cell wins
// at once, with that one cell as the path.
Waypoint* Cat::findNearestNode() {
    if (waypoints.empty()) {
        path.clear();
        return nullptr;
    }
    const float t = tile();
    const ct::Vec2 p = getPosition();
    const ct::Vec2 c = cellOf(p);
    // Taken before the list is sorted, so this is the front of the previous order and not
    // necessarily the nearest waypoint.
    Waypoint* const fallback = waypoints.front();
    if (t > 0) {
        for (Waypoint* w : waypoints) {
            if (cellOf(w->position) == c) {
                path.clear();
                if (AstarNode* node = pathsearch::nodeAt(*map, p)) path.push_back(node);
                return w;
            }
        }
    }
    ranked_.clear();
    for (Waypoint* w : waypoints) ranked_.push_back({getDistance(p, w->position), w});
    // Near waypoints are searched first, since they tend to give a short way early and let the
    // length test below skip more of the rest. The new order stays in waypoints.
    std::sort(ranked_.begin(), ranked_.end(),
              [](const Ranked& a, const Ranked& b) { return a.distance < b.distance; });
    for (std::size_t i = 0; i < ranked_.size(); ++i) waypoints[i] = ranked_[i].waypoint;

    // A way to a waypoint has at least as many cells as the longer side of the box between
    // the two cells, plus one: a waypoint whose box alone reaches the best length found so far
    // would be skipped after its search anyway, so it is skipped without one. The best way is
    // kept rather than searched again at the end. Both give the results of searching each.
    const ct::Vec2 from = cellOf(pathsearch::actorPoint(p, searchStart));
    Waypoint* best = fallback;
    bool found = false;
    std::size_t bestLength = static_cast<std::size_t>(kNoDistance);
    for (Waypoint* w : waypoints) {
        const ct::Vec2 to = cellOf(w->position);
        const float side = std::max(std::fabs(to.x - from.x), std::fabs(to.y - from.y));
        // From cell (2, 3) to (7, 4) the longer side is 5, so a way has at least 6 cells; with a
        // best length of 6 the search is skipped.
        if (side + 1 >= static_cast<float>(bestLength)) continue;
        findBestWay(w->position);
        const std::size_t n = path.size();
        // Fewer than two cells does not count as a way. An equal length is refused too, so the
        // waypoint nearer in a straight line keeps a tie.
        if (n < 2 || n >= bestLength) continue;
        ct::tracef("VELL dist %f ", static_cast<double>(n));
        best = w;
        bestLength = n;
        bestPath_.assign(path.begin(), path.end());
        found = true;
        // A way this short is good enough: the loop ends even if a later waypoint might have a
        // shorter one.
        if (n <= kShortPath) break;
    }
    if (found) {
        path.assign(bestPath_.begin(), bestPath_.end());
    } else {
        path.clear();  // no waypoint can be reached: the fallback has no way either
    }
    return best;
}

// Decides what follows when target is reached: a finished leap or a used-up chase goes to the
// breath, a remaining path supplies its next cell, and otherwise a linked waypoint is chosen.
// False tells walkStep that the chase has ended and the cat must not move this frame.
bool Cat::arrivalStep() {
    if (state_ == State::Pounce && launched_) {
        Rebreath();
        return false;
    }
    if ((state_ == State::Pounce || state_ == State::Chase) && path.empty()) {
        Rebreath();
        return false;
    }
    if (!path.empty()) {
        target = path.front()->tile * tile();
        path.erase(path.begin());
        return true;
    }
    if (!currentWaypoint) return true;
    target.reset();
    const int previousId = previousWaypoint ? previousWaypoint->id : -1;
    // The links are counted first and picked in a second pass, so no list is built. With links 4,
    // 7 and 9 and previous waypoint 7 there are two candidates: pick 0 gives 4 and pick 1 gives 9.
    int candidates = 0;
    for (const Waypoint* link : currentWaypoint->links) {
        if (!previousWaypoint || link->id != previousId) ++candidates;
    }
    Waypoint* next = previousWaypoint;  // a dead end sends the cat back
    if (candidates > 0) {
        int pick = randomValueBetween(0, candidates);
        for (Waypoint* link : currentWaypoint->links) {
            if (previousWaypoint && link->id == previousId) continue;
            if (pick-- == 0) {
                next = link;
                break;
            }
        }
    }
    if (!next) {
        // A waypoint without links reached with no previous one: the cat stays there.
        stopIdle();
        return true;
    }
    previousWaypoint = currentWaypoint;
    currentWaypoint = next;
    target = next->position;
    return true;
}

// Ends a chase or a leap. The cat frees the mouse for other cats, stands for kBreathSeconds, looks
// to both sides and returns to its route. walkStep does nothing in the Breath state, so the old
// target does no harm.
void Cat::Rebreath() {
    searchStart.reset();
    // Must be forgotten: chaseSearch skips a goal cell equal to this one, and a mouse sighted
    // again in the same cell would get no new search.
    chaseTargetTile.reset();
    nextTile.reset();
    changeState(State::Breath);
    releaseMouse();
    path.clear();
    if (sprite) sprite->stopAllActions();
    if (!mainNode) return;
    // Removes a sequence still waiting here, so that two chains cannot both move the cat through
    // its states.
    mainNode->stopAllActions();
    mainNode->runAction(breathAction());
}

ct::Action* Cat::breathAction() {
    if (!breathAction_) {
        breathAction_ = ct::sequence(ct::DelayTime::create(static_cast<double>(kBreathSeconds)),
                                     ct::CallFunc::create([this] { LookAroundLeft(); }));
    }
    return breathAction_.get();
}

// Gives the look for one side and direction, made on first use. The direction serves directly as
// an animation index because the walking animations start at 0. The left look leads to the right
// one, and the right one back to the route.
ct::Action* Cat::lookAction(bool right, int direction) {
    ct::RefPtr<ct::Action>& slot = lookActions_[right ? 1 : 0][direction];
    if (slot) return slot.get();
    const auto found = animations.find(direction);
    ct::RefPtr<ct::Action> look;
    if (found != animations.end() && found->second && !found->second->frames().empty()) {
        // The walking animation of that side, once, at its own pace.
        const ct::Animation& walk = *found->second;
        // A copy with one loop: the loaded animation runs for ever, and a sequence holding it
        // would not reach its next step.
        look = ct::Animate::create(ct::Animation::create(walk.frames(), walk.delayPerUnit(), 1).get());
    } else {
        // A missing animation is replaced by an empty wait so that the chain still goes on.
        look = ct::DelayTime::create(0);
    }
    ct::RefPtr<ct::Action> then = right ? ct::CallFunc::create([this] { ComeBackToRoute(); })
                                        : ct::CallFunc::create([this] { LookAroundRight(); });
    slot = ct::sequence(look, ct::DelayTime::create(static_cast<double>(kLookSeconds)), then);
    return slot.get();
}

ct::Action* Cat::catchAction() {
    if (!catchAction_) {
        catchAction_ = ct::sequence(ct::DelayTime::create(static_cast<double>(kCatchSeconds)),
                                    ct::CallFunc::create([this] { mouseIsDeath(); }));
    }
    return catchAction_.get();
}

// Keeps one sequence for each stun length, in two slots. A negative length marks the first slot as
// free; after that a new length goes into the second, so a third length would replace the one
// there. The exact float comparison works because callers pass the same constants.
ct::Action* Cat::stunAction(float seconds) {
    for (Stun& stun : stunActions_) {
        if (stun.seconds == seconds) return stun.action.get();
    }
    Stun& slot = stunActions_[0].seconds < 0 ? stunActions_[0] : stunActions_[1];
    slot.seconds = seconds;
    slot.action = ct::sequence(ct::DelayTime::create(static_cast<double>(kStunHitSeconds)),
                               ct::CallFunc::create([this] { StunnedAnim(); }),
                               ct::DelayTime::create(static_cast<double>(seconds)),
                               ct::CallFunc::create([this] { LookAroundLeft(); }));
    return slot.action.get();
}

ct::Action* Cat::ringAction() {
    if (!ringAction_) {
        // A spawn and not a sequence, so the stars leave together with the ring instead of after
        // it.
        ringAction_ = ct::spawn(ct::RotateBy::create(0.5, 1800), ct::ScaleTo::create(0.5, 1.4f),
                                ct::FadeOut::create(0.5), ct::CallFunc::create([this] { LaunchStar(); }));
    }
    return ringAction_.get();
}

// The look runs on sprite, while breath and stun run on mainNode. Both are cleared first, so the
// look is the one sequence left, and sighting can cancel it by stopping sprite.
void Cat::playLooked(bool right, int direction) {
    if (sprite) sprite->stopAllActions();
    if (mainNode) mainNode->stopAllActions();
    if (sprite) sprite->runAction(lookAction(right, direction));
}

// Reached after a breath and after a stun. facingAngle is not changed, so the right look that
// follows is measured from the same heading as this one.
void Cat::LookAroundLeft() {
    if (shadow) shadow->setVisible(false);
    changeState(State::LookAround);
    searchStart.reset();
    chaseTargetTile.reset();
    const int d = directionOf(facingAngle - 90);
    // The cone snaps to the eight directions: direction 2 sets it to 90 degrees.
    if (patrols && cone) cone->angleIsChanged(static_cast<float>(d * 45));
    playLooked(false, d);
}

void Cat::LookAroundRight() {
    changeState(State::LookAround);
    const int d = directionOf(facingAngle + 90);
    if (patrols && cone) cone->angleIsChanged(static_cast<float>(d * 45));
    playLooked(true, d);
}

// Last step of the look-around. searchStart is cleared before the search so that the way begins at
// the cat and not at a cell left from the chase; nextTile is cleared so that an empty one
// afterwards means no way was found.
void Cat::ComeBackToRoute() {
    changeState(State::Patrol);
    searchStart.reset();
    nextTile.reset();
    Waypoint* w = findNearestNode();
    currentWaypoint = w;
    takeFirstPathCell();
    if (!nextTile) {
        // No waypoint reachable: walk straight to the nearest one, and patrol on from it.
        float bestDistance = kNoDistance;
        Waypoint* nearest = nullptr;
        const ct::Vec2 p = getPosition();
        for (Waypoint* candidate : waypoints) {
            // Straight distance, walls ignored; the searched ways have already failed here.
            const float d = getDistance(p, candidate->position);
            if (d < bestDistance) {
                bestDistance = d;
                nearest = candidate;
            }
        }
        if (nearest) {
            nextTile = cellOf(nearest->position);
            currentWaypoint = nearest;
        }
    }
    if (nextTile) {
        target = *nextTile * tile();
    } else {
        target.reset();  // no route at all: the cat stands
    }
}

// ---------------------------------------------------------------------------------------------
// Vision and chase

void Cat::turnCone(float angle) {
    if (cone) cone->angleIsChanged(angle);
}

// A cat looking around still counts as watching, as it can sight the mouse then.
bool Cat::watching() const {
    return patrols && cone && state_ != State::Breath && state_ != State::Stunned && state_ != State::Caught;
}

// The robot notices the mouse within kPounceDistance and, once chasing, uses kRobotChaseSight
// instead. Other kinds get 0; their decision goes by the cone and does not ask.
float Cat::sightReach() const {
    if (kind != kRobot) return 0;
    return chasing() ? kRobotChaseSight : kPounceDistance;
}

bool Cat::mayLookFor(const Mouse* mouse) const {
    if (state_ == State::Breath || state_ == State::Stunned || !mouse) return false;
    if (mouse->hidden || mouse->inTube || mouse->inGreenTube || mouse->inRedTube || mouse->inYellowTube ||
        mouse->inBlueTube || mouse->immortal)
        return false;
    // One cat at a time: the mouse must be unclaimed or already claimed by this cat.
    return mouse->chaser() == 0 || mouse->chaser() == id_;
}

void Cat::decisionStep(float /*dt*/, Mouse* other) {
    if (!patrols || !other || !cone || !map) return;
    if (kind == kRobot) {
        robotDecision(0, other);
    } else {
        catDecision(other);
    }
}

// Claims the mouse and enters the chase. Callers must have passed mayLookFor, or the claim of
// another cat would be overwritten. The tests on the old state have to stay ahead of changeState.
void Cat::sighting(Mouse* mouse) {
    if (state_ == State::LookAround) {
        // The look sequence runs on the sprite and would send the cat back to its route in
        // the middle of the chase: cancel it, and let the walk show its own animation.
        if (sprite) sprite->stopAllActions();
        currentAnimation = -1;
    }
    if (state_ != State::Chase) {
        // Sounds on entering the chase, not on each frame in which the mouse stays in view.
        playSound(kAlarmSound);
        searchStart.reset();
    } else {
        searchStart = target;  // a new sighting in the chase: search on from the cell ahead
    }
    mouse->chase->cat = id_;
    changeState(State::Chase);
}

// Starts the crouch and fixes where the leap will end; later sightings do not change it. The walk
// toward it begins when pounceTakeOff lets it.
void Cat::startPounce(ct::Vec2 m) {
    changeState(State::Pounce);
    walking = false;
    chaseTargetTile.reset();
    path.clear();
    crouching_ = true;
    const ct::Vec2 c = getPosition();
    // As far beyond the mouse as the cat stands before it: a cat at (100, 100) and a mouse at
    // (140, 100) give (180, 100).
    ct::Vec2 jump = m + (m - c);
    // A leap never leaves the grid: beyond its last cell there is no floor to land on.
    const float t = tile();
    // The limit is the position of the last cell: with 10 columns of 64 units x ends at 576.
    jump.x = std::clamp(jump.x, 0.0f, static_cast<float>(std::max(0, map->width - 1)) * t);
    jump.y = std::clamp(jump.y, 0.0f, static_cast<float>(std::max(0, map->height - 1)) * t);
    nextTile = cellOf(jump);
    target = jump;
}

void Cat::catDecision(Mouse* mouse) {
    // Runs in the frame after startPounce, while the crouch still holds the cat in place, so
    // pounceTile is the cell the leap starts from. isColliding needs it to find the way back from
    // a wall. From here on a mouse that hides no longer stops the pounce.
    if (state_ == State::Pounce && !launched_) {
        pounceTile = cellOf(getPosition());
        launched_ = true;
    }
    if (!mayLookFor(mouse)) return;
    const ct::Vec2 m = mouse->getPosition();
    const bool seesMouse = cone->isInsideView(getPosition(), m, map);
    if (!seesMouse || state_ == State::Pounce) return;
    sighting(mouse);
    if (getDistance(getPosition(), m) < kPounceDistance) {
        startPounce(m);
        return;
    }
    chaseSearch(cellOf(m));
}

// The robot's version chases without pouncing and relies on catchTest for the catch.
void Cat::robotDecision(float /*dt*/, Mouse* mouse) {
    const ct::Vec2 m = mouse->getPosition();
    const float d = getDistance(getPosition(), m);
    // Far from the mouse the robot pays no attention (the floor step it would run instead
    // changes nothing for a cat).
    if (!(d < sightReach())) return;
    if (!mayLookFor(mouse)) return;
    const bool seesMouse = cone->isInsideView(getPosition(), m, map);
    // In a chase the robot follows a close mouse even when the cone does not show it, for instance
    // round a corner.
    if (!seesMouse && !(state_ == State::Chase && d < kPounceDistance)) return;
    sighting(mouse);
    chaseSearch(cellOf(m + ct::Vec2{0.5f, 0.5f}));
}

// Searches just when the mouse has entered another cell; until then arrivalStep goes on using up
// the path already found.
void Cat::chaseSearch(ct::Vec2 goalCell) {
    if (chaseTargetTile && *chaseTargetTile == goalCell) return;
    chaseTargetTile = goalCell;
    const float t = tile();
    findBestWay(goalCell * t);
    takeFirstPathCell();
    // Without a path the cat keeps its last cell; one that never had a cell keeps its target.
    if (nextTile) target = *nextTile * t;
}

// ---------------------------------------------------------------------------------------------
// The walk

float Cat::stepSpeed(float) {
    if (state_ == State::Pounce) return kPounceSpeed;
    if (state_ == State::Chase) return chaseSpeed;
    if (patrols) return patrolSpeed;
    return kMouseSpeed;
}

// Crouching or leaping, the cat keeps its heading, so the facing step does not replace the
// take-off and landing pictures.
bool Cat::facesWalk() const {
    return !launched_ && !crouching_;
}

// Moves a patrolling cat by one step. The step is worked out first and the catch and wall tests
// come before it is applied, so a catch leaves the cat where it stands and a wall hit lets the
// stun place it.
void Cat::walkStep(float dt, Mouse* other) {
    if (!patrols) {
        // No route yet: it walks to a target as the mouse does.
        Actor::walkStep(dt, other);
        return;
    }
    if (state_ == State::Stunned || state_ == State::Breath || state_ == State::LookAround ||
        state_ == State::Caught)
        return;
    if (!mainNode) return;
    const ct::Vec2 p = getPosition();

    // A hidden mouse ends the chase, but a leap already launched is carried through.
    if (chasing() && other && other->hidden && !launched_) {
        Rebreath();
        return;
    }
    // walking must be set: a fresh target that has not been walked toward does not count as
    // reached. A crouching cat has its landing point as target and must leave the ground first.
    if (target && walking && hasReachedPoint(p, *target) && !crouching_) {
        if (!arrivalStep()) return;
    }
    if (crouching_ && target) {
        if (!pounceTakeOff(dt)) return;
    }
    if (!target) return;
    const std::optional<ct::Vec2> move = stepTowardTarget(dt, p);
    if (!move) return;
    if (state_ == State::Pounce) pounceStep(dt, move->x, move->y);
    if (catchTest(other)) return;
    if (wallTest()) return;
    const ct::Vec2 moved{p.x + move->x, p.y + move->y};
    mainNode->setPosition(moved);
    // Away from the last stun's place the cat can be stunned there again.
    if (stunPosition && !nearLastStun(moved)) stunPosition.reset();
}

// ---------------------------------------------------------------------------------------------
// Pounce

bool Cat::pounceTakeOff(float dt) {
    if (pounceWait <= kPounceWait) {
        pounceWait += dt;
        return false;
    }
    pounceWait = 0;
    crouching_ = false;
    // Standing animations 8 to 15 become directions 0 to 7, so 12 gives 4, and walking ones are
    // directions already. Anything else falls back to facingAngle.
    int d = currentAnimation >= kStand && currentAnimation < kStand + 8 ? currentAnimation - kStand
                                                                        : currentAnimation;
    if (d < 0 || d > 7) d = directionOf(facingAngle);
    pounceDirection_ = d;
    playAnimation(kTakeOff + d, kForever, kFrameDelay, false);
    // The leap is cut into kPounceSteps equal parts, which pounceStep uses to time height and
    // pictures.
    jumpStepLength = target ? getDistance(getPosition(), *target) / static_cast<float>(kPounceSteps) : 0.0f;
    jumpStep = 0;
    jumpHeight = 0;
    jumpTravel = 0;
    if (shadow) shadow->setVisible(true);
    return true;
}

// Shapes the leap by its part number: up in 0 and 1, level in 2 and 3, down in 4 and 5, on the
// floor in 6, then a smaller hop up in 7, level in 8 and down in 9, landed at 10. Just the sprite
// is lifted; mainNode keeps following the floor.
void Cat::pounceStep(float dt, float moveX, float moveY) {
    if (jumpStep == 0 || jumpStep == 1 || jumpStep == 7) jumpHeight += kJumpRiseSpeed * dt;
    if (jumpStep == 4 || jumpStep == 5 || jumpStep == 9)
        jumpHeight = std::max(0.0f, jumpHeight - kJumpRiseSpeed * dt);
    if (sprite) sprite->setPosition(0, jumpHeight + kSpriteLift);
    // Both axes are added, so a move of (3, 4) counts as 7.
    jumpTravel += std::fabs(moveX) + std::fabs(moveY);
    if (jumpTravel < jumpStepLength) return;
    jumpStep += 1;
    // The rest is carried over: with parts of 20, a travel of 23 leaves 3 for the next. One call
    // advances at most one part.
    jumpTravel -= jumpStepLength;
    if (jumpStep == 6 || jumpStep == 10) {
        jumpHeight = 0;
        playAnimation(kLanding + pounceDirection_, kForever, kFrameDelay, false);
    } else if (jumpStep == 7) {
        playAnimation(kTakeOff + pounceDirection_, kForever, kFrameDelay, false);
    }
}

// ---------------------------------------------------------------------------------------------
// Catch and stun

bool Cat::IsCollidedPlayer(const Actor* other) const {
    if (!other) return false;
    const ct::Vec2 a = getPosition();
    const ct::Vec2 b = other->getPosition();
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float r = radius + other->radius;
    // Compares squares and so needs no root; touching counts. With radii 10 and 15 and a distance
    // of (15, 20), 625 <= 625 is a contact.
    return dx * dx + dy * dy <= r * r;
}

bool Cat::catchTest(Mouse* other) {
    if (!other || other->immortal || other->hidden || other->inTube || !IsCollidedPlayer(other)) return false;
    playSound(kCatchSound);
    if (shadow) shadow->setVisible(false);
    playAnimation(kCatching, kForever, kFrameDelay, false);
    other->caught();
    // Saved before the change of state, since chasing() and pouncing() answer from it while the
    // cat is Caught.
    caughtIn_ = state_;
    changeState(State::Caught);
    if (mainNode) {
        mainNode->runAction(catchAction());
    }
    return true;
}

// Stuns a cat that leaps into a blocked cell; a walking cat passes this test unharmed. isColliding
// also sets stunTile, so it has to run before hasBeenStunned.
bool Cat::wallTest() {
    const ct::Vec2 p = getPosition();
    if (nearLastStun(p)) return false;
    if (!(isColliding() && state_ == State::Pounce)) return false;
    playSound(kWallSound);
    if (shadow) shadow->setVisible(false);
    stunPosition = p;
    hasBeenStunned(kWallStunSeconds);
    return true;
}

// Collects the blocked cells under the square of half side r around (x, y), clipped to the grid.
// It is a coarse choice; intersects makes the finer test.
void Cat::getAllTileInRadius(float x, float y, float r, std::vector<ct::Vec2>& out) const {
    out.clear();
    if (!map || map->tileSize <= 0 || map->width <= 0 || map->height <= 0) return;
    const float t = tile();
    const auto range = [this, t, r](float v, std::int32_t count, int& first, int& last) {
        const float low = std::max(0.0f, v - r);
        const float high = std::min(v + r, t * static_cast<float>(count));
        // Written with negations so that a NaN position is turned away too.
        if (!(high >= 0.0f) || !(low < t * static_cast<float>(count))) return false;
        first = map->cellIndex(low);
        // A box reaching the far edge would give an index one past the last cell: 640 with 10
        // cells of 64 is index 10, cut back to 9.
        last = std::min(map->cellIndex(high), count - 1);
        return first <= last;
    };
    int c0 = 0, c1 = 0, r0 = 0, r1 = 0;
    if (!range(x, map->width, c0, c1) || !range(y, map->height, r0, r1)) return;
    for (int c = c0; c <= c1; ++c) {
        for (int w = r0; w <= r1; ++w) {
            if (map->blocked(c, w)) out.push_back({static_cast<float>(c), static_cast<float>(w)});
        }
    }
}

// Tests a circle of radius r at c against a square centred on q. Beyond the corners there is no
// contact, even when the circle would touch: with size 64 and r 20, offsets (50, 10) hit, but (40,
// 40) do not, as both exceed 32.
bool Cat::intersects(ct::Vec2 c, float r, ct::Vec2 q, int size) {
    // NOLINTNEXTLINE(bugprone-integer-division): whole units, as cells are placed
    const float h = static_cast<float>(size / 2);
    const float dx = std::fabs(c.x - q.x);
    const float dy = std::fabs(c.y - q.y);
    if (dx > h + r || dy > h + r) return false;
    if (dx <= h) return true;
    return dy <= h;
}

bool Cat::isColliding() {
    const float r = radius;
    const ct::Vec2 p = getPosition();
    // The shifted centre makes the searched box run from p - r/2 to p + 3r/2 on each axis.
    getAllTileInRadius(p.x + r / 2, p.y + r / 2, r, cellsNear_);
    const float t = tile();
    const auto toward = [](float v, float goal) { return v > goal ? v - 1 : v < goal ? v + 1 : v; };
    for (const ct::Vec2 cell : cellsNear_) {
        if (intersects(p, r, cell * t, map->tileSize)) {
            // The stun cell lies one step back from the wall toward the start of the leap: wall
            // (5, 3) and start (2, 3) give (4, 3). The first cell hit decides.
            stunTile = {toward(cell.x, pounceTile.x), toward(cell.y, pounceTile.y)};
            return true;
        }
    }
    return false;
}

// The common end of a wall hit, a hole and a dog; stunTile must be set already. It gives up the
// chase, shows the hit picture in place of the cat and starts the sequence that goes on through
// StunnedAnim to the look-around.
void Cat::hasBeenStunned(float seconds) {
    target.reset();
    searchStart.reset();
    chaseTargetTile.reset();
    nextTile.reset();
    changeState(State::Stunned);
    releaseMouse();
    path.clear();
    if (!mainNode || !sprite) return;

    // Cancels a pending breath or catch, whose callback would otherwise change the cat in the
    // middle of the stun.
    mainNode->stopAllActions();
    sprite->stopAllActions();
    // A pounce may end in mid-air: the stunned cat lies on the floor.
    jumpHeight = 0;
    sprite->setPosition(0, kSpriteLift);
    sprite->setVisible(false);
    if (shadow) shadow->setVisible(false);
    // No null test needed: the constructor makes both pictures whenever it has a mainNode.
    hitSprite->setVisible(true);
    underSprite->setVisible(true);

    underSprite->stopAllActions();
    // The ring action scales up to 1.4 and fades out, so size and opacity must be set back before
    // each run.
    underSprite->setScale(0.5f);
    underSprite->setOpacity(255);  // the last stun's ring faded it out
    underSprite->runAction(ringAction());
    mainNode->runAction(stunAction(seconds));
    mainNode->setPosition(stunTile * tile());
}

// Second stage of the stun, kStunHitSeconds after the hit: the cat returns in its stunned
// animation. That is not recorded, so currentAnimation keeps the last recorded pose.
void Cat::StunnedAnim() {
    if (sprite) sprite->setVisible(true);
    if (shadow) shadow->setVisible(false);
    if (hitSprite) hitSprite->setVisible(false);
    if (underSprite) underSprite->setVisible(false);
    playAnimation(kStunned, kForever, kFrameDelay, false);
}

void Cat::LaunchStar() {
    for (std::size_t i = 0; i < starSprites.size() && i < starFlights_.size(); ++i) {
        ct::Sprite& star = *starSprites[i];
        // Each star has one flight object that is run again, so an earlier run has to end first.
        star.stopAllActions();
        star.setPosition(0, 0);
        const int x = randomValueBetween(-kStarSpread, kStarSpread);
        const int y = randomValueBetween(-kStarSpread, kStarSpread);
        // Set before the action starts, so that this run flies to the new random offset.
        starFlights_[i].move->setDelta({static_cast<float>(x), static_cast<float>(y)});
        star.runAction(starFlights_[i].action);
    }
}

// Called by catchAction when the catching animation has had its time. The cat stays in the Caught
// state, standing and facing down, until a restart.
void Cat::mouseIsDeath() {
    target.reset();
    path.clear();
    playAnimation(kStandDown, kForever, kFrameDelay, true);
}

// ---------------------------------------------------------------------------------------------

const char* Cat::stateName(State s) {
    switch (s) {
        case State::Patrol:
            return "patrol";
        case State::Breath:
            return "breath";
        case State::LookAround:
            return "look-around";
        case State::Chase:
            return "chase";
        case State::Pounce:
            return "pounce";
        case State::Stunned:
            return "stun";
        case State::Caught:
            return "caught";
    }
    // Reached just for a value outside the enum. Leaving out a default label lets compilers that
    // check enum switches point out a state without a name.
    return "?";
}
