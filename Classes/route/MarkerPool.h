#pragma once
// The mouse's 300 route segments, made once per level and reused in a ring, with the one
// cached layer all their dots are drawn on. The mouse owns one and takes its segments in
// turn as the player draws; nothing is made or freed while a route is drawn or walked.
#include <memory>
#include <vector>

#include "Classes/route/PathDots.h"
#include "Classes/route/PngPath.h"

class TiledMap;

class MarkerPool {
  public:
    static constexpr int kSegments = 300;

    // Makes the dot layer (tagged like a dot, so the game loop keeps it just above the room)
    // over `area` of `layer`, adds it to `layer`, and makes the 300 segments on it. A second
    // call drops the previous segments and their layer.
    void create(ct::Node* layer, ct::Rect area);
    // The room of a map in its layer's units: cell centres lie at column and row times the
    // tile size, so the room reaches half a tile beyond the outer centres.
    static ct::Rect roomArea(const TiledMap& map);

    int size() const { return int(segments_.size()); }
    PngPath* operator[](int index) { return segments_[std::size_t(index)].get(); }
    // Hides every dot of every segment.
    void cleanAll();
    PathDots* dots() const { return dots_.get(); }

  private:
    std::vector<std::unique_ptr<PngPath>> segments_;
    ct::RefPtr<PathDots> dots_;
};
