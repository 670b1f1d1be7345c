#include "engine/scene/ComposedScreen.h"

#include <algorithm>
#include <cmath>

#include "engine/app/Director.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"

namespace ct {
namespace {

// A few pixels around a node's box: its picture may reach a little past it when placed.
constexpr float kMargin = 4;

// Whether `outer`, less the margin, holds all of `inner` and its margin.
bool holds(const Rect& outer, const Rect& inner) {
    return outer.origin.x + kMargin <= inner.origin.x - kMargin &&
           outer.origin.y + kMargin <= inner.origin.y - kMargin &&
           outer.origin.x + outer.size.width - kMargin >= inner.origin.x + inner.size.width + kMargin &&
           outer.origin.y + outer.size.height - kMargin >= inner.origin.y + inner.size.height + kMargin;
}

bool overlaps(const Rect& a, const Rect& b) {
    return a.origin.x < b.origin.x + b.size.width && b.origin.x < a.origin.x + a.size.width &&
           a.origin.y < b.origin.y + b.size.height && b.origin.y < a.origin.y + a.size.height;
}

}  // namespace

ComposedScreen::ComposedScreen() = default;
ComposedScreen::~ComposedScreen() = default;

void ComposedScreen::draw(Node& root, Renderer& renderer, Color4B clearColour, bool leaveOutHidden) {
    now_.clear();
    ScreenCover cover;
    root.collectStill(now_, leaveOutHidden ? &renderer : nullptr, cover);
    const std::size_t n = now_.size();
    // What lies under the cover is never drawn.
    std::size_t start = 0;
    if (cover.node) {
        while (start < n && now_[start].node != cover.node) ++start;
        if (start == n) start = 0;
    }
    sorted_.clear();
    for (const StillNode& e : now_) {
        if (e.known) sorted_.emplace_back(e.node, e.signature);
    }
    std::sort(sorted_.begin(), sorted_.end());

    // Which nodes go into the picture: those unchanged since the last frame that no node drawn
    // each frame before them overlaps.
    parts_.assign(n, kHidden);
    moving_.clear();
    bool everywhere = false;  // a node that cannot tell its drawing is drawn each frame: all after it too
    std::uint64_t plan = 14695981039346656037ull;
    int kept = 0;
    // Opaque pictures drawn later, from the last: what lies wholly under one is not drawn.
    covers_.clear();
    for (std::size_t i = n; i-- > start;) {
        if (now_[i].opaque) covers_.push_back(i);
    }
    auto hidden = [&](std::size_t i) {
        for (const std::size_t c : covers_) {
            if (c <= i) break;
            if (holds(now_[c].box, now_[i].box)) return true;
        }
        return false;
    };
    for (std::size_t i = start; i < n; ++i) {
        const StillNode& e = now_[i];
        if (e.known && e.draws && hidden(i)) continue;  // kHidden
        if (e.known && !e.draws) {
            parts_[i] = kKept;  // draws nothing: in either part
            continue;
        }
        const bool still = e.known && std::binary_search(sortedLast_.begin(), sortedLast_.end(),
                                                         std::pair{e.node, e.signature});
        bool hit = everywhere;
        for (std::size_t m = 0; !hit && m < moving_.size(); ++m) hit = overlaps(moving_[m], e.box);
        if (still && !hit) {
            parts_[i] = kKept;
            plan = (plan ^ std::uint64_t(reinterpret_cast<std::uintptr_t>(e.node))) * 1099511628211ull;
            plan = (plan ^ e.signature) * 1099511628211ull;
            ++kept;
            continue;
        }
        parts_[i] = kDrawn;
        if (!e.known) everywhere = true;
        moving_.push_back({e.box.origin.x - kMargin, e.box.origin.y - kMargin, e.box.size.width + 2 * kMargin,
                           e.box.size.height + 2 * kMargin});
    }
    std::swap(sorted_, sortedLast_);
    stableFrames_ = plan == lastPlan_ ? stableFrames_ + 1 : 0;
    lastPlan_ = plan;

    const Size pixels = renderer.screenPixels();
    bool usable = picture_ && keptFor_ == pixels && plan == keptPlan_ && keptNodes_ > 0;
    // Worth a picture when it holds more than the cover alone.
    if (!usable && stableFrames_ >= kSettleFrames && kept > 1) {
        const int pw = int(pixels.width), ph = int(pixels.height);
        if (!picture_ || picture_->width() != pw || picture_->height() != ph)
            picture_ = Texture::createTarget(pw, ph);
        if (picture_) {
            renderer.pushTarget(picture_.get(), Director::instance().winSize().height);
            renderer.clear(clearColour);
            root.visitPart(renderer, parts_, kKept, cover);
            renderer.popTarget();
            keptFor_ = pixels;
            keptPlan_ = plan;
            keptNodes_ = kept;
            ++compositions_;
            usable = true;
        }
    }
    if (!usable) {
        root.visitScreen(renderer, clearColour, leaveOutHidden);
        return;
    }
    renderer.copyPixels(*picture_, 0, 0, 255, true);
    root.visitPart(renderer, parts_, kDrawn, {});
}

}  // namespace ct
