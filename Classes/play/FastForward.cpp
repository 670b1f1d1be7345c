#include "Classes/play/FastForward.h"

#include "engine/app/Director.h"

namespace {
// On the HUD's line, between the points and the timer.
constexpr float kFromRight = 310;
constexpr float kFromTop = 40;
constexpr float kScale = 0.7f;
// A mouse this close to the button on screen: the button gives way to its strokes.
constexpr float kClearance = 170;
constexpr float kOnScale = 0.85f;  // fast play on: the button stands out
}  // namespace

FastForward::~FastForward() {
    ct::Director::instance().setStepsPerDraw(1);
}

void FastForward::build(ct::Node& scene) {
    const ct::Size win = ct::Director::instance().winSize();
    button_ =
        ct::MenuItem::createWithSpriteFrameName("Game_Key_Fast.png", [this](ct::MenuItem*) { toggle(); });
    button_->setScale(kScale);
    button_->setRound(true);
    button_->setPosition(win.width - kFromRight, win.height - kFromTop);
    menu_ = ct::Menu::create({button_.get()});
    menu_->setPosition(0, 0);
    menu_->setVisible(false);
    scene.addChild(menu_);
}

void FastForward::update(bool walking, ct::Vec2 mouseOnScreen) {
    const ct::Vec2 d = mouseOnScreen - button_->position();
    const bool shown = walking && d.x * d.x + d.y * d.y > kClearance * kClearance;
    if (shown != shown_) {
        shown_ = shown;
        menu_->setVisible(shown);
    }
    if (walking == walking_) return;
    walking_ = walking;
    if (!walking) on_ = false;
    apply();
}

void FastForward::toggle() {
    if (!walking_) return;
    on_ = !on_;
    apply();
}

void FastForward::apply() {
    ct::Director::instance().setStepsPerDraw(on_ ? kSteps : 1);
    button_->setScale(on_ ? kOnScale : kScale);
}

void FastForward::widthChanged(float dx) {
    if (button_) button_->setPosition(button_->position() + ct::Vec2{dx, 0});
}
