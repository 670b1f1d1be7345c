/*
 * Builds frames and animations, and works out two costly facts about a frame at most once: its
 * upright copy and whether its region is opaque. Sprite asks for both while drawing, so each
 * answer is kept in the frame beside a flag that says it was already sought, and a failure is kept
 * too.
 */
#include "engine/render/SpriteFrame.h"

#include <SDL.h>

#include <cstdint>

#include "engine/render/Renderer.h"

namespace ct {

RefPtr<SpriteFrame> SpriteFrame::create(Texture* texture, Rect rect, bool rotated, Vec2 offset,
                                        Size originalSize) {
    RefPtr<SpriteFrame> frame(new SpriteFrame());
    frame->texture_.reset(texture);
    frame->rect_ = rect;
    frame->rotated_ = rotated;
    frame->offset_ = offset;
    frame->originalSize_ = originalSize;
    return frame;
}

Texture* SpriteFrame::uprightTexture() {
    if (!uprightTried_ && texture_) {
        // Set before trying, so a copy that cannot be made stays null and is not attempted again
        // at every draw.
        uprightTried_ = true;
        // Made when the sheet was decoded; otherwise read back from it now.
        if (rotated_ && texture_->ready()) upright_.reset(texture_->uprightRegion(rect_));
        if (!upright_) upright_ = texture_->regionCopy(rect_, rotated_);
    }
    return upright_.get();
}

bool SpriteFrame::opaque() {
    if (opaqueKnown_ || !texture_) return opaque_;
    // From here the answer is final: a drawing target, a missing renderer or a failed read leaves
    // it false for good.
    opaqueKnown_ = true;
    if (texture_->opaque()) return opaque_ = true;
    Renderer* renderer = Renderer::current();
    SDL_Surface* pixels = renderer && texture_->kind() == Texture::Kind::Static
                              ? renderer->readPixels(*texture_, rect_)
                              : nullptr;
    if (!pixels) return false;
    bool all = true;
    for (int y = 0; all && y < pixels->h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            static_cast<const std::uint8_t*>(pixels->pixels) + y * pixels->pitch);
        // Alpha is the top byte of an ARGB pixel, so 0xff102030 passes and 0x80102030 ends both
        // loops.
        for (int x = 0; all && x < pixels->w; ++x) all = (row[x] >> 24) == 0xff;
    }
    SDL_FreeSurface(pixels);
    return opaque_ = all;
}

RefPtr<SpriteFrame> SpriteFrame::create(Texture* texture) {
    const Size size = texture ? texture->contentSize() : Size{};
    return create(texture, {0, 0, size.width, size.height}, false, {}, size);
}

RefPtr<Animation> Animation::create(std::vector<RefPtr<SpriteFrame>> frames, float delayPerUnit,
                                    unsigned loops) {
    RefPtr<Animation> animation(new Animation());
    animation->frames_ = std::move(frames);
    animation->delay_ = delayPerUnit;
    // Zero would make duration() zero, so at least one pass is kept.
    animation->loops_ = loops == 0 ? 1 : loops;
    return animation;
}

}  // namespace ct
