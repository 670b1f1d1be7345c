/*
 * Plays a door's opening in start, which keeps the callback and calls it last, and hides the glow
 * in stop without calling it.
 */
#include "Classes/play/DoorShow.h"

#include "Classes/progress/Progress.h"
#include "engine/actions/Action.h"
#include "engine/audio/Audio.h"

void DoorShow::start(Items& door, std::function<void()> done) {
    done_ = std::move(done);
    if (Progress::soundOn()) ct::Audio::instance().playEffect("open.wav");
    door.SwitchSprite();
    ct::Sprite* glow = door.glowSprite.get();
    if (!glow) {
        done_();
        return;
    }
    glow->setVisible(true);
    glow->stopAllActions();
    // The callback reaches done_ through this, so the DoorShow must outlive the action: 0.5 s of
    // waiting plus 2.5 s of turning, about 3 s.
    glow->runAction(ct::sequence(
        ct::FadeIn::create(0), ct::ScaleTo::create(0, 0.8f), ct::DelayTime::create(0.5),
        ct::spawn(ct::RotateBy::create(2.5, 1800), ct::ScaleTo::create(2.5, 1.4f), ct::FadeOut::create(2.5)),
        ct::CallFunc::create([this] { done_(); })));
}

void DoorShow::stop(Items* door) {
    if (door && door->glowSprite) door->glowSprite->setVisible(false);
}
