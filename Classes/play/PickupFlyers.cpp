/*
 * Moves two parked nodes about the scene to show what the mouse has just gained, and passes the
 * gains on to the HUD. The cheese sprite and the time label are made once and reused, so build
 * must run before the other methods, which use both without a null check. The hand-over reads the
 * mouse's pending values, starts the matching show, updates the HUD and then zeroes the values so
 * that nothing is counted twice.
 */
#include "Classes/play/PickupFlyers.h"

#include "Classes/characters/Mouse.h"
#include "Classes/hud/Gui.h"
#include "Classes/level/Utils.h"
#include "Classes/play/RunLog.h"
#include "engine/actions/Action.h"
#include "engine/app/Director.h"

namespace {
constexpr ct::Vec2 kParked{-500, -500};
}

void PickupFlyers::build(ct::Node& scene, const std::string& font) {
    time_ = Utils::sharedUtils()->createWithTTF("+ 1.00", font, 28);
    time_->setPosition(kParked);
    scene.addChild(time_);
    cheese_ = ct::Sprite::createWithSpriteFrameName("Cheese_Take.png");
    cheese_->setPosition(kParked);
    scene.addChild(cheese_);
}

void PickupFlyers::cheeseTaken(ct::Vec2 from, int bigCheeseTotal) {
    const ct::Size win = ct::Director::instance().winSize();
    cheese_->stopAllActions();
    cheese_->setPosition(from);
    // The previous flight ended faded out, so a zero-length fade-in makes the reused sprite
    // visible again.
    cheese_->runAction(ct::FadeIn::create(0));
    // NOLINTNEXTLINE(bugprone-integer-division): the slots go in pairs
    const float x = cheese_->contentSize().width * 0.25f * float(bigCheeseTotal / 2) + 50;
    // Runs beside the fade below: 0.7 s of delay plus 0.3 s of fading ends together with the 1 s
    // flight.
    cheese_->runAction(ct::MoveTo::create(1.0, {x, win.height - 40}));
    cheese_->runAction(ct::sequence(ct::DelayTime::create(0.7), ct::FadeOut::create(0.3)));
}

void PickupFlyers::timeAdded(const ct::Vec2* at) {
    if (at) time_->setPosition(*at);
    time_->stopAllActions();
    time_->runAction(ct::sequence(ct::FadeIn::create(0), ct::ScaleTo::create(0.3, 1.5f),
                                  ct::ScaleTo::create(0.3, 0.7f), ct::ScaleTo::create(0.3, 1.5f),
                                  ct::ScaleTo::create(0.3, 0.7f), ct::ScaleTo::create(0.3, 1.5f),
                                  ct::ScaleTo::create(0.3, 1.0f), ct::FadeOut::create(0)));
}

void PickupFlyers::handOver(Mouse& m, Gui& gui, int bigCheeseTotal) {
    if (gui.cheeseShown != m.cheeseCount && m.pickedSprite) {
        cheeseTaken(screenPointOf(m.pickedSprite.get()), bigCheeseTotal);
        // Clearing this also means a time bonus handed over in the same call finds no sprite and
        // pulses at the label's last position.
        m.pickedSprite = nullptr;
    }
    gui.refreshCheese(m.cheeseCount);
    if (m.pendingScore != 0) {
        gui.AddScore(m.pendingScore);
        m.pendingScore = 0;
    }
    if (m.pendingTime != 0) {
        const ct::Vec2 at = m.pickedSprite ? screenPointOf(m.pickedSprite.get()) : ct::Vec2{};
        timeAdded(m.pickedSprite ? &at : nullptr);
        gui.secondsLeft += m.pendingTime;
        gui.RemoveBlink();
        RunLog::instance().event("time").add("seconds", m.pendingTime);
        m.pendingTime = 0;
    }
}
