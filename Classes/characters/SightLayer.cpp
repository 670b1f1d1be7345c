#include "Classes/characters/SightLayer.h"

#include <algorithm>

#include "Classes/characters/Cat.h"
#include "Classes/characters/ConeView.h"
#include "Classes/level/TiledMap.h"
#include "engine/app/Director.h"
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace {

// The floor lit where a cat sees: the room's pixels moved toward a pale warm light that leaves
// the floor readable. Kept as one lit copy of the room, copied part by part.
constexpr ct::Color3B kCalmToward{255, 246, 200};
constexpr std::uint8_t kCalmAmount = 80;
// A cat looking around or chasing lays its colour over that lit floor as a translucent fill:
// amber while it looks around, red while it chases. A second or third copy of the room would
// cost as much memory again (a large room's copy is about 10 MB).
constexpr ct::Color4B kAlarmed{255, 150, 30, 77};
constexpr ct::Color4B kChasing{230, 30, 20, 102};

}  // namespace

SightLayer::Look SightLayer::lookOf(const Cat& cat) {
    if (!cat.watching() || !cat.cone) return Look::None;
    if (cat.chasing()) return Look::Chasing;
    if (cat.state() == Cat::State::LookAround) return Look::Alarmed;
    return Look::Calm;
}

ct::RefPtr<SightLayer> SightLayer::create(const TiledMap& map, ct::Sprite* room,
                                          const std::vector<const Cat*>& cats) {
    ct::RefPtr<SightLayer> layer(new SightLayer());
    if (!layer->init(map, room, cats)) return nullptr;
    return layer;
}

bool SightLayer::init(const TiledMap& map, ct::Sprite* room, const std::vector<const Cat*>& cats) {
    ct::Texture* picture = room ? room->texture() : nullptr;
    if (!picture || !picture->valid()) {
        ct::logf("VELL the cats' sight is not shown: the room has no picture");
        return false;
    }
    lit_ = picture->tintedCopy(kCalmToward, kCalmAmount, true);
    if (!lit_) {
        ct::logf("VELL the cats' sight is not shown: the lit floor could not be made");
        return false;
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
    // Every area on the lit floor: the room sprite's own box, where it lies in this layer, in
    // the picture's units.
    const ct::Vec2 corner =
        room_->position() - ct::Vec2{room_->anchorPoint().x * room_->contentSize().width,
                                     room_->anchorPoint().y * room_->contentSize().height};
    parts_.clear();
    for (const Watcher& w : cats_) {
        if (w.look == Look::None) continue;
        for (const ct::Rect& r : w.area->rects()) {
            parts_.push_back({r.origin.x - corner.x, r.origin.y - corner.y, r.size.width, r.size.height});
        }
    }
    if (parts_.empty()) return;
    renderer.drawParts(*lit_, parts_, transform * ct::Affine::translation(corner.x, corner.y));
    // Then the mood of the cats that look around, and over it of those that chase.
    for (const Look look : {Look::Alarmed, Look::Chasing}) {
        parts_.clear();
        for (const Watcher& w : cats_) {
            if (w.look == look) parts_.insert(parts_.end(), w.area->rects().begin(), w.area->rects().end());
        }
        if (!parts_.empty())
            renderer.fillParts(parts_, transform, look == Look::Alarmed ? kAlarmed : kChasing);
    }
}
