#pragma once
// An offscreen RGBA drawing target. Between begin() and end(), visit() draws nodes into it
// instead of the screen, with design units mapped onto its pixels the way the screen maps
// them (y up, first row at the top), so drawing into it takes no more work than drawing
// to the screen and a sprite over its texture shows it the right way up.
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

namespace ct {

class RenderTexture : public Node {
  public:
    // Null when the size is not positive or there is no renderer.
    static RefPtr<RenderTexture> create(int width, int height);

    // Starts drawing into the texture; design height `designHeight` spans its pixels
    // (by default its own height: one unit per pixel).
    void begin(float designHeight = 0);
    void clear(Color4B color);
    void end();

    Texture* texture() const { return texture_.get(); }
    // A sprite over the texture, anchored at its bottom-left.
    RefPtr<Sprite> sprite() const;
    // Copies the pixels into an image (first row = top), for saving.
    [[nodiscard]] bool readPixels(Image& out) const;

  protected:
    RenderTexture() = default;
    void draw(Renderer& renderer, const Affine& transform, std::uint8_t opacity) override;

  private:
    RefPtr<Texture> texture_;
    RefPtr<Sprite> shown_;
    bool drawing_ = false;
};

}  // namespace ct
