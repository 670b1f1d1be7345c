/*
 * Builds the reusable segments on one shared dot layer; each segment reports its changes to the
 * layer it was created on, so create replaces both together.
 */
#include "Classes/route/MarkerPool.h"

#include "Classes/level/TiledMap.h"

void MarkerPool::create(ct::Node* layer, ct::Rect area) {
    if (dots_) dots_->removeFromParent();
    segments_.clear();
    dots_ = PathDots::create(area);
    if (layer) layer->addChild(dots_, 0, PngPath::kDotTag);
    segments_.reserve(kSegments);
    for (int i = 0; i < kSegments; ++i) {
        segments_.push_back(std::make_unique<PngPath>());
        segments_.back()->create(*dots_);
    }
}

ct::Rect MarkerPool::roomArea(const TiledMap& map) {
    const float tile = float(map.tileSize);
    const float half = float(map.tileSize / 2);  // NOLINT(bugprone-integer-division): whole-number half tile
    // An odd tile size rounds the half down: size 65 and width 10 give x from -32 to 618.
    return {-half, -half, float(map.width) * tile, float(map.height) * tile};
}

void MarkerPool::cleanAll() {
    for (auto& segment : segments_) segment->clean();
}
