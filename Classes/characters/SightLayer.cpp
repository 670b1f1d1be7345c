#include "Classes/characters/SightLayer.h"

#include <algorithm>

#include "Classes/characters/Cat.h"
#include "Classes/characters/ConeView.h"
#include "Classes/level/TiledMap.h"
#include "engine/app/Director.h"
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"

namespace {

// The floor lit in each mood: the colour the room's pixels move toward and how far (of 255).
// Calm is a pale warm light that leaves the floor readable; alarmed turns it amber; a chase
// floods it red.
struct Light {
    ct::Color3B toward;
    std::uint8_t amount;
};
constexpr Light kLights[3] = {
    {{255, 246, 200}, 80},
    {{255, 176, 64}, 105},
    {{236, 62, 52}, 125},
};

}  // namespace

SightLayer::Look SightLayer::lookOf(const Cat& cat) {
    if (!cat.watching() || !cat.cone) return Look::None;
    if (cat.chasing()) return Look::Chasing;
    if (cat.state() == Cat::State::LookAround) return Look::Alarmed;
    return Look::Calm;
}

ct::RefPtr<SightLayer> SightLayer::create(const TiledMap& map, ct::Sprite* room,
                                          std::vector<const Cat*> cats) {
    ct::RefPtr<SightLayer> layer(new SightLayer());
    if (!layer->init(map, room, std::move(cats))) return nullptr;
    return layer;
}

bool SightLayer::init(const TiledMap& map, ct::Sprite* room, std::vector<const Cat*> cats) {
    ct::Texture* picture = room ? room->texture() : nullptr;
    if (!picture || !picture->valid()) {
        ct::logf("VELL the cats' sight is not shown: the room has no picture");
        return false;
    }
    for (std::size_t i = 0; i < 3; ++i) {
        lit_[i] = picture->tintedCopy(kLights[i].toward, kLights[i].amount, true);
        if (!lit_[i]) {
            ct::logf("VELL the cats' sight is not shown: the lit floor could not be made");
            return false;
        }
    }
    room_.reset(room);
    std::size_t rects = 0;
    for (const Cat* cat : cats) {
        if (!cat) continue;
        cats_.push_back({cat, std::make_unique<SightArea>(map), Look::None});
        rects += 1024;
    }
    parts_.reserve(rects);
    return true;
}

void SightLayer::refresh() {
    refresh({-1e9f, -1e9f, 2e9f, 2e9f});
}

void SightLayer::refresh(const ct::Rect& shown) {
    for (Watcher& w : cats_) {
        w.look = lookOf(*w.cat);
        if (w.look == Look::None) {
            w.area->clear();
            continue;
        }
        const ct::Vec2 apex = w.cat->getPosition();
        const float reach = w.cat->sightReach();
        const ct::Rect box = SightArea::bounds(apex, *w.cat->cone, reach);
        if (box.maxX() < shown.origin.x || box.origin.x > shown.maxX() || box.maxY() < shown.origin.y ||
            box.origin.y > shown.maxY()) {
            w.area->clear();
        } else {
            w.area->update(apex, *w.cat->cone, reach);
        }
    }
}

void SightLayer::draw(ct::Renderer& renderer, const ct::Affine& transform, std::uint8_t) {
    // The window in this layer's units (the camera only moves and scales the floor).
    const ct::Size win = ct::Director::instance().winSize();
    if (transform.a > 0 && transform.d > 0) {
        const float x0 = -transform.tx / transform.a, y0 = -transform.ty / transform.d;
        refresh({x0, y0, win.width / transform.a, win.height / transform.d});
    } else {
        refresh();
    }
    // Picture units of the room: the room sprite's own box, where it lies in this layer.
    const ct::Vec2 corner =
        room_->position() - ct::Vec2{room_->anchorPoint().x * room_->contentSize().width,
                                     room_->anchorPoint().y * room_->contentSize().height};
    const ct::Affine toPicture = transform * ct::Affine::translation(corner.x, corner.y);
    // Calm areas first, so an alarmed or chasing cat's floor shows over a calm one.
    for (const Look look : {Look::Calm, Look::Alarmed, Look::Chasing}) {
        parts_.clear();
        for (const Watcher& w : cats_) {
            if (w.look != look) continue;
            for (const ct::Rect& r : w.area->rects()) {
                parts_.push_back({r.origin.x - corner.x, r.origin.y - corner.y, r.size.width, r.size.height});
            }
        }
        if (!parts_.empty()) renderer.drawParts(*lit_[std::size_t(look) - 1], parts_, toPicture);
    }
}
