#pragma once
// Touch and key input, in design units. One touch at a time: while a touch is down,
// other fingers are ignored. A touch begins at the listeners from the top-most drawn node
// down; the first that claims it (onTouchBegan returns true) gets its moves and its end.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Geometry.h"

namespace ct {

class Node;

struct Touch {
    int id = 0;
    Vec2 location;          // now, design units
    Vec2 previousLocation;  // at the previous event
    Vec2 startLocation;     // where the touch began
};

enum class KeyCode { Unknown, Back, Left, Right, Up, Down, Enter, Space, F3, F11, F };

enum class TouchPhase { Began, Moved, Ended };

struct TouchListener {
    std::function<bool(const Touch&)> onTouchBegan;
    std::function<void(const Touch&)> onTouchMoved;
    std::function<void(const Touch&)> onTouchEnded;
    std::function<void(const Touch&)> onTouchCancelled;
    // A zoom by `factor` (above 1: closer) about the screen point `about`: the mouse wheel at
    // the pointer or two fingers pinching about their middle. Every listener that hears it
    // gets it; it claims nothing.
    std::function<void(float factor, Vec2 about)> onZoom;
    bool enabled = true;
};

struct KeyListener {
    std::function<void(KeyCode)> onKeyPressed;
    std::function<void(KeyCode)> onKeyReleased;
    bool enabled = true;
};

class EventDispatcher {
  public:
    // The listener lives as long as its node (or until removed) and hears events only
    // while the node is in the running scene, not paused itself (a paused parent does not
    // matter) and shown along with every ancestor (a hidden parent hides it from input).
    TouchListener* addTouchListener(Node* node, TouchListener listener);
    KeyListener* addKeyListener(Node* node, KeyListener listener);
    void removeListener(const TouchListener* listener);
    void removeListener(const KeyListener* listener);
    void removeListenersForNode(const Node* node);

    // Entry points for the backends and for tests.
    void touchBegan(int id, Vec2 location);
    void touchMoved(int id, Vec2 location);
    void touchEnded(int id, Vec2 location);
    void touchCancelled();
    void zoom(float factor, Vec2 about);
    void keyPressed(KeyCode key);
    void keyReleased(KeyCode key);
    bool touchActive() const { return active_.has_value(); }

    // See every touch event that is taken in (one touch at a time) and every key released,
    // before the listeners do: a run's recording.
    std::function<void(TouchPhase, Vec2)> touchObserver;
    std::function<void(KeyCode)> keyReleaseObserver;
    std::function<void(float, Vec2)> zoomObserver;

  private:
    struct TouchEntry {
        Node* node;
        std::unique_ptr<TouchListener> listener;
        bool dead = false;
    };
    struct KeyEntry {
        Node* node;
        std::unique_ptr<KeyListener> listener;
        bool dead = false;
    };
    struct ActiveTouch {
        Touch touch;
        TouchListener* claimedBy;
    };
    static bool hears(const Node* node);
    void compact();
    template <class F>
    void withClaimant(F&& f);

    std::vector<std::unique_ptr<TouchEntry>> touchListeners_;  // stable addresses for scratch_
    std::vector<KeyEntry> keyListeners_;
    std::vector<TouchEntry*> scratch_;
    std::optional<ActiveTouch> active_;
    int dispatching_ = 0;
};

}  // namespace ct
