#pragma once
// The rules of one level as plain state: when the door opens, when the run ends for lack
// of time, how deaths are counted, what a win is worth. No drawing: a test drives it with
// numbers, and the level scene asks it at each step of its loop.
#include <string>

class LevelRules {
  public:
    // Seconds of play by world.
    static constexpr int kSecondsWorld1 = 300;
    static constexpr int kSecondsWorld3 = 180;
    static constexpr int kSecondsOther = 240;
    static int secondsFor(int world);

    // Stars of a won level from the small cheese eaten out of the level's total.
    static int starsFor(int eaten, int total);
    // The end panel's time line after its localized lead-in: 75 s gives "1:15".
    static std::string endTime(int seconds);

    LevelRules() = default;
    LevelRules(int bigCheeseTotal, int smallCheeseTotal)
        : bigCheeseTotal_(bigCheeseTotal), smallCheeseTotal_(smallCheeseTotal) {}

    int bigCheeseTotal() const { return bigCheeseTotal_; }
    int smallCheeseTotal() const { return smallCheeseTotal_; }

    // The door opens on the first running frame with every big cheese eaten (at once when
    // the level has none); `exitOpen` is whether it already stands open.
    bool doorOpens(int bigCheeseEaten, bool exitOpen) const {
        return bigCheeseEaten == bigCheeseTotal_ && !exitOpen;
    }
    // A count below the total shuts the door's "open" mark again (after a restart).
    bool doorShut(int bigCheeseEaten) const { return bigCheeseEaten != bigCheeseTotal_; }
    static bool outOfTime(int secondsLeft) { return secondsLeft < 1; }

    // The mouse reached the open door; from here the level only shows its end.
    void win() { won_ = true; }
    bool won() const { return won_; }
    int stars(int smallCheeseEaten) const { return starsFor(smallCheeseEaten, smallCheeseTotal_); }

    // A show or a hint holds play (the door's show, the tutorial's second hint).
    void freeze(bool on) { frozen_ = on; }
    bool frozen() const { return frozen_; }

    // Deaths: a trap or the clock counts at once; a cat's catch once per catch.
    void countDeath() { ++deaths_; }
    // True the first frame the mouse is seen caught.
    bool countCatch(bool caught) {
        if (!caught || wasCaught_) return false;
        wasCaught_ = true;
        ++deaths_;
        return true;
    }
    // The level started again; a new catch counts again.
    void restarted() { wasCaught_ = false; }
    int deaths() const { return deaths_; }

  private:
    int bigCheeseTotal_ = 0;
    int smallCheeseTotal_ = 0;
    int deaths_ = 0;
    bool wasCaught_ = false;
    bool won_ = false;
    bool frozen_ = false;
};
