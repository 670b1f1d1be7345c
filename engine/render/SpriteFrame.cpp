#include "engine/render/SpriteFrame.h"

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
        uprightTried_ = true;
        // Made when the sheet was decoded; otherwise read back from it now.
        if (rotated_ && texture_->ready()) upright_.reset(texture_->uprightRegion(rect_));
        if (!upright_) upright_ = texture_->regionCopy(rect_, rotated_);
    }
    return upright_.get();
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
    animation->loops_ = loops == 0 ? 1 : loops;
    return animation;
}

}  // namespace ct
