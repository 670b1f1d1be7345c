/*
 * Builds a scene with one level's baked room and lets the player move it about. The map is read
 * first, since its size and tile size feed the baking; the result's size then decides whether the
 * room is fixed in the centre or can be panned. Key presses and drags both go through pan, which
 * passes the new position through clamp. Any failure while loading is logged and ends in a null
 * scene.
 */
#include "Classes/app/RoomScene.h"

#include <algorithm>

#include "Classes/level/RoomBaker.h"
#include "Classes/level/TiledMap.h"
#include "engine/app/Director.h"
#include "engine/core/Log.h"

ct::RefPtr<ct::Scene> RoomScene::scene(int world, int level) {
    // The layer goes into a scene only after it has loaded, so a failed level leaves no half-built
    // scene behind.
    ct::RefPtr<RoomScene> layer(new RoomScene());
    const std::string name = "lev" + std::to_string(world) + "-" + std::to_string(level);
    if (!layer->initWithLevel(name)) return nullptr;
    ct::RefPtr<ct::Scene> scene = ct::Scene::create();
    scene->addChild(layer);
    return scene;
}

bool RoomScene::initWithLevel(const std::string& levelName) {
    TiledMap map;
    if (!map.createExampleMap(levelName)) {
        ct::logf("VELL level %s does not start: its map could not be read", levelName.c_str());
        return false;
    }
    auto baked =
        RoomBaker::bake(levelName, {pngPos, kPictureCount}, RoomGrid{map.width, map.height, map.tileSize});
    if (!baked) {
        ct::logf("VELL level %s does not start: its room could not be baked", levelName.c_str());
        return false;
    }
    const ct::Size win = ct::Director::instance().winSize();
    addChild(ct::ColorLayer::create({13, 115, 174, 255}, win.width, win.height));
    halfTile_ =
        float(map.tileSize /
              2);  // NOLINT(bugprone-integer-division): halved as a whole number, as levels place rooms
    room_ = {float(baked->width), float(baked->height)};
    gameLayer_ = ct::Node::create();
    addChild(gameLayer_);
    baked->sprite->setPosition(-halfTile_, -halfTile_);
    gameLayer_->addChild(baked->sprite);
    // Must be set before clamp is called below: clamp leaves a fixed room's position alone and
    // limits a larger one.
    fixed_ = room_.width <= win.width && room_.height <= win.height;
    // Centred: the room's own corner sits half a tile left of and below the layer's origin.
    gameLayer_->setPosition(
        clamp({win.width / 2 - room_.width / 2 + halfTile_, win.height / 2 - room_.height / 2 + halfTile_}));

    ct::KeyListener keys;
    keys.onKeyPressed = [this](ct::KeyCode key) {
        const float step = 64;
        // The room moves against the arrow: Left shifts it right, which brings what lies to the
        // left into view.
        if (key == ct::KeyCode::Left) pan(step, 0);
        if (key == ct::KeyCode::Right) pan(-step, 0);
        if (key == ct::KeyCode::Up) pan(0, -step);
        if (key == ct::KeyCode::Down) pan(0, step);
    };
    ct::Director::instance().eventDispatcher().addKeyListener(this, std::move(keys));
    ct::TouchListener drag;
    drag.onTouchBegan = [](const ct::Touch&) { return true; };
    drag.onTouchMoved = [this](const ct::Touch& t) {
        // The room follows the finger by the distance moved since the last event, wherever the
        // drag began.
        pan(t.location.x - t.previousLocation.x, t.location.y - t.previousLocation.y);
    };
    ct::Director::instance().eventDispatcher().addTouchListener(this, std::move(drag));
    return true;
}

ct::Vec2 RoomScene::clamp(ct::Vec2 p) const {
    if (fixed_) return p;
    const ct::Size win = ct::Director::instance().winSize();
    auto limit = [](float value, float visible, float size, float half) {
        // For a window of 960, a room of 1280 and a half tile of 32, the position may run from 960
        // - 1280 + 32 = -288 to 32. Beyond either end, the background would show past the room's
        // edge.
        const float low = visible - size + half, high = half;
        // When the room is smaller on this axis only, low exceeds high, which std::clamp does not
        // allow. The midpoint centres it: a room of 800 gives low 192, high 32 and position 112.
        return low > high ? (low + high) / 2 : std::clamp(value, low, high);
    };
    return {limit(p.x, win.width, room_.width, halfTile_), limit(p.y, win.height, room_.height, halfTile_)};
}

void RoomScene::pan(float dx, float dy) {
    // The layer is null until loading has got past the map and the baking.
    if (fixed_ || !gameLayer_) return;
    gameLayer_->setPosition(clamp(gameLayer_->position() + ct::Vec2{dx, dy}));
}
