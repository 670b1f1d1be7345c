#pragma once
// A level layer that opens its pause overlay when the game goes to the background. The
// application asks the first child of the running scene for it.
class PausesOnBackground {
  public:
    virtual ~PausesOnBackground() = default;
    // True when the level's pause button exists, is enabled and is visible: the level is
    // running and no overlay or end panel is up.
    virtual bool pauseButtonReady() const = 0;
    // Opens the pause overlay exactly as a tap on the pause button does.
    virtual void pauseFromBackground() = 0;
};
