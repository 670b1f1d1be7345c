/*
 * Sets up the player's character and passes its touches on to the path capture. The constructor
 * creates the actor, fills the animation slots and then builds the capture; the touch methods rely
 * on that capture, while pausing, resuming and destruction go straight to Actor.
 */
#include "Classes/characters/Mouse.h"

namespace {

constexpr float kFrameDelay = 0.1f;
constexpr float kEyesDelay = 0.3f;
constexpr int kForever = -1;

// Walking group k (frames 4k .. 4k + 3) and standing frame k of the sheet face direction
// (8 - k) mod 8: the sheet runs counter-clockwise from up, the directions clockwise.
constexpr int directionOfSheetEntry(int k) {
    // Entry 0 gives 0, entry 1 gives 7 and entry 7 gives 1; the modulo turns the 8 from entry 0
    // back into 0.
    return (8 - k) % 8;
}

}  // namespace

Mouse::Mouse(TiledMap* levelMap, ct::Node* layer) {
    map = levelMap;
    createActor(kStandingFrame, "", kRadius);
    for (int k = 0; k < 8; ++k) {
        // The end frame is exclusive: k = 1 loads frames 4 to 7 into slot kWalk + 7.
        LoadAnim("P_Walk_", kForever, kFrameDelay, false, 4 * k, 4 * k + 4, kWalk + directionOfSheetEntry(k),
                 true);
    }
    for (int k = 0; k < 8; ++k) {
        LoadAnim("P_Idle_", kForever, kFrameDelay, false, k, k + 1, kStand + directionOfSheetEntry(k), true);
    }
    LoadAnim("P_Death_", kForever, kFrameDelay, false, 0, 4, kDying, true);
    LoadAnim("Eyes_Frame", kForever, kEyesDelay, false, 1, 3, kHiding, false);
    currentAnimation = 0;
    drawnPath = std::make_unique<VellSplinePath>(this, levelMap, layer);
    createPathRoute(layer);
}

Mouse::~Mouse() = default;

void Mouse::Pause() {
    Actor::Pause();
}

void Mouse::Resume() {
    Actor::Resume();
}

void Mouse::onDestroy() {
    Actor::onDestroy();
}

void Mouse::TouchedStart(ct::Vec2 touch, ct::Vec2 from) {
    drawnPath->start(touch, from);
}

void Mouse::TouchedMove(ct::Vec2 p) {
    drawnPath->onMove(p);
}

void Mouse::TouchedEnd(ct::Vec2 p) {
    drawnPath->onEnd(p);
}
