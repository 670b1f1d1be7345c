/*
 * Builds a level's top line, pause overlay and exit question as nodes on the level layer, and runs
 * the countdown behind them. init creates the nodes and has to come first; layout places and
 * scales them, and followWidth calls it again when the width changes. StartTimer begins a chain of
 * one-second actions on the timer label, in which UpdateTime schedules the next tick unless the
 * HUD is paused. Pause breaks that chain by clearing the label's actions, and ResumeGame starts a
 * new one. Leaving and restarting the level are handed on through two handlers.
 */
#include "Classes/hud/Gui.h"

#include <algorithm>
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
// One blink for each value shown from 30 down to 0, which makes 31. A change of kBlinkFrom needs
// both blink constants changed with it.
constexpr int kBlinkTimes = 31;
constexpr float kPauseButtonsApart = 167;
constexpr float kCheeseLeft = 40;  // the cheese icons never reach further left
// The narrowest screen the top line fits at full size: cheese row, points, timer.
constexpr float kTopLineWidth = 760;
constexpr float kLineHalfHeight = 30;  // half the plates' height, the line's tallest parts
// 2 * 167 + 130 = 464 units: the outer buttons stand 167 to either side of the middle, and the 130
// leaves 65 beyond each of their centres.
constexpr float kOverlayWidth = 2 * kPauseButtonsApart + 130;  // the pause buttons' row
constexpr float kOverlayMargin = 20;
constexpr float kRestartBelow = 130;
constexpr double kBalloonMove = 0.5;
constexpr float kCheeseGap = 6;  // between two cheese icons, which never overlap

// Wraps a plain call so that the button's own argument is dropped. The calls made in init hold
// this Gui's address, so it must stay where it is for as long as its buttons can be tapped.
ct::RefPtr<ct::MenuItem> makeButton(const char* frame, std::function<void()> onTap, const char* name) {
    ct::RefPtr<ct::MenuItem> item = ct::MenuItem::createWithSpriteFrameName(
        frame, [onTap = std::move(onTap)](ct::MenuItem*) { onTap(); });
    item->setName(name);   // its replay name, as button() answers it
    item->setRound(true);  // the level's buttons are drawn round; a stroke may start beside one
    return item;
}

}  // namespace

std::string Gui::pointsText(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d", value);
    return text;
}

// Negative time shows as 0:00. Minutes are not turned into hours: 3725 seconds give 62:05.
std::string Gui::timeText(int seconds) {
    if (seconds < 0) seconds = 0;
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
    return text;
}

// Resets the counters but not musicStarted, soundOn or the handlers, so what was put there
// beforehand stays.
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
    const std::string font = Utils::sharedUtils()->getCustomFont();

    cheeseTaken.clear();
    cheeseEmpty.clear();
    // Empty and taken icons come in pairs that share an index and, in layout, a place;
    // refreshCheese turns one into the other by visibility alone.
    for (int i = cheeseCount; i >= 1; --i) {
        ct::RefPtr<ct::Sprite> empty = ct::Sprite::createWithSpriteFrameName("Cheese_Empty.png");
        layer->addChild(empty);
        ct::RefPtr<ct::Sprite> taken = ct::Sprite::createWithSpriteFrameName("Cheese_Take.png");
        taken->setVisible(false);
        layer->addChild(taken);
        cheeseEmpty.push_back(empty);
        cheeseTaken.push_back(taken);
    }

    pointsSkin = ct::Sprite::createWithSpriteFrameName("Points_Skin.png");
    layer->addChild(pointsSkin);
    pointsIcon = ct::Sprite::createWithSpriteFrameName("Points_Icon.png");
    layer->addChild(pointsIcon);
    pointsLabel = Utils::sharedUtils()->createWithTTF(pointsText(0), font, 32);
    pointsLabel->setColor(Gui::kPlateText);
    layer->addChild(pointsLabel);

    timerSkin = ct::Sprite::createWithSpriteFrameName("Timer_Skin.png");
    // Anchored at the right edge, so the plate keeps its distance from the screen's right side
    // whatever its own width. The icon below is held the same way.
    timerSkin->setAnchorPoint({1, 0.5f});
    layer->addChild(timerSkin);
    timerIcon = ct::Sprite::createWithSpriteFrameName("Timer_Icon.png");
    timerIcon->setAnchorPoint({1, 0.5f});
    layer->addChild(timerIcon);
    timerLabel = Utils::sharedUtils()->createWithTTF(timeText(seconds), font, 32);
    timerLabel->setColor(Gui::kPlateText);
    if (ct::Director::instance().hasView() && !ct::Director::instance().headless()) {
        // In a window every second of the countdown is drawn now, not while the level plays.
        std::vector<std::string> countdown;
        // The bound of 0 is applied before the cast, as a negative number turned into size_t would
        // ask for a huge block.
        countdown.reserve(std::size_t(std::max(0, seconds)) + 1);
        for (int s = 0; s <= seconds; ++s) countdown.push_back(timeText(s));
        timerLabel->keepRenderings(countdown);
    }
    layer->addChild(timerLabel);

    pauseButton_ = makeButton(
        "Game_Key_Pause.png", [this] { Pause(); }, "pause");
    pauseButtonMenu = ct::Menu::create({pauseButton_.get()});
    pauseButtonMenu->setPosition(0, 0);
    layer->addChild(pauseButtonMenu);

    pauseShade = ct::ColorLayer::create({13, 113, 174, 154}, width_, height_);
    pauseShade->setVisible(false);
    layer->addChild(pauseShade);
    playButton_ = makeButton(
        "Game_Key_Play.png", [this] { ResumeGame(); }, "play");
    soundOffButton = makeButton(
        "Game_Key_SoundON.png", [this] { SoundOff(); }, "soundOff");
    soundOnButton = makeButton(
        "Game_Key_SoundOFF.png", [this] { SoundOn(); }, "soundOn");
    // Both buttons get the same place in layout, so just one of them may be visible; SoundOn and
    // SoundOff keep to that.
    const bool soundSetting = Progress::soundOn();
    soundOffButton->setVisible(soundSetting);
    soundOnButton->setVisible(!soundSetting);
    exitButton_ = makeButton(
        "Game_Key_EXIT.png", [this] { openExit(); }, "exit");
    // Restart under the row: the level again from its start, no death counted.
    restartButton_ = makeButton(
        "Game_Key_Restart.png",
        [this] {
            // Calling an empty std::function throws, so without a handler a tap does nothing.
            if (restartHandler) restartHandler();
        },
        "restart");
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
    yesButton_ = makeButton(
        "Game_Key_YES.png", [this] { Exit(); }, "yes");
    // Yes and No are placed in the balloon's own coordinates and their menu is its child, so they
    // move and shrink with it and layout leaves them alone.
    yesButton_->setPosition(balloon.width - 150, 280);
    noButton_ = makeButton(
        "Game_Key_NO.png", [this] { closeExit(); }, "no");
    noButton_->setPosition(150, 280);
    exitMenu = ct::Menu::create({yesButton_.get(), noButton_.get()});
    exitMenu->setPosition(0, 0);
    // Off while the balloon is parked. followWidth also reads this flag to learn whether the
    // balloon is down.
    exitMenu->setEnabled(false);
    exitBalloon->addChild(exitMenu);
    layer->addChild(exitBalloon, 100);  // above everything
    layout();
    // layout only scales the balloon. Its place depends on whether the question is open, so it is
    // set separately.
    exitBalloon->setPosition(balloonParked());
}

namespace {
// A width of 760 or more gives 1, a width of 380 gives 0.5; the minimum keeps wide screens from
// enlarging the line.
float lineScale(float width) {
    return std::min(1.0f, width / kTopLineWidth);
}
}  // namespace

float Gui::scale() const {
    return lineScale(width_);
}

// 40 + 30 = 70 units at full size, and 35 on a screen 380 wide.
float Gui::topLineDepth(float width) {
    return (kEdge + kLineHalfHeight) * lineScale(width);
}

// One whole scaled balloon height above the top edge, so the balloon is out of view wherever in
// the picture its anchor lies. exitBalloon must exist by now.
ct::Vec2 Gui::balloonParked() const {
    return {width_ / 2, height_ + exitBalloon->contentSize().height * overlayScale()};
}

// Sets absolute places and scales from width_ and height_, so repeated calls do not add up. The
// null checks allow for nodes that init has not made yet.
void Gui::layout() {
    // Laid out for the design width; a screen too narrow for the top line draws it smaller,
    // each part still held to its own edge (the top line, the bottom-left corner, the middle).
    const float s = scale();
    const float line = height_ - kEdge * s;
    auto place = [s](ct::Node* node, float x, float y) {
        if (!node) return;
        node->setScale(s);
        node->setPosition(x, y);
    };
    // Cheese icons side by side, the row ending just left of the points plate (clear of the
    // top-left corner, where many mice start); the list holds the rightmost first.
    const std::size_t count = cheeseEmpty.size();
    if (count > 0 && pointsSkin) {
        const float width = cheeseEmpty[0]->contentSize().width;
        const float rowEnd = width_ / 2 - s * (pointsSkin->contentSize().width / 2 + kCheeseGap);
        const float room = std::max(0.0f, rowEnd - s * kCheeseLeft);
        // Icons normally stand their own width plus the gap apart; if the row would then pass
        // kCheeseLeft, the step that just fits is taken. At scale 1, ten icons of 50 in 500 units
        // get min(56, 450 / 9) = 50. A single icon has no gaps to divide by, hence its separate
        // case.
        const float step =
            std::min(s * (width + kCheeseGap), count > 1 ? (room - s * width) / float(count - 1) : room);
        for (std::size_t k = 0; k < count; ++k) {
            const float x = rowEnd - s * width / 2 - float(k) * step;
            place(cheeseEmpty[k].get(), x, line);
            place(cheeseTaken[k].get(), x, line);
        }
    }
    if (pointsSkin) {
        place(pointsSkin.get(), width_ / 2, line);
        place(pointsIcon.get(), width_ / 2 + s * (20 - pointsSkin->contentSize().width / 2), line);
        place(pointsLabel.get(), width_ / 2 + 20 * s, line);
    }
    if (timerSkin) {
        place(timerSkin.get(), width_ - 50 * s, line);
        // Puts the icon's right edge 20 units left of the plate's middle. A plate 160 wide spans
        // 50 to 210 units from the screen's right, and the icon ends at 150.
        place(timerIcon.get(), width_ - s * (70 + timerSkin->contentSize().width / 2), line);
        place(timerLabel.get(), width_ - 100 * s, line);
    }
    const float corner = overlayScale();
    place(pauseButton_.get(), 50 * corner, 50 * corner);
    if (pauseShade) pauseShade->setContentSize({width_, height_});
    // The pause overlay and the exit question stand alone in the middle: they shrink only as
    // far as they must to fit the width.
    const float o = overlayScale();
    auto middle = [o](ct::Node* node, float x, float y) {
        if (!node) return;
        node->setScale(o);
        node->setPosition(x, y);
    };
    const float cx = width_ / 2, cy = height_ / 2;
    middle(playButton_.get(), cx + kPauseButtonsApart * o, cy);
    middle(soundOffButton.get(), cx, cy);
    middle(soundOnButton.get(), cx, cy);
    middle(exitButton_.get(), cx - kPauseButtonsApart * o, cy);
    middle(restartButton_.get(), cx, cy - kRestartBelow * o);
    if (exitBalloon) exitBalloon->setScale(o);
}

Gui::Spot Gui::besideTopLine(float size, float largest) const {
    const float s = scale();
    constexpr float kMargin = 4;       // clear of the plates' soft rims
    constexpr float kSmallest = 0.6f;  // below this the button is too small to hit
    const float plate = pointsSkin ? pointsSkin->contentSize().width : 0;
    const float timerPlate = timerSkin ? timerSkin->contentSize().width : 0;
    const float pointsRight = width_ / 2 + s * plate / 2;
    const float timerLeft = width_ - s * (50 + timerPlate);
    const float line = height_ - kEdge * s;
    // As wide as the gap leaves, and no higher than the line's distance from the top allows.
    const float fits = std::min((timerLeft - pointsRight - 2 * kMargin * s) / (size * s), 2 * kEdge / size);
    // For a button 100 across, the height allows 2 * 40 / 100 = 0.8. If the gap allows 0.7 and
    // largest is 1, the button gets 0.7 times the line's scale, in the middle of the gap. If the
    // gap allows just 0.5, that is under kSmallest and the button goes below the timer.
    if (fits >= kSmallest) return {{(pointsRight + timerLeft) / 2, line}, s * std::min(largest, fits)};
    // Under the timer plate, its right edge with the plate's.
    const float below = line - s * (kLineHalfHeight + kMargin + size * largest / 2);
    return {{width_ - s * (50 + size * largest / 2), below}, s * largest};
}

// The wider of button row and balloon decides. Where that is the row's 464, full size needs a
// screen of 504 units, and one of 272 gives 232 / 464 = 0.5.
float Gui::overlayScale() const {
    float widest = kOverlayWidth;
    if (exitBalloon) widest = std::max(widest, exitBalloon->contentSize().width);
    return std::min(1.0f, (width_ - 2 * kOverlayMargin) / widest);
}

// UpdateTime runs inside one of the two sequences, which has not ended yet, so the next second has
// to use the other. Call this only when no tick is waiting, or two chains would count at once.
void Gui::scheduleTick() {
    if (!timerLabel) return;
    ct::RefPtr<ct::Action>& tick = ticks_[nextTick_];
    nextTick_ = 1 - nextTick_;
    if (!tick)
        tick = ct::sequence(ct::DelayTime::create(kTick), ct::CallFunc::create([this] { UpdateTime(); }));
    timerLabel->runAction(tick);
}

void Gui::startBlink() {
    timerBlinking = true;
    // Two blinks would switch the label's visibility against each other. Only the blink is
    // stopped, since the waiting tick runs on the same label.
    if (blinkAction) timerLabel->stopAction(blinkAction.get());
    blinkAction = ct::Blink::create(kBlinkSeconds, kBlinkTimes);
    timerLabel->runAction(blinkAction);
    timerLabel->setColor(Gui::kTimerRed);
}

void Gui::showPoints() {
    if (pointsLabel) pointsLabel->setString(pointsText(score));
}

void Gui::showTime() {
    if (timerLabel) timerLabel->setString(timeText(secondsLeft));
}

void Gui::StartTimer() {
    // A second call while the chain runs has no effect; another chain would make the clock go
    // twice as fast.
    if (!timerStopped) return;
    timerStopped = false;
    scheduleTick();
}

void Gui::followWidth(float width) {
    if (width == width_) return;
    const bool balloonDown = exitMenu && exitMenu->isEnabled();
    width_ = width;
    layout();
    if (exitBalloon) {
        // A slide under way still aims at the old width's middle, so it is dropped and the balloon
        // is put straight where it was going.
        exitBalloon->stopAllActions();
        exitBalloon->setPosition(balloonDown ? ct::Vec2{width_ / 2, height_ / 2} : balloonParked());
    }
}

void Gui::UpdateTime() {
    // A tick can arrive here if StartTimer was called during a pause. The chain ends without
    // counting, and the flag lets StartTimer begin it again.
    if (paused) {
        timerStopped = true;
        return;
    }
    secondsLeft -= 1;
    // At zero the chain runs on but nothing moves: with a limit of 120, tick 120 gives 0:00 and
    // 120 seconds played, and tick 121 changes neither.
    if (secondsLeft < 0) {
        secondsLeft = 0;
    } else {
        secondsElapsed += 1;
    }
    showTime();
    scheduleTick();
    // Tested for equality, so the blink starts once as the count passes 30 and is not begun anew
    // each second.
    if (secondsLeft == kBlinkFrom) startBlink();
}

void Gui::refreshCheese(int n) {
    if (n == cheeseShown) return;
    const int count = int(cheeseTaken.size());
    // The list is rightmost first, so the row fills from the left: of 3 icons, n = 1 turns index 2
    // and n = 3 turns index 0. Only the n-th icon is turned, so counts have to arrive one at a
    // time. With n = 0 or n above the count no icon changes.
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
        // The blink may have been stopped while it had the label hidden. The red colour is left as
        // it is.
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
    // Waits a full second, whatever part of one had passed before the pause.
    scheduleTick();
    if (pauseButtonMenu) pauseButtonMenu->setEnabled(true);
    if (pauseShade) pauseShade->setVisible(false);
    if (pauseMenu) pauseMenu->setVisible(false);
    // Pause removed the blink along with the tick, so in the last 30 seconds it begins again at
    // full length. This has to come after stopAllActions above.
    if (secondsLeft <= kBlinkFrom && timerLabel) startBlink();
}

// Takes off the blink alone; the countdown on the same label goes on.
void Gui::RemoveBlink() {
    if (timerLabel && blinkAction) timerLabel->stopAction(blinkAction.get());
    blinkAction = nullptr;
    if (timerLabel) {
        timerLabel->setVisible(true);
        timerLabel->setColor(Gui::kPlateText);
    }
    timerBlinking = false;
}

// Puts back score, cheese and time, but touches neither the pause overlay nor the tick chain.
// After Pause, ResumeGame must still run to hide the overlay and start counting.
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
    // Drops a slide still under way, so the balloon turns round from where it is instead of
    // following two moves.
    exitBalloon->stopAllActions();
    exitBalloon->runAction(ct::MoveTo::create(kBalloonMove, {width_ / 2, height_ / 2}));
    exitMenu->setEnabled(true);
    pauseButtonMenu->setEnabled(false);
}

void Gui::closeExit() {
    if (!exitBalloon) return;
    exitBalloon->stopAllActions();
    exitBalloon->runAction(ct::MoveTo::create(kBalloonMove, balloonParked()));
    exitMenu->setEnabled(false);
    pauseButtonMenu->setEnabled(true);
}

void Gui::Exit() {
    if (exitHandler) exitHandler();
}

void Gui::SoundOff() {
    Progress::setSoundOn(false);
    soundOn = false;
    // Paused rather than stopped, so that SoundOn can go on from the same point of the tune.
    ct::Audio::instance().pauseBackgroundMusic();
    soundOnButton->setVisible(true);
    soundOffButton->setVisible(false);
}

void Gui::SoundOn() {
    Progress::setSoundOn(true);
    soundOn = true;
    ct::Audio& audio = ct::Audio::instance();
    // If the tune has not been started yet, as in a level entered with the sound off, there is
    // nothing to resume: whatever plays is stopped and the world's tune starts.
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

// Hidden buttons are returned too; ask pressable whether a tap would count now.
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
    // The walk to the root is needed because hiding a menu leaves its buttons' own flags alone:
    // Play itself stays visible while pauseMenu is hidden.
    for (const ct::Node* n = item; n; n = n->parent()) {
        if (!n->isVisible() || n->isPaused()) return false;
    }
    return true;
}
