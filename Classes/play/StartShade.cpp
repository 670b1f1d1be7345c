#include "Classes/play/StartShade.h"

#include <algorithm>

#include "engine/app/Director.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Scene.h"

ct::RefPtr<StartShade> StartShade::create() {
    return ct::RefPtr<StartShade>(new StartShade());
}

void StartShade::spotAt(ct::Vec2 centre) {
    if (spot_ && centre == centre_) return;
    centre_ = centre;
    spot_ = true;
    stale_ = true;
}

bool StartShade::compose(ct::Renderer& renderer) {
    const ct::Size pixels = renderer.screenPixels();
    const int pw = int(pixels.width), ph = int(pixels.height);
    if (pw <= 0 || ph <= 0) return false;
    if (!picture_ || picture_->width() != pw || picture_->height() != ph) {
        picture_ = ct::Texture::createTarget(pw, ph);
        if (!picture_) return false;
    }
    const ct::Size win = ct::Director::instance().winSize();
    // The spot picture, and four dimmed fills around it reaching the screen's edges.
    auto shade = ct::Node::create();
    ct::RefPtr<ct::Sprite> spot = ct::Sprite::create("shadesquareres.png");
    const ct::Size size = spot->contentSize();
    const float w = size.width, h = size.height;
    spot->setPosition(centre_);
    const ct::Vec2 p = centre_ - ct::Vec2{w / 2, h / 2};
    auto dim = [&](float width, float height, float x, float y) {
        ct::RefPtr<ct::ColorLayer> layer =
            ct::ColorLayer::create({0, 0, 0, kDim}, std::max(0.0f, width), std::max(0.0f, height));
        layer->setPosition(x, y);
        shade->addChild(layer);
    };
    shade->addChild(spot);
    dim(win.width - p.x, p.y, p.x, 0);
    dim(p.x, p.y + h, 0, 0);
    dim(win.width - p.x, h, p.x + w, p.y);
    dim(win.width, win.height - p.y - h, 0, p.y + h);

    renderer.pushTarget(picture_.get(), win.height);
    renderer.clearRect({0, 0, win.width, win.height}, {0, 0, 0, 0});
    shade->visit(renderer);
    renderer.popTarget();
    composedFor_ = pixels;
    stale_ = false;
    return true;
}

void StartShade::draw(ct::Renderer& renderer, const ct::Affine& transform, std::uint8_t opacity) {
    const ct::Size win = ct::Director::instance().winSize();
    if (!spot_) {
        renderer.fillQuad(win, transform, {0, 0, 0, std::uint8_t(kDim * opacity / 255)});
        return;
    }
    if ((stale_ || composedFor_ != renderer.screenPixels()) && !compose(renderer)) return;
    renderer.copyPixels(*picture_, 0, 0, opacity);
}
