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
    [[nodiscard]] bool open(const std::string& path, std::string& error);
    // Why writing the record failed (the first failure: a full disk, a closed pipe), or
    // empty while every line and the close went through.
    const std::string& failure() const { return failure_; }
    // Starts hearing the engine's input (touch and key observers of the dispatcher).
    void attach(ct::EventDispatcher& input);
    void detach(ct::EventDispatcher& input);

    void touch(std::uint64_t frame, ct::TouchPhase phase, ct::Vec2 at);
    void key(std::uint64_t frame, ct::KeyCode key);
    // Writes the closing `end` line at `frame` and closes the file.
    void finish(std::uint64_t frame);
    void close();

  private:
    // Notes the first failed write or close, by the step and the system's reason.
    void check(bool ok, const char* step);

    std::FILE* file_ = nullptr;
    std::string path_;
    std::string failure_;
};
