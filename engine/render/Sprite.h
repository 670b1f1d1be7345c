#pragma once
// A node that shows one picture: a file, a sheet frame, or a texture region. A sprite
// whose picture is missing has size zero and draws nothing.
#include <string>

#include "engine/render/SpriteFrame.h"
#include "engine/scene/Node.h"

namespace ct {

class Sprite : public Node {
  public:
    static RefPtr<Sprite> create();
    // A picture file through the texture cache (logged and empty when it cannot be read).
    static RefPtr<Sprite> create(const std::string& file);
    static RefPtr<Sprite> createWithSpriteFrameName(const std::string& name);
    static RefPtr<Sprite> createWithSpriteFrame(SpriteFrame* frame);
    static RefPtr<Sprite> createWithTexture(Texture* texture);
    static RefPtr<Sprite> createWithTexture(Texture* texture, Rect rect);

    // Shows `rect` of `texture`; false (and nothing shown) when the texture is missing or invalid.
    bool initWithTexture(Texture* texture, Rect rect);

    void setSpriteFrame(SpriteFrame* frame);
    // Looks the frame up in the sprite-frame cache; a missing name is logged and ignored.
    void setSpriteFrame(const std::string& name);
    SpriteFrame* spriteFrame() const { return frame_.get(); }
    Texture* texture() const { return frame_ ? frame_->texture() : nullptr; }

    void setFlippedX(bool flipped) { flipX_ = flipped; }
    void setFlippedY(bool flipped) { flipY_ = flipped; }
    bool isFlippedX() const { return flipX_; }
    bool isFlippedY() const { return flipY_; }

  protected:
    Sprite();
    void draw(Renderer& renderer, const Affine& transform, std::uint8_t opacity) override;
    Cover cover(const Renderer& renderer, const Affine& transform, std::uint8_t opacity) const override;
    bool stillKey(std::uint64_t& key) const override;
    bool opaqueBox(const Affine& transform, std::uint8_t opacity) const override;

  private:
    // From the sprite's box to its trimmed picture, flips included.
    Affine pictureTransform() const;

    RefPtr<SpriteFrame> frame_;
    bool flipX_ = false;
    bool flipY_ = false;
};

}  // namespace ct
