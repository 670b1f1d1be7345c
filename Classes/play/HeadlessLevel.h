#pragma once
// One level run in-process, driven frame by frame exactly as a headless replay runs it:
// seeded random source, frame clock, nothing drawn. Replay events can be added while it
// runs. Only one may exist at a time (it owns the director while it lives).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Classes/play/ReplayPlayer.h"
#include "Classes/play/ReplayScript.h"

class GameScene;

class HeadlessLevel {
  public:
    HeadlessLevel(int world, int level);
    ~HeadlessLevel();
    HeadlessLevel(const HeadlessLevel&) = delete;
    HeadlessLevel& operator=(const HeadlessLevel&) = delete;

    // The running level; null when it did not set up.
    GameScene* game() const { return game_; }
    std::uint64_t frame() const;
    // The script ended the run (an `end` event was reached).
    bool ended() const { return ended_; }

    // Events from the current frame on, in order.
    void add(std::vector<ReplayEvent> events);
    // One frame: this frame's events, then the update.
    void step();
    // Taps the named button of the level at this frame, outside the events added.
    void tapButton(const std::string& name);

  private:
    GameScene* game_ = nullptr;
    std::optional<ReplayPlayer> player_;
    std::optional<ReplayPlayer> taps_;
    bool ended_ = false;
};
