/*
 * Gives a moving character its nodes, its numbered animations and its walk toward a target. Each
 * frame update() runs the timers, the decision and the walk, then turns the character by the
 * distance it really moved. Directions 0 to 7 serve directly as the numbers of the walk
 * animations, and currentAnimation remembers the one shown so that it is not restarted every
 * frame. The hooks do little or nothing here, and the steps around them read `target` and
 * `walking` afresh. createActor() has to come first: until then, and after onDestroy(), update()
 * does nothing.
 */
#include "Classes/characters/Actor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "Classes/characters/ConeView.h"
#include "Classes/characters/Mouse.h"
#include "Classes/level/AstarNode.h"
#include "Classes/level/TiledMap.h"
#include "engine/actions/Action.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/SpriteFrameCache.h"

namespace {

constexpr ct::Color3B kWhite{255, 255, 255};
constexpr float kWalkDelay = 0.1f;
// playAnimation() takes any negative count as endless.
constexpr int kForever = -1;

}  // namespace

Actor::Actor() = default;

Actor::~Actor() {
    // Pending call-backs of timed sequences point at this actor: none may outlive it.
    if (sprite) sprite->stopAllActions();
    if (mainNode) {
        mainNode->stopAllActions();
        mainNode->removeFromParent();
    }
}

// ---- pictures and animations --------------------------------------------------------------

void Actor::createActor(const std::string& spriteFrame, const std::string& shadowFrame, float actorRadius) {
    // The sprite and the shadow hang under mainNode, whose position is the actor's position;
    // moving that one node moves both.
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
        // Stays null for an actor without a shadow picture, so users of `shadow` have to test it.
        shadow = nullptr;
    }
    // Anchored at the middle of the bottom edge, so pictures of different heights stand on the
    // same spot.
    sprite->setAnchorPoint({0.5f, 0});
    sprite->setPosition(0, kSpriteLift);
    mainNode->addChild(sprite);
    radius = actorRadius;
}

void Actor::LoadAnim(const std::string& prefix, int loops, float delay, bool restoreFrame, int first, int end,
                     int index, bool padNumbers) {
    ct::SpriteFrameCache& cache = ct::SpriteFrameCache::instance();
    std::vector<ct::RefPtr<ct::SpriteFrame>> frames;
    // `end` is not included: prefix "run" with first 1 and end 4 asks for run01.png to run03.png
    // when padded, run1.png to run3.png when not.
    for (int n = first; n < end; ++n) {
        std::string name = prefix;
        if (padNumbers && n < 10) name += '0';
        name += std::to_string(n);
        name += ".png";
        // A missing frame is logged once by the cache and left out.
        ct::SpriteFrame* frame = cache.getSpriteFrameByName(name);
        if (!frame) continue;
        // In an unpadded series picture 1 is held for four delays: numbers 1 to 3 become 1, 1, 1,
        // 1, 2, 3, which lasts 0.6 s at a delay of 0.1.
        const int copies = (!padNumbers && n == 1) ? 4 : 1;
        for (int i = 0; i < copies; ++i) frames.emplace_back(frame);
    }
    // A negative count cannot go into an unsigned, so it becomes 1 here; the endless repeat comes
    // from the action that looped() makes.
    ct::RefPtr<ct::Animation> animation =
        ct::Animation::create(std::move(frames), delay, loops < 0 ? 1u : static_cast<unsigned>(loops));
    animation->setRestoreOriginalFrame(restoreFrame);
    setAnimation(animation.get(), index);
}

void Actor::setAnimation(ct::Animation* animation, int index) {
    animations[index].reset(animation);
    // The kept action was built from the old animation and would go on showing it. A null
    // animation leaves the slot empty, and playAnimation() then reports false.
    looped_.erase(index);
    if (animation) looped(index, animation);
}

Actor::Looped& Actor::looped(int index, ct::Animation* animation) {
    Looped& entry = looped_[index];
    // A counted play may have left its own count in this shared animation; RepeatForever needs a
    // single pass to repeat.
    animation->setLoops(1);
    // The kept action is used again until the delay changes, because it was made with the old one.
    if (!entry.action || entry.delay != animation->delayPerUnit()) {
        entry.action = ct::RepeatForever::create(ct::Animate::create(animation));
        entry.delay = animation->delayPerUnit();
    }
    return entry;
}

// Returns false when there is nothing to show. With `record` the number is noted even then, so
// update() does not ask again each frame for a walk whose pictures are missing.
bool Actor::playAnimation(int index, int loops, float delay, bool record) {
    if (!sprite) return false;
    const auto found = animations.find(index);
    if (found == animations.end() || !found->second || found->second->frames().empty()) {
        // Nothing to show (a picture missing from the sheet): the sprite keeps its picture.
        if (record) currentAnimation = index;
        return false;
    }
    ct::Animation* animation = found->second.get();
    // The new delay stays in the animation, so a later call with 0 or less plays at this one.
    if (delay > 0) animation->setDelayPerUnit(delay);
    sprite->stopAllActions();
    if (loops < 0) {
        sprite->runAction(looped(index, animation).action);
    } else {
        // A count of 0 plays once.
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
    // Without a usable map the answer is (0, 0).
    if (!map || map->tileSize <= 0) return {};
    return map->tileOf(getPosition());
}

bool Actor::raytrace(int x0, int y0, int x1, int y1) const {
    // The same walk over the grid as a cat's line of sight.
    return ConeView::raytrace(x0, y0, x1, y1, map);
}

// ---- utilities -------------------------------------------------------------------------------

int Actor::directionOf(float angle) {
    // Direction d runs from just under 45 * d to just under the next multiple, so it is not the
    // nearest one: 44 degrees gives 21.6 / 45 + 0.5 = 0.98 and so 0, while 45 gives 1.002 and so
    // 1.
    double a = static_cast<double>(angle);
    if (a < 0) a += 360;
    if (a > 360) a -= 360;
    a -= static_cast<double>(22.4f);
    if (a < 0) a += 360;
    // NOLINTNEXTLINE(bugprone-incorrect-roundings): a >= 0 here, and replays rely on this rounding
    int d = static_cast<int>(a / 45 + 0.5);
    // An angle of 0 wraps to 337.6 above and comes out as 8, which is direction 0 again.
    if (d >= 8) d = 0;
    return d;
}

double Actor::degrees(double radians) {
    double d = radians * 180.0 / std::numbers::pi;
    if (d < 0) d += 360;
    return d;
}

// x comes first in atan2, so the angle starts at +y and grows toward +x: (0, 1) is 0, (1, 0) is
// 90, (0, -1) is 180 and (-1, 0) is 270 degrees.
float Actor::getAngle(ct::Vec2 v) {
    return static_cast<float>(degrees(std::atan2(static_cast<double>(v.x), static_cast<double>(v.y))));
}

float Actor::getDistance(ct::Vec2 a, ct::Vec2 b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

// Tests each axis by itself, so the reach is a square and a diagonal gap may be longer than the
// tolerance.
bool Actor::hasReachedPoint(ct::Vec2 a, ct::Vec2 b) {
    return std::fabs(a.x - b.x) <= kReachTolerance && std::fabs(a.y - b.y) <= kReachTolerance;
}

// b is not included: 3 and 6 give 3, 4 or 5. An empty range returns a without drawing a number,
// which leaves the random sequence where it was. The 64-bit steps keep a wide range from
// overflowing.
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
    return who;
}

// ---- the per-frame step ------------------------------------------------------------------------

void Actor::update(float dt, Mouse* other) {
    if (outOfAction()) return;
    // Once the mouse is out of action the others stop too, their effect timers included.
    if (other && other->outOfAction()) return;
    if (!sprite || !mainNode) return;  // destroyed

    effectTimers(dt);
    // Taken before the decision, so a move made there counts for the facing as well.
    positionBeforeWalk = getPosition();
    decisionStep(dt, other);
    walkStep(dt, other);

    // refresh() clears both optionals, so a step that ends in it leaves nothing to face.
    if (facesWalk() && target && positionBeforeWalk) {
        const ct::Vec2 v = getPosition() - *positionBeforeWalk;
        // Without movement the old facing stays; the angle of a zero vector would turn the actor
        // to direction 0.
        if (v.x != 0 || v.y != 0) {
            const int d = directionOf(getAngle(v));
            const float facing = static_cast<float>(d * 45);
            turnCone(facing);
            facingAngle = facing;
            // Starting the same walk again every frame would hold it on its first picture.
            if (d != currentAnimation) playAnimation(d, kForever, walkPoseDelay());
        }
    }
}

float Actor::stepSpeed(float) {
    return kMouseSpeed;
}

bool Actor::facesWalk() const {
    return true;
}

// Needs a target. Returns the move for this frame, or nothing when already exactly there. From (0,
// 0) to (30, 40) with a step of 5 the length is 50, so the move is (3, 4).
std::optional<ct::Vec2> Actor::stepTowardTarget(float dt, ct::Vec2 from) {
    walking = true;
    const float step = stepSpeed(dt) * dt;
    const float dx = from.x - target->x;
    const float dy = from.y - target->y;
    if (dx == 0 && dy == 0) return std::nullopt;
    const float length = getDistance(from, *target);
    auto axisMove = [step, length](float d) {
        const float move = (step * (std::fabs(d) / length) * 100) / 100;
        // Never goes past the target: a step of 60 in that example gives 36 on x, more than the 30
        // left, so the move is cut to 30.
        if (move > std::fabs(d)) return -d;
        return d > 0 ? -move : move;
    };
    return ct::Vec2{axisMove(dx), axisMove(dy)};
}

void Actor::walkStep(float dt, Mouse*) {
    if (!mainNode) return;
    const ct::Vec2 p = getPosition();
    // `walking` is set by an earlier step, so a target placed right under the actor counts as
    // reached only in the next frame.
    if (target && walking && hasReachedPoint(p, *target)) routeArrival();
    // Read again, so a target that routeArrival() replaces or clears takes effect in this same
    // frame.
    if (target) {
        const std::optional<ct::Vec2> move = stepTowardTarget(dt, p);
        // Exactly on the target: routeStep() is left out this frame, and the arrival follows in
        // the next.
        if (!move) return;
        mainNode->setPosition({p.x + move->x, p.y + move->y});
    }
    routeStep();
}

void Actor::routeArrival() {
    walking = false;
    stopIdle();
}

void Actor::routeStep() {}

// ---- hooks the mouse and the cats fill in -------------------------------------------------------

void Actor::decisionStep(float dt, Mouse*) {
    floorStep(dt);
}
void Actor::turnCone(float) {}
void Actor::floorStep(float) {}
void Actor::effectTimers(float) {}
void Actor::mouseIsDeath() {}
bool Actor::outOfAction() const {
    return false;
}
float Actor::walkPoseDelay() const {
    return kWalkDelay;
}
void Actor::Pause() {
    // Both nodes run actions of their own, so both have to be paused, and resumed, together.
    if (sprite) sprite->pause();
    if (mainNode) mainNode->pause();
}

void Actor::Resume() {
    if (sprite) sprite->resume();
    if (mainNode) mainNode->resume();
}

// Does the destructor's work while the object lives on. The null pointers make update() return
// early, and a second call finds nothing left to stop.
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

void Actor::stopIdle() {
    // Walk number d becomes the standing pose kStand + d, which keeps the direction. Other
    // animations, standing ones included, are left running.
    if (currentAnimation >= kWalk && currentAnimation < kStand) {
        playAnimation(kStand + currentAnimation, kForever, kWalkDelay);
    } else if (currentAnimation < 0) {
        // No walk since the restart: stand facing down.
        playAnimation(kStandDown, kForever, kWalkDelay);
    }
}

// ---- resets --------------------------------------------------------------------------------------

void Actor::refresh() {
    if (mainNode) {
        // A sequence left from the previous life (a death, a stun) must not reach the new one.
        mainNode->stopAllActions();
        mainNode->setVisible(true);
    }
    // No animation has this number, so the next move starts its walk whatever the direction, and
    // stopIdle() picks the pose facing down.
    currentAnimation = -1;
    walking = false;
    positionBeforeWalk.reset();
    target.reset();
    if (sprite) {
        // Undoes a fade or tint from before. The position, facingAngle and the sprite's running
        // action are not touched here.
        sprite->setOpacity(255);
        sprite->setColor(kWhite);
    }
}
