/*
 * Keeps the tree of nodes, builds their transforms on demand, passes actions and timers to the
 * director's scheduler, and walks the tree for drawing. Drawing, the cover search, the still-node
 * list and input ordering share one order: children with negative z, the node itself, then the
 * other children. That shared order lets a list built by one walk be indexed by the place counted
 * in another, so a change to one walk has to be made in the others. The state of a drawing pass is
 * shared by the whole file, set before the walk and reset after it, so passes must not nest.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "engine/actions/Action.h"
#include "engine/app/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/Renderer.h"
#include "engine/scene/ComposedScreen.h"
#include "engine/scene/Scene.h"

namespace ct {
namespace {

// Shared by all parents and raised with each added child, so that among children of equal z the
// one added later sorts later.
std::uint32_t nextArrival = 0;
std::uint32_t drawCounter = 0;

// The screen frame being drawn: nodes before `cover` in drawing order are hidden by it.
struct DrawPass {
    const Node* cover = nullptr;
    // Starts true when there is a cover and turns false when visit() reaches that node, so the
    // cover and what follows it are drawn.
    bool skipping = false;
    bool overFill = false;  // the cover is drawn composed onto the fill it hides
    Color3B fill;
    // When set, only nodes whose entry (by place in drawing order) is `part` draw.
    const std::vector<std::uint8_t>* parts = nullptr;
    std::uint8_t part = 0;
};
// The default value has no cover and no part list, which makes visit() draw each visible node.
DrawPass pass;

// FNV-1a over the bytes of `value`, continuing `hash`.
template <class T>
std::uint64_t mix(std::uint64_t hash, const T& value) {
    // Reads the raw bytes, so T should be a plain value without padding. Values that compare equal
    // but differ in bits, such as 0.0f and -0.0f, hash differently.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    for (std::size_t i = 0; i < sizeof value; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash;
}

Scheduler& scheduler() {
    return Director::instance().scheduler();
}

}  // namespace

RefPtr<Node> Node::create() {
    return RefPtr<Node>(new Node());
}

Node::~Node() {
    // A child held by someone else outlives this node; clearing its parent keeps it from pointing
    // at freed memory and lets it be added elsewhere.
    for (auto& child : children_) child->parent_ = nullptr;
    Director& director = Director::instance();
    director.scheduler().unscheduleAllForTarget(this);
    director.eventDispatcher().removeListenersForNode(this);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    // A child that already has a parent is left where it is: to move a node, remove it from its
    // old parent first.
    if (!child || child->parent_) return;
    child->parent_ = this;
    child->localZOrder_ = localZOrder;
    if (tag != -1) child->tag_ = tag;
    child->orderOfArrival_ = nextArrival++;
    // Comparing with the last child is enough: adding z 3 after 0 and 5 needs a sort, adding
    // another 5 does not, since its later arrival already puts it last. A list that was unsorted
    // before has the flag set already.
    if (!children_.empty() && children_.back()->localZOrder_ > localZOrder) childrenNeedSort_ = true;
    children_.emplace_back(child);
    if (running_) child->onEnter();
}

void Node::removeChild(Node* child, bool cleanup) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [&](const RefPtr<Node>& c) { return c.get() == child; });
    if (it == children_.end()) return;
    RefPtr<Node> keep = *it;  // alive until we are done with it
    // Exit and cleanup run while parent_ is still set, so code run by them can still reach the
    // parent.
    if (running_) child->onExit();
    if (cleanup) child->cleanup();
    child->parent_ = nullptr;
    children_.erase(it);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeAllChildren(bool cleanup) {
    std::vector<RefPtr<Node>> old;
    // The list is emptied before any hook runs, so a child added by a hook goes into the new list
    // and is not removed by this loop.
    old.swap(children_);
    for (auto& child : old) {
        if (running_) child->onExit();
        if (cleanup) child->cleanup();
        child->parent_ = nullptr;
    }
}

void Node::removeFromParent(bool cleanup) {
    // When the parent held the last reference, this node is destroyed before the call returns, so
    // nothing of it may be touched afterwards.
    if (parent_) parent_->removeChild(this, cleanup);
}

Node* Node::getChildByTag(int tag) const {
    for (const auto& child : children_) {
        if (child->tag_ == tag) return child.get();
    }
    return nullptr;
}

void Node::reorderChild(Node* child, int localZOrder) {
    // The arrival number is not renewed: a node moved to another z takes its place among equals by
    // when it was added, not by when it was moved.
    if (!child || child->parent_ != this || child->localZOrder_ == localZOrder) return;
    child->localZOrder_ = localZOrder;
    childrenNeedSort_ = true;
}

void Node::setLocalZOrder(int z) {
    if (parent_) {
        parent_->reorderChild(this, z);
    } else {
        localZOrder_ = z;
    }
}

void Node::sortChildrenIfNeeded() {
    if (!childrenNeedSort_) return;
    // Insertion sort: stable, allocation-free, quick on nearly sorted lists.
    auto before = [](const Node* a, const Node* b) {
        return a->localZOrder_ != b->localZOrder_ ? a->localZOrder_ < b->localZOrder_
                                                  : a->orderOfArrival_ < b->orderOfArrival_;
    };
    for (std::size_t i = 1; i < children_.size(); ++i) {
        std::size_t j = i;
        // Each child moves left until its left neighbour no longer sorts after it: with z 0, 5, 3
        // the 3 passes the 5 and stops at the 0.
        while (j > 0 && before(children_[j].get(), children_[j - 1].get())) {
            std::swap(children_[j], children_[j - 1]);
            --j;
        }
    }
    childrenNeedSort_ = false;
}

void Node::setPosition(Vec2 position) {
    if (position == position_) return;
    position_ = position;
    markTransformDirty();
}

void Node::setAnchorPoint(Vec2 anchor) {
    if (anchor == anchor_) return;
    anchor_ = anchor;
    markTransformDirty();
}

void Node::setContentSize(Size size) {
    if (size == contentSize_) return;
    contentSize_ = size;
    markTransformDirty();
}

void Node::setScale(float scale) {
    scaleX_ = scaleY_ = scale;
    markTransformDirty();
}

void Node::setScaleX(float scale) {
    scaleX_ = scale;
    markTransformDirty();
}

void Node::setScaleY(float scale) {
    scaleY_ = scale;
    markTransformDirty();
}

void Node::setRotation(float degrees) {
    rotation_ = degrees;
    markTransformDirty();
}

const Affine& Node::nodeToParentTransform() const {
    // Several setter calls between two reads cost a single rebuild here.
    if (transformDirty_) {
        // translate(position) * rotate(clockwise) * scale * translate(-anchor in units)
        float cosr = 1, sinr = 0;
        const float quarter = rotation_ / 90.0f;
        if (quarter == std::floor(quarter)) {
            // Exact values for quarter turns, so turned pictures stay on whole pixels.
            static constexpr float kCos[4] = {1, 0, -1, 0}, kSin[4] = {0, -1, 0, 1};
            // The remainder of a negative number is negative in C++, hence the added 4: -90
            // degrees gives quarter -1, then index 3, so cosine 0 and sine 1.
            const int q = ((int(quarter) % 4) + 4) % 4;
            cosr = kCos[q];
            sinr = kSin[q];
        } else {
            // Negated because rotation_ counts clockwise while the sine and cosine take
            // anticlockwise angles.
            const float radians = -rotation_ * float(M_PI) / 180.0f;
            cosr = std::cos(radians);
            sinr = std::sin(radians);
        }
        const float ax = anchor_.x * contentSize_.width, ay = anchor_.y * contentSize_.height;
        Affine t;
        t.a = cosr * scaleX_;
        t.b = sinr * scaleX_;
        t.c = -sinr * scaleY_;
        t.d = cosr * scaleY_;
        // Chosen so that the anchor point lands on position_. With size 100 x 40, anchor (0.5,
        // 0.5), scale 2, no rotation and position (200, 100), the anchor is (50, 20) and the
        // translation (100, 60), which puts it at 2 * 50 + 100 = 200 and 2 * 20 + 60 = 100.
        t.tx = position_.x - (t.a * ax + t.c * ay);
        t.ty = position_.y - (t.b * ax + t.d * ay);
        transform_ = t;
        transformDirty_ = false;
    }
    return transform_;
}

Affine Node::nodeToWorldTransform() const {
    Affine t = nodeToParentTransform();
    // Ancestors multiply from the left, so a point passes through this node's transform first and
    // the root's last.
    for (const Node* p = parent_; p; p = p->parent_) t = p->nodeToParentTransform() * t;
    return t;
}

Rect Node::boundingBox() const {
    const Affine& t = nodeToParentTransform();
    // Rotation or a negative scale can make any corner the extreme one. A 100 x 40 node at the
    // origin with anchor (0, 0), turned 90 degrees, gives x 0 to 40 and y -100 to 0. The box is in
    // the parent's coordinates and leaves children out.
    const Vec2 corners[4] = {t.apply({0, 0}), t.apply({contentSize_.width, 0}),
                             t.apply({0, contentSize_.height}),
                             t.apply({contentSize_.width, contentSize_.height})};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

Action* Node::runAction(Action* action) {
    scheduler().actionManager().addAction(action, this);
    return action;
}

void Node::stopAllActions() {
    scheduler().actionManager().removeAllActionsFromTarget(this);
}
void Node::stopAction(Action* action) {
    scheduler().actionManager().removeAction(action);
}
void Node::stopActionByTag(int tag) {
    scheduler().actionManager().removeActionByTag(tag, this);
}
Action* Node::getActionByTag(int tag) const {
    return scheduler().actionManager().getActionByTag(tag, this);
}
int Node::numberOfRunningActions() const {
    return scheduler().actionManager().numberOfRunningActions(this);
}

void Node::scheduleUpdate(int priority) {
    scheduler().scheduleUpdate(this, priority);
}
void Node::unscheduleUpdate() {
    scheduler().unscheduleUpdate(this);
}

void Node::schedule(std::function<void(float)> callback, float interval, const std::string& key) {
    scheduler().schedule(std::move(callback), this, interval, Scheduler::kRepeatForever, 0, key);
}

void Node::scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key) {
    // Interval 0 and repeat 0 leave only the delay to decide when the callback runs.
    scheduler().schedule(std::move(callback), this, 0, 0, delay, key);
}

void Node::unschedule(const std::string& key) {
    scheduler().unschedule(key, this);
}

void Node::unscheduleAllCallbacks() {
    // Update and timers only; actions stay.
    scheduler().unscheduleUpdate(this);
    scheduler().unscheduleAllForTargetTimers(this);
}

void Node::pause() {
    // Sets this node's own flag only; the children's flags stay as they are.
    paused_ = true;
}
void Node::resume() {
    paused_ = false;
}

void Node::visibleSizeChanged(Size before, Size now) {
    // A copy: a node may add or drop children while it lays itself out.
    const std::vector<RefPtr<Node>> children = children_;
    for (const auto& child : children) child->visibleSizeChanged(before, now);
}

void Node::onEnter() {
    running_ = true;
    // Indexing with the size read again each turn stays valid when a hook makes children_ grow,
    // where an iterator could dangle.
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->onEnter();
}

void Node::onExit() {
    running_ = false;
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->onExit();
}

void Node::cleanup() {
    scheduler().unscheduleAllForTarget(this);
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->cleanup();
}

Cover Node::cover(const Renderer&, const Affine&, std::uint8_t) const {
    // Compares the exact type, so a class derived from these gets the default answer unless it
    // overrides this: it may draw something the plain containers do not.
    const std::type_info& type = typeid(*this);
    if (type == typeid(Node) || type == typeid(Scene) || type == typeid(Layer))
        return {Cover::Kind::Nothing, {}};
    return {};
}

// Carried through the whole walk by reference. lastSolid means something only while lastWasSolid
// is true.
struct Node::CoverSearch {
    const Node* cover = nullptr;
    bool overFill = false;
    Color3B fill;
    bool lastWasSolid = false;  // the last node that draws was a full-screen fill
    Color3B lastSolid;
};

void Node::findCover(const Renderer& renderer, const Affine& parent, std::uint8_t parentOpacity,
                     CoverSearch& search) {
    // The same walk as visit(): same order, transforms and opacities.
    if (!visible_) return;
    sortChildrenIfNeeded();
    const Affine world = parent * nodeToParentTransform();
    // Multiplies two opacities with rounding: 128 under 128 gives (16384 + 127) / 255 = 64, and a
    // parent at 255 leaves 200 at 200.
    const std::uint8_t shown = std::uint8_t((unsigned(opacity_) * parentOpacity + 127) / 255);
    // Without cascading, children start again from 255, which drops the opacity of the ancestors
    // as well as this node's.
    const std::uint8_t passDown = cascadeOpacity_ ? shown : 255;
    std::size_t i = 0;
    for (; i < children_.size() && children_[i]->localZOrder_ < 0; ++i) {
        children_[i]->findCover(renderer, world, passDown, search);
    }
    // The walk goes on after a cover is found, and a later one replaces it: the last cover in
    // drawing order hides the most.
    const Cover own = cover(renderer, world, shown);
    switch (own.kind) {
        // A node that draws nothing leaves lastWasSolid alone, so a plain container between a fill
        // and the picture over it does not part them.
        case Cover::Kind::Nothing:
            break;
        case Cover::Kind::Some:
            search.lastWasSolid = false;
            break;
        case Cover::Kind::Opaque:
        case Cover::Kind::Solid:
            search.cover = this;
            search.overFill = false;
            search.lastWasSolid = own.kind == Cover::Kind::Solid;
            search.lastSolid = own.colour;
            break;
        case Cover::Kind::OverFill:
            // Counts as a cover only directly over a solid fill: the fill can then be skipped,
            // because its colour is kept here and handed to the renderer as the backdrop.
            if (search.lastWasSolid) {
                search.cover = this;
                search.overFill = true;
                search.fill = search.lastSolid;
            }
            search.lastWasSolid = false;
            break;
    }
    for (; i < children_.size(); ++i) children_[i]->findCover(renderer, world, passDown, search);
}

void Node::visitScreen(Renderer& renderer, Color4B clearColour, bool leaveOutHidden) {
    pass = {};
    if (leaveOutHidden) {
        CoverSearch search;
        findCover(renderer, Affine::identity(), 255, search);
        pass = {search.cover, search.cover != nullptr, search.overFill, search.fill};
    }
    // Whatever covers the screen replaces every pixel: clearing first would change none.
    if (!pass.skipping) renderer.clear(clearColour);
    visit(renderer);
    pass = {};
}

void Node::visit(Renderer& renderer, const Affine& parent, std::uint8_t parentOpacity) {
    if (!visible_) return;
    if (parent_ == nullptr) drawCounter = 0;
    sortChildrenIfNeeded();
    const Affine world = parent * nodeToParentTransform();
    const std::uint8_t shown = std::uint8_t((unsigned(opacity_) * parentOpacity + 127) / 255);
    const std::uint8_t passDown = cascadeOpacity_ ? shown : 255;
    std::size_t i = 0;
    for (; i < children_.size() && children_[i]->localZOrder_ < 0; ++i) {
        children_[i]->visit(renderer, world, passDown);
    }
    // Counted even for a node that is skipped or belongs to the other part, because the number is
    // its index in pass.parts.
    drawOrder_ = drawCounter++;
    const bool inPart =
        !pass.parts || (drawOrder_ < pass.parts->size() && (*pass.parts)[drawOrder_] == pass.part);
    if (!pass.skipping) {
        if (inPart) draw(renderer, world, shown);
    } else if (this == pass.cover) {
        // Skipping ends here even when the cover itself is not in this part, so that later nodes
        // still get their turn.
        pass.skipping = false;
        if (inPart) {
            // Set around this one draw only, so that nodes drawn after the cover are not composed
            // onto the fill.
            if (pass.overFill) renderer.setBackdrop(&pass.fill);
            draw(renderer, world, shown);
            if (pass.overFill) renderer.setBackdrop(nullptr);
        }
    }
    for (; i < children_.size(); ++i) children_[i]->visit(renderer, world, passDown);
}

bool Node::stillKey(std::uint64_t& key) const {
    const std::type_info& type = typeid(*this);
    // A key of 0 with a true result means the node is known to draw nothing; collectStill reads it
    // that way. An override that draws must therefore give a key other than 0.
    key = 0;
    return type == typeid(Node) || type == typeid(Scene) || type == typeid(Layer);
}

void Node::collectStill(std::vector<StillNode>& out, const Renderer* coverFor, ScreenCover& cover) {
    cover = {};
    if (coverFor) {
        CoverSearch search;
        findCover(*coverFor, Affine::identity(), 255, search);
        cover = {search.cover, search.overFill, search.fill};
    }
    collectStill(Affine::identity(), 255, out);
}

void Node::collectStill(const Affine& parent, std::uint8_t parentOpacity, std::vector<StillNode>& out) {
    // The same walk as visit(): same order, transforms and opacities.
    if (!visible_) return;
    sortChildrenIfNeeded();
    const Affine world = parent * nodeToParentTransform();
    const std::uint8_t shown = std::uint8_t((unsigned(opacity_) * parentOpacity + 127) / 255);
    const std::uint8_t passDown = cascadeOpacity_ ? shown : 255;
    std::size_t i = 0;
    for (; i < children_.size() && children_[i]->localZOrder_ < 0; ++i) {
        children_[i]->collectStill(world, passDown, out);
    }
    StillNode entry;
    entry.node = this;
    std::uint64_t key = 0;
    entry.known = stillKey(key);
    entry.draws = !entry.known || key != 0;
    if (entry.known) {
        // The world transform and the shown opacity carry the ancestors' changes, so moving or
        // fading a parent also changes the signatures of the children it affects, though nothing
        // was set on them.
        std::uint64_t h = 14695981039346656037ull;
        h = mix(h, world);
        h = mix(h, shown);
        h = mix(h, color_);
        h = mix(h, contentSize_);
        entry.signature = mix(h, key);
        // Where it draws: its box in the scene's units.
        const Vec2 corners[4] = {world.apply({0, 0}), world.apply({contentSize_.width, 0}),
                                 world.apply({0, contentSize_.height}),
                                 world.apply({contentSize_.width, contentSize_.height})};
        float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
        for (const Vec2& c : corners) {
            x0 = std::fmin(x0, c.x), x1 = std::fmax(x1, c.x), y0 = std::fmin(y0, c.y),
            y1 = std::fmax(y1, c.y);
        }
        entry.box = {x0, y0, x1 - x0, y1 - y0};
        entry.opaque = opaqueBox(world, shown);
    } else {
        constexpr float kFar = 1e9f;  // may draw anywhere
        // Spans -1e9 to 1e9 both ways, so an overlap test with a box of ordinary scene coordinates
        // succeeds.
        entry.box = {-kFar, -kFar, 2 * kFar, 2 * kFar};
    }
    // Must stay between the two child loops and run once per visible node: the entry's index then
    // equals the drawOrder_ visit() gives the node, which is how the parts list finds it.
    out.push_back(entry);
    for (; i < children_.size(); ++i) children_[i]->collectStill(world, passDown, out);
}

void Node::visitPart(Renderer& renderer, const std::vector<std::uint8_t>& parts, std::uint8_t part,
                     const ScreenCover& cover) {
    pass = {};
    pass.cover = cover.node;
    // Only with a cover: without a node to end it, skipping would last for the whole walk and
    // nothing would be drawn.
    pass.skipping = cover.node != nullptr;
    pass.overFill = cover.overFill;
    pass.fill = cover.fill;
    pass.parts = &parts;
    pass.part = part;
    visit(renderer);
    // Also drops the pointer to the caller's parts list, which may not live longer than this call.
    pass = {};
}

void Node::orderForInput() {
    if (parent_ == nullptr) drawCounter = 0;
    // A hidden node and its subtree are not numbered and keep the drawOrder_ they had before.
    if (!visible_) return;
    sortChildrenIfNeeded();
    std::size_t i = 0;
    for (; i < children_.size() && children_[i]->localZOrder_ < 0; ++i) children_[i]->orderForInput();
    drawOrder_ = drawCounter++;
    for (; i < children_.size(); ++i) children_[i]->orderForInput();
}

}  // namespace ct
