/*
 * Sizes scene roots and layers to the window and draws single-colour fills. Scenes and layers take
 * the director's window size when built, then follow a change of the visible area as long as they
 * still have the old size. A colour layer stores its alpha as the node's opacity, and reports when
 * it hides everything beneath it.
 */
#include "engine/scene/Scene.h"

#include <typeinfo>

#include "engine/app/Director.h"
#include "engine/render/Renderer.h"

namespace ct {

Scene::Scene() {
    setContentSize(Director::instance().winSize());
}

RefPtr<Scene> Scene::create() {
    return RefPtr<Scene>(new Scene());
}

void Scene::setComposedOnce(bool on) {
    if (on && !composed_) composed_ = std::make_unique<ComposedScreen>();
    if (!on) composed_.reset();
}

// A constant is enough because colour, size and opacity are looked at separately. A subclass gets
// false, since it may draw something else.
bool ColorLayer::stillKey(std::uint64_t& key) const {
    key = 1;
    return typeid(*this) == typeid(ColorLayer);
}

void Scene::visibleSizeChanged(Size before, Size now) {
    // A size set by hand differs from `before` and is kept.
    if (contentSize() == before) setContentSize(now);
    Node::visibleSizeChanged(before, now);
}

void Layer::visibleSizeChanged(Size before, Size now) {
    if (contentSize() == before) setContentSize(now);
    Node::visibleSizeChanged(before, now);
}

// Widening from 800 to 1000 moves children by 100. Fills are recognised by the new size, so call
// this after they have been resized.
void Layer::centreChildren(Size before, Size now) {
    const float dx = (now.width - before.width) / 2;
    for (const auto& child : children()) {
        // A fill that covers the screen stays where it is; everything else, full-screen
        // containers of buttons included, moves.
        const bool fill = dynamic_cast<ColorLayer*>(child.get()) && child->contentSize() == now;
        if (!fill) child->setPosition(child->position() + Vec2{dx, 0});
    }
}

Layer::Layer() {
    setContentSize(Director::instance().winSize());
}

RefPtr<Layer> Layer::create() {
    RefPtr<Layer> layer(new Layer());
    layer->init();
    return layer;
}

bool Layer::init() {
    return true;
}

ColorLayer::ColorLayer(Color4B color) {
    Node::setColor({color.r, color.g, color.b});
    setOpacity(color.a);
}

RefPtr<ColorLayer> ColorLayer::create(Color4B color) {
    return RefPtr<ColorLayer>(new ColorLayer(color));
}

RefPtr<ColorLayer> ColorLayer::create(Color4B color, float width, float height) {
    RefPtr<ColorLayer> layer(new ColorLayer(color));
    layer->setContentSize({width, height});
    return layer;
}

void ColorLayer::setColor(Color3B color) {
    Node::setColor(color);
}

void ColorLayer::draw(Renderer& renderer, const Affine& transform, std::uint8_t opacity) {
    const Color3B c = color();
    renderer.fillQuad(contentSize(), transform, {c.r, c.g, c.b, opacity});
}

}  // namespace ct

namespace ct {

// Opacity 254 still lets the background through, so only 255 can be Solid; what remains gets the
// default, Some.
Cover ColorLayer::cover(const Renderer& renderer, const Affine& transform, std::uint8_t opacity) const {
    if (opacity == 0) return {Cover::Kind::Nothing, {}};
    if (opacity == 255 && renderer.coversScreen(contentSize(), transform, true))
        return {Cover::Kind::Solid, color()};
    return {};
}

}  // namespace ct
