#pragma once
// The start spotlight: the screen dimmed but for a clear spot around the mouse. The shade is
// one picture of the screen's size, composed when the spot moves or the screen changes size,
// and copied once a frame, instead of a spot and four translucent fills blended every frame.
// A node of its own, so whatever must show above it (the HUD) can be ordered over it.
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"

class StartShade : public ct::Node {
  public:
    static ct::RefPtr<StartShade> create();

    // The clear spot centred at `centre` (the scene's design units). Until the first call the
    // whole screen is dimmed.
    void spotAt(ct::Vec2 centre);

    static constexpr std::uint8_t kDim = 127;  // alpha of the shade outside the spot

  protected:
    StartShade() = default;
    void draw(ct::Renderer& renderer, const ct::Affine& transform, std::uint8_t opacity) override;

  private:
    // Draws the spot and the dimmed screen around it into `picture_`.
    bool compose(ct::Renderer& renderer);

    ct::RefPtr<ct::Texture> picture_;
    ct::Vec2 centre_;
    bool spot_ = false;
    bool stale_ = true;
    ct::Size composedFor_;  // the screen's pixels when last composed
};
