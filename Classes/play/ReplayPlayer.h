#pragma once
// Plays a replay script into the engine's input, frame by frame: each frame's events go
// in, in file order, before that frame's update. Room points, cells and buttons are placed
// on the screen through the running scene (ReplayTarget) as it stands at that frame.
#include <cstdint>
#include <string>
#include <vector>

#include "Classes/play/ReplayScript.h"
#include "engine/core/Geometry.h"

class ReplayTarget;

class ReplayPlayer {
  public:
    explicit ReplayPlayer(ReplayScript script);

    // Delivers the events of `frame`. False when the script ends the run at this frame.
    bool deliver(std::uint64_t frame);
    bool done() const { return next_ >= script_.events.size() && pendingUps_.empty(); }
    // Whether the script ends the run by itself (an `end` line).
    bool hasEnd() const;
    // Adds an event after the script's last one (a frame not before it); a driver that
    // decides its input while the run goes on (the level solver) feeds the player this way.
    void append(ReplayEvent event) { script_.events.push_back(std::move(event)); }

    // The first child of the running scene that answers for replays, or null.
    static ReplayTarget* runningTarget();

  private:
    struct PendingUp {
        std::uint64_t frame;
        ct::Vec2 at;
    };
    bool place(const ReplayEvent& e, ct::Vec2& screen) const;

    ReplayScript script_;
    std::size_t next_ = 0;
    std::vector<PendingUp> pendingUps_;
};
