#pragma once
// The panel of a won level: it drops in over a dimmed level with the time taken and the
// score, shows the stars one by one with a burst of confetti each, and once the stars have
// shown offers Retry and Next (a touch elsewhere leaves); it leaves by itself after 9 s.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Menu.h"

class EndPanel {
  public:
    static constexpr int kConfettiCount = 45;
    static constexpr std::array<ct::Vec2, 3> kStarPoints{{{223, 245}, {367, 301}, {525, 247}}};
    static constexpr double kLeaveAfter = 9;
    static constexpr float kScoreY = 155;
    static constexpr float kTimeY = 100;
    static constexpr float kButtonsX = 0.15f;    // of the panel's width, from either side
    static constexpr float kCaptionMargin = 40;  // the panel's border
    static constexpr float kButtonScale = 0.8f;

    // Builds the dim cover and the panel, waiting above the screen, on `scene`.
    void build(ct::Node& scene, const std::string& font);

    struct Ways {
        std::function<void()> leave;  // after 9 s, or a touch beside the buttons
        std::function<void()> retry;
        std::function<void()> next;
    };
    // The level is won with `stars`: the panel comes down; the stars and the way out are
    // timed on `host` (the level scene).
    void StartEndAnim(ct::Node& host, int secondsElapsed, int score, int stars, Ways ways);
    void showStar(int slot);
    void canSkip();
    // The stars have shown: a touch leaves the level.
    bool skipAllowed() const { return skipAllowed_; }
    bool shown() const { return panel_ && panel_->isVisible(); }
    // The window's width changed by `dx`: the panel stays centred, and whole on the screen.
    void widthChanged(float dx);

    ct::Sprite* panel() const { return panel_.get(); }
    ct::ColorLayer* dimLayer() const { return dimLayer_.get(); }
    const ct::Label* timeLabel() const { return timeLabel_.get(); }
    const ct::Label* scoreLabel() const { return scoreLabel_.get(); }
    ct::MenuItem* retryButton() const { return retry_.get(); }
    ct::MenuItem* nextButton() const { return next_.get(); }
    const std::vector<ct::RefPtr<ct::Sprite>>& confetti() const { return confetti_; }
    const ct::Sprite* starFlash(int slot) const { return starFlashes_[std::size_t(slot)].get(); }

  private:
    void fitWidth(float width);
    ct::RefPtr<ct::MenuItem> makeButton(const char* picture, const char* captionKey, ct::Vec2 at,
                                        const std::string& font, std::function<void()> onTap);

    ct::RefPtr<ct::ColorLayer> dimLayer_;
    ct::RefPtr<ct::Sprite> panel_;
    ct::RefPtr<ct::Label> timeLabel_;
    ct::RefPtr<ct::Label> scoreLabel_;
    ct::RefPtr<ct::Menu> buttons_;  // Retry and Next, enabled once the stars have shown
    ct::RefPtr<ct::MenuItem> retry_, next_;
    Ways ways_;
    std::array<ct::RefPtr<ct::Sprite>, 3> starFlashes_;
    std::array<ct::RefPtr<ct::Sprite>, 3> stars_;
    std::vector<ct::RefPtr<ct::Sprite>> confetti_;
    bool skipAllowed_ = false;
};
