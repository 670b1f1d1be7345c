#pragma once
// Writes the player's touches and back keys as a replay script while they play (--record),
// one line per event as it comes in, so that replaying the file reproduces the run.
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/core/Geometry.h"
#include "engine/input/EventDispatcher.h"

class ReplayRecorder {
  public:
    ReplayRecorder() = default;
    ~ReplayRecorder() { close(); }
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;

    // Creates the file; false with `error` set when it cannot be written.
    bool open(const std::string& path, std::string& error);
    // Starts hearing the engine's input (touch and key observers of the dispatcher).
    void attach(ct::EventDispatcher& input);
    void detach(ct::EventDispatcher& input);

    void touch(std::uint64_t frame, ct::TouchPhase phase, ct::Vec2 at);
    void key(std::uint64_t frame, ct::KeyCode key);
    // Writes the closing `end` line at `frame` and closes the file.
    void finish(std::uint64_t frame);
    void close();

  private:
    std::FILE* file_ = nullptr;
};
