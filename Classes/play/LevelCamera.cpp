#include "Classes/play/LevelCamera.h"

#include <algorithm>

#include "Classes/hud/Gui.h"
#include "engine/actions/Action.h"
#include "engine/app/Director.h"

namespace {
constexpr int kFollowTag = 0x5eed;  // the follow action on the layer, found again on a resize
}  // namespace

ct::Rect LevelCamera::bounds() const {
    const float h = float(halfTile_);
    return {-h, -h, followWidth_, followHeight_ + topBand_};
}

void LevelCamera::follow(ct::Node* followed) {
    ct::RefPtr<ct::Follow> action = ct::Follow::create(followed, bounds());
    action->setTag(kFollowTag);
    layer_->runAction(action);
}

void LevelCamera::setUp(ct::Node& layer, ct::Size room, int halfTile, ct::Node& mouseNode,
                        std::function<ct::Vec2()> mousePosition) {
    const ct::Size win = ct::Director::instance().winSize();
    layer_ = ct::RefPtr<ct::Node>(&layer);
    mousePosition_ = std::move(mousePosition);
    halfTile_ = halfTile;
    const float h = float(halfTile);
    followWidth_ = room.width - h;
    followHeight_ = room.height - h;
    mouseNode_ = ct::RefPtr<ct::Node>(&mouseNode);
    topBand_ = Gui::topLineDepth(win.width);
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
    // The whole room first, then closer to the mouse; the follow centres the room meanwhile.
    // The whole room between the HUD's top line and the pause button's row.
    fit_ = std::min({1.0f, win.width / room.width, (win.height - 2 * kHudBand) / room.height});
    zoom_ = fit_;
    overview_ = true;
    layer.setScale(fit_);
    overviewShow_ = ct::sequence(ct::DelayTime::create(kOverviewSeconds),
                                 ct::ScaleTo::create(kZoomInSeconds, 1.0f), ct::CallFunc::create([this] {
                                     overview_ = false;
                                     zoom_ = 1;
                                 }));
    layer.runAction(overviewShow_);
    follow(&mouseNode);
    followsMouseNode_ = true;
}

void LevelCamera::endOverview() {
    if (!overview_) return;
    overview_ = false;
    layer_->stopAction(overviewShow_.get());
    zoom_ = 1;
    layer_->setScale(1);
    // Where the view would stand at 1:1 now.
    if (followsMouseNode_) {
        layer_->stopAllActions();
        follow(mouseNode_.get());
    }
}

ct::Vec2 LevelCamera::roomToScreen(ct::Vec2 room) const {
    if (!overview_) return layer_->convertToWorldSpace(room);
    return ct::Follow::placement(mouseNode_->position(), bounds(), 1) + room;
}

void LevelCamera::zoomBy(float factor, ct::Vec2 about) {
    if (fixed_) return;
    if (overview_) {
        overview_ = false;
        layer_->stopAction(overviewShow_.get());
        zoom_ = layer_->scaleX();
    }
    const float zoom = std::clamp(zoom_ * factor, fit_, 1.0f);
    if (zoom == zoom_) return;  // already as close or as far as it goes
    // The room point under `about` now, and the view's centre that keeps it there at the new
    // scale; the view follows that centre as it follows a drag.
    const ct::Size win = ct::Director::instance().winSize();
    const ct::Vec2 half{win.width / 2, win.height / 2};
    const ct::Vec2 room = (about - layer_->position()) * (1 / zoom_);
    zoom_ = zoom;
    layer_->setScale(zoom);
    target_->stopAllActions();
    target_->setPosition(withinView(room - (about - half) * (1 / zoom)));
    layer_->stopActionByTag(kFollowTag);
    startFollow();
}

void LevelCamera::startFollow() {
    if (fixed_) return;
    follow(target_.get());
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
    const float halfWidth = visible.width / 2 / zoom_, halfHeight = visible.height / 2 / zoom_;
    const ct::Rect view = bounds();
    return {clampAxis(target.x, -h + halfWidth, view.maxX() - halfWidth),
            clampAxis(target.y, -h + halfHeight, view.maxY() - halfHeight)};
}

void LevelCamera::touchBegan() {
    if (!layer_) return;
    endOverview();
    layer_->stopAllActions();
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
    target_->setPosition(withinView(target_->position() + (panTouch_ - screen) * (1 / zoom_)));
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
    FollowHop& next = follow_[nextFollow_];
    nextFollow_ = 1 - nextFollow_;
    if (!next.hop) {
        next.move = ct::MoveTo::create(kHop, {});
        next.hop = ct::sequence(next.move, ct::CallFunc::create([this] { FollowMouse(); }));
    }
    next.move->setEnd(mousePosition_());
    target_->runAction(next.hop);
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
    if (!layer_) return;
    const ct::Size win = ct::Director::instance().winSize();
    topBand_ = Gui::topLineDepth(win.width);
    if (!fixed_) {
        // The HUD's line changed its depth: a running follow keeps the new band above the room.
        if (layer_->getActionByTag(kFollowTag)) {
            layer_->stopActionByTag(kFollowTag);
            follow(followsMouseNode_ ? mouseNode_.get() : target_.get());
        }
        return;
    }
    const float h = float(halfTile_);
    if (followWidth_ + h <= win.width) {
        layer_->setPosition(layer_->position() + ct::Vec2{dx / 2, 0});
        return;
    }
    // The screen became too narrow for the room: from now on the view follows the mouse, at
    // 1:1, or the mouse could stand off the screen.
    fixed_ = false;
    fit_ =
        std::min({1.0f, win.width / (followWidth_ + h), (win.height - 2 * kHudBand) / (followHeight_ + h)});
    zoom_ = 1;
    target_ = ct::Node::create();
    target_->setPosition(mousePosition_());
    layer_->addChild(target_);
    layer_->stopAllActions();
    startFollow();
    FollowMouse();
}
