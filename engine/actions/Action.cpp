/*
 * Drives timed changes to a node: a started action is stepped with each frame's seconds until it
 * reports itself done, then stopped. Interval actions record the node's values at start and
 * recompute from them on every step, so rounding does not build up. Composites run that same
 * start, step and stop cycle on their children and read overshoot before stopping them. The target
 * pointer also marks an action as running, which is why composites look at it again after stepping
 * a child: a call-back may have stopped them.
 */
#include "engine/actions/Action.h"

#include <algorithm>
#include <cmath>

#include "engine/app/Director.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scene/Node.h"

namespace ct {
namespace {
// n frames of 1/60 s add up to a hair under n/60 s in binary; count them as n/60.
constexpr double kTimeTolerance = 1e-6;
}  // namespace

void Action::startWithTarget(Node* target) {
    target_ = target;
}

void IntervalAction::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
}

void IntervalAction::step(float dt) {
    elapsed_ += double(dt);
    if (!target_) return;
    // A zero duration skips the division and goes straight to the end. Once done, update gets
    // exactly 1, so with a duration of 0.5 an elapsed 0.4999995 still lands on the end value.
    const double t = duration_ <= kTimeTolerance ? 1.0 : std::min(1.0, elapsed_ / duration_);
    update(isDone() ? 1.0f : float(t));
}

bool IntervalAction::isDone() const {
    return elapsed_ + kTimeTolerance >= duration_;
}
double IntervalAction::overshoot() const {
    // Being done within the tolerance can leave elapsed just short of the duration; the clamp
    // keeps a negative time from reaching the next action.
    return std::max(0.0, elapsed_ - duration_);
}

void MoveTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    start_ = target->position();
}

void MoveTo::update(float t) {
    target_->setPosition(start_ + (end_ - start_) * t);
}

void MoveBy::startWithTarget(Node* target) {
    MoveTo::startWithTarget(target);
    // Worked out anew at each start, so a repeated move carries on from where the last run ended.
    end_ = start_ + delta_;
}

void ScaleTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    startX_ = target->scaleX();
    startY_ = target->scaleY();
}

void ScaleTo::update(float t) {
    target_->setScaleX(startX_ + (endX_ - startX_) * t);
    target_->setScaleY(startY_ + (endY_ - startY_) * t);
}

void RotateBy::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    start_ = target->rotation();
}

void RotateBy::update(float t) {
    target_->setRotation(start_ + delta_ * t);
}

void FadeTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    from_ = target->opacity();
}

void FadeTo::update(float t) {
    // The sum is done in float, so fading down cannot wrap: from 255 to 0 at t = 0.5 gives 127.5,
    // stored as 128.
    target_->setOpacity(std::uint8_t(std::lround(from_ + (float(to_) - from_) * t)));
}

void Blink::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    originalVisible_ = target->isVisible();
}

void Blink::stop() {
    // Must come before the base stop, which clears the target.
    if (target_) target_->setVisible(originalVisible_);
    IntervalAction::stop();
}

void Blink::update(float t) {
    if (times_ <= 0) return;
    const float slice = 1.0f / static_cast<float>(times_);
    const float m = std::fmod(t, slice);
    // Each slice is hidden in its first half and shown in its second: with 2 times, hidden up to t
    // = 0.25 and shown until 0.5.
    target_->setVisible(t >= 1.0f ? originalVisible_ : m > slice / 2);
}

void CallFunc::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
    leftover_ = 0;
}

void CallFunc::step(float dt) {
    if (done_) return;
    // Set before the call-back runs, so stepping this action again from inside it does nothing.
    done_ = true;
    // The call takes no time, so the whole step passes on to the next action.
    leftover_ = static_cast<double>(dt);
    if (fn_) fn_();
}

void Sequence::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    index_ = 0;
    childStarted_ = false;
    leftover_ = 0;
}

void Sequence::stop() {
    if (index_ < actions_.size() && childStarted_) actions_[index_]->stop();
    Action::stop();
}

void Sequence::step(float dt) {
    double remaining = static_cast<double>(dt);
    // One step can finish several children: with dt 0.1 and 0.04 left in the current child, the
    // next one starts at once and gets 0.06.
    while (index_ < actions_.size()) {
        Action* child = actions_[index_].get();
        if (!childStarted_) {
            child->startWithTarget(target_);
            childStarted_ = true;
        }
        child->step(float(remaining));
        if (!target_) return;  // a call-back stopped us
        if (!child->isDone()) return;
        remaining = child->overshoot();
        child->stop();
        ++index_;
        childStarted_ = false;
    }
    leftover_ = remaining;
}

double Sequence::duration() const {
    double total = 0;
    for (const auto& a : actions_) total += a->duration();
    return total;
}

void Spawn::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    for (auto& a : actions_) a->startWithTarget(target);
}

void Spawn::stop() {
    for (auto& a : actions_) {
        // A finished child keeps its target until the whole spawn stops, so whatever its stop
        // restores waits for the longest child.
        if (a->target()) a->stop();
    }
    Action::stop();
}

void Spawn::step(float dt) {
    elapsed_ += double(dt);
    for (auto& a : actions_) {
        if (!a->target() || a->isDone()) continue;
        a->step(dt);
        if (!target_) return;
    }
}

bool Spawn::isDone() const {
    return std::all_of(actions_.begin(), actions_.end(), [](const RefPtr<Action>& a) { return a->isDone(); });
}

double Spawn::overshoot() const {
    // Counted from the longest child: children of 0.3 and 0.5 with 0.51 elapsed leave 0.01.
    return std::max(0.0, elapsed_ - duration());
}

double Spawn::duration() const {
    double longest = 0;
    for (const auto& a : actions_) longest = std::max(longest, a->duration());
    return longest;
}

void Repeat::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    count_ = 0;
    leftover_ = 0;
    inner_->startWithTarget(target);
}

void Repeat::stop() {
    if (inner_->target()) inner_->stop();
    Action::stop();
}

void Repeat::step(float dt) {
    double remaining = static_cast<double>(dt);
    // Zero-length inner actions run once per frame, not in an endless loop.
    for (int guard = 0; guard < 1000; ++guard) {
        inner_->step(float(remaining));
        if (!target_) return;
        if (!inner_->isDone()) return;
        ++count_;
        remaining = inner_->overshoot();
        // Stopping and restarting makes the inner action read the node's current values for its
        // next run.
        inner_->stop();
        if (isDone()) {
            leftover_ = remaining;
            return;
        }
        inner_->startWithTarget(target_);
        if (remaining <= 0 || inner_->duration() <= 0) return;
    }
}

RefPtr<Animate> Animate::create(Animation* animation) {
    return RefPtr<Animate>(new Animate(animation));
}

Animate::Animate(Animation* animation)
    : IntervalAction(animation ? animation->duration() : 0), animation_(animation) {}

void Animate::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    shownIndex_ = -1;
    auto* sprite = dynamic_cast<Sprite*>(target);
    // The reference is held so the original frame is still there to put back at stop.
    originalFrame_.reset(sprite ? sprite->spriteFrame() : nullptr);
}

void Animate::stop() {
    if (target_ && animation_ && animation_->restoreOriginalFrame() && originalFrame_) {
        if (auto* sprite = dynamic_cast<Sprite*>(target_)) {
            sprite->setSpriteFrame(static_cast<SpriteFrame*>(originalFrame_.get()));
        }
    }
    IntervalAction::stop();
}

void Animate::update(float t) {
    if (!animation_ || animation_->frames().empty()) return;
    auto* sprite = dynamic_cast<Sprite*>(target_);
    if (!sprite) return;
    const auto& frames = animation_->frames();
    const std::size_t total = frames.size() * animation_->loops();
    // With 4 frames and 2 loops, t = 0.5 gives 4, which wraps to frame 0 of the second loop; t = 1
    // is held at 7, the last frame.
    std::size_t index = std::min(total - 1, std::size_t(double(t) * double(total) + 1e-6));
    index %= frames.size();
    if (int(index) != shownIndex_) {
        sprite->setSpriteFrame(frames[index].get());
        shownIndex_ = int(index);
    }
}

void Follow::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    step(0);
}

void Follow::step(float) {
    if (!target_ || !followed_) return;
    // The followed position is used unconverted, so it has to be in the target's own units; the
    // horizontal scale serves both axes.
    target_->setPosition(placement(followed_->position(), bounds_, target_->scaleX()));
}

Vec2 Follow::placement(Vec2 followed, Rect bounds, float scale) {
    const Size visible = Director::instance().winSize();
    const Vec2 half{visible.width * 0.5f, visible.height * 0.5f};
    // A scaled target (a zoomed view) shows the followed node and the bounds at its scale.
    Vec2 p = half - followed * scale;
    // Bounds with no size turn the limits off.
    if (bounds.size.width > 0 || bounds.size.height > 0) {
        // The target may move between these limits without showing anything outside bounds.
        const float minX = visible.width - bounds.maxX() * scale, maxX = -bounds.minX() * scale;
        const float minY = visible.height - bounds.maxY() * scale, maxY = -bounds.minY() * scale;
        // Bounds narrower than the screen are centred, as clamp needs ordered limits: 800 wide
        // from 0 on a 960 screen gives limits 160 and 0, so x is 80.
        p.x = minX > maxX ? (minX + maxX) * 0.5f : std::clamp(p.x, minX, maxX);
        p.y = minY > maxY ? (minY + maxY) * 0.5f : std::clamp(p.y, minY, maxY);
    }
    return p;
}

}  // namespace ct
