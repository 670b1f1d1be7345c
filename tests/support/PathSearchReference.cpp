/*
 * Runs an A* search over the map's grid, starting at the target's cell and ending at the actor's,
 * so parent links lead from the actor towards the target. findBestWay takes the cheapest open
 * node, closes it and opens or improves its neighbours until the goal or an empty choice stops the
 * loop. The open and closed flags live in the shared map nodes and must be clear when a search
 * begins.
 */
#include "tests/support/PathSearchReference.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>

#include "engine/core/Log.h"

float PathSearchReference::getGValue(const AstarNode* n, const AstarNode* from) {
    if (n->tile.x == from->tile.x || n->tile.y == from->tile.y) return from->g + 10;
    return from->g + 14;
}

// Diagonal steps cover the shorter distance and straight ones the rest: dx = 5, dy = 2 gives 14 *
// 2 + 10 * 3 = 58.
void PathSearchReference::setHValue(AstarNode* n, const AstarNode* goal) {
    const int dx = static_cast<int>(std::fabs(n->tile.x - goal->tile.x));
    const int dy = static_cast<int>(std::fabs(n->tile.y - goal->tile.y));
    n->h = static_cast<float>(14 * std::min(dx, dy) + 10 * (std::max(dx, dy) - std::min(dx, dy)));
}

AstarNode* PathSearchReference::getBestFValue(PathSearchState& state, std::vector<AstarNode*> candidates) {
    AstarNode* best = nullptr;
    std::size_t bestIndex = 0;
    float bestF = pathsearch::kCostBound;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        // The strict comparison keeps the earliest of equal nodes, which decides between paths of
        // equal cost.
        if (candidates[i]->f < bestF) {
            best = candidates[i];
            bestIndex = i;
            bestF = best->f;
        }
    }
    // The index was found in candidates, so both lists must have the same order.
    if (best) state.openList.erase(state.openList.begin() + std::ptrdiff_t(bestIndex));
    return best;
}

void PathSearchReference::findBestWay(PathSearchState& state, ct::Vec2 target, ct::Vec2 actorPoint) {
    AstarNode* start = pathsearch::nodeAt(map_, target);
    state.openList.clear();
    state.closedList.clear();
    state.path.clear();
    state.currentNode = nullptr;
    state.goalNode = pathsearch::nodeAt(map_, actorPoint);
    if (!start || !state.goalNode) {
        ct::logf("VELL path search: %s (%g, %g) lies outside the %dx%d grid", start ? "actor" : "target",
                 start ? actorPoint.x : target.x, start ? actorPoint.y : target.y, map_.width, map_.height);
        state.goalNode = nullptr;
        return;
    }

    start->parent = nullptr;
    start->g = 0;
    start->f = 0;
    start->h = 0;
    state.openList.push_back(start);

    for (;;) {
        state.currentNode = getBestFValue(state, state.openList);
        AstarNode* current = state.currentNode;
        if (!current || current == state.goalNode) break;
        current->open = false;
        current->closed = true;
        state.closedList.push_back(current);
        for (AstarNode* n : current->neighbours) {
            float c = getGValue(n, current);
            for (const AstarNode* m : n->neighbours) {
                if (m->kind == 1) {
                    // One neighbour of kind 1 doubles the whole cost so far, not just this step:
                    // from g = 20, a straight step costs 30 and becomes 60. Further such
                    // neighbours add nothing.
                    c = c + c;
                    break;
                }
            }
            if (n->closed || n->kind == 1) continue;
            if (!n->open) {
                n->parent = current;
                setHValue(n, state.goalNode);
                n->g = c;
                n->f = c + n->h;
                state.openList.push_back(n);
                n->open = true;
            } else if (c < n->g) {
                // The node keeps its place in the open list; each pick scans the full list, so
                // nothing needs sorting again.
                n->g = c;
                n->f = c + n->h;
                n->parent = current;
            }
        }
    }

    for (auto& column : map_.grid) {
        for (AstarNode* node : column) {
            node->open = false;
            node->closed = false;
        }
    }

    const std::size_t cellCount = std::size_t(map_.width) * std::size_t(map_.height);
    pathsearch::buildPath(state.path, state.goalNode, start, cellCount);
}
