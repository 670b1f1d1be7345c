#include "engine/render/Sprite.h"

#include <typeinfo>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/Label.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

namespace ct {

Sprite::Sprite() {
    setAnchorPoint({0.5f, 0.5f});
}

RefPtr<Sprite> Sprite::create() {
    return RefPtr<Sprite>(new Sprite());
}

RefPtr<Sprite> Sprite::create(const std::string& file) {
    RefPtr<Sprite> sprite = create();
    if (Texture* texture = TextureCache::instance().addImage(file)) {
        sprite->initWithTexture(texture, {0, 0, float(texture->width()), float(texture->height())});
    }
    return sprite;
}

RefPtr<Sprite> Sprite::createWithSpriteFrameName(const std::string& name) {
    return createWithSpriteFrame(SpriteFrameCache::instance().getSpriteFrameByName(name));
}

RefPtr<Sprite> Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    RefPtr<Sprite> sprite = create();
    sprite->setSpriteFrame(frame);
    return sprite;
}

RefPtr<Sprite> Sprite::createWithTexture(Texture* texture) {
    RefPtr<Sprite> sprite = create();
    if (texture) sprite->initWithTexture(texture, {0, 0, float(texture->width()), float(texture->height())});
    return sprite;
}

RefPtr<Sprite> Sprite::createWithTexture(Texture* texture, Rect rect) {
    RefPtr<Sprite> sprite = create();
    sprite->initWithTexture(texture, rect);
    return sprite;
}

bool Sprite::initWithTexture(Texture* texture, Rect rect) {
    if (!texture || !texture->valid()) {
        frame_ = nullptr;
        setContentSize({});
        return false;
    }
    setSpriteFrame(SpriteFrame::create(texture, rect, false, {}, rect.size).get());
    return true;
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    frame_.reset(frame);
    setContentSize(frame ? frame->originalSize() : Size{});
}

void Sprite::setSpriteFrame(const std::string& name) {
    if (SpriteFrame* frame = SpriteFrameCache::instance().getSpriteFrameByName(name)) setSpriteFrame(frame);
}

Affine Sprite::pictureTransform() const {
    const Size original = frame_->originalSize();
    const Size trimmed = frame_->trimmedSize();
    // Where the trimmed picture sits inside the original box (y up).
    const Vec2 origin{(original.width - trimmed.width) * 0.5f + frame_->offset().x,
                      (original.height - trimmed.height) * 0.5f + frame_->offset().y};
    Affine local = Affine::translation(origin.x, origin.y);
    if (flipX_) local = Affine{-1, 0, 0, 1, original.width, 0} * local;
    if (flipY_) local = Affine{1, 0, 0, -1, 0, original.height} * local;
    return local;
}

Cover Sprite::cover(const Renderer& renderer, const Affine& transform, std::uint8_t opacity) const {
    if (!frame_ || !frame_->texture() || !frame_->texture()->valid() || opacity == 0)
        return {Cover::Kind::Nothing, {}};
    if (flipX_ || flipY_ || frame_->rotated() || opacity != 255 || !(color() == Color3B{255, 255, 255}))
        return {};
    if (!renderer.coversScreen(frame_->trimmedSize(), transform * pictureTransform(), false)) return {};
    const Texture& texture = *frame_->texture();
    if (texture.opaque()) return {Cover::Kind::Opaque, {}};
    const Rect& r = frame_->rect();
    const bool whole = r.origin.x == 0 && r.origin.y == 0 && r.size.width == float(texture.width()) &&
                       r.size.height == float(texture.height());
    return whole ? Cover{Cover::Kind::OverFill, {}} : Cover{};
}

bool Sprite::stillKey(std::uint64_t& key) const {
    // Only sprites drawn as sprites draw (a text is a sprite of its own picture, made anew when
    // it changes); a drawing target's pixels change without the sprite knowing.
    const std::type_info& type = typeid(*this);
    if (type != typeid(Sprite) && type != typeid(Label)) return false;
    const Texture* texture = frame_ ? frame_->texture() : nullptr;
    if (texture && texture->kind() == Texture::Kind::Target) return false;
    const Rect r = frame_ ? frame_->rect() : Rect{};
    key = std::uint64_t(reinterpret_cast<std::uintptr_t>(frame_.get())) * 31 +
          std::uint64_t(reinterpret_cast<std::uintptr_t>(texture));
    key = key * 131 + std::uint64_t(r.origin.x) * 7 + std::uint64_t(r.origin.y) * 13 +
          std::uint64_t(flipX_) * 2 + std::uint64_t(flipY_);
    return true;
}

bool Sprite::opaqueBox(const Affine& transform, std::uint8_t opacity) const {
    if (!frame_ || !frame_->texture() || opacity != 255 || !(color() == Color3B{255, 255, 255})) return false;
    if (flipX_ || flipY_ || frame_->rotated() || !(frame_->originalSize() == frame_->trimmedSize()))
        return false;
    constexpr float kFlat = 1e-4f;
    if (std::fabs(transform.b) >= kFlat || std::fabs(transform.c) >= kFlat || transform.a <= 0 ||
        transform.d <= 0)
        return false;
    // Upright and untrimmed, it fills its box when its pixels do (looked at once per frame).
    return frame_->opaque();
}

void Sprite::draw(Renderer& renderer, const Affine& transform, std::uint8_t opacity) {
    if (!frame_ || !frame_->texture()) return;
    const Size trimmed = frame_->trimmedSize();
    const Affine local = pictureTransform();
    const Affine m = transform * local;
    const Texture& sheet = *frame_->texture();
    const Rect& r = frame_->rect();
    const bool whole = r.origin.x == 0 && r.origin.y == 0 && r.size.width == float(sheet.width()) &&
                       r.size.height == float(sheet.height());
    // Copied pixel for pixel: straight from the sheet.
    const bool plain = renderer.copiesPixelForPixel({r, frame_->rotated()}, trimmed, m);
    const bool modulated = opacity != 255 || !(color() == Color3B{255, 255, 255});
    if (frame_->rotated() || (!whole && (!plain || modulated))) {
        // Stored turned in its sheet, or shown mirrored, turned, scaled, faded or tinted: drawn
        // from the frame's own upright copy. The renderer turns or mirrors it through copies
        // made once, exactly on the pixel grid, instead of turning it at every draw; and a
        // picture of its own that is always scaled or faded keeps the renderer's copying set
        // up, where a sheet drawn both ways would set it up again (and allocate) at every change.
        if (Texture* own = frame_->uprightTexture()) {
            const Rect all{0, 0, float(own->width()), float(own->height())};
            renderer.drawQuad(*own, {all, false}, trimmed, m, color(), opacity, false, false);
            return;
        }
    }
    renderer.drawQuad(*frame_->texture(), {frame_->rect(), frame_->rotated()}, trimmed, m, color(), opacity,
                      false, false);
}

}  // namespace ct
