#pragma once
// Timed behaviour of a node: interval actions (move, scale, rotate, fade, blink, delay,
// animate), instant call-backs, and composites (sequence, spawn, repeat). Composites hand
// the time left over by a finished child to the next one, so n frames of 1/60 s run
// exactly n/60 s of actions.
#include <functional>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

namespace ct {

class Node;
class Animation;

class Action : public Ref {
  public:
    virtual void startWithTarget(Node* target);
    // Ends the action; a stopped composite runs none of its remaining children.
    virtual void stop() { target_ = nullptr; }
    virtual void step(float dt) = 0;
    virtual bool isDone() const = 0;
    // Seconds run past the end when done (handed to the next child of a composite).
    virtual double overshoot() const { return 0; }
    virtual double duration() const { return 0; }

    Node* target() const { return target_; }
    void setTag(int tag) { tag_ = tag; }
    int tag() const { return tag_; }

  protected:
    Node* target_ = nullptr;
    int tag_ = -1;
};

// An action that lasts `duration` seconds and maps elapsed time onto update(0..1).
class IntervalAction : public Action {
  public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    double overshoot() const override;
    double duration() const override { return duration_; }

  protected:
    explicit IntervalAction(double duration) : duration_(duration) {}
    virtual void update(float t) = 0;

    double duration_;
    double elapsed_ = 0;
};

class MoveTo : public IntervalAction {
  public:
    static RefPtr<MoveTo> create(double duration, Vec2 to) {
        return RefPtr<MoveTo>(new MoveTo(duration, to));
    }
    void startWithTarget(Node* target) override;
    // Where the next run ends: an action kept for reuse can go somewhere new each time.
    void setEnd(Vec2 to) { end_ = to; }

  protected:
    MoveTo(double duration, Vec2 to) : IntervalAction(duration), end_(to) {}
    void update(float t) override;
    Vec2 start_, end_;
};

class MoveBy : public MoveTo {
  public:
    static RefPtr<MoveBy> create(double duration, Vec2 delta) {
        return RefPtr<MoveBy>(new MoveBy(duration, delta));
    }
    void startWithTarget(Node* target) override;
    // The move of the next run: an action kept for reuse can go a new way each time.
    void setDelta(Vec2 delta) { delta_ = delta; }

  private:
    MoveBy(double duration, Vec2 delta) : MoveTo(duration, {}), delta_(delta) {}
    Vec2 delta_;
};

class ScaleTo : public IntervalAction {
  public:
    static RefPtr<ScaleTo> create(double duration, float scale) {
        return RefPtr<ScaleTo>(new ScaleTo(duration, scale, scale));
    }
    static RefPtr<ScaleTo> create(double duration, float sx, float sy) {
        return RefPtr<ScaleTo>(new ScaleTo(duration, sx, sy));
    }
    void startWithTarget(Node* target) override;

  private:
    ScaleTo(double duration, float sx, float sy) : IntervalAction(duration), endX_(sx), endY_(sy) {}
    void update(float t) override;
    float startX_ = 1, startY_ = 1, endX_, endY_;
};

class RotateBy : public IntervalAction {
  public:
    static RefPtr<RotateBy> create(double duration, float degrees) {
        return RefPtr<RotateBy>(new RotateBy(duration, degrees));
    }
    void startWithTarget(Node* target) override;

  private:
    RotateBy(double duration, float degrees) : IntervalAction(duration), delta_(degrees) {}
    void update(float t) override;
    float start_ = 0, delta_;
};

// Opacity from its value at start to `to`; FadeIn and FadeOut are FadeTo 255 and 0.
class FadeTo : public IntervalAction {
  public:
    static RefPtr<FadeTo> create(double duration, std::uint8_t to) {
        return RefPtr<FadeTo>(new FadeTo(duration, to));
    }
    void startWithTarget(Node* target) override;

  protected:
    FadeTo(double duration, std::uint8_t to) : IntervalAction(duration), to_(to) {}
    void update(float t) override;
    std::uint8_t from_ = 0, to_;
};

struct FadeIn {
    static RefPtr<FadeTo> create(double duration) { return FadeTo::create(duration, 255); }
};
struct FadeOut {
    static RefPtr<FadeTo> create(double duration) { return FadeTo::create(duration, 0); }
};

// Toggles visibility `times` times over the duration; restores it when stopped.
class Blink : public IntervalAction {
  public:
    static RefPtr<Blink> create(double duration, int times) {
        return RefPtr<Blink>(new Blink(duration, times));
    }
    void startWithTarget(Node* target) override;
    void stop() override;

  private:
    Blink(double duration, int times) : IntervalAction(duration), times_(times) {}
    void update(float t) override;
    int times_;
    bool originalVisible_ = true;
};

class DelayTime : public IntervalAction {
  public:
    static RefPtr<DelayTime> create(double duration) { return RefPtr<DelayTime>(new DelayTime(duration)); }

  private:
    explicit DelayTime(double duration) : IntervalAction(duration) {}
    void update(float) override {}
};

class CallFunc : public Action {
  public:
    static RefPtr<CallFunc> create(std::function<void()> fn) {
        return RefPtr<CallFunc>(new CallFunc(std::move(fn)));
    }
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return done_; }
    double overshoot() const override { return leftover_; }

  private:
    explicit CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}
    std::function<void()> fn_;
    bool done_ = false;
    double leftover_ = 0;
};

class Sequence : public Action {
  public:
    static RefPtr<Sequence> create(std::vector<RefPtr<Action>> actions) {
        return RefPtr<Sequence>(new Sequence(std::move(actions)));
    }
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return index_ >= actions_.size(); }
    double overshoot() const override { return leftover_; }
    double duration() const override;

  private:
    explicit Sequence(std::vector<RefPtr<Action>> actions) : actions_(std::move(actions)) {}
    std::vector<RefPtr<Action>> actions_;
    std::size_t index_ = 0;
    bool childStarted_ = false;
    double leftover_ = 0;
};

class Spawn : public Action {
  public:
    static RefPtr<Spawn> create(std::vector<RefPtr<Action>> actions) {
        return RefPtr<Spawn>(new Spawn(std::move(actions)));
    }
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override;
    double overshoot() const override;
    double duration() const override;

  private:
    explicit Spawn(std::vector<RefPtr<Action>> actions) : actions_(std::move(actions)) {}
    std::vector<RefPtr<Action>> actions_;
    double elapsed_ = 0;
};

// Runs the inner action `times` times (0 = for ever).
class Repeat : public Action {
  public:
    static RefPtr<Repeat> create(RefPtr<Action> inner, unsigned times) {
        return RefPtr<Repeat>(new Repeat(std::move(inner), times));
    }
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return times_ != 0 && count_ >= times_; }
    double overshoot() const override { return leftover_; }
    double duration() const override { return inner_->duration() * times_; }

  private:
    Repeat(RefPtr<Action> inner, unsigned times) : inner_(std::move(inner)), times_(times) {}
    RefPtr<Action> inner_;
    unsigned times_;
    unsigned count_ = 0;
    double leftover_ = 0;
};

struct RepeatForever {
    static RefPtr<Repeat> create(RefPtr<Action> inner) { return Repeat::create(std::move(inner), 0); }
};

// Shows the animation's frames on a sprite, each for its delay; restores the sprite's
// original frame at the end when the animation asks for it.
class Animate : public IntervalAction {
  public:
    static RefPtr<Animate> create(Animation* animation);
    void startWithTarget(Node* target) override;
    void stop() override;
    Animation* animation() const { return animation_.get(); }

  private:
    explicit Animate(Animation* animation);
    void update(float t) override;
    RefPtr<Animation> animation_;
    RefPtr<Ref> originalFrame_;
    int shownIndex_ = -1;
};

// Keeps the followed node at the centre of the screen by moving the target (a layer),
// without showing anything outside `bounds` (in the target's units). Never ends.
class Follow : public Action {
  public:
    static RefPtr<Follow> create(Node* followed, Rect bounds) {
        return RefPtr<Follow>(new Follow(followed, bounds));
    }
    // The target takes its place at once, so whatever reads positions before the first
    // action step of the frame (the frame's updates) sees it where it will be drawn.
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    // Where a target at `scale` stands to show the point `followed` within `bounds`.
    static Vec2 placement(Vec2 followed, Rect bounds, float scale);

  private:
    Follow(Node* followed, Rect bounds) : followed_(followed), bounds_(bounds) {}
    RefPtr<Node> followed_;
    Rect bounds_;
};

// Convenience: a sequence from a list of actions.
template <class... A>
RefPtr<Sequence> sequence(A&&... actions) {
    return Sequence::create(std::vector<RefPtr<Action>>{RefPtr<Action>(std::forward<A>(actions))...});
}
template <class... A>
RefPtr<Spawn> spawn(A&&... actions) {
    return Spawn::create(std::vector<RefPtr<Action>>{RefPtr<Action>(std::forward<A>(actions))...});
}

}  // namespace ct
