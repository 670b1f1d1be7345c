#pragma once
// Runs every node's actions once per frame, in the order they were started. Removing an
// action (or all of a node's) stops it at once: its call-backs that had not run never run.
#include <vector>

#include "engine/core/Ref.h"

namespace ct {

class Action;
class Node;

class ActionManager {
  public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    void addAction(Action* action, Node* target);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    void removeActionByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    int numberOfRunningActions(const Node* target) const;

    void update(float dt);

  private:
    struct Entry {
        Node* target;
        RefPtr<Action> action;
        bool dead;
    };
    void kill(Entry& entry);

    std::vector<Entry> entries_;
    bool inUpdate_ = false;
    bool needsCompact_ = false;
};

}  // namespace ct
