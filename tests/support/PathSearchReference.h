#pragma once
// The cats' path search written step by step as first designed: an open list scanned from
// front to back and the whole grid's flags cleared after every search. Too slow for the game
// on big grids; kept because its results define what PathSearch must produce, and tests and
// benchmarks compare the two.
#include <vector>

#include "Classes/search/PathSearch.h"

class PathSearchReference {
  public:
    explicit PathSearchReference(TiledMap& map) : map_(map) {}

    // Searches from the cell of target to the cell of actorPoint (scene units); see PathSearch.
    void findBestWay(PathSearchState& state, ct::Vec2 target, ct::Vec2 actorPoint);

    // Cost of reaching n through from: from's g + 10 along a row or column, + 14 across.
    static float getGValue(const AstarNode* n, const AstarNode* from);
    // Octile estimate from n to goal, stored in n's h.
    static void setHValue(AstarNode* n, const AstarNode* goal);
    // Takes the first node of lowest f under the cost bound out of state.openList; null when
    // none qualifies. Scans candidates, a copy of the open list taken before the call.
    static AstarNode* getBestFValue(PathSearchState& state, std::vector<AstarNode*> candidates);

  private:
    TiledMap& map_;
};
