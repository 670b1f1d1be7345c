#pragma once
// The panel of a won level: it drops in over a dimmed level with the time taken, shows the
// stars one by one with a burst of confetti each, lets a touch leave once the stars have
// shown, and leaves by itself after 9 seconds.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Scene.h"

class EndPanel {
  public:
    static constexpr int kConfettiCount = 45;
    static constexpr std::array<ct::Vec2, 3> kStarPoints{{{223, 245}, {367, 301}, {525, 247}}};
    static constexpr double kLeaveAfter = 9;

    // Builds the dim cover and the panel, waiting above the screen, on `scene`.
    void build(ct::Node& scene, const std::string& font);

    // The level is won with `stars`: the panel comes down; the stars and the way out are
    // timed on `host` (the level scene), `leave` is called after 9 s.
    void StartEndAnim(ct::Node& host, int secondsElapsed, int stars, std::function<void()> leave);
    void showStar(int slot);
    void canSkip() { skipAllowed_ = true; }
    // The stars have shown: a touch leaves the level.
    bool skipAllowed() const { return skipAllowed_; }
    bool shown() const { return panel_ && panel_->isVisible(); }
    // The window's width changed by `dx`: the panel stays centred.
    void widthChanged(float dx);

    ct::Sprite* panel() const { return panel_.get(); }
    ct::ColorLayer* dimLayer() const { return dimLayer_.get(); }
    const ct::Label* timeLabel() const { return timeLabel_.get(); }
    const std::vector<ct::RefPtr<ct::Sprite>>& confetti() const { return confetti_; }
    const ct::Sprite* starFlash(int slot) const { return starFlashes_[std::size_t(slot)].get(); }

  private:
    ct::RefPtr<ct::ColorLayer> dimLayer_;
    ct::RefPtr<ct::Sprite> panel_;
    ct::RefPtr<ct::Label> timeLabel_;
    std::array<ct::RefPtr<ct::Sprite>, 3> starFlashes_;
    std::array<ct::RefPtr<ct::Sprite>, 3> stars_;
    std::vector<ct::RefPtr<ct::Sprite>> confetti_;
    bool skipAllowed_ = false;
};
