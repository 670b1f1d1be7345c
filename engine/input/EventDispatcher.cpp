/*
 * Delivers touches, keys and zooms to listeners bound to scene nodes. touchBegan() looks for one
 * claimant, which then gets the moves and the end or cancellation through withClaimant(); keys and
 * zooms go to each enabled listener whose node hears() them. Removal marks an entry dead, and
 * compact() erases it once dispatching_ is back to 0, so callbacks may remove listeners in
 * mid-delivery. active_ holds the touch being followed; without it, moves and ends are ignored.
 */
#include "engine/input/EventDispatcher.h"

#include <algorithm>

#include "engine/app/Director.h"
#include "engine/scene/Node.h"

namespace ct {

bool EventDispatcher::hears(const Node* node) {
    // Pausing is the node's own (as for its actions and call-backs); being hidden is not:
    // what is not on screen cannot be touched, so a hidden ancestor silences it too.
    if (!node || !node->isRunning() || node->isPaused()) return false;
    for (const Node* n = node; n; n = n->parent()) {
        if (!n->isVisible()) return false;
    }
    return true;
}

// The dispatcher owns the listener; the returned pointer serves to change it or to remove it. It
// stays valid when the vector grows, because the listener has its own allocation.
TouchListener* EventDispatcher::addTouchListener(Node* node, TouchListener listener) {
    touchListeners_.push_back(
        std::make_unique<TouchEntry>(TouchEntry{node, std::make_unique<TouchListener>(std::move(listener))}));
    return touchListeners_.back()->listener.get();
}

KeyListener* EventDispatcher::addKeyListener(Node* node, KeyListener listener) {
    keyListeners_.push_back({node, std::make_unique<KeyListener>(std::move(listener))});
    return keyListeners_.back().listener.get();
}

void EventDispatcher::removeListener(const TouchListener* listener) {
    for (auto& e : touchListeners_) {
        if (e->listener.get() == listener) e->dead = true;
    }
    // The touch itself stays active without a claimant: its moves reach no listener, and other
    // fingers are still ignored until it ends or is cancelled.
    if (active_ && active_->claimedBy == listener) active_->claimedBy = nullptr;
    compact();
}

void EventDispatcher::removeListener(const KeyListener* listener) {
    for (auto& e : keyListeners_) {
        if (e.listener.get() == listener) e.dead = true;
    }
    compact();
}

// Has to run before the node is destroyed, since entries keep a raw pointer that hears() and the
// draw-order sort read through.
void EventDispatcher::removeListenersForNode(const Node* node) {
    for (auto& e : touchListeners_) {
        if (e->node == node) {
            e->dead = true;
            if (active_ && active_->claimedBy == e->listener.get()) active_->claimedBy = nullptr;
        }
    }
    for (auto& e : keyListeners_) {
        if (e.node == node) e.dead = true;
    }
    compact();
}

void EventDispatcher::compact() {
    // Erasing during a delivery would destroy a callback that may be running and shift the indices
    // of the loops. A depth count, not a flag, because a callback can start another delivery.
    if (dispatching_ > 0) return;
    std::erase_if(touchListeners_, [](const std::unique_ptr<TouchEntry>& e) { return e->dead; });
    std::erase_if(keyListeners_, [](const KeyEntry& e) { return e.dead; });
}

void EventDispatcher::touchBegan(int id, Vec2 location) {
    if (active_) return;  // one touch at a time
    if (touchObserver) touchObserver(TouchPhase::Began, location);
    Director::instance().refreshInputOrder();
    active_ = ActiveTouch{{id, location, location, location}, nullptr};
    ++dispatching_;
    // Candidates are gathered before any callback runs, so a listener added by one of them does
    // not take part in this touch's claim.
    scratch_.clear();
    for (auto& e : touchListeners_) {
        if (!e->dead && e->listener->enabled && e->listener->onTouchBegan && hears(e->node)) {
            scratch_.push_back(e.get());
        }
    }
    // Top-most drawn first; equal order (same node) keeps the order of registration.
    std::stable_sort(scratch_.begin(), scratch_.end(), [](const TouchEntry* a, const TouchEntry* b) {
        return a->node->lastDrawOrder() > b->node->lastDrawOrder();
    });
    for (std::size_t i = 0; i < scratch_.size(); ++i) {
        TouchEntry* e = scratch_[i];
        // An earlier callback in this loop may have removed the entry; it is still allocated, as
        // compact() waits.
        if (e->dead) continue;
        if (e->listener->onTouchBegan(active_->touch)) {
            if (active_) active_->claimedBy = e->listener.get();
            break;
        }
    }
    --dispatching_;
    compact();
    // With no claimant the touch is dropped at once, so the next finger down can begin a new one.
    if (active_ && !active_->claimedBy) active_.reset();
}

template <class F>
void EventDispatcher::withClaimant(F&& f) {
    if (!active_ || !active_->claimedBy) return;
    ++dispatching_;
    f(*active_->claimedBy);
    --dispatching_;
    compact();
}

void EventDispatcher::touchMoved(int id, Vec2 location) {
    if (!active_ || active_->touch.id != id) return;
    if (touchObserver) touchObserver(TouchPhase::Moved, location);
    active_->touch.previousLocation = active_->touch.location;
    active_->touch.location = location;
    withClaimant([&](TouchListener& l) {
        if (l.onTouchMoved) l.onTouchMoved(active_->touch);
    });
}

void EventDispatcher::touchEnded(int id, Vec2 location) {
    if (!active_ || active_->touch.id != id) return;
    if (touchObserver) touchObserver(TouchPhase::Ended, location);
    active_->touch.previousLocation = active_->touch.location;
    active_->touch.location = location;
    // A copy, because the callback may cancel the touch and so reset active_ while it still uses
    // its argument.
    const Touch touch = active_->touch;
    withClaimant([&](TouchListener& l) {
        if (l.onTouchEnded) l.onTouchEnded(touch);
    });
    active_.reset();
}

void EventDispatcher::touchCancelled() {
    if (!active_) return;
    const Touch touch = active_->touch;
    withClaimant([&](TouchListener& l) {
        if (l.onTouchCancelled) l.onTouchCancelled(touch);
    });
    active_.reset();
}

void EventDispatcher::keyPressed(KeyCode key) {
    ++dispatching_;
    // The count is fixed up front: listeners added by a callback go to the end and first hear the
    // next key. Removed ones keep their place until compact(), so the indices hold.
    const std::size_t count = keyListeners_.size();
    for (std::size_t i = 0; i < count; ++i) {
        auto& e = keyListeners_[i];
        if (!e.dead && e.listener->enabled && e.listener->onKeyPressed && hears(e.node))
            e.listener->onKeyPressed(key);
    }
    --dispatching_;
    compact();
}

void EventDispatcher::zoom(float factor, Vec2 about) {
    // Written as !(factor > 0) so that NaN is refused along with zero and negative factors; a
    // factor of 1 changes nothing.
    if (!(factor > 0) || factor == 1) return;
    if (zoomObserver) zoomObserver(factor, about);
    ++dispatching_;
    const std::size_t count = touchListeners_.size();
    for (std::size_t i = 0; i < count; ++i) {
        TouchEntry& e = *touchListeners_[i];
        if (!e.dead && e.listener->enabled && e.listener->onZoom && hears(e.node))
            e.listener->onZoom(factor, about);
    }
    --dispatching_;
    compact();
}

void EventDispatcher::keyReleased(KeyCode key) {
    if (keyReleaseObserver) keyReleaseObserver(key);
    ++dispatching_;
    const std::size_t count = keyListeners_.size();
    for (std::size_t i = 0; i < count; ++i) {
        auto& e = keyListeners_[i];
        if (!e.dead && e.listener->enabled && e.listener->onKeyReleased && hears(e.node)) {
            e.listener->onKeyReleased(key);
        }
    }
    --dispatching_;
    compact();
}

}  // namespace ct
