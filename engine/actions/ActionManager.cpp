/*
 * Keeps one list of running actions for all nodes and steps it once per update. Removal only marks
 * an entry dead and stops its action; the entry itself is erased at the end of an update, so
 * call-backs can add or remove actions while the list is being walked.
 */
#include "engine/actions/ActionManager.h"

#include <algorithm>

#include "engine/actions/Action.h"
#include "engine/scene/Node.h"

namespace ct {

ActionManager::ActionManager() = default;
ActionManager::~ActionManager() = default;

void ActionManager::addAction(Action* action, Node* target) {
    if (!action || !target) return;
    entries_.push_back({target, RefPtr<Action>(action), false});
    action->startWithTarget(target);
}

void ActionManager::kill(Entry& entry) {
    if (entry.dead) return;
    // Marked before stopping, so a nested removal of the same entry returns early.
    entry.dead = true;
    needsCompact_ = true;
    if (entry.action->target()) entry.action->stop();
}

void ActionManager::removeAction(Action* action) {
    for (auto& entry : entries_) {
        if (entry.action.get() == action) kill(entry);
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    for (auto& entry : entries_) {
        if (entry.target == target) kill(entry);
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    for (auto& entry : entries_) {
        if (entry.target == target && !entry.dead && entry.action->tag() == tag) {
            kill(entry);
            return;
        }
    }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    for (const auto& entry : entries_) {
        if (entry.target == target && !entry.dead && entry.action->tag() == tag) return entry.action.get();
    }
    return nullptr;
}

int ActionManager::numberOfRunningActions(const Node* target) const {
    return int(std::count_if(entries_.begin(), entries_.end(),
                             [&](const Entry& e) { return e.target == target && !e.dead; }));
}

void ActionManager::update(float dt) {
    inUpdate_ = true;
    // Fixed at the start: actions added by call-backs go to the end and get their first step in
    // the next update.
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Checked before the target is touched, since a dead entry's node may be gone.
        if (entries_[i].dead) continue;
        Node* target = entries_[i].target;
        if (!target->isRunning() || target->isPaused()) continue;
        // Hold the action: its call-backs may start others and move the list.
        RefPtr<Action> action = entries_[i].action;
        action->step(dt);
        // The entry is looked up again by index because a call-back may have grown the vector and
        // moved its storage.
        if (!entries_[i].dead && action->isDone()) kill(entries_[i]);
    }
    inUpdate_ = false;
    if (needsCompact_) {
        std::erase_if(entries_, [](const Entry& e) { return e.dead; });
        needsCompact_ = false;
    }
}

}  // namespace ct
