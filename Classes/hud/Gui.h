#pragma once
// The heads-up display of a level: a row of big-cheese icons, the points and the
// countdown along the top, the pause button, the pause overlay with its sound and exit
// buttons and the exit question. Its pictures and labels live on the level layer it is
// given; the level drives it (cheese, points, pause, restart) and reads its counters.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Menu.h"

class Gui {
  public:
    // The points' and the timer's text on their light plates, and the timer's in its last
    // 30 seconds: dark enough to read (a contrast of at least 4.5:1 against the plates).
    static constexpr ct::Color3B kPlateText{43, 29, 20};
    static constexpr ct::Color3B kTimerRed{180, 0, 0};

    std::vector<ct::RefPtr<ct::Sprite>> cheeseTaken;  // rightmost first
    std::vector<ct::RefPtr<ct::Sprite>> cheeseEmpty;
    ct::RefPtr<ct::Sprite> timerIcon;
    ct::RefPtr<ct::Sprite> pointsIcon;
    ct::RefPtr<ct::Sprite> pointsSkin;
    ct::RefPtr<ct::Sprite> timerSkin;
    ct::RefPtr<ct::Label> pointsLabel;
    ct::RefPtr<ct::Label> timerLabel;
    ct::RefPtr<ct::MenuItem> soundOffButton;  // shows "sound on"; a tap turns sound off
    ct::RefPtr<ct::MenuItem> soundOnButton;   // shows "sound off"; a tap turns sound on
    bool timerBlinking = false;
    bool timerStopped = true;
    ct::RefPtr<ct::ColorLayer> pauseShade;
    ct::Node* layer = nullptr;           // the level layer that owns everything above
    ct::RefPtr<ct::Action> blinkAction;  // held so a finished blink can still be stopped safely
    int score = 0;
    ct::RefPtr<ct::Sprite> exitBalloon;
    int timeLimit = 0;
    ct::RefPtr<ct::Menu> pauseMenu;
    ct::RefPtr<ct::Menu> exitMenu;
    ct::RefPtr<ct::Menu> pauseButtonMenu;
    int cheeseShown = 0;
    bool paused = false;
    bool musicStarted = false;
    int secondsLeft = 0;
    int secondsElapsed = 0;

    // The level copies the setting "Sound" here before init.
    bool soundOn = true;
    // What YES on the exit question does (the level leaves for the menu).
    std::function<void()> exitHandler;
    // What Restart on the pause overlay does (the level starts again).
    std::function<void()> restartHandler;

    // Builds the HUD on `level` for `cheeseCount` big cheeses and `seconds` of time. The
    // countdown does not tick until StartTimer.
    void init(ct::Node* level, int cheeseCount, int seconds);

    void StartTimer();
    void refreshCheese(int n);
    void AddScore(int points);
    void Pause();
    void ResumeGame();
    void RemoveBlink();
    void refresh();
    void openExit();
    void closeExit();
    void Exit();
    void SoundOn();
    void SoundOff();
    void UpdateTime();
    // The screen became `width` units wide: the HUD is laid out again (see layout).
    void followWidth(float width);
    // The top line's scale: 1 unless the screen is too narrow for it.
    float scale() const;
    // How far the top line reaches down from the top of a screen `width` units wide.
    static float topLineDepth(float width);
    // Where a round button of `size` units across fits beside the top line without covering
    // any of it: between the points and the timer, as large as `largest` allows there, or,
    // on a screen too narrow for that, under the timer at `largest`. The scales are the
    // button's own.
    struct Spot {
        ct::Vec2 at;
        float scale = 1;
    };
    Spot besideTopLine(float size, float largest) const;
    // The pause overlay's and the exit question's scale: 1 unless the screen is too narrow.
    float overlayScale() const;

    // The HUD's buttons by their replay names (pause, play, soundOn, soundOff, exit, restart,
    // yes, no); null for other names.
    ct::MenuItem* button(std::string_view name) const;
    // Whether a touch on the button would press it now: it, its menu and every parent are
    // visible, and both are enabled.
    static bool pressable(const ct::MenuItem* item);

    // "0000", "0005", "0150", "1000", "12345".
    static std::string pointsText(int score);
    // "2:05", "0:09", "0:00".
    static std::string timeText(int seconds);

  private:
    void layout();
    ct::Vec2 balloonParked() const;
    void scheduleTick();
    void startBlink();
    void showPoints();
    void showTime();

    ct::RefPtr<ct::MenuItem> pauseButton_, playButton_, exitButton_, restartButton_, yesButton_, noButton_;
    float width_ = 0, height_ = 0;
    // The second's wait and its call, two kept in turn (a tick's own call starts the other), so
    // that the countdown makes no actions as it runs.
    ct::RefPtr<ct::Action> ticks_[2];
    int nextTick_ = 0;
};
