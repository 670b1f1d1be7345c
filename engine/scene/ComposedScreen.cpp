#include "engine/scene/ComposedScreen.h"

#include <algorithm>

#include "engine/app/Director.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"

namespace ct {

ComposedScreen::ComposedScreen() = default;
ComposedScreen::~ComposedScreen() = default;

void ComposedScreen::draw(Node& root, Renderer& renderer, Color4B clearColour, bool leaveOutHidden) {
    now_.clear();
    const Node* cover = nullptr;
    root.collectStill(now_, leaveOutHidden ? &renderer : nullptr, cover);
    const auto n = std::uint32_t(now_.size());
    // What lies under the cover is never drawn: only what is drawn from it on must stay.
    std::uint32_t start = 0;
    if (cover) {
        while (start < n && now_[start].node != cover) ++start;
        if (start == n) start = 0;
    }
    std::uint32_t stable = start;
    while (stable < n && now_[stable].known && stable < last_.size() && last_[stable] == now_[stable]) ++stable;
    stableFrames_ = stable == lastStable_ ? stableFrames_ + 1 : 0;
    lastStable_ = stable;
    std::swap(now_, last_);  // last_ now holds this frame

    const Size pixels = renderer.screenPixels();
    auto keptStillShows = [&] {
        if (!picture_ || keptEnd_ == 0 || keptFor_ != pixels || keptStart_ != start || keptEnd_ > stable)
            return false;
        return std::equal(kept_.begin(), kept_.end(), last_.begin() + start);
    };
    bool usable = keptStillShows();
    // A longer part, or the first: drawn into the picture once it has settled. Worth it only
    // when more than the cover alone is kept.
    if (stableFrames_ >= kSettleFrames && stable > start + 1 && (!usable || stable > keptEnd_)) {
        const int pw = int(pixels.width), ph = int(pixels.height);
        if (!picture_ || picture_->width() != pw || picture_->height() != ph) {
            picture_ = Texture::createTarget(pw, ph);
        }
        if (picture_) {
            renderer.pushTarget(picture_.get(), Director::instance().winSize().height);
            renderer.clear(clearColour);
            root.visitPart(renderer, 0, stable);
            renderer.popTarget();
            keptFor_ = pixels;
            keptStart_ = start;
            keptEnd_ = stable;
            kept_.assign(last_.begin() + start, last_.begin() + stable);
            ++compositions_;
            usable = true;
        }
    }
    if (!usable) {
        root.visitScreen(renderer, clearColour, leaveOutHidden);
        return;
    }
    renderer.copyPixels(*picture_, 0, 0, 255, true);
    root.visitPart(renderer, keptEnd_, UINT32_MAX);
}

}  // namespace ct
