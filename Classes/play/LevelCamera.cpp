#include "Classes/play/LevelCamera.h"

#include <algorithm>

#include "engine/actions/Action.h"
#include "engine/app/Director.h"

void LevelCamera::setUp(ct::Node& layer, ct::Size room, int halfTile, ct::Node& mouseNode,
                        std::function<ct::Vec2()> mousePosition) {
    const ct::Size win = ct::Director::instance().winSize();
    layer_ = ct::RefPtr<ct::Node>(&layer);
    mousePosition_ = std::move(mousePosition);
    halfTile_ = halfTile;
    const float h = float(halfTile);
    followWidth_ = room.width - h;
    followHeight_ = room.height - h;
    if (room.width <= win.width && room.height <= win.height) {
        fixed_ = true;
        // Centred: the room's own corner lies half a tile left of and below the layer.
        layer.setPosition(win.width / 2 - room.width / 2 + h, win.height / 2 - room.height / 2 + h);
        return;
    }
    fixed_ = false;
    target_ = ct::Node::create();
    target_->setPosition(mousePosition_());
    layer.addChild(target_);
    layer.runAction(ct::Follow::create(&mouseNode, ct::Rect(-h, -h, followWidth_, followHeight_)));
    followsMouseNode_ = true;
}

void LevelCamera::startFollow() {
    if (fixed_) return;
    const float h = float(halfTile_);
    layer_->runAction(ct::Follow::create(target_.get(), ct::Rect(-h, -h, followWidth_, followHeight_)));
    followsMouseNode_ = false;
}

// The nearest point to `target` that the camera can centre on: a drag past the room's edge
// then leaves no dead stretch to drag back through before the view moves again.
ct::Vec2 LevelCamera::withinView(ct::Vec2 target) const {
    const ct::Size visible = ct::Director::instance().winSize();
    const float h = float(halfTile_);
    auto clampAxis = [](float v, float low, float high) {
        return low > high ? (low + high) * 0.5f : std::clamp(v, low, high);
    };
    return {clampAxis(target.x, -h + visible.width / 2, -h + followWidth_ - visible.width / 2),
            clampAxis(target.y, -h + visible.height / 2, -h + followHeight_ - visible.height / 2)};
}

void LevelCamera::touchBegan() {
    if (layer_) layer_->stopAllActions();
}

void LevelCamera::drawBegins() {
    if (!fixed_) target_->stopAllActions();
}

void LevelCamera::panBegins(ct::Vec2 screen) {
    if (fixed_) return;
    target_->stopAllActions();
    panTouch_ = screen;
    // The camera keeps the target centred; a drag moves the target.
    if (followsMouseNode_) target_->setPosition(mousePosition_());
    target_->setPosition(withinView(target_->position()));
    startFollow();
}

void LevelCamera::panMoves(ct::Vec2 screen) {
    if (fixed_) return;
    target_->setPosition(withinView(target_->position() + (panTouch_ - screen)));
    panTouch_ = screen;
}

void LevelCamera::afterStroke() {
    if (fixed_) return;
    target_->stopAllActions();
    layer_->stopAllActions();
    startFollow();
    target_->runAction(ct::sequence(ct::MoveTo::create(kHop, mousePosition_()),
                                    ct::CallFunc::create([this] { FollowMouse(); })));
}

void LevelCamera::backToMouse() {
    if (fixed_) return;
    layer_->stopAllActions();
    startFollow();
    target_->stopAllActions();
    target_->runAction(ct::MoveTo::create(kHop, mousePosition_()));
}

void LevelCamera::FollowMouse() {
    if (fixed_) return;
    target_->runAction(ct::sequence(ct::MoveTo::create(kHop, mousePosition_()),
                                    ct::CallFunc::create([this] { FollowMouse(); })));
}

void LevelCamera::showDoor(ct::Vec2 door) {
    if (fixed_) return;
    layer_->stopAllActions();
    startFollow();
    target_->stopAllActions();
    target_->runAction(ct::MoveTo::create(kHop, door));
}

void LevelCamera::stopLayer() {
    if (layer_) layer_->stopAllActions();
}

void LevelCamera::widthChanged(float dx) {
    if (fixed_ && layer_) layer_->setPosition(layer_->position() + ct::Vec2{dx / 2, 0});
}
