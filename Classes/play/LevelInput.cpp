/*
 * Turns one touch into either a stroke for the mouse or a drag of the camera. onTouchBegan makes
 * that choice from the mouse's state and distance, and the move and end handlers follow it through
 * drawing_ and panning_. The hooks are asked first, so a touch that is ignored reaches neither the
 * mouse nor the camera.
 */
#include "Classes/play/LevelInput.h"

#include "Classes/play/LevelCamera.h"
#include "Classes/play/LevelCast.h"
#include "engine/app/Director.h"

ct::Vec2 LevelInput::roomPoint(ct::Vec2 screen) const {
    // Relative to the mouse, then into the room.
    const Mouse& mouse = cast_.mouse();
    // An offset of (30, -10) from a mouse at (200, 100) gives room point (230, 90).
    return mouse.getMainActor()->convertToNodeSpace(screen) + mouse.getPosition();
}

void LevelInput::listen(ct::Node& owner) {
    ct::TouchListener touches;
    touches.onTouchBegan = [this](const ct::Touch& t) { return onTouchBegan(t); };
    touches.onTouchMoved = [this](const ct::Touch& t) { onTouchMoved(t); };
    touches.onTouchEnded = [this](const ct::Touch& t) { onTouchEnded(t); };
    touches.onZoom = [this](float factor, ct::Vec2 about) { camera_.zoomBy(factor, about); };
    ct::Director::instance().eventDispatcher().addTouchListener(&owner, std::move(touches));
}

bool LevelInput::onTouchBegan(const ct::Touch& touch) {
    if (hooks_.leaves()) return true;
    if (hooks_.ignored()) return true;
    Mouse& mouse = cast_.mouse();
    // Kept from the start of the touch: a mouse that enters a tube during a drag does not pick its
    // exit with that same lift.
    wasInTube_ = mouse.inTube;
    // This ends the overview and its scaling, so it must come before roomPoint, which depends on
    // how the room is shown.
    camera_.touchBegan();
    const ct::Vec2 room = roomPoint(touch.location);
    const float distance = Items::getDistance(room, mouse.getPosition());
    if (!mouse.inTube && distance <= kDrawReach) {
        panning_ = false;
        if (distance < kDrawReach) {
            hooks_.drawStarts();
            camera_.drawBegins();
            drawing_ = true;
            mouse.TouchedStart(room, mouse.getPosition());
        }
        return true;
    }
    panning_ = true;
    camera_.panBegins(touch.location);
    return true;
}

void LevelInput::onTouchMoved(const ct::Touch& touch) {
    if (hooks_.ignored()) return;
    if (panning_) {
        camera_.panMoves(touch.location);
    } else if (drawing_) {
        cast_.mouse().TouchedMove(roomPoint(touch.location));
    }
}

void LevelInput::onTouchEnded(const ct::Touch& touch) {
    if (hooks_.ignored()) return;
    const ct::Vec2 room = roomPoint(touch.location);
    if (panning_ && wasInTube_) {
        const ItemToucher who = cast_.mouseToucher();
        for (Items* item : cast_.items()) {
            if (item->TouchedEnd(room, who, &cast_.map())) camera_.backToMouse();
        }
    } else if (drawing_) {
        cast_.mouse().TouchedEnd(room);
        camera_.afterStroke();
    }
    drawing_ = false;
}
