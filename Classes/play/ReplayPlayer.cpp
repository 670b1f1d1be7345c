/*
 * Turns script events into touches, keys and zooms on the engine's dispatcher. Each call first
 * lifts the taps that have come due, then walks the script from a cursor until it meets an event
 * of a later frame. Positions are worked out at delivery, so a button or room point follows the
 * scene as it is then. The cursor only moves forward, so events must stand in frame order and
 * calls must come with rising frames.
 */
#include "Classes/play/ReplayPlayer.h"

#include "Classes/hud/Gui.h"
#include "Classes/play/ReplayTarget.h"
#include "Classes/play/RunLog.h"
#include "engine/app/Director.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"

namespace {
// Strokes and taps share this one touch id, so the script plays as a single finger.
constexpr int kReplayTouch = 0;
}

ReplayPlayer::ReplayPlayer(ReplayScript script) : script_(std::move(script)) {}

bool ReplayPlayer::hasEnd() const {
    for (const ReplayEvent& e : script_.events) {
        if (e.type == ReplayEvent::Type::End) return true;
    }
    return false;
}

ReplayTarget* ReplayPlayer::runningTarget() {
    ct::Scene* running = ct::Director::instance().runningScene();
    if (!running) return nullptr;
    for (const auto& child : running->children()) {
        if (auto* target = dynamic_cast<ReplayTarget*>(child.get())) return target;
    }
    return nullptr;
}

// Screen points pass straight through and need no replay target; the other spaces fail with a log
// line when the scene can't place them, and the caller then drops the event.
bool ReplayPlayer::place(const ReplayEvent& e, ct::Vec2& screen) const {
    using Space = ReplayEvent::Space;
    if (e.space == Space::Screen) {
        screen = {e.x, e.y};
        return true;
    }
    const ReplayTarget* target = runningTarget();
    auto missing = [&](const char* what) {
        ct::logf("VELL replay %s:%d: %s in this scene; the event is skipped", script_.fileName.c_str(),
                 e.line, what);
        return false;
    };
    if (!target) return missing("no room or buttons");
    if (e.space == Space::Room) {
        return target->roomToScreen({e.x, e.y}, screen) || missing("no room");
    }
    if (e.space == Space::Cell) {
        const float tile = target->cellSize();
        if (tile <= 0) return missing("no room");
        // Cell coordinates may be fractions: with a cell size of 32, cell 2.5 becomes room
        // coordinate 80.
        return target->roomToScreen({e.x * tile, e.y * tile}, screen) || missing("no room");
    }
    const ct::MenuItem* item = target->replayButton(e.button);
    if (!item) return missing(("no button '" + e.button + "'").c_str());
    const ct::Size size = item->contentSize();
    screen = item->convertToWorldSpace({size.width / 2, size.height / 2});
    return true;
}

bool ReplayPlayer::deliver(std::uint64_t frame) {
    ct::EventDispatcher& input = ct::Director::instance().eventDispatcher();
    // The lifts of last frame's taps come first, in the order of their taps; the ones still
    // to come move up in one pass (a frame of many taps must not cost a pass per tap).
    std::size_t kept = 0;
    for (const PendingUp& up : pendingUps_) {
        if (up.frame <= frame) {
            input.touchEnded(kReplayTouch, up.at);
        } else {
            // Never overwrites an unread entry, because the write index can't pass the one being
            // read.
            pendingUps_[kept++] = up;
        }
    }
    pendingUps_.resize(kept);
    while (next_ < script_.events.size() && script_.events[next_].frame <= frame) {
        // The cursor moves on before the event is handled, so a skipped event is not tried again
        // next frame.
        const ReplayEvent& e = script_.events[next_++];
        using Type = ReplayEvent::Type;
        // Stops at once: later events of the same frame are not delivered, though the lifts due
        // were already sent above.
        if (e.type == Type::End) return false;
        if (e.type == Type::Key) {
            // Every key name other than "f" is played as the back key.
            const ct::KeyCode key = e.button == "f" ? ct::KeyCode::F : ct::KeyCode::Back;
            input.keyPressed(key);
            input.keyReleased(key);
            continue;
        }
        if (e.type == Type::Zoom) {
            const ct::Size screen = ct::Director::instance().visibleSize();
            input.zoom(e.x, e.zoomAbout ? ct::Vec2{e.aboutX, e.aboutY}
                                        : ct::Vec2{screen.width / 2, screen.height / 2});
            continue;
        }
        ct::Vec2 at;
        const bool placed = place(e, at);
        // Logged before the skip below, so a tap on an absent button still leaves a record, with
        // taken false.
        if (e.space == ReplayEvent::Space::Button) {
            const ReplayTarget* target = runningTarget();
            const ct::MenuItem* item = target ? target->replayButton(e.button) : nullptr;
            RunLog::instance()
                .event("tap")
                .add("button", e.button)
                .add("taken", placed && Gui::pressable(item));
        }
        if (!placed) continue;
        switch (e.type) {
            case Type::Down:
                input.touchBegan(kReplayTouch, at);
                break;
            case Type::Move:
                input.touchMoved(kReplayTouch, at);
                break;
            case Type::Up:
                input.touchEnded(kReplayTouch, at);
                break;
            case Type::Tap:
                input.touchBegan(kReplayTouch, at);
                // A tap at frame 10 is lifted at the start of frame 11's delivery, so the press
                // lasts through one update.
                pendingUps_.push_back({frame + 1, at});
                break;
            default:
                break;
        }
    }
    return true;
}
