/*
 * Moves the player's mouse along a queue of path segments and through states such as hiding,
 * sliding and being caught. AddWayPoint takes the next segment from the ring in markerPool and
 * either starts on it or appends it to pathMarkers, whose front routeArrival takes later.
 * currentMarker is the segment being walked, lastMarker the one routeStep reports the position to,
 * and target the point headed for. HideHim, TubeHim and caught drop all of this through StopRoute.
 * A catch leads from caught over mouseIsDeath to prepareNewGame, and refresh resets the states for
 * a new start.
 */
#include "Classes/characters/Mouse.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Classes/level/AstarNode.h"
#include "Classes/level/TiledMap.h"
#include "Classes/progress/Progress.h"
#include "Classes/route/PngPath.h"
#include "engine/actions/Action.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"

namespace {

constexpr ct::Color3B kWhite{255, 255, 255};
constexpr ct::Color3B kPepperRed{255, 0, 0};
constexpr float kWalkDelay = 0.1f;
constexpr float kSlidePoseDelay = 10.0f;  // one pose held for the whole slide
constexpr std::uint8_t kImmortalOpacity = 100;
constexpr int kBlinkStep = 30;
constexpr float kFrameDelay = 0.1f;
constexpr float kEyesDelay = 0.3f;
constexpr int kForever = -1;

// Walking group k (frames 4k .. 4k + 3) and standing frame k of the sheet face direction
// (8 - k) mod 8: the sheet runs counter-clockwise from up, the directions clockwise.
constexpr int directionOfSheetEntry(int k) {
    // Entry 1 gives 7 and entry 7 gives 1. The remainder matters for entry 0, where 8 would fall
    // outside the directions 0 to 7.
    return (8 - k) % 8;
}

}  // namespace

Mouse::Mouse(TiledMap* levelMap, ct::Node* layer) {
    map = levelMap;
    createActor(kStandingFrame, "", kRadius);
    for (int k = 0; k < 8; ++k) {
        LoadAnim("P_Walk_", kForever, kFrameDelay, false, 4 * k, 4 * k + 4, kWalk + directionOfSheetEntry(k),
                 true);
    }
    for (int k = 0; k < 8; ++k) {
        LoadAnim("P_Idle_", kForever, kFrameDelay, false, k, k + 1, kStand + directionOfSheetEntry(k), true);
    }
    LoadAnim("P_Death_", kForever, kFrameDelay, false, 0, 4, kDying, true);
    LoadAnim("Eyes_Frame", kForever, kEyesDelay, false, 1, 3, kHiding, false);
    currentAnimation = 0;
    drawnPath = std::make_unique<VellSplinePath>(this, levelMap, layer);
    createPathRoute(layer);
}

Mouse::~Mouse() {
    if (markerPool.dots()) markerPool.dots()->removeFromParent();
}

void Mouse::Pause() {
    Actor::Pause();
}

void Mouse::Resume() {
    Actor::Resume();
}

void Mouse::onDestroy() {
    Actor::onDestroy();
}

void Mouse::TouchedStart(ct::Vec2 touch, ct::Vec2 from) {
    drawnPath->start(touch, from);
}

void Mouse::TouchedMove(ct::Vec2 p) {
    drawnPath->onMove(p);
}

void Mouse::TouchedEnd(ct::Vec2 p) {
    drawnPath->onEnd(p);
}

// ---- the per-frame step ----------------------------------------------------------------------

void Mouse::effectTimers(float dt) {
    // The limit is tested before dt is added, so an effect ends on the first call that begins past
    // it. becomeImmortal and becomeFaster zero their timers, so a repeated pickup restarts the
    // full time.
    if (immortal && immortalTimer > kImmortalSeconds) {
        immortal = false;
        sprite->setOpacity(255);
    }
    if (faster && fasterTimer > kFasterSeconds) {
        faster = false;
        sprite->setColor(kWhite);
    }
    fasterTimer += dt;
    if (immortal && immortalTimer > kImmortalBlinkFrom) {
        // One step per call: falling from 100 it goes 70, 40, 10, then -20 is held at 0 and the
        // direction turns; rising it goes 30, 60, 90, then 120 is held at 100.
        if (blinkFalling) {
            blinkOpacity -= kBlinkStep;
            if (blinkOpacity < 1) {
                blinkOpacity = 0;
                blinkFalling = false;
            }
        } else {
            blinkOpacity += kBlinkStep;
            if (blinkOpacity >= kImmortalOpacity) {
                blinkOpacity = kImmortalOpacity;
                blinkFalling = true;
            }
        }
        sprite->setOpacity(static_cast<std::uint8_t>(std::clamp(blinkOpacity, 0, 255)));
    }
    immortalTimer += dt;
}

float Mouse::stepSpeed(float dt) {
    float s;
    if (!sliding) {
        s = Actor::stepSpeed(dt);
    } else {
        s = slideSpeed;
        slideTimer += dt;
        if (slideTimer > kSlideTick) {
            slideTimer = 0;
            slideSpeed = std::max(kSlideMinSpeed, slideSpeed - kSlideSpeedLoss);
        }
    }
    // These overrule the speed chosen above, the slide's included: slow floor comes first, with
    // its own value for a faster mouse, and off it faster decides.
    if (onSlowFloor) {
        s = faster ? kSlowFloorFasterSpeed : kSlowFloorSpeed;
    } else if (faster) {
        s = kFasterSpeed;
    }
    return s;
}

void Mouse::routeArrival() {
    // A slide ends here too. isInOil left the queue empty and currentMarker null, and AddWayPoint
    // takes no points meanwhile, so a slide ends in the standing branch.
    sliding = false;
    cleanMarker(currentMarker);
    if (pathMarkers.empty()) {
        currentMarker = nullptr;
        walking = false;
        stopIdle();
    } else {
        currentMarker = pathMarkers.front();
        lastMarker = currentMarker;
        target = currentMarker->to;
        pathMarkers.erase(pathMarkers.begin());
    }
}

void Mouse::routeStep() {
    if (lastMarker) lastMarker->checkPos(getPosition());
}

float Mouse::walkPoseDelay() const {
    return sliding ? kSlidePoseDelay : kWalkDelay;
}

bool Mouse::outOfAction() const {
    return outOfPlay || isCaught || dying;
}

void Mouse::stopIdle() {
    // caught sets isCaught before StopRoute calls this, so the base class's step is left out for a
    // caught mouse.
    if (outOfPlay || isCaught) return;
    Actor::stopIdle();
}

void Mouse::refresh() {
    Actor::refresh();
    // Cleared in place, not replaced: a cat's weak handle would expire if the mouse took a new
    // claim object.
    chase->cat = 0;
    clearPathMarks = true;
    hidingItem = -1;
    onSlowFloor = reachedExit = false;
    inGreenTube = inRedTube = inYellowTube = inBlueTube = false;
    immortal = hidden = dogBarkPending = exitOpen = outOfPlay = false;
    sliding = inTube = dying = touchJustEnded = faster = isCaught = false;
    currentMarker = nullptr;
    lastMarker = nullptr;
    pendingScore = crumbCount = cheeseCount = pendingTime = 0;
    slideTimer = touchEndTimer = slideSpeed = immortalTimer = fasterTimer = 0;
    blinkOpacity = 255;
    // Nothing of the old route may be walked after the restart.
    markerPool.cleanAll();
    pathMarkers.clear();
}

// ---- the drawn-path queue and the states the level puts the mouse in --------------------------

void Mouse::floorStep(float dt) {
    if (!hidden && touchJustEnded && touchEndTimer > kLeaveHidingSeconds) touchJustEnded = false;
    touchEndTimer += dt;

    if (!map || map->tileSize <= 0) return;
    const AstarNode* cell = map->nodeAt(map->cellOf(getPosition()));
    if (!cell) return;

    // Kind 3 switches slow floor on and kind 0 switches it off; over any other kind the last state
    // holds. Without a current segment, as during a slide, nothing switches.
    const bool leaving = cell->kind == 0 && onSlowFloor;
    const bool entering = cell->kind == 3 && !onSlowFloor;
    if ((leaving || entering) && currentMarker) {
        // Crossing the border hides the rest of the segment's dots; the way stays the same.
        onSlowFloor = entering;
        cleanMarker(lastMarker);
        lastMarker = currentMarker;
        target = currentMarker->to;
    }
}

void Mouse::cleanMarker(PngPath* marker) {
    if (marker) marker->clean();
}

void Mouse::createPathRoute(ct::Node* layer) {
    markerPoolIndex = 0;
    pathMarkers.clear();
    pathMarkers.reserve(static_cast<std::size_t>(kMaxQueuedSegments));
    currentMarker = nullptr;
    lastMarker = nullptr;
    const ct::Rect area = map ? MarkerPool::roomArea(*map) : ct::Rect{};
    markerPool.create(layer, area);
}

void Mouse::AddWayPoint(ct::Vec2 point, ct::Node*, bool endsAtItem) {
    if (isCaught || outOfPlay || inTube || sliding || dying) return;
    if (pathMarkers.size() >= static_cast<std::size_t>(kMaxQueuedSegments)) return;
    if (markerPool.size() == 0 || !mainNode) return;
    markerPoolIndex = std::clamp(markerPoolIndex, 0, markerPool.size() - 1);
    PngPath* m = markerPool[markerPoolIndex];
    // The ring hands segments out in order, so the next one is the oldest still in use when
    // the route already holds every segment: refuse rather than overwrite it.
    if (m == currentMarker || (!pathMarkers.empty() && m == pathMarkers.front())) return;
    // Called only when a segment is really taken, so a refused point leaves the ring as it was.
    // With 300 segments, 299 is followed by 0.
    const auto advance = [this] { markerPoolIndex = (markerPoolIndex + 1) % markerPool.size(); };

    if (!walking && !hidden) {
        walking = true;
        currentMarker = m;
        m->endsAtItem = endsAtItem;
        m->setPos(getPosition(), point);
        target = point;
        advance();
        // The last segment of the previous route may be m itself once the ring has come round;
        // cleaning it then would hide the new segment's dots.
        if (lastMarker && lastMarker != m) lastMarker->clean();
        lastMarker = currentMarker;
        return;
    }

    m->endsAtItem = endsAtItem;
    // A queued segment starts where the way so far ends, not where the mouse is: while it walks to
    // (100, 50), a new point (160, 50) gives the piece from (100, 50) to (160, 50). A hidden
    // mouse's first point has nothing to join and starts at the mouse.
    PngPath* joint = nullptr;
    if (!pathMarkers.empty()) {
        joint = pathMarkers.back();
    } else if (!hidden && currentMarker) {
        joint = currentMarker;
    }
    m->setPos(joint ? joint->to : getPosition(), point);
    if (joint) joint->removeBigOne();
    pathMarkers.push_back(m);
    advance();
    if (hidden) currentMarker = pathMarkers.front();
}

void Mouse::onEndTouch() {
    // Lifting the finger lets the mouse out only if a route was queued while it hid; otherwise it
    // stays hidden.
    if (!hidden || pathMarkers.empty()) return;
    touchJustEnded = true;
    touchEndTimer = 0;
    hidingItem = -1;
    hidden = false;
    if (mainNode) mainNode->setVisible(true);
    currentMarker = pathMarkers.front();
    target = currentMarker->to;
    if (lastMarker && lastMarker != currentMarker) lastMarker->clean();
    lastMarker = currentMarker;
}

void Mouse::StopRoute() {
    // Pool, queue, target and both segment pointers go together, so that no later step follows a
    // piece of the old way. The node's actions stop as well, so a caller that starts one, like
    // caught, must do so afterwards.
    clearPathMarks = true;
    stopIdle();
    target.reset();
    lastMarker = nullptr;
    currentMarker = nullptr;
    if (mainNode) mainNode->stopAllActions();
    walking = false;
    markerPool.cleanAll();
    pathMarkers.clear();
}

RouteWalkerState Mouse::walkerState() const {
    RouteWalkerState state;
    state.tile = getPositionTile();
    state.radius = radius;
    state.exitOpen = exitOpen;
    state.hidingItem = hidingItem;
    state.keepsRoute = isCaught || outOfPlay || sliding || dying;
    return state;
}

void Mouse::HideHim() {
    hidden = true;
    StopRoute();
    if (sprite) sprite->setColor(kWhite);
    playAnimation(kHiding, kForever, 0);
    currentAnimation = kHiding;
}

void Mouse::TubeHim() {
    inTube = true;
    StopRoute();
    if (mainNode) mainNode->setVisible(false);
}

void Mouse::exitTube(int column, int row) {
    const float t = map ? static_cast<float>(map->tileSize) : 0.0f;
    if (mainNode) {
        // Cell (3, 2) with tiles of 64 units puts the mouse at (192, 128).
        mainNode->setPosition(t * static_cast<float>(column), t * static_cast<float>(row));
        mainNode->setVisible(true);
    }
    inTube = inBlueTube = inGreenTube = inRedTube = inYellowTube = false;
}

void Mouse::isInOil() {
    if (!map || !mainNode) return;
    const float t = static_cast<float>(map->tileSize);
    // Each try draws a new random direction; the first one whose line to the check point is free
    // starts the slide.
    for (int attempt = 0; attempt < kSlideTries; ++attempt) {
        const int a = randomValueBetween(0, 360);
        if (sprite) sprite->stopAllActions();
        mainNode->stopAllActions();
        const ct::Vec2 p = getPosition();
        // The shift is added back before the sine and cosine, so the direction is a itself: 10
        // becomes -12.4, then 347.6, then 370 degrees, which points the same way as 10.
        double shifted = static_cast<double>(a) - static_cast<double>(22.4f);
        if (shifted < 0) shifted += 360;
        const double theta = (shifted + static_cast<double>(22.4f)) * std::numbers::pi / 180.0;
        // The angle is measured from the y axis toward x: 0 gives (0, 1) and 90 gives (1, 0).
        const ct::Vec2 dir{static_cast<float>(std::sin(theta)), static_cast<float>(std::cos(theta))};
        const ct::Vec2 slideTo = p + dir * (3 * t);
        // The line must be free for seven tiles though the slide covers three: with 64-unit tiles
        // the mouse stops after 192 units and the check reaches 448.
        const ct::Vec2 check = slideTo + dir * (4 * t);
        // A check point off the room lies on no cell of the grid, which blocks the walk.
        const TiledMap::Cell from = map->cellOf(p), to = map->cellOf(check);
        if (raytrace(from.column, from.row, to.column, to.row)) continue;
        target = slideTo;
        for (PngPath* segment : pathMarkers) segment->clean();
        markerPool.cleanAll();
        pathMarkers.clear();
        // The slide leaves the drawn route: a slow floor crossed on the way must not send the
        // mouse back toward the old segment's end.
        currentMarker = nullptr;
        lastMarker = nullptr;
        slideTimer = 0;
        slideSpeed = kSlideStartSpeed;
        sliding = true;
        return;
    }
    ct::logf("VELL oil: no free slide direction from (%.0f, %.0f); the mouse stands", double(getPosition().x),
             double(getPosition().y));
}

void Mouse::becomeImmortal() {
    immortal = true;
    blinkOpacity = kImmortalOpacity;
    if (sprite) sprite->setOpacity(kImmortalOpacity);
    immortalTimer = 0;
}

void Mouse::becomeFaster() {
    faster = true;
    if (sprite) sprite->setColor(kPepperRed);
    fasterTimer = 0;
}

void Mouse::caught() {
    // Set before StopRoute because stopIdle asks for it. The delay below has to start after
    // StopRoute, which would stop it.
    isCaught = true;
    StopRoute();
    if (!mainNode) return;
    mainNode->setVisible(false);
    mainNode->runAction(ct::sequence(ct::DelayTime::create(static_cast<double>(kCaughtSeconds)),
                                     ct::CallFunc::create([this] { mouseIsDeath(); })));
}

void Mouse::mouseIsDeath() {
    // Once is enough: called again while the death runs it would start the rise over and the
    // level would never restart.
    if (dying || outOfPlay) return;
    if (Progress::soundOn()) {
        ct::Audio& audio = ct::Audio::instance();
        audio.stopBackgroundMusic();
        audio.playBackgroundMusic("lose.mp3", false);
    }
    if (sprite) sprite->setColor(kWhite);
    target.reset();
    markerPool.cleanAll();
    pathMarkers.clear();
    if (!mainNode) return;
    // Ends a wait from caught that may still be running; the node that caught hid is then shown
    // again for the rise.
    mainNode->stopAllActions();
    mainNode->setVisible(true);
    playAnimation(kDying, kForever, kWalkDelay);
    dying = true;
    const ct::Vec2 p = getPosition();
    mainNode->runAction(
        ct::sequence(ct::MoveTo::create(static_cast<double>(kDeathRiseSeconds), {p.x, p.y + kDeathRise}),
                     ct::CallFunc::create([this] { prepareNewGame(); })));
}

void Mouse::prepareNewGame() {
    playAnimation(kStand, 1, kWalkDelay);
    currentAnimation = kStand;
    // Raised when the rise is over; dying stays set beside it until refresh clears both.
    outOfPlay = true;
    if (mainNode) mainNode->setVisible(false);
}

ItemToucher Mouse::toucher() const {
    ItemToucher who = Actor::toucher();
    who.dying = dying;
    return who;
}
