/*
 * Runs one frame's work in a fixed order: per-frame updates by priority, then keyed timers, then
 * actions. Cancelling only marks an entry dead; it is skipped from then on and swept after the
 * timers, so positions in the lists hold while call-backs schedule and cancel. Targets that are
 * paused or outside the running scene are passed over, and their timers gather no time meanwhile.
 */
#include "engine/scene/Scheduler.h"

#include <algorithm>

#include "engine/scene/Node.h"

namespace ct {

bool Scheduler::active(const Node* target) {
    return target->isRunning() && !target->isPaused();
}

void Scheduler::scheduleUpdate(Node* target, int priority) {
    for (auto& entry : updates_) {
        if (entry.target == target && !entry.dead) {
            // The entry keeps its order number, which decides between equal priorities.
            entry.priority = priority;
            updatesNeedSort_ = true;
            return;
        }
    }
    updates_.push_back({target, priority, nextOrder_++, false});
    updatesNeedSort_ = true;
}

void Scheduler::unscheduleUpdate(Node* target) {
    for (auto& entry : updates_) {
        if (entry.target == target) entry.dead = true;
    }
}

// Scheduling a key again for the same target replaces its earlier timer. `repeat` counts the calls
// after the first: interval 1, delay 0.5 and repeat 2 fire at about 0.5, 1.5 and 2.5 s. Without a
// delay the first call waits one interval.
void Scheduler::schedule(std::function<void(float)> callback, Node* target, float interval, unsigned repeat,
                         float delay, const std::string& key) {
    unschedule(key, target);
    timers_.push_back({target, key, std::make_shared<const std::function<void(float)>>(std::move(callback)),
                       static_cast<double>(interval), static_cast<double>(delay), 0.0, repeat, delay > 0,
                       false});
}

void Scheduler::unschedule(const std::string& key, Node* target) {
    for (auto& timer : timers_) {
        if (timer.target == target && timer.key == key) timer.dead = true;
    }
}

bool Scheduler::isScheduled(const std::string& key, const Node* target) const {
    return std::any_of(timers_.begin(), timers_.end(),
                       [&](const Timer& t) { return !t.dead && t.target == target && t.key == key; });
}

void Scheduler::unscheduleAllForTargetTimers(Node* target) {
    for (auto& timer : timers_) {
        if (timer.target == target) timer.dead = true;
    }
}

void Scheduler::unscheduleAllForTarget(Node* target) {
    unscheduleUpdate(target);
    unscheduleAllForTargetTimers(target);
    actions_.removeAllActionsFromTarget(target);
}

void Scheduler::update(float dt) {
    inUpdate_ = true;
    if (updatesNeedSort_) {
        compact();
        // Insertion sort: stable, no allocation, and the list is nearly sorted.
        for (std::size_t i = 1; i < updates_.size(); ++i) {
            UpdateEntry entry = updates_[i];
            std::size_t j = i;
            auto before = [](const UpdateEntry& a, const UpdateEntry& b) {
                return a.priority != b.priority ? a.priority < b.priority : a.order < b.order;
            };
            while (j > 0 && before(entry, updates_[j - 1])) {
                updates_[j] = updates_[j - 1];
                --j;
            }
            updates_[j] = entry;
        }
        updatesNeedSort_ = false;
    }
    // Entries added during an update lie past this count and wait for the next frame. The loop
    // indexes because adding may move the vector.
    const std::size_t updateCount = updates_.size();
    for (std::size_t i = 0; i < updateCount; ++i) {
        if (updates_[i].dead || !active(updates_[i].target)) continue;
        updates_[i].target->update(dt);
    }

    const std::size_t timerCount = timers_.size();
    for (std::size_t i = 0; i < timerCount; ++i) {
        if (timers_[i].dead || !active(timers_[i].target)) continue;
        timers_[i].elapsed += double(dt);
        // Fires at most once per frame; a tiny tolerance keeps n frames of 1/60 s equal to n/60 s.
        const double due = timers_[i].waitingForDelay ? timers_[i].delay : timers_[i].interval;
        if (timers_[i].elapsed + 1e-6 < due) continue;
        const float elapsed = float(timers_[i].elapsed);
        // Overshoot carries over: an interval of 0.5 reached at 0.52 hands 0.52 to the call-back
        // and keeps 0.02. The clamp covers firing slightly early within the tolerance.
        timers_[i].elapsed = std::max(0.0, timers_[i].elapsed - due);
        timers_[i].waitingForDelay = false;
        bool last = false;
        if (timers_[i].remaining == 0) {
            last = true;
        } else if (timers_[i].remaining != kRepeatForever) {
            --timers_[i].remaining;
        }
        // Keep the call-back alive: it may schedule more timers and move the vector.
        const auto callback = timers_[i].callback;
        // Marked before the call, so the last call-back can schedule the same key afresh without
        // its new timer being killed.
        if (last) timers_[i].dead = true;
        (*callback)(elapsed);
    }
    inUpdate_ = false;
    compact();

    // Runs after the sweep, so timers cancelled by actions stay marked until a later one.
    actions_.update(dt);
}

void Scheduler::compact() {
    // Erasing during the walk would shift entries under the indices in update.
    if (inUpdate_) return;
    std::erase_if(updates_, [](const UpdateEntry& e) { return e.dead; });
    std::erase_if(timers_, [](const Timer& t) { return t.dead; });
}

}  // namespace ct
