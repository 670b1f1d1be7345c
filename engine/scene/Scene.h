#pragma once
// Scene roots and layers. A scene fills the visible screen; a colour layer fills its
// content size with one colour.
#include <memory>

#include "engine/scene/ComposedScreen.h"
#include "engine/scene/Node.h"

namespace ct {

class Scene : public Node {
  public:
    static RefPtr<Scene> create();
    // Keeps the size of the visible area.
    void visibleSizeChanged(Size before, Size now) override;
    // Screens that mostly stand still (menus, plans): drawn from a picture of their still part
    // (see ComposedScreen), with the same pixels. Off by default.
    void setComposedOnce(bool on);
    ComposedScreen* composedScreen() const { return composed_.get(); }

  protected:
    Scene();

  private:
    std::unique_ptr<ComposedScreen> composed_;
};

class Layer : public Node {
  public:
    static RefPtr<Layer> create();
    // Layers made by a game subclass call this from their init.
    virtual bool init();
    // A layer the size of the visible area (a full-screen fill, a scene's own layer) keeps
    // that size.
    void visibleSizeChanged(Size before, Size now) override;

  protected:
    Layer();
    // For a layout composed around the middle of the screen: every child but the fills that
    // cover the screen moves by half the change of width, so the composition stays centred.
    void centreChildren(Size before, Size now);
};

class ColorLayer : public Layer {
  public:
    static RefPtr<ColorLayer> create(Color4B color);
    static RefPtr<ColorLayer> create(Color4B color, float width, float height);

    void setColor(Color3B color) override;

  protected:
    explicit ColorLayer(Color4B color);
    void draw(Renderer& renderer, const Affine& transform, std::uint8_t opacity) override;
    Cover cover(const Renderer& renderer, const Affine& transform, std::uint8_t opacity) const override;
    bool stillKey(std::uint64_t& key) const override;
};

}  // namespace ct
