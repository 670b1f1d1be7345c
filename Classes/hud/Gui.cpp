#include "Classes/hud/Gui.h"

#include <cstdio>

#include "Classes/level/GameConstants.h"
#include "Classes/level/Utils.h"
#include "Classes/progress/Progress.h"
#include "Classes/text/LocalizedString.h"
#include "engine/app/Director.h"
#include "engine/audio/Audio.h"

namespace {

constexpr float kEdge = 40;           // the HUD line lies this far below the top
constexpr double kTick = 1.0;         // seconds per countdown step
constexpr int kBlinkFrom = 30;        // seconds left when the timer turns red
constexpr double kBlinkSeconds = 31;  // the last-seconds blink: 31 blinks in 31 s
constexpr int kBlinkTimes = 31;
constexpr float kPauseButtonsApart = 167;
constexpr float kRestartBelow = 130;
constexpr double kBalloonMove = 0.5;
constexpr ct::Color3B kWhite{255, 255, 255};
constexpr ct::Color3B kRed{255, 0, 0};

ct::RefPtr<ct::MenuItem> makeButton(const char* frame, std::function<void()> onTap) {
    return ct::MenuItem::createWithSpriteFrameName(frame,
                                                   [onTap = std::move(onTap)](ct::MenuItem*) { onTap(); });
}

}  // namespace

std::string Gui::pointsText(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d", value);
    return text;
}

std::string Gui::timeText(int seconds) {
    if (seconds < 0) seconds = 0;
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
    return text;
}

void Gui::init(ct::Node* level, int cheeseCount, int seconds) {
    layer = level;
    timeLimit = seconds;
    secondsLeft = seconds;
    secondsElapsed = 0;
    score = 0;
    cheeseShown = 0;
    paused = false;
    timerBlinking = false;
    timerStopped = true;
    const ct::Size win = ct::Director::instance().winSize();
    width_ = win.width;
    height_ = win.height;
    const float line = height_ - kEdge;
    const std::string font = Utils::sharedUtils()->getCustomFont();

    cheeseTaken.clear();
    cheeseEmpty.clear();
    for (int i = cheeseCount; i >= 1; --i) {
        ct::RefPtr<ct::Sprite> empty = ct::Sprite::createWithSpriteFrameName("Cheese_Empty.png");
        const float x = 50 + float(i) * empty->contentSize().width / 4;
        empty->setPosition(x, line);
        layer->addChild(empty);
        ct::RefPtr<ct::Sprite> taken = ct::Sprite::createWithSpriteFrameName("Cheese_Take.png");
        taken->setPosition(x, line);
        taken->setVisible(false);
        layer->addChild(taken);
        cheeseEmpty.push_back(empty);
        cheeseTaken.push_back(taken);
    }

    pointsSkin = ct::Sprite::createWithSpriteFrameName("Points_Skin.png");
    pointsSkin->setPosition(width_ / 2, line);
    layer->addChild(pointsSkin);
    pointsIcon = ct::Sprite::createWithSpriteFrameName("Points_Icon.png");
    pointsIcon->setPosition(width_ / 2 - pointsSkin->contentSize().width / 2 + 20, line);
    layer->addChild(pointsIcon);
    pointsLabel = Utils::sharedUtils()->createWithTTF(pointsText(0), font, 32);
    pointsLabel->setPosition(width_ / 2 + 20, line);
    layer->addChild(pointsLabel);

    timerSkin = ct::Sprite::createWithSpriteFrameName("Timer_Skin.png");
    timerSkin->setAnchorPoint({1, 0.5f});
    timerSkin->setPosition(width_ - 50, line);
    layer->addChild(timerSkin);
    timerIcon = ct::Sprite::createWithSpriteFrameName("Timer_Icon.png");
    timerIcon->setAnchorPoint({1, 0.5f});
    timerIcon->setPosition(width_ - 70 - timerSkin->contentSize().width / 2, line);
    layer->addChild(timerIcon);
    timerLabel = Utils::sharedUtils()->createWithTTF(timeText(seconds), font, 32);
    timerLabel->setPosition(width_ - 100, line);
    layer->addChild(timerLabel);

    pauseButton_ = makeButton("Game_Key_Pause.png", [this] { Pause(); });
    pauseButton_->setPosition(50, 50);
    pauseButtonMenu = ct::Menu::create({pauseButton_.get()});
    pauseButtonMenu->setPosition(0, 0);
    layer->addChild(pauseButtonMenu);

    pauseShade = ct::ColorLayer::create({13, 113, 174, 154}, width_, height_);
    pauseShade->setVisible(false);
    layer->addChild(pauseShade);
    playButton_ = makeButton("Game_Key_Play.png", [this] { ResumeGame(); });
    playButton_->setPosition(width_ / 2 + kPauseButtonsApart, height_ / 2);
    soundOffButton = makeButton("Game_Key_SoundON.png", [this] { SoundOff(); });
    soundOffButton->setPosition(width_ / 2, height_ / 2);
    soundOnButton = makeButton("Game_Key_SoundOFF.png", [this] { SoundOn(); });
    soundOnButton->setPosition(width_ / 2, height_ / 2);
    const bool soundSetting = Progress::soundOn();
    soundOffButton->setVisible(soundSetting);
    soundOnButton->setVisible(!soundSetting);
    exitButton_ = makeButton("Game_Key_EXIT.png", [this] { openExit(); });
    exitButton_->setPosition(width_ / 2 - kPauseButtonsApart, height_ / 2);
    // Restart under the row: the level again from its start, no death counted.
    restartButton_ = makeButton("Game_Key_Restart.png", [this] {
        if (restartHandler) restartHandler();
    });
    restartButton_->setPosition(width_ / 2, height_ / 2 - kRestartBelow);
    ct::RefPtr<ct::Label> restartCaption =
        Utils::sharedUtils()->createWithTTF(LocalizedString("0105"), font, 28);
    restartCaption->setPosition(restartButton_->contentSize().width / 2, -18);
    restartButton_->addChild(restartCaption);
    pauseMenu = ct::Menu::create({playButton_.get(), soundOffButton.get(), soundOnButton.get(),
                                  exitButton_.get(), restartButton_.get()});
    pauseMenu->setPosition(0, 0);
    pauseMenu->setVisible(false);
    layer->addChild(pauseMenu);

    exitBalloon = ct::Sprite::createWithSpriteFrameName("Baloon.png");
    const ct::Size balloon = exitBalloon->contentSize();
    exitBalloon->setPosition(width_ / 2, height_ + balloon.height);
    yesButton_ = makeButton("Game_Key_YES.png", [this] { Exit(); });
    yesButton_->setPosition(balloon.width - 150, 280);
    noButton_ = makeButton("Game_Key_NO.png", [this] { closeExit(); });
    noButton_->setPosition(150, 280);
    exitMenu = ct::Menu::create({yesButton_.get(), noButton_.get()});
    exitMenu->setPosition(0, 0);
    exitMenu->setEnabled(false);
    exitBalloon->addChild(exitMenu);
    layer->addChild(exitBalloon, 100);  // above everything
}

void Gui::scheduleTick() {
    if (!timerLabel) return;
    timerLabel->runAction(
        ct::sequence(ct::DelayTime::create(kTick), ct::CallFunc::create([this] { UpdateTime(); })));
}

void Gui::startBlink() {
    timerBlinking = true;
    if (blinkAction) timerLabel->stopAction(blinkAction.get());
    blinkAction = ct::Blink::create(kBlinkSeconds, kBlinkTimes);
    timerLabel->runAction(blinkAction);
    timerLabel->setColor(kRed);
}

void Gui::showPoints() {
    if (pointsLabel) pointsLabel->setString(pointsText(score));
}

void Gui::showTime() {
    if (timerLabel) timerLabel->setString(timeText(secondsLeft));
}

void Gui::StartTimer() {
    if (!timerStopped) return;
    timerStopped = false;
    scheduleTick();
}

void Gui::followWidth(float width) {
    const float dx = width - width_;
    if (dx == 0) return;
    width_ = width;
    auto shift = [](ct::Node* node, float by) {
        if (node) node->setPosition(node->position() + ct::Vec2{by, 0});
    };
    for (ct::Node* node : {static_cast<ct::Node*>(timerSkin.get()), static_cast<ct::Node*>(timerIcon.get()),
                           static_cast<ct::Node*>(timerLabel.get())})
        shift(node, dx);
    for (ct::Node* node :
         {static_cast<ct::Node*>(pointsSkin.get()), static_cast<ct::Node*>(pointsIcon.get()),
          static_cast<ct::Node*>(pointsLabel.get()), static_cast<ct::Node*>(playButton_.get()),
          static_cast<ct::Node*>(soundOffButton.get()), static_cast<ct::Node*>(soundOnButton.get()),
          static_cast<ct::Node*>(exitButton_.get()), static_cast<ct::Node*>(restartButton_.get()),
          static_cast<ct::Node*>(exitBalloon.get())})
        shift(node, dx / 2);
}

void Gui::UpdateTime() {
    if (paused) {
        timerStopped = true;
        return;
    }
    secondsLeft -= 1;
    if (secondsLeft < 0) {
        secondsLeft = 0;
    } else {
        secondsElapsed += 1;
    }
    showTime();
    scheduleTick();
    if (secondsLeft == kBlinkFrom) startBlink();
}

void Gui::refreshCheese(int n) {
    if (n == cheeseShown) return;
    const int count = int(cheeseTaken.size());
    const int index = count - n;
    if (index >= 0 && index < count) {
        cheeseEmpty[std::size_t(index)]->setVisible(false);
        cheeseTaken[std::size_t(index)]->setVisible(true);
    }
    cheeseShown = n;
}

void Gui::AddScore(int points) {
    score += points;
    showPoints();
}

void Gui::Pause() {
    paused = true;
    if (timerLabel) {
        timerLabel->stopAllActions();  // the pending tick and the blink
        timerLabel->setVisible(true);
        timerLabel->setOpacity(255);
    }
    blinkAction = nullptr;
    // The tick chain is gone; ResumeGame schedules the next one itself.
    if (pauseButtonMenu) pauseButtonMenu->setEnabled(false);
    if (pauseShade) pauseShade->setVisible(true);
    if (pauseMenu) pauseMenu->setVisible(true);
}

void Gui::ResumeGame() {
    paused = false;
    if (timerLabel) timerLabel->stopAllActions();  // never two tick chains
    timerStopped = false;
    scheduleTick();
    if (pauseButtonMenu) pauseButtonMenu->setEnabled(true);
    if (pauseShade) pauseShade->setVisible(false);
    if (pauseMenu) pauseMenu->setVisible(false);
    if (secondsLeft <= kBlinkFrom && timerLabel) startBlink();
}

void Gui::RemoveBlink() {
    if (timerLabel && blinkAction) timerLabel->stopAction(blinkAction.get());
    blinkAction = nullptr;
    if (timerLabel) {
        timerLabel->setVisible(true);
        timerLabel->setColor(kWhite);
    }
    timerBlinking = false;
}

void Gui::refresh() {
    RemoveBlink();
    paused = false;
    timerBlinking = false;
    score = 0;
    showPoints();
    cheeseShown = 0;
    for (std::size_t i = 0; i < cheeseTaken.size(); ++i) {
        cheeseTaken[i]->setVisible(false);
        cheeseEmpty[i]->setVisible(true);
    }
    // The seconds played so far run on over a restart: the end panel shows the whole visit.
    secondsLeft = timeLimit;
    showTime();
}

void Gui::openExit() {
    if (!exitBalloon) return;
    exitBalloon->stopAllActions();
    exitBalloon->runAction(ct::MoveTo::create(kBalloonMove, {width_ / 2, height_ / 2}));
    exitMenu->setEnabled(true);
    pauseButtonMenu->setEnabled(false);
}

void Gui::closeExit() {
    if (!exitBalloon) return;
    exitBalloon->stopAllActions();
    exitBalloon->runAction(
        ct::MoveTo::create(kBalloonMove, {width_ / 2, height_ + exitBalloon->contentSize().height}));
    exitMenu->setEnabled(false);
    pauseButtonMenu->setEnabled(true);
}

void Gui::Exit() {
    if (exitHandler) exitHandler();
}

void Gui::SoundOff() {
    Progress::setSoundOn(false);
    soundOn = false;
    ct::Audio::instance().pauseBackgroundMusic();
    soundOnButton->setVisible(true);
    soundOffButton->setVisible(false);
}

void Gui::SoundOn() {
    Progress::setSoundOn(true);
    soundOn = true;
    ct::Audio& audio = ct::Audio::instance();
    if (musicStarted) {
        audio.resumeBackgroundMusic();
    } else {
        audio.stopBackgroundMusic();
        audio.playBackgroundMusic(game::levelMusic(Progress::world()), true);
    }
    musicStarted = true;
    soundOnButton->setVisible(false);
    soundOffButton->setVisible(true);
}

ct::MenuItem* Gui::button(std::string_view name) const {
    if (name == "pause") return pauseButton_.get();
    if (name == "play") return playButton_.get();
    if (name == "soundOn") return soundOnButton.get();
    if (name == "soundOff") return soundOffButton.get();
    if (name == "exit") return exitButton_.get();
    if (name == "restart") return restartButton_.get();
    if (name == "yes") return yesButton_.get();
    if (name == "no") return noButton_.get();
    return nullptr;
}

bool Gui::pressable(const ct::MenuItem* item) {
    if (!item || !item->isEnabled() || !item->isRunning()) return false;
    const auto* menu = dynamic_cast<const ct::Menu*>(item->parent());
    if (!menu || !menu->isEnabled()) return false;
    for (const ct::Node* n = item; n; n = n->parent()) {
        if (!n->isVisible() || n->isPaused()) return false;
    }
    return true;
}
