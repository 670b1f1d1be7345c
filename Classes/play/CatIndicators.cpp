/*
 * Creates the layer showing the floor the cats see, then keeps each cat's edge marker up to date.
 * Placing takes two passes over the cast: the first gathers the sprites' window rectangles into
 * slots_, and after CatMarkers has worked out the positions, the second moves the icons.
 */
#include "Classes/play/CatIndicators.h"

#include <algorithm>
#include <cmath>

#include "Classes/characters/SightLayer.h"
#include "Classes/progress/Progress.h"
#include "engine/app/Director.h"

void CatIndicators::build(LevelCast& cast, ct::Node& gameLayer, ct::Sprite* room, int z) {
    std::vector<const Cat*> all;
    cast.forEachCat([&](Cat& cat) { all.push_back(&cat); });
    slots_.reserve(all.size());  // placed every frame without allocating
    ct::RefPtr<SightLayer> sight = SightLayer::create(cast.map(), room, all);
    if (!sight) return;
    gameLayer.addChild(sight, z, SightLayer::kTag);
    sight->setVisible(Progress::sightOn());
}

void CatIndicators::place(LevelCast& cast) {
    slots_.clear();
    ct::Size size;
    cast.forEachCat([&](Cat& cat) {
        CatMarkers::Marker slot;
        if (cat.sprite) {
            const ct::Size c = cat.sprite->contentSize();
            const ct::Vec2 a = cat.sprite->convertToWorldSpace({0, 0});
            const ct::Vec2 b = cat.sprite->convertToWorldSpace({c.width, c.height});
            // A mirrored sprite can swap the two corners: a.x = 300 and b.x = 220 still give left
            // edge 220 and width 80.
            slot.cat = {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
        }
        if (cat.calmIcon) size = cat.calmIcon->contentSize();
        // Pushed even for a cat without sprite or icons, since the second pass pairs cats with
        // slots by count alone; skipping one would shift every later marker.
        slots_.push_back(slot);
    });
    markers_.place(slots_, ct::Director::instance().winSize(), size);
    std::size_t i = 0;
    cast.forEachCat([&](Cat& cat) {
        const CatMarkers::Marker& slot = slots_[i++];
        if (!cat.calmIcon || !cat.chaseIcon) return;
        ct::Sprite* shown = cat.chasing() ? cat.chaseIcon.get() : cat.calmIcon.get();
        ct::Sprite* other = cat.chasing() ? cat.calmIcon.get() : cat.chaseIcon.get();
        other->setVisible(false);
        shown->setVisible(slot.shown && cat.sprite);
        if (!slot.shown) return;
        shown->setAnchorPoint({0.5f, 0.5f});
        shown->setPosition(slot.centre);
    });
}
