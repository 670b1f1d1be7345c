/*
 * Builds the won level's panel once, hidden, and later plays it from timers. build has to come
 * first, since StartEndAnim and showStar use the nodes it creates without checking them.
 * StartEndAnim stores the callbacks, fills in the labels and schedules showStar, canSkip and the
 * automatic leave on the host node. The buttons and the leave timer all go through ways_, and
 * skipAllowed_ tells the owner when a touch may leave.
 */
#include "Classes/play/EndPanel.h"

#include <algorithm>

#include "Classes/characters/Actor.h"
#include "Classes/level/Utils.h"
#include "Classes/play/LevelRules.h"
#include "Classes/text/LocalizedString.h"
#include "engine/actions/Action.h"
#include "engine/app/Director.h"

void EndPanel::build(ct::Node& scene, const std::string& font) {
    const ct::Size win = ct::Director::instance().winSize();
    dimLayer_ = ct::ColorLayer::create({0, 0, 0, 128}, win.width, win.height);
    dimLayer_->setVisible(false);
    scene.addChild(dimLayer_);

    // The panel waits above the screen with its stars and confetti unseen.
    panel_ = ct::Sprite::createWithSpriteFrameName("Skin.png");
    panel_->setPosition(win.width * 0.5f, win.height * 2);
    panel_->setVisible(false);
    const ct::Size panel = panel_->contentSize();
    fitWidth(win.width);
    ct::RefPtr<ct::Sprite> plate = ct::Sprite::createWithSpriteFrameName("Label.png");
    plate->setPosition(panel.width * 0.5f, panel.height - 50);
    panel_->addChild(plate);
    ct::RefPtr<ct::Label> title = Utils::sharedUtils()->createWithTTF(LocalizedString("0100"), font, 32);
    title->setColor({0, 0, 0});
    title->setPosition(plate->contentSize().width / 2, plate->contentSize().height / 2);
    plate->addChild(title);
    // Under the stars the score, then the time on its plate between Retry and Next.
    scoreLabel_ = Utils::sharedUtils()->createWithTTF(LocalizedString("0102"), font, 32);
    scoreLabel_->setColor({0, 0, 0});
    scoreLabel_->setPosition(panel.width * 0.5f, kScoreY);
    panel_->addChild(scoreLabel_);
    timeLabel_ = Utils::sharedUtils()->createWithTTF(LocalizedString("0101"), font, 32);
    timeLabel_->setColor({0, 0, 0});
    timeLabel_->setPosition(plate->contentSize().width * 0.5f, kTimeY);
    panel_->addChild(timeLabel_);
    // The lambdas read ways_ when tapped, not now, so the buttons can be built before StartEndAnim
    // supplies the callbacks.
    retry_ = makeButton("Game_Key_Restart.png", "0103", {panel.width * kButtonsX, kTimeY}, font,
                        [this] { ways_.retry(); });
    next_ = makeButton("Game_Key_Next.png", "0104", {panel.width * (1 - kButtonsX), kTimeY}, font,
                       [this] { ways_.next(); });
    buttons_ = ct::Menu::create({retry_.get(), next_.get()});
    buttons_->setPosition(0, 0);
    // Until canSkip enables the menu, a tap must not get through: ways_ starts out empty, and
    // calling an empty std::function throws.
    buttons_->setEnabled(false);
    panel_->addChild(buttons_);
    confetti_.clear();
    for (int i = 0; i < kConfettiCount; ++i) {
        ct::RefPtr<ct::Sprite> bit =
            ct::Sprite::createWithSpriteFrameName(i % 2 == 0 ? "Particle1.png" : "Particle2.png");
        bit->setPosition(panel.width / 2, panel.height / 2);
        // The short fade runs while the panel is still hidden, so the pieces are transparent by
        // the time it comes down.
        bit->runAction(ct::FadeOut::create(0.1));
        panel_->addChild(bit);
        confetti_.push_back(bit);
    }
    for (std::size_t slot = 0; slot < 3; ++slot) {
        // The flashes are added before the stars, so at the same z order a star is drawn over its
        // flash.
        starFlashes_[slot] = ct::Sprite::createWithSpriteFrameName("ImpactFX.png");
        starFlashes_[slot]->setPosition(kStarPoints[slot]);
        starFlashes_[slot]->runAction(ct::FadeOut::create(0.1));
        panel_->addChild(starFlashes_[slot]);
    }
    static constexpr const char* kStarPictures[] = {"Game_Star1.png", "Game_Star2.png", "Game_Star3.png"};
    for (std::size_t slot = 0; slot < 3; ++slot) {
        stars_[slot] = ct::Sprite::createWithSpriteFrameName(kStarPictures[slot]);
        stars_[slot]->setPosition(kStarPoints[slot]);
        stars_[slot]->runAction(ct::FadeOut::create(0.1));
        stars_[slot]->runAction(ct::ScaleTo::create(0.1, 1.4f));
        panel_->addChild(stars_[slot]);
    }
    scene.addChild(panel_);
}

ct::RefPtr<ct::MenuItem> EndPanel::makeButton(const char* picture, const char* captionKey, ct::Vec2 at,
                                              const std::string& font, std::function<void()> onTap) {
    ct::RefPtr<ct::MenuItem> button = ct::MenuItem::createWithSpriteFrameName(
        picture, [onTap = std::move(onTap)](ct::MenuItem*) { onTap(); });
    button->setScale(kButtonScale);
    button->setPosition(at);
    ct::RefPtr<ct::Label> caption =
        Utils::sharedUtils()->createWithTTF(LocalizedString(captionKey), font, 24);
    caption->setColor({0, 0, 0});
    // The caption hangs below the button by half its scaled height plus 16. It is a child of the
    // panel, not of the button, so kButtonScale does not shrink its text.
    caption->setPosition(at - ct::Vec2{0, button->contentSize().height * kButtonScale / 2 + 16});
    // A long caption shrinks to stay on the panel beside the time's plate.
    const float room = 2 * std::min(at.x, panel_->contentSize().width - at.x) - kCaptionMargin;
    // The room is twice the distance to the nearer edge, less the margin. On a panel 800 wide,
    // Retry at x 120 has 2 * 120 - 40 = 200, so a caption 250 wide is scaled to 0.8; Next at 680
    // gets the same.
    if (caption->contentSize().width > room) caption->setScale(room / caption->contentSize().width);
    panel_->addChild(caption);
    return button;
}

void EndPanel::StartEndAnim(ct::Node& host, int secondsElapsed, int score, int stars, Ways ways) {
    const ct::Size win = ct::Director::instance().winSize();
    // Stored before anything is scheduled, because the timed calls and the buttons read ways_ only
    // when they run.
    ways_ = std::move(ways);
    timeLabel_->setString(std::string(LocalizedString("0101")) + " " + LevelRules::endTime(secondsElapsed));
    scoreLabel_->setString(std::string(LocalizedString("0102")) + " " + std::to_string(score));
    skipAllowed_ = false;
    panel_->setVisible(true);
    dimLayer_->setVisible(true);
    panel_->runAction(ct::MoveTo::create(0.5, {win.width / 2, win.height / 2}));

    // The timers run as actions of the host and their calls capture this, so the EndPanel has to
    // live as long as they can still fire.
    auto later = [&host](double seconds, std::function<void()> call) {
        host.runAction(ct::sequence(ct::DelayTime::create(seconds), ct::CallFunc::create(std::move(call))));
    };
    static constexpr double kStarAt[] = {0.8, 1.5, 2.2};
    // stars must be from 0 to 3, as kStarAt and the sprite arrays hold three entries.
    for (int slot = 0; slot < stars; ++slot) later(kStarAt[slot], [this, slot] { showStar(slot); });
    // A star's show takes 0.8 s, and skipping opens half a second after the last one: for two
    // stars 1.5 + 0.8 + 0.5 = 2.8. No stars at all takes the last case, 3.5.
    later(stars == 1 ? 2.1 : stars == 2 ? 2.8 : 3.5, [this] { canSkip(); });
    later(kLeaveAfter, [this] { ways_.leave(); });
}

// Opens both ways out together: the flag for touches beside the buttons, the menu for the buttons
// themselves.
void EndPanel::canSkip() {
    skipAllowed_ = true;
    buttons_->setEnabled(true);
}

void EndPanel::showStar(int slot) {
    ct::Sprite* flash = starFlashes_[std::size_t(slot)].get();
    ct::Sprite* star = stars_[std::size_t(slot)].get();
    flash->runAction(ct::spawn(ct::FadeIn::create(0.3), ct::ScaleTo::create(0.3, 1.0f)));
    // The 0.3 s delay lets the flash reach full size before the star appears; the confetti below
    // waits equally long.
    star->runAction(ct::sequence(ct::DelayTime::create(0.3), ct::FadeIn::create(0),
                                 ct::spawn(ct::RotateBy::create(0.5, 1800), ct::FadeOut::create(0.5))));
    const ct::Size win = ct::Director::instance().winSize();
    const ct::Size panel = panel_->contentSize();
    for (const auto& bit : confetti_) {
        // All stars share the same confetti. They start 0.7 s apart while a burst lasts 0.8 s, so
        // the previous burst is still running and must be stopped and put back at the centre.
        bit->stopAllActions();
        bit->setPosition(panel.width / 2, panel.height / 2);
        bit->setOpacity(0);
        // A point of the screen, in the panel's own units.
        const ct::Vec2 to =
            panel_->convertToNodeSpace({float(Actor::randomValueBetween(0, int(win.width))),
                                        float(Actor::randomValueBetween(0, int(win.height)))});
        bit->runAction(ct::sequence(ct::DelayTime::create(0.3), ct::FadeIn::create(0),
                                    ct::spawn(ct::MoveTo::create(0.5, to), ct::RotateBy::create(0.5, 3600),
                                              ct::FadeOut::create(0.5))));
    }
}

void EndPanel::widthChanged(float dx) {
    if (!panel_) return;
    // Shifting by half the change keeps the panel's height, whether it is still waiting above or
    // already down: 100 wider moves it 50 to the right.
    panel_->setPosition(panel_->position() + ct::Vec2{dx / 2, 0});
    fitWidth(ct::Director::instance().winSize().width);
}

void EndPanel::fitWidth(float width) {
    // A screen narrower than the panel shows all of it, Retry and Next included, smaller.
    constexpr float kMargin = 10;
    const float panelWidth = panel_->contentSize().width;
    // The scale never exceeds 1, so a wide screen does not enlarge the panel. A panel 700 wide on
    // a screen of 600 gets 580 / 700, about 0.83.
    if (panelWidth > 0) panel_->setScale(std::min(1.0f, (width - 2 * kMargin) / panelWidth));
}
