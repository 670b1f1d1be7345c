#pragma once
// The start spotlight: the screen dimmed but for a clear spot around the mouse. Two pictures
// are made once for the screen's size, the spot at the screen's scale and a dim picture of the
// screen's size; each frame the spot is copied where it stands and the dim picture's parts
// around it, pixel for pixel, so a moving spot costs no more than a still one.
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
    // Makes the spot and the dim picture for the screen's present size.
    bool prepare(ct::Renderer& renderer);

    ct::RefPtr<ct::Texture> spot_;
    ct::RefPtr<ct::Texture> dim_;
    ct::Vec2 centre_;
    bool hasSpot_ = false;
    ct::Size preparedFor_;  // the screen's pixels the pictures were made for
};
