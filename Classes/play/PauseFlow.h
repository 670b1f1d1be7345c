#pragma once
// The level's pause: the HUD's pause button, the back key and the trip to the background
// ask the HUD to pause; on the next frame every character and item animation is held,
// and let go again the frame after the HUD resumes. Shows that hold play (the door's show,
// a hint) pause the HUD the same way and let it go when they end.
#include <functional>

class Gui;

class PauseFlow {
  public:
    // `hold` holds (true) or lets go (false) every character and item animation.
    explicit PauseFlow(std::function<void(bool)> hold) : hold_(std::move(hold)) {}

    // The loop's pause step: true when the frame stops here (paused, or pausing now).
    bool step(Gui& gui);
    // The characters are held because the HUD is paused.
    bool paused() const { return paused_; }

    // The back key: pauses a running level, resumes a paused one (not while the exit
    // question is open).
    void onBackKey(Gui& gui);
    // The pause button could be pressed now.
    static bool buttonReady(const Gui& gui);
    // Going to the background pauses the level; during a show it pauses once the show ends.
    void fromBackground(Gui& gui);
    // The level will pause from the background now (also during a show).
    bool pausesFromBackground(const Gui& gui) const { return showing_ || buttonReady(gui); }

    // A show holds play (the door's show, a hint): no pause until it ends.
    void beginShow(Gui& gui);
    bool showing() const { return showing_; }
    // The show ended: the HUD and the characters go on, or the level pauses when the
    // player asked for it meanwhile.
    void resumeAfterShow(Gui& gui);
    // The level is won: its pause button and overlay take no more taps.
    static void endOfLevel(Gui& gui);

  private:
    std::function<void(bool)> hold_;
    bool paused_ = false;
    bool showing_ = false;
    bool pauseWanted_ = false;  // the background came during a show
};
