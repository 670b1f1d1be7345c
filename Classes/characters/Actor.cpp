#include "Classes/characters/Actor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "Classes/characters/ConeView.h"
#include "Classes/level/AstarNode.h"
#include "Classes/level/TiledMap.h"
#include "Classes/progress/Progress.h"
#include "Classes/route/PngPath.h"
#include "engine/actions/Action.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/SpriteFrameCache.h"

namespace {

constexpr ct::Color3B kWhite{255, 255, 255};
constexpr ct::Color3B kPepperRed{255, 0, 0};
constexpr float kWalkDelay = 0.1f;
constexpr float kSlidePoseDelay = 10.0f;  // one pose held for the whole slide
constexpr int kForever = -1;
constexpr std::uint8_t kImmortalOpacity = 100;
constexpr int kBlinkStep = 30;

}  // namespace

Actor::Actor() = default;

Actor::~Actor() {
    // Pending call-backs of timed sequences point at this actor: none may outlive it.
    if (sprite) sprite->stopAllActions();
    if (mainNode) {
        mainNode->stopAllActions();
        mainNode->removeFromParent();
    }
    if (markerPool.dots()) markerPool.dots()->removeFromParent();
}

// ---- pictures and animations --------------------------------------------------------------

void Actor::createActor(const std::string& spriteFrame, const std::string& shadowFrame, float actorRadius) {
    sprite = ct::Sprite::createWithSpriteFrameName(spriteFrame);
    sprite->setScale(kSpriteScale);
    mainNode = ct::Node::create();
    if (!shadowFrame.empty()) {
        shadow = ct::Sprite::createWithSpriteFrameName(shadowFrame);
        shadow->setScale(kSpriteScale);
        shadow->setAnchorPoint({0.5f, 0});
        shadow->setPosition(0, kShadowLift);
        shadow->setVisible(false);
        mainNode->addChild(shadow);
    } else {
        shadow = nullptr;
    }
    sprite->setAnchorPoint({0.5f, 0});
    sprite->setPosition(0, kSpriteLift);
    mainNode->addChild(sprite);
    radius = actorRadius;
}

void Actor::LoadAnim(const std::string& prefix, int loops, float delay, bool restoreFrame, int first, int end,
                     int index, bool padNumbers) {
    ct::SpriteFrameCache& cache = ct::SpriteFrameCache::instance();
    std::vector<ct::RefPtr<ct::SpriteFrame>> frames;
    for (int n = first; n < end; ++n) {
        std::string name = prefix;
        if (padNumbers && n < 10) name += '0';
        name += std::to_string(n);
        name += ".png";
        // A missing frame is logged once by the cache and left out.
        ct::SpriteFrame* frame = cache.getSpriteFrameByName(name);
        if (!frame) continue;
        const int copies = (!padNumbers && n == 1) ? 4 : 1;
        for (int i = 0; i < copies; ++i) frames.emplace_back(frame);
    }
    ct::RefPtr<ct::Animation> animation =
        ct::Animation::create(std::move(frames), delay, loops < 0 ? 1u : static_cast<unsigned>(loops));
    animation->setRestoreOriginalFrame(restoreFrame);
    setAnimation(animation.get(), index);
}

void Actor::setAnimation(ct::Animation* animation, int index) {
    animations[index].reset(animation);
    looped_.erase(index);
    if (animation) looped(index, animation);
}

Actor::Looped& Actor::looped(int index, ct::Animation* animation) {
    Looped& entry = looped_[index];
    animation->setLoops(1);
    if (!entry.action || entry.delay != animation->delayPerUnit()) {
        entry.action = ct::RepeatForever::create(ct::Animate::create(animation));
        entry.delay = animation->delayPerUnit();
    }
    return entry;
}

bool Actor::playAnimation(int index, int loops, float delay, bool record) {
    if (!sprite) return false;
    const auto found = animations.find(index);
    if (found == animations.end() || !found->second || found->second->frames().empty()) {
        // Nothing to show (a picture missing from the sheet): the sprite keeps its picture.
        if (record) currentAnimation = index;
        return false;
    }
    ct::Animation* animation = found->second.get();
    if (delay > 0) animation->setDelayPerUnit(delay);
    sprite->stopAllActions();
    if (loops < 0) {
        sprite->runAction(looped(index, animation).action);
    } else {
        animation->setLoops(static_cast<unsigned>(std::max(1, loops)));
        sprite->runAction(ct::Animate::create(animation));
    }
    if (record) currentAnimation = index;
    return true;
}

// ---- place ----------------------------------------------------------------------------------

ct::Vec2 Actor::getPosition() const {
    return mainNode ? mainNode->position() : ct::Vec2{};
}

ct::Vec2 Actor::getPositionTile() const {
    if (!map || map->tileSize <= 0) return {};
    return map->tileOf(getPosition());
}

bool Actor::raytrace(int x0, int y0, int x1, int y1) const {
    // The same walk over the grid as a cat's line of sight.
    return ConeView::raytrace(x0, y0, x1, y1, map);
}

// ---- utilities -------------------------------------------------------------------------------

int Actor::directionOf(float angle) {
    double a = static_cast<double>(angle);
    if (a < 0) a += 360;
    if (a > 360) a -= 360;
    a -= static_cast<double>(22.4f);
    if (a < 0) a += 360;
    int d = static_cast<int>(a / 45 + 0.5);
    if (d >= 8) d = 0;
    return d;
}

double Actor::degrees(double radians) {
    double d = radians * 180.0 / std::numbers::pi;
    if (d < 0) d += 360;
    return d;
}

float Actor::getAngle(ct::Vec2 v) {
    return static_cast<float>(degrees(std::atan2(static_cast<double>(v.x), static_cast<double>(v.y))));
}

float Actor::getDistance(ct::Vec2 a, ct::Vec2 b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

bool Actor::hasReachedPoint(ct::Vec2 a, ct::Vec2 b) {
    return std::fabs(a.x - b.x) <= kReachTolerance && std::fabs(a.y - b.y) <= kReachTolerance;
}

int Actor::randomValueBetween(int a, int b) {
    if (b <= a) return a;
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(b) - static_cast<std::int64_t>(a));
    return static_cast<int>(static_cast<std::int64_t>(a) +
                            static_cast<std::int64_t>(ct::rng().next32() % span));
}

ItemToucher Actor::toucher() const {
    ItemToucher who;
    who.position = getPosition();
    who.radius = radius;
    who.isMouse = !patrols;
    who.dying = dying;
    return who;
}

// ---- the per-frame step ------------------------------------------------------------------------

void Actor::update(float dt, Actor* other) {
    if (patrols) opponent = other;
    if (outOfPlay || isCaught || dying) return;
    if (other && (other->dying || other->outOfPlay || other->isCaught)) return;
    if (!sprite || !mainNode) return;  // destroyed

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

    positionBeforeWalk = getPosition();
    if (patrols && cone) {
        decisionStep(dt, other);
    } else {
        floorStep(dt);
    }
    updateWalk(dt, other);

    if (!pounceInFlight && !pounceReady && target && positionBeforeWalk) {
        const ct::Vec2 v = getPosition() - *positionBeforeWalk;
        if (v.x != 0 || v.y != 0) {
            const int d = directionOf(getAngle(v));
            const float facing = static_cast<float>(d * 45);
            if (patrols) turnCone(facing);
            facingAngle = facing;
            if (d != currentAnimation) playAnimation(d, kForever, sliding ? kSlidePoseDelay : kWalkDelay);
        }
    }
}

float Actor::stepSpeed(float dt) {
    float s;
    if (pouncing) {
        s = kPounceSpeed;
    } else if (chasing) {
        s = chaseSpeed;
    } else if (patrols) {
        s = patrolSpeed;
    } else if (!sliding) {
        s = kMouseSpeed;
    } else {
        s = slideSpeed;
        slideTimer += dt;
        if (slideTimer > kSlideTick) {
            slideTimer = 0;
            slideSpeed = std::max(kSlideMinSpeed, slideSpeed - kSlideSpeedLoss);
        }
    }
    if (onSlowFloor) {
        s = faster ? kSlowFloorFasterSpeed : kSlowFloorSpeed;
    } else if (faster) {
        s = kFasterSpeed;
    }
    return s;
}

void Actor::updateWalk(float dt, Actor* other) {
    if ((patrols && (stunned || catchingBreath || lookingAround)) || isCaught) return;
    if (!mainNode) return;
    const ct::Vec2 p = getPosition();

    if (chasing && other && other->hidden && !pounceInFlight) {
        Rebreath();
        return;
    }

    if (target && walking && hasReachedPoint(p, *target) && !pounceReady) {
        if (!patrols) {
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
        } else if (!arrivalStep()) {
            return;
        }
    }

    if (patrols && pounceReady && target) {
        if (!pounceTakeOff(dt)) return;
    }

    if (target) {
        walking = true;
        const float step = stepSpeed(dt) * dt;
        const float dx = p.x - target->x;
        const float dy = p.y - target->y;
        if (dx == 0 && dy == 0) return;
        const float length = getDistance(p, *target);
        // Toward the target on each axis, never past it: the last step lands exactly.
        auto axisMove = [step, length](float d) {
            const float move = (step * (std::fabs(d) / length) * 100) / 100;
            if (move > std::fabs(d)) return -d;
            return d > 0 ? -move : move;
        };
        const float moveX = axisMove(dx);
        const float moveY = axisMove(dy);
        if (pouncing) pounceStep(dt, moveX, moveY);
        if (patrols) {
            if (catchTest(other)) return;
            if (wallTest()) return;
        }
        const ct::Vec2 moved{p.x + moveX, p.y + moveY};
        mainNode->setPosition(moved);
        if (stunPosition && !nearLastStun(moved)) stunPosition.reset();
    }

    if (!patrols && lastMarker) lastMarker->checkPos(getPosition());
}

void Actor::floorStep(float dt) {
    if (!hidden && touchJustEnded && touchEndTimer > kLeaveHidingSeconds) touchJustEnded = false;
    touchEndTimer += dt;

    if (!map || map->tileSize <= 0) return;
    const AstarNode* cell = map->nodeAt(map->cellOf(getPosition()));
    if (!cell) return;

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

// ---- hooks a cat fills in ---------------------------------------------------------------------

void Actor::decisionStep(float, Actor*) {}
void Actor::turnCone(float) {}
void Actor::Rebreath() {}
bool Actor::arrivalStep() {
    return true;
}
bool Actor::pounceTakeOff(float) {
    return true;
}
void Actor::pounceStep(float, float, float) {}
bool Actor::catchTest(Actor*) {
    return false;
}
bool Actor::wallTest() {
    return false;
}

void Actor::setRoute(const std::vector<Waypoint*>& route) {
    waypoints = route;
}

void Actor::Pause() {
    if (sprite) sprite->pause();
    if (mainNode) mainNode->pause();
}

void Actor::Resume() {
    if (sprite) sprite->resume();
    if (mainNode) mainNode->resume();
}

void Actor::onDestroy() {
    if (sprite) sprite->stopAllActions();
    if (mainNode) {
        mainNode->stopAllActions();
        mainNode->removeFromParent();
    }
    animations.clear();
    looped_.clear();
    sprite = nullptr;
    shadow = nullptr;
    mainNode = nullptr;
}

// ---- the drawn-path queue ---------------------------------------------------------------------

void Actor::cleanMarker(PngPath* marker) {
    if (marker) marker->clean();
}

void Actor::createPathRoute(ct::Node* layer) {
    markerPoolIndex = 0;
    pathMarkers.clear();
    pathMarkers.reserve(static_cast<std::size_t>(kMaxQueuedSegments));
    currentMarker = nullptr;
    lastMarker = nullptr;
    const ct::Rect area = map ? MarkerPool::roomArea(*map) : ct::Rect{};
    markerPool.create(layer, area);
}

void Actor::AddWayPoint(ct::Vec2 point, ct::Node*, bool endsAtItem) {
    if (isCaught || outOfPlay || inTube || sliding || dying) return;
    if (pathMarkers.size() >= static_cast<std::size_t>(kMaxQueuedSegments)) return;
    if (markerPool.size() == 0 || !mainNode) return;
    markerPoolIndex = std::clamp(markerPoolIndex, 0, markerPool.size() - 1);
    PngPath* m = markerPool[markerPoolIndex];
    // The ring hands segments out in order, so the next one is the oldest still in use when
    // the route already holds every segment: refuse rather than overwrite it.
    if (m == currentMarker || (!pathMarkers.empty() && m == pathMarkers.front())) return;
    const auto advance = [this] { markerPoolIndex = (markerPoolIndex + 1) % markerPool.size(); };

    if (!walking && !hidden) {
        walking = true;
        currentMarker = m;
        m->endsAtItem = endsAtItem;
        m->setPos(getPosition(), point);
        target = point;
        advance();
        if (lastMarker && lastMarker != m) lastMarker->clean();
        lastMarker = currentMarker;
        return;
    }

    m->endsAtItem = endsAtItem;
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

void Actor::onEndTouch() {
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

void Actor::StopRoute() {
    clearPathMarks = true;
    stopIdle();
    target.reset();
    lastMarker = nullptr;
    currentMarker = nullptr;
    if (mainNode) mainNode->stopAllActions();
    walking = false;
    if (patrols) {
        waypoints.clear();
    } else {
        markerPool.cleanAll();
        pathMarkers.clear();
    }
}

void Actor::stopIdle() {
    if (isCaught || outOfPlay) return;
    if (currentAnimation >= kWalk && currentAnimation < kStand) {
        playAnimation(kStand + currentAnimation, kForever, kWalkDelay);
    } else if (currentAnimation < 0) {
        // No walk since the restart: stand facing down.
        playAnimation(kStandDown, kForever, kWalkDelay);
    }
}

RouteWalkerState Actor::walkerState() const {
    RouteWalkerState state;
    state.tile = getPositionTile();
    state.radius = radius;
    state.exitOpen = exitOpen;
    state.hidingItem = hidingItem;
    state.keepsRoute = isCaught || outOfPlay || sliding || dying;
    return state;
}

// ---- resets --------------------------------------------------------------------------------------

void Actor::refresh() {
    if (mainNode) {
        // A sequence left from the previous life (a death, a stun) must not reach the new one.
        mainNode->stopAllActions();
        mainNode->setVisible(true);
    }
    clearPathMarks = true;
    currentAnimation = -1;
    hidingItem = -1;
    walking = catchingBreath = onSlowFloor = stunned = pouncing = reachedExit = chasing = false;
    pounceReady = lookingAround = false;
    inGreenTube = inRedTube = inYellowTube = inBlueTube = false;
    immortal = hidden = pounceInFlight = dogBarkPending = exitOpen = outOfPlay = false;
    sliding = inTube = dying = isCaught = touchJustEnded = faster = false;
    previousWaypoint = nullptr;
    opponent = nullptr;
    cone = nullptr;
    currentMarker = nullptr;
    lastMarker = nullptr;
    searchStart.reset();
    nextTile.reset();
    chaseTargetTile.reset();
    stunPosition.reset();
    pounceStart.reset();
    positionBeforeWalk.reset();
    target.reset();
    pendingScore = crumbCount = cheeseCount = pendingTime = 0;
    slideTimer = pounceWait = touchEndTimer = slideSpeed = immortalTimer = fasterTimer = 0;
    blinkOpacity = 255;
    if (!patrols) {
        // Nothing of the old route may be walked after the restart.
        markerPool.cleanAll();
        pathMarkers.clear();
    }
    if (sprite) {
        sprite->setOpacity(255);
        sprite->setColor(kWhite);
    }
}

// ---- mouse states -----------------------------------------------------------------------------------

void Actor::HideHim() {
    hidden = true;
    StopRoute();
    if (sprite) sprite->setColor(kWhite);
    playAnimation(kHiding, kForever, 0);
    currentAnimation = kHiding;
}

void Actor::TubeHim() {
    inTube = true;
    StopRoute();
    if (mainNode) mainNode->setVisible(false);
}

void Actor::exitTube(int column, int row) {
    const float t = map ? static_cast<float>(map->tileSize) : 0.0f;
    if (mainNode) {
        mainNode->setPosition(t * static_cast<float>(column), t * static_cast<float>(row));
        mainNode->setVisible(true);
    }
    inTube = inBlueTube = inGreenTube = inRedTube = inYellowTube = false;
}

void Actor::isInOil() {
    if (!map || !mainNode) return;
    const float t = static_cast<float>(map->tileSize);
    for (int attempt = 0; attempt < kSlideTries; ++attempt) {
        const int a = randomValueBetween(0, 360);
        if (sprite) sprite->stopAllActions();
        mainNode->stopAllActions();
        const ct::Vec2 p = getPosition();
        double shifted = static_cast<double>(a) - static_cast<double>(22.4f);
        if (shifted < 0) shifted += 360;
        const double theta = (shifted + static_cast<double>(22.4f)) * std::numbers::pi / 180.0;
        const ct::Vec2 dir{static_cast<float>(std::sin(theta)), static_cast<float>(std::cos(theta))};
        const ct::Vec2 slideTo = p + dir * (3 * t);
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

void Actor::becomeImmortal() {
    immortal = true;
    blinkOpacity = kImmortalOpacity;
    if (sprite) sprite->setOpacity(kImmortalOpacity);
    immortalTimer = 0;
}

void Actor::becomeFaster() {
    faster = true;
    if (sprite) sprite->setColor(kPepperRed);
    fasterTimer = 0;
}

void Actor::caught() {
    isCaught = true;
    StopRoute();
    if (!mainNode) return;
    mainNode->setVisible(false);
    mainNode->runAction(ct::sequence(ct::DelayTime::create(static_cast<double>(kCaughtSeconds)),
                                     ct::CallFunc::create([this] { mouseIsDeath(); })));
}

void Actor::mouseIsDeath() {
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
    mainNode->stopAllActions();
    mainNode->setVisible(true);
    playAnimation(kDying, kForever, kWalkDelay);
    dying = true;
    const ct::Vec2 p = getPosition();
    mainNode->runAction(
        ct::sequence(ct::MoveTo::create(static_cast<double>(kDeathRiseSeconds), {p.x, p.y + kDeathRise}),
                     ct::CallFunc::create([this] { prepareNewGame(); })));
}

void Actor::prepareNewGame() {
    playAnimation(kStand, 1, kWalkDelay);
    currentAnimation = kStand;
    outOfPlay = true;
    if (mainNode) mainNode->setVisible(false);
}
