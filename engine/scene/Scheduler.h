#pragma once
// Per-frame and timed call-backs. Each frame runs, in this order: the update call-backs
// (by priority, then by order of scheduling), the timed call-backs (by order of
// scheduling), then the actions. Entries of paused or off-stage nodes wait.
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/actions/ActionManager.h"

namespace ct {

class Node;

class Scheduler {
  public:
    static constexpr unsigned kRepeatForever = std::numeric_limits<unsigned>::max();

    void scheduleUpdate(Node* target, int priority);
    void unscheduleUpdate(Node* target);
    // Calls `callback` every `interval` seconds (0 = every frame) after `delay`, `repeat`
    // more times after the first (kRepeatForever to keep going). A key already scheduled
    // for the target is replaced.
    void schedule(std::function<void(float)> callback, Node* target, float interval, unsigned repeat,
                  float delay, const std::string& key);
    void unschedule(const std::string& key, Node* target);
    bool isScheduled(const std::string& key, const Node* target) const;
    // Update call-back, timers and actions of the target.
    void unscheduleAllForTarget(Node* target);
    void unscheduleAllForTargetTimers(Node* target);

    void update(float dt);
    ActionManager& actionManager() { return actions_; }

  private:
    struct UpdateEntry {
        Node* target;
        int priority;
        std::uint64_t order;
        bool dead;
    };
    struct Timer {
        Node* target;
        std::string key;
        std::shared_ptr<const std::function<void(float)>> callback;
        double interval;
        double delay;
        double elapsed;
        unsigned remaining;  // calls left after the next one; kRepeatForever = endless
        bool waitingForDelay;
        bool dead;
    };
    static bool active(const Node* target);
    void compact();

    std::vector<UpdateEntry> updates_;
    std::vector<Timer> timers_;
    ActionManager actions_;
    std::uint64_t nextOrder_ = 0;
    bool updatesNeedSort_ = false;
    bool inUpdate_ = false;
};

}  // namespace ct
