/*
 * Passes the mouse's position on to one shade node that build() adds, and keeps the two flags that
 * tell whether play still waits for it.
 */
#include "Classes/play/StartSpotlight.h"

void StartSpotlight::build(ct::Node& scene) {
    shade_ = StartShade::create();
    scene.addChild(shade_);
}

void StartSpotlight::follow(ct::Vec2 mouse) {
    active_ = true;
    pending_ = false;
    CreateShadow(mouse);
}

void StartSpotlight::CreateShadow(ct::Vec2 mouse) {
    if (shade_) shade_->spotAt(mouse + ct::Vec2{20, 25});
}

bool StartSpotlight::close() {
    if (!active_) return false;
    if (shade_) shade_->setVisible(false);
    active_ = false;
    return true;
}
