#include "Classes/play/FastForward.h"

#include "Classes/hud/Gui.h"
#include "engine/app/Director.h"

namespace {
// A mouse this close to the button on screen: the button gives way to its strokes.
constexpr float kClearance = 170;
constexpr float kOnScale = 0.85f;        // fast play on: the button stands out
constexpr float kOff = 0.7f / kOnScale;  // its size while off, of its size while on
}  // namespace

FastForward::~FastForward() {
    ct::Director::instance().setStepsPerDraw(1);
}

void FastForward::build(ct::Node& scene, const Gui& gui) {
    button_ =
        ct::MenuItem::createWithSpriteFrameName("Game_Key_Fast.png", [this](ct::MenuItem*) { toggle(); });
    button_->setRound(true);
    menu_ = ct::Menu::create({button_.get()});
    menu_->setPosition(0, 0);
    menu_->setVisible(false);
    scene.addChild(menu_);
    place(gui);
}

void FastForward::place(const Gui& gui) {
    if (!button_) return;
    // Sized for fast play on, the larger look, so neither look covers the HUD.
    const Gui::Spot spot = gui.besideTopLine(button_->contentSize().width, kOnScale);
    button_->setPosition(spot.at);
    scale_ = spot.scale * kOff;
    apply();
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
    button_->setScale(on_ ? scale_ / kOff : scale_);
}
