/*
 * Carries what the mouse eats, enters or hides in over to the mouse's state, and writes run-log
 * events along the way. Points and seconds are added to pending totals on the mouse, not paid out
 * here. Small lookups turn item kinds into short words, and inTubeOf reads the flags that
 * enterTube sets. LoggedWalker records a waypoint, then passes it on unchanged.
 */
#include "Classes/play/CharacterEffects.h"

#include "Classes/play/RunLog.h"

namespace {

const char* tubeColour(int kind) {
    switch (kind) {
        case Items::kGreenTube:
            return "green";
        case Items::kBlueTube:
            return "blue";
        case Items::kRedTube:
            return "red";
        case Items::kYellowTube:
            return "yellow";
        default:
            return "";
    }
}

const char* pickupName(int kind) {
    switch (kind) {
        case Items::kClock:
            return "clock";
        case Items::kPepper:
            return "pepper";
        case Items::kHeart:
            return "heart";
        case Items::kCake:
            return "cake";
        case Items::kDog:
            return "dog";
        case Items::kHat:
            return "hat";
        default:
            return "";
    }
}

}  // namespace

// Both spike kinds share one word, and a kind without its own case gives "item", so the result is
// never empty.
const char* deathCause(int kind) {
    switch (kind) {
        case Items::kSnapTrap:
            return "trap";
        case Items::kSpikesRising:
        case Items::kSpikesSinking:
            return "spikes";
        case Items::kHole:
            return "hole";
        default:
            return "item";
    }
}

bool MouseEffects::inTubeOf(int tubeKind) const {
    switch (tubeKind) {
        case Items::kGreenTube:
            return mouse_.inGreenTube;
        case Items::kBlueTube:
            return mouse_.inBlueTube;
        case Items::kRedTube:
            return mouse_.inRedTube;
        case Items::kYellowTube:
            return mouse_.inYellowTube;
        default:
            return false;
    }
}

// Counted before logging, so from zero the first cheese logs 1. Small cheeses go into crumbCount,
// big ones into cheeseCount.
void MouseEffects::eatCheese() {
    ++mouse_.crumbCount;
    mouse_.pendingScore += Mouse::kCheeseScore;
    RunLog::instance().event("cheese").add("count", mouse_.crumbCount);
}

void MouseEffects::eatBigCheese(ct::Sprite* picked) {
    ++mouse_.cheeseCount;
    mouse_.pendingScore += Mouse::kBigCheeseScore;
    mouse_.pickedSprite.reset(picked);
    RunLog::instance().event("bigCheese").add("count", mouse_.cheeseCount);
}

// Logs nothing itself; pickedUp writes the event for a pickup.
void MouseEffects::addTime(int seconds, ct::Sprite* picked) {
    mouse_.pendingTime += seconds;
    mouse_.pickedSprite.reset(picked);
}

void MouseEffects::pickedUp(int kind) {
    RunLog::instance().event("pickup").add("item", pickupName(kind));
}

void MouseEffects::enterTube(int tubeKind) {
    if (tubeKind == Items::kGreenTube) mouse_.inGreenTube = true;
    if (tubeKind == Items::kBlueTube) mouse_.inBlueTube = true;
    if (tubeKind == Items::kRedTube) mouse_.inRedTube = true;
    if (tubeKind == Items::kYellowTube) mouse_.inYellowTube = true;
    // Runs after the colour flag is set, so the mouse's own code can already tell which tube it is
    // in.
    mouse_.TubeHim();
    RunLog::instance().event("tubeIn").add("colour", tubeColour(tubeKind));
}

void MouseEffects::exitTube(int column, int row) {
    mouse_.exitTube(column, row);
    RunLog::instance().event("tubeOut").add("column", column).add("row", row);
}

void MouseEffects::hideIn(int itemId, ct::Vec2 at) {
    mouse_.sliding = false;
    mouse_.hidingItem = itemId;
    mouse_.HideHim();
    // The actor is fetched and moved only after HideHim, so this position is the one that stands
    // when hideIn ends.
    mouse_.getMainActor()->setPosition(at);
    RunLog::instance().event("hide").add("item", itemId);
}

void LoggedWalker::AddWayPoint(ct::Vec2 point, ct::Node* layer, bool endsAtItem) {
    // Logged before the call, so this event precedes anything logged while the mouse handles the
    // point.
    RunLog::instance().event("waypoint").add("x", point.x).add("y", point.y).add("ends", endsAtItem);
    mouse_.AddWayPoint(point, layer, endsAtItem);
}
