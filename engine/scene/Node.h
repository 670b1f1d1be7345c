#pragma once
// The scene-graph element: a transform (position, anchor, scale, rotation), looks
// (visibility, opacity, tint), ordered children that it owns, and the node's actions and
// scheduled call-backs. Children with equal z keep their order of arrival.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/render/Affine.h"

namespace ct {

class Action;
class ComposedScreen;
class Renderer;
struct ScreenCover;
struct StillNode;

// What a node's own drawing does to the screen in a frame, so that what it hides need not
// be drawn at all.
struct Cover {
    enum class Kind : std::uint8_t {
        Nothing,  // draws nothing itself
        Some,     // draws something, covering the screen or not
        Opaque,   // replaces every pixel of the screen
        Solid,    // fills the whole screen with one opaque colour
        OverFill  // covers the whole screen with a picture that may be drawn composed onto a fill
    };
    Kind kind = Kind::Some;
    Color3B colour;  // Solid: the fill's colour
};

class Node : public Ref {
  public:
    static RefPtr<Node> create();
    ~Node() override;

    // Children. The parent holds a reference; removing with clean-up stops the child's
    // actions and call-backs.
    void addChild(Node* child, int localZOrder = 0, int tag = -1);
    template <class T>
    void addChild(const RefPtr<T>& child, int localZOrder = 0, int tag = -1) {
        addChild(static_cast<Node*>(child.get()), localZOrder, tag);
    }
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    Node* getChildByTag(int tag) const;
    const std::vector<RefPtr<Node>>& children() const { return children_; }
    std::size_t childrenCount() const { return children_.size(); }
    Node* parent() const { return parent_; }
    void reorderChild(Node* child, int localZOrder);
    void setLocalZOrder(int z);
    int localZOrder() const { return localZOrder_; }

    // Transform, in the parent's units. Rotation in degrees, clockwise.
    void setPosition(Vec2 position);
    void setPosition(float x, float y) { setPosition({x, y}); }
    void setPositionX(float x) { setPosition({x, position_.y}); }
    void setPositionY(float y) { setPosition({position_.x, y}); }
    Vec2 position() const { return position_; }
    void setAnchorPoint(Vec2 anchor);
    Vec2 anchorPoint() const { return anchor_; }
    virtual void setContentSize(Size size);
    Size contentSize() const { return contentSize_; }
    void setScale(float scale);
    void setScaleX(float scale);
    void setScaleY(float scale);
    float scale() const { return scaleX_; }
    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }
    void setRotation(float degrees);
    float rotation() const { return rotation_; }

    // Looks.
    void setVisible(bool visible) { visible_ = visible; }
    bool isVisible() const { return visible_; }
    virtual void setOpacity(std::uint8_t opacity) { opacity_ = opacity; }
    std::uint8_t opacity() const { return opacity_; }
    virtual void setColor(Color3B color) { color_ = color; }
    Color3B color() const { return color_; }
    // When on, children multiply their opacity by this node's.
    void setCascadeOpacityEnabled(bool enabled) { cascadeOpacity_ = enabled; }
    void setTag(int tag) { tag_ = tag; }
    int tag() const { return tag_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& name() const { return name_; }

    // Coordinate conversion. "World" means the scene's design units.
    const Affine& nodeToParentTransform() const;
    Affine nodeToWorldTransform() const;
    Affine worldToNodeTransform() const { return nodeToWorldTransform().inverse(); }
    Vec2 convertToNodeSpace(Vec2 world) const { return worldToNodeTransform().apply(world); }
    Vec2 convertToWorldSpace(Vec2 local) const { return nodeToWorldTransform().apply(local); }
    // The node's rectangle in its parent's units (axis-aligned around the transformed box).
    Rect boundingBox() const;

    // Actions (run while the node is in the running scene and not paused).
    Action* runAction(Action* action);
    template <class T>
    Action* runAction(const RefPtr<T>& action) {
        return runAction(static_cast<Action*>(action.get()));
    }
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    int numberOfRunningActions() const;

    // Scheduling: update(dt) every frame, or keyed call-backs at an interval.
    void scheduleUpdate(int priority = 0);
    void unscheduleUpdate();
    virtual void update(float /*dt*/) {}
    void schedule(std::function<void(float)> callback, float interval, const std::string& key);
    void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();

    // Pausing suspends this node's own actions, scheduled call-backs and input listeners,
    // and nothing else: its children go on (pause each one that should stop). Hiding is
    // different for input only: a listener hears nothing while its node or any ancestor is
    // hidden, since nothing hidden can be touched; actions and call-backs run regardless.
    void pause();
    void resume();
    bool isPaused() const { return paused_; }

    // Entering and leaving the running scene.
    virtual void onEnter();
    virtual void onExit();
    bool isRunning() const { return running_; }
    // Stops actions and call-backs of this node and its children.
    virtual void cleanup();
    // The window changed size while this node is in the running scene: the visible area was
    // `before` and is now `now` (design units, the height unchanged under the fixed-height
    // policy). Passed on to the children; what fills the screen follows (layers and scenes),
    // and nodes laid out against the screen's edges override this to lay themselves out again.
    virtual void visibleSizeChanged(Size before, Size now);

    // Draws this node and its children. `parent` is the parent's node-to-world transform.
    void visit(Renderer& renderer, const Affine& parent, std::uint8_t parentOpacity);
    // Draws the subtree as if it were a root (render textures, tests).
    void visit(Renderer& renderer) { visit(renderer, Affine::identity(), 255); }
    // Draws the subtree as the screen's root: nodes hidden by a later node that covers the
    // whole screen are left out (the frame's pixels are the same either way).
    void visitScreen(Renderer& renderer, Color4B clearColour, bool leaveOutHidden);
    // Position of this node in the last drawn frame's order (0 first); for input priority.
    std::uint32_t lastDrawOrder() const { return drawOrder_; }
    // Numbers the subtree in drawing order as visit() would, without drawing: frames that
    // are not drawn (headless runs) still give touches the right listener.
    void orderForInput();

  protected:
    Node() = default;
    // What this node's own drawing shows, as a number that changes whenever that changes (its
    // place, size, opacity and colour are looked at besides). False when it cannot be told:
    // nodes of the engine's kinds that draw nothing say 0; any other kind is taken to draw
    // something that may change by itself.
    virtual bool stillKey(std::uint64_t& key) const;
    // Whether drawing it with this transform and opacity replaces every pixel of its box (an
    // opaque upright picture): what it hides need not be drawn.
    virtual bool opaqueBox(const Affine& /*transform*/, std::uint8_t /*opacity*/) const { return false; }
    virtual void draw(Renderer& /*renderer*/, const Affine& /*transform*/, std::uint8_t /*opacity*/) {}
    // What draw() would do with this transform and opacity. Nodes of the engine's own kinds
    // that draw nothing say so; any other kind is taken to draw something.
    virtual Cover cover(const Renderer& renderer, const Affine& transform, std::uint8_t opacity) const;
    void sortChildrenIfNeeded();

  private:
    friend class ComposedScreen;
    // The visible nodes in drawing order, numbered as visit() numbers them, with what each
    // draws; `coverFor`: the node that covers the screen is looked for too (`cover`).
    void collectStill(std::vector<StillNode>& out, const Renderer* coverFor, ScreenCover& cover);
    void collectStill(const Affine& parent, std::uint8_t parentOpacity, std::vector<StillNode>& out);
    // Draws as the screen's root only the nodes whose entry in `parts` (by place in drawing
    // order) is `part`, leaving out what `cover` hides as the screen's drawing does.
    void visitPart(Renderer& renderer, const std::vector<std::uint8_t>& parts, std::uint8_t part,
                   const ScreenCover& cover);
    void markTransformDirty() { transformDirty_ = true; }
    struct CoverSearch;
    void findCover(const Renderer& renderer, const Affine& parent, std::uint8_t parentOpacity,
                   CoverSearch& search);

    std::vector<RefPtr<Node>> children_;
    Node* parent_ = nullptr;
    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    mutable Affine transform_;
    mutable bool transformDirty_ = true;
    bool visible_ = true;
    bool cascadeOpacity_ = false;
    bool running_ = false;
    bool paused_ = false;
    bool childrenNeedSort_ = false;
    std::uint8_t opacity_ = 255;
    Color3B color_;
    int tag_ = -1;
    int localZOrder_ = 0;
    std::uint32_t orderOfArrival_ = 0;
    std::uint32_t drawOrder_ = 0;
    std::string name_;
};

}  // namespace ct
