/*
 * Makes the things that lie in a level and decides what happens when a mouse or a cat touches
 * them. createForLevel turns the map's cell lists into items, each with its own node. update takes
 * one toucher at a time, tests two circles, acts through the toucher's ItemEffects and returns
 * true when the mouse is to die. Spikes, arrows and snap traps run on action chains that call back
 * into the item, so an item must stay at its address while they run. Used-up items are hidden
 * rather than removed, and refresh shows them again.
 */
#include "Classes/items/Items.h"

#include <algorithm>
#include <cmath>

#include "Classes/level/AstarNode.h"
#include "Classes/level/TiledMap.h"
#include "Classes/progress/Progress.h"
#include "engine/actions/Action.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/SpriteFrameCache.h"

namespace {

// Resting scale and the two scales the pulse swings between.
constexpr float kItemScale = 0.66f, kItemPulseLow = 0.6f, kItemPulseHigh = 0.75f;
constexpr float kOilScale = 0.5f, kOilPulseLow = 0.44f, kOilPulseHigh = 0.6f;
// The second picture is made at 0.66 but pulses around 0.7, so it takes on that size with its
// first swing.
constexpr float kSecondPulseRest = 0.7f;
constexpr double kPulseStep = 0.2;
constexpr int kCakePoints = 1000;
constexpr int kClockSeconds = 60;
constexpr float kHideBelow = 5;  // the hidden mouse sits this far below the pot
constexpr double kTrapFrame = 1.0, kSpikeFrame = 0.15, kLauncherFrame = 0.15;
// Half a spike cycle is 0.5 s of blinking, three frames of 0.15 s and 4 s of rest, 4.95 s in all.
constexpr double kSpikeWarning = 0.5, kSpikeHold = 4.0;
constexpr int kSpikeBlinks = 5;
constexpr float kArrowReach = 112;
// Must stay shorter than the least time between two shots; ArrowsFire relies on the arrow being
// back by then.
constexpr double kArrowFlight = 0.7;
constexpr int kTubeBlinkStep = 30, kTubeBlinkTop = 100;

// Names the frame cache does not know are left out, so a missing picture shortens the animation
// instead of stopping it. With restore set, the sprite ends on the picture it had before.
ct::RefPtr<ct::Animation> animation(std::initializer_list<const char*> names, double delay, bool restore) {
    std::vector<ct::RefPtr<ct::SpriteFrame>> frames;
    for (const char* name : names) {
        if (ct::SpriteFrame* frame = ct::SpriteFrameCache::instance().getSpriteFrameByName(name)) {
            frames.emplace_back(frame);
        }
    }
    ct::RefPtr<ct::Animation> made = ct::Animation::create(std::move(frames), float(delay), 1);
    made->setRestoreOriginalFrame(restore);
    return made;
}

bool isOpen(const TiledMap& map, int column, int row) {
    return !map.blocked(column, row);
}

}  // namespace

// Makes the picture narrow and tall, then wide and low, passing through rest after each: four
// steps of 0.2 s, 0.8 s a round. It runs for ever and does not stop earlier actions, so start it
// on a sprite that has no pulse; two would fight over the scale.
void Items::startPulse(ct::Sprite* target, float rest, float low, float high) {
    target->runAction(ct::RepeatForever::create(
        ct::sequence(ct::ScaleTo::create(kPulseStep, low, high), ct::ScaleTo::create(kPulseStep, rest),
                     ct::ScaleTo::create(kPulseStep, high, low), ct::ScaleTo::create(kPulseStep, rest))));
}

// Comes before the other setup calls, as secondaryItemSprite and exitAnim hang their pictures on
// the node made here. The node carries the place and its sprites sit at its origin, so hiding or
// moving the node takes them along.
void Items::createItemWithSprite(const std::string& picture, ct::Vec2 pos, int itemKind, int tile) {
    touchedByPath = false;
    showingMain = true;
    kind = itemKind;
    tileSize = tile;
    position = pos;
    blinkLevel = 255;
    tubeActive = false;
    spikesUp = false;

    sprite = ct::Sprite::createWithSpriteFrameName(picture);
    if (kind == kOil) {
        sprite->setScale(kOilScale);
        startPulse(sprite.get(), kOilScale, kOilPulseLow, kOilPulseHigh);
    } else {
        sprite->setScale(kItemScale);
        startPulse(sprite.get(), kItemScale, kItemPulseLow, kItemPulseHigh);
    }
    node = ct::Node::create();
    node->addChild(sprite, 1);
    node->setPosition(position);
    if (isFloorKind(kind)) node->setTag(kFloorTag);
}

void Items::secondaryItemSprite(const std::string& picture) {
    secondSprite = ct::Sprite::createWithSpriteFrameName(picture);
    secondSprite->setScale(kItemScale);
    startPulse(secondSprite.get(), kSecondPulseRest, kItemPulseLow, kItemPulseHigh);
    // Hidden to match showingMain, which starts as true; SwitchSprite later swaps the two
    // pictures.
    secondSprite->setVisible(false);
    if (node) node->addChild(secondSprite, 1);
}

void Items::exitAnim(const std::string& picture) {
    glowSprite = ct::Sprite::createWithSpriteFrameName(picture);
    glowSprite->setScale(kItemScale);
    glowSprite->setVisible(false);
    // Order 0 puts the glow behind the two pictures, which have order 1.
    if (node) node->addChild(glowSprite, 0);
}

// The codes are 0 down, 1 up, 2 right and 3 left; the tables here and the one in ArrowsFire share
// that order. The arrow is not hung on node: createForLevel adds it to the game layer, so pos and
// the flight are in the layer's units.
void Items::ArrowAnim(int direction, ct::Vec2 pos) {
    static constexpr const char* kProjectiles[] = {"Arrow_Down.png", "Arrow_Up.png", "Arrow_Right.png",
                                                   "Arrow_Left.png"};
    // Keeps the index inside the four-entry tables.
    arrowDirection = std::clamp(direction, 0, 3);
    secondSprite = ct::Sprite::createWithSpriteFrameName(kProjectiles[arrowDirection]);
    secondSprite->setVisible(false);
    secondSprite->setPosition(pos);
    static constexpr const char* kUnlit[] = {"Arrow_Down_Off.png", "Arrow_Up_Off.png", "Arrow_Right_Off.png",
                                             "Arrow_Left_Off.png"};
    static constexpr const char* kLit[] = {"Arrow_Down_On.png", "Arrow_Up_On.png", "Arrow_Right_On.png",
                                           "Arrow_Left_On.png"};
    const char* off = kUnlit[arrowDirection];
    const char* on = kLit[arrowDirection];
    raiseAnimation = animation({off, on, off, on}, kLauncherFrame, true);
    ArrowsAnimStart();
}

// Flips which picture shows. Setting showingMain to false and then calling this forces the main
// picture, which is how update lights a tube again.
void Items::SwitchSprite() {
    const bool wasMain = showingMain;
    showingMain = !showingMain;
    if (sprite) sprite->setVisible(!wasMain);
    if (secondSprite) secondSprite->setVisible(wasMain);
}

// Visibility is enough, since using an item up changes nothing else in it.
void Items::refresh() {
    if (node) node->setVisible(true);
}

void Items::comeBackToPos(ct::Vec2 p) {
    if (!secondSprite) return;
    secondSprite->setPosition(p);
    secondSprite->setVisible(false);
}

ct::Size Items::getSize() const {
    if (!sprite) return {};
    // The resting scale, not the sprite's present one, so the pulse does not make the touch circle
    // swell and shrink. A picture of 100 by 80 counts as 66 by 52.8, or as 50 by 40 for oil.
    const float factor = kind == kOil ? kOilScale : kItemScale;
    const ct::Size content = sprite->contentSize();
    return {content.width * factor, content.height * factor};
}

ct::Vec2 Items::getPosition() const {
    return node ? node->position() : position;
}

ct::Vec2 Items::getPositionTile() const {
    if (tileSize == 0) return {};
    return getPosition() / float(tileSize);  // in tile units (not the room's cell rule)
}

// The toucher's radius counts for half, and so does the item's shorter side. A radius of 40 and a
// side of 66 touch when the centres are 20 + 33 = 53 units apart or less.
bool Items::touches(const ItemToucher& who) const {
    const ct::Size size = getSize();
    return isIntersectingCircle(who.position, getPosition(), 0.5f * who.radius,
                                0.5f * std::min(size.width, size.height));
}

void Items::playSound(const char* name) const {
    if (Progress::soundOn()) ct::Audio::instance().playEffect(name);
}

// Returns whether this item kills the mouse; the other results go through fx. A cat passes through
// the same switch, where the hole is the one kind that acts on it.
bool Items::update(float dt, const ItemToucher& who, TiledMap* map, bool& tutorialFlag) {
    (void)dt, (void)map;
    // Otherwise a dying mouse could still collect things, or be reported killed once more at the
    // next call.
    if (who.isMouse && who.dying) return false;
    if (!node || !node->isVisible()) return false;  // used up until the level restarts
    ItemEffects* fx = who.effects;
    bool killed = false;
    if (fx && touches(who)) {
        const bool mouse = who.isMouse;
        // Immortality holds off snap traps, spikes, oil and holes; cheese, pickups, tubes and the
        // door work as before.
        const bool vulnerable = mouse && !fx->immortal();
        auto useUp = [&] { node->setVisible(false); };
        switch (kind) {
            case kCheese:
                if (!mouse) break;
                playSound("crunch1.wav");
                fx->eatCheese();
                useUp();
                break;
            case kBigCheese:
                if (!mouse) break;
                playSound("crunch2.wav");
                fx->eatBigCheese(sprite.get());
                useUp();
                break;
            case kDoor:
                if (mouse && fx->exitOpen()) fx->reachExit();
                break;
            case kGreenTube:
            case kBlueTube:
            case kRedTube:
            case kYellowTube:
                // The mouse may go on touching the tube's mouth after entering, and without this
                // test would enter anew at each update.
                if (!mouse || fx->inTube()) break;
                // The tutorial's tube hint is about the green tubes only.
                if (kind == kGreenTube) tutorialFlag = false;
                playSound("tubeIn.wav");
                fx->enterTube(kind);
                // Starts the blink at the top of its fall with the second picture showing, so the
                // entry is visible at once.
                blinkLevel = kTubeBlinkTop;
                SwitchSprite();
                blinkFalling = true;
                tubeActive = true;
                break;
            case kClock:
            case kPepper:
            case kHeart:
            case kCake:
            case kDog:
            case kHat:
                if (!mouse) break;
                // The heart has no effect call of its own here; like the other five kinds it is
                // reported through pickedUp.
                if (kind == kClock) fx->addTime(kClockSeconds, sprite.get());
                if (kind == kPepper) fx->becomeFaster();
                if (kind == kCake) fx->addScore(kCakePoints);
                if (kind == kDog) {
                    playSound("bark.wav");
                    fx->dogBark();
                }
                if (kind == kHat) fx->becomeImmortal();
                fx->pickedUp(kind);
                useUp();
                break;
            case kVase:
            case kPlant:
                if (!mouse) break;
                // A hidden mouse still touches its pot, so without the first test it would be
                // hidden again at each update. Leaving early skips only the tube code below, which
                // does not concern pots.
                if (fx->hidden() || fx->touchJustEnded()) return false;
                fx->hideIn(id, {getPosition().x, getPosition().y - kHideBelow});
                break;
            case kSnapTrap:
                if (!vulnerable) break;
                playSound("trap2.wav");
                // Ends the pulse so that it does not run along with the snap; ResetAnim starts it
                // again as the last step. A trap without an animation goes straight to that step.
                sprite->stopAllActions();
                if (trapAnimation) {
                    sprite->runAction(ct::sequence(ct::Animate::create(trapAnimation.get()),
                                                   ct::CallFunc::create([this] { ResetAnim(); })));
                } else {
                    ResetAnim();
                }
                killed = true;
                break;
            case kSpikesRising:
            case kSpikesSinking:
                // The two spike kinds differ only in how SpikesAnim starts them. After that, both
                // kill just while spikesUp is set.
                if (!vulnerable || !spikesUp) break;
                playSound("trap2.wav");
                killed = true;
                break;
            case kOil:
                // The mouse can stay on the oil for many updates, and a slide under way is not
                // started again.
                if (!vulnerable || fx->sliding()) break;
                playSound("slide.wav");
                fx->slide();
                break;
            case kHole:
                // A vulnerable mouse dies, an immortal one crosses unharmed, and a cat is told
                // through fallInHole.
                if (vulnerable) {
                    playSound("fall.wav");
                    killed = true;
                } else if (!mouse) {
                    fx->fallInHole();  // the cat decides: only a pouncing cat, not where it was last stunned
                }
                break;
            default:  // arrow launchers harm no one
                break;
        }
    }
    // Only the mouse's calls drive the tube pictures; a cat's call would otherwise move the blink
    // on a second time. While the mouse is in a tube, tubes of that kind blink and those of other
    // kinds keep what they show.
    if (who.isMouse && fx && game::isTubeKind(kind)) {
        if (fx->inTube()) {
            if (fx->inTubeOf(kind)) performBlinkTube();
        } else {
            showingMain = false;  // lit again
            blinkLevel = 255;
            SwitchSprite();
        }
    }
    return killed;
}

// True means the tap was meant for this tube: the mouse is in a tube of the same kind and the tap
// is nearer than twice the shorter side, 132 units for a side of 66. The tube it went in by counts
// as well.
bool Items::TouchedEnd(ct::Vec2 p, const ItemToucher& mouse, TiledMap* map) {
    const ct::Size size = getSize();
    const float side = std::min(size.width, size.height);
    if (!(getDistance(p, getPosition()) < 2 * side)) return false;
    if (!mouse.effects || !mouse.effects->inTube()) return false;
    if (!game::isTubeKind(kind) || !mouse.effects->inTubeOf(kind)) return false;
    playSound("tubeIn.wav");
    performTubeExit(map, mouse);
    return true;
}

void Items::performTubeExit(TiledMap* map, const ItemToucher& mouse) {
    blinkLevel = 255;
    tubeActive = false;
    if (!map || tileSize <= 0 || !mouse.effects) return;
    const int c = map->cellIndex(position.x);
    const int r = map->cellIndex(position.y);
    auto blocked = [&](int column, int row) { return !isOpen(*map, column, row); };
    // Walls left and right mean a vertical way out: three cells up if the cell below is blocked,
    // else three down. Failing that, walls above and below mean a sideways one. For a tube at cell
    // (5, 2) with (4, 2), (6, 2) and (5, 1) blocked, the mouse comes out at (5, 5).
    if (blocked(c - 1, r) && blocked(c + 1, r)) {
        mouse.effects->exitTube(c, blocked(c, r - 1) ? r + 3 : r - 3);
    } else if (blocked(c, r - 1) && blocked(c, r + 1)) {
        mouse.effects->exitTube(blocked(c - 1, r) ? c + 3 : c - 3, r);
    }
    // Open on two crossing sides: nobody is let out here.
}

// Moves one step per call, so its pace follows the update rate and not the clock. From 100 the
// level goes 70, 40, 10, 0, and from 0 it goes 30, 60, 90, 100. The pictures swap at both ends, so
// at every fourth call.
void Items::performBlinkTube() {
    // A tube that was lit stands at 255; brought down to 100 it blinks at the same pace as the one
    // that was entered.
    if (blinkLevel > kTubeBlinkTop) blinkLevel = kTubeBlinkTop;
    if (!blinkFalling) {
        blinkLevel += kTubeBlinkStep;
        if (blinkLevel >= kTubeBlinkTop) {
            SwitchSprite();
            blinkLevel = kTubeBlinkTop;
            blinkFalling = true;
        }
    } else {
        blinkLevel -= kTubeBlinkStep;
        if (blinkLevel <= 0) {
            SwitchSprite();
            blinkLevel = 0;
            blinkFalling = false;
        }
    }
}

// Only prepares the animation, which takes 2 s; update plays it when the trap catches a mouse.
void Items::TrapAnim() {
    // Shown once through: the snap, then the set trap again.
    trapAnimation = animation({"trap2.png", "trap3.png"}, kTrapFrame, true);
}

// Both kinds run the same endless cycle, and a nonzero argument starts it with the lowering half.
// The frames are not restored, so the last one stays in view through the hold.
void Items::SpikesAnim(int startLowering) {
    raiseAnimation = animation({"spikes1.png", "spikes2.png", "spikes3.png"}, kSpikeFrame, false);
    lowerAnimation = animation({"spikes3.png", "spikes2.png", "spikes1.png"}, kSpikeFrame, false);
    if (startLowering != 0) {
        SpikesAnimationDOWN();
    } else {
        SpikesAnimationUP();
    }
}

void Items::SpikesAnimationUP() {
    if (!sprite) return;
    // On the first call this ends the pulse from createItemWithSprite, later the half cycle that
    // led here.
    sprite->stopAllActions();
    // The blink warns first, and SpikesIsUp is called only when the raising frames have been
    // shown.
    sprite->runAction(ct::sequence(
        ct::Blink::create(kSpikeWarning, kSpikeBlinks), ct::Animate::create(raiseAnimation.get()),
        ct::CallFunc::create([this] { SpikesIsUp(); }), ct::DelayTime::create(kSpikeHold),
        ct::CallFunc::create([this] { SpikesAnimationDOWN(); })));
}

// The counterpart of SpikesAnimationUP; each schedules the other. The warning and the lowering
// come before SpikesIsDown, so 4 + 0.5 + 0.45 = 4.95 s lie between SpikesIsUp and SpikesIsDown.
void Items::SpikesAnimationDOWN() {
    if (!sprite) return;
    sprite->stopAllActions();
    sprite->runAction(ct::sequence(
        ct::Blink::create(kSpikeWarning, kSpikeBlinks), ct::Animate::create(lowerAnimation.get()),
        ct::CallFunc::create([this] { SpikesIsDown(); }), ct::DelayTime::create(kSpikeHold),
        ct::CallFunc::create([this] { SpikesAnimationUP(); })));
}

// One round: four frames of 0.15 s flash the launcher, the arrow is fired, and after a wait the
// round starts again. The wait is drawn anew each time, so launchers do not keep in step.
void Items::ArrowsAnimStart() {
    if (!sprite) return;
    sprite->stopAllActions();
    spikesUp = true;
    // The upper bound is left out, so the wait is 2.0 to 5.9 s in steps of a tenth.
    const double wait = double(randomValueBetween(20, 60)) / 10.0;
    sprite->runAction(ct::sequence(
        ct::Animate::create(raiseAnimation.get()), ct::CallFunc::create([this] { ArrowsFire(); }),
        ct::DelayTime::create(wait), ct::CallFunc::create([this] { ArrowsAnimStart(); })));
}

void Items::ArrowsFire() {
    if (!secondSprite) return;
    // Read from the arrow's present place, so the last flight must have ended and put it back. It
    // has: 0.7 s of flight against at least 2.0 + 0.6 s between shots. An arrow at (200, 300)
    // facing right flies to (312, 300).
    const ct::Vec2 start = secondSprite->position();
    static constexpr ct::Vec2 kDirections[] = {{0, -1}, {0, 1}, {1, 0}, {-1, 0}};  // down, up, right, left
    const ct::Vec2 target = start + kDirections[arrowDirection] * kArrowReach;
    secondSprite->setVisible(true);
    secondSprite->stopAllActions();
    secondSprite->runAction(ct::sequence(ct::MoveTo::create(kArrowFlight, target),
                                         ct::CallFunc::create([this, start] { comeBackToPos(start); })));
}

// Needs a sprite whose pulse has been stopped, as update does before the snap. Only snap traps
// come here, so the oil scale plays no part.
void Items::ResetAnim() {
    if (sprite) startPulse(sprite.get(), kItemScale, kItemPulseLow, kItemPulseHigh);
}

bool Items::update(float dt, const ItemToucher& who, TiledMap* map) {
    bool unused = false;
    return update(dt, who, map, unused);
}

// Compares squares, so no root is needed, and circles that just meet count: offsets of 30 and 40
// with radii of 20 and 30 give 2500 on both sides.
bool Items::isIntersectingCircle(ct::Vec2 a, ct::Vec2 b, float r1, float r2) {
    const float dx = std::fabs(a.x - b.x);
    const float dy = std::fabs(a.y - b.y);
    return dx * dx + dy * dy <= (r1 + r2) * (r1 + r2);
}

float Items::getDistance(ct::Vec2 a, ct::Vec2 b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
}

// high itself is left out, and an empty range gives low without drawing a number. The span is
// worked out in 64 bits because it can exceed an int, as from -2000000000 to 2000000000.
int Items::randomValueBetween(int low, int high) {
    if (high <= low) return low;
    const std::uint32_t span = std::uint32_t(std::int64_t(high) - std::int64_t(low));
    return int(std::int64_t(low) + std::int64_t(ct::rng().next32() % span));
}

bool Items::isFloorKind(int k) {
    switch (k) {
        case kDoor:
        case kGreenTube:
        case kBlueTube:
        case kRedTube:
        case kYellowTube:
        case kOil:
        case kHole:
        case kSpikesRising:
        case kSpikesSinking:
            return true;
        default:
            return false;
    }
}

// Null for doors and tubes, whose picture names depend on the wall beside them, and for unknown
// kinds. A std::string must not be built from that null, so check the kind first, as
// createForLevel does for mixed lists.
const char* Items::pictureForKind(int k) {
    switch (k) {
        case kCheese:
            return "cheese.png";
        case kBigCheese:
            return "bigcheese.png";
        case kClock:
            return "time.png";
        case kPepper:
            return "pepper.png";
        case kHeart:
            return "heart.png";
        case kCake:
            return "cake.png";
        case kDog:
            return "dog.png";
        case kHat:
            return "hat.png";
        case kVase:
            return "vase.png";
        case kPlant:
            return "plant.png";
        case kSnapTrap:
            return "trap.png";
        case kOil:
            return "oil.png";
        case kHole:
            return "hole.png";
        case kSpikesRising:
        case kSpikesSinking:
            return "spikes1.png";
        case kArrowUp:
            return "Arrow_Up_Off.png";
        case kArrowRight:
            return "Arrow_Right_Off.png";
        case kArrowLeft:
            return "Arrow_Left_Off.png";
        case kArrowDown:
            return "Arrow_Down_Off.png";
        default:
            return nullptr;
    }
}

// Names the side a door or tube is set against, found from the open cell opposite: open on the
// left gives Right. Later tests overrule earlier ones, so a cell open both to the right and below
// is Up, and Dw remains when none applies. The bounds tests keep these lookups inside the map.
const char* Items::sideOf(const TiledMap& map, const AstarNode& cell) {
    const int column = int(cell.tile.x);
    const int row = int(cell.tile.y);
    const char* side = "Dw";
    if (column > 0 && isOpen(map, column - 1, row)) side = "Right";
    if (column < map.width - 1 && isOpen(map, column + 1, row)) side = "Left";
    if (row > 0 && isOpen(map, column, row - 1)) side = "Up";
    return side;
}

// The order of the lists fixes the ids, and a pot passes its id to hideIn, so reordering them
// renumbers the items. gameLayer may be null; the nodes then get no parent.
LevelItems Items::createForLevel(const TiledMap& map, ct::Node* gameLayer) {
    LevelItems level;
    int counter = 0;
    const int tile = map.tileSize;

    auto make = [&](const AstarNode& cell, const std::string& picture, int itemKind) -> Items* {
        // Held by pointer, so an item's address stays the same when the vector grows; the action
        // chains and the pointers returned here depend on it.
        auto item = std::make_unique<Items>();
        item->createItemWithSprite(picture, cell.tile * float(tile), itemKind, tile);
        if (gameLayer) gameLayer->addChild(item->node);
        level.items.push_back(std::move(item));
        return level.items.back().get();
    };
    // Lists whose cells all carry one kind, and lists that mix kinds (the cell says which).
    auto single = [&](const std::vector<AstarNode*>& cells, int itemKind) {
        for (const AstarNode* cell : cells) {
            if (!cell) continue;
            make(*cell, pictureForKind(itemKind), itemKind)->id = counter++;
        }
    };
    auto mixed = [&](const std::vector<AstarNode*>& cells, const char* list, auto belongs) {
        for (const AstarNode* cell : cells) {
            if (!cell) continue;
            const int itemKind = cell->objectType;
            // Tested before pictureForKind is asked, and an unfit cell uses up no id.
            if (!belongs(itemKind)) {
                ct::logf("VELL Items: cell (%d, %d) of the %s has object kind %d; no item made",
                         int(cell->tile.x), int(cell->tile.y), list, itemKind);
                continue;
            }
            Items* item = make(*cell, pictureForKind(itemKind), itemKind);
            item->id = counter++;
            if (itemKind == kSnapTrap) item->TrapAnim();
            if (itemKind == kSpikesRising) item->SpikesAnim(0);
            if (itemKind == kSpikesSinking) item->SpikesAnim(1);
            if (game::isArrowKind(itemKind)) {
                // Turns the order of the kinds into ArrowAnim's codes: right, one after kArrowUp,
                // gives 2. The four arrow kinds must follow one another in this order.
                static constexpr int kDirections[] = {1, 2, 3, 0};  // up, right, left, down
                item->ArrowAnim(kDirections[itemKind - kArrowUp], item->position);
                if (gameLayer) gameLayer->addChild(item->secondSprite);
            }
        }
    };
    auto tubes = [&](const std::vector<AstarNode*>& cells, int itemKind, const char* colour) {
        for (const AstarNode* cell : cells) {
            if (!cell) continue;
            // A green tube set against the upper side gets TubeGreen_Up.png, with
            // TubeGreen_Up_OFF.png as its second picture.
            const std::string base = std::string("Tube") + colour + "_" + sideOf(map, *cell);
            Items* item = make(*cell, base + ".png", itemKind);
            item->id = counter++;
            item->secondaryItemSprite(base + "_OFF.png");
        }
    };

    single(map.bigCheeses, kBigCheese);
    // Taken now, while the list holds nothing but big cheeses, so they have to be made first. Null
    // cells are not counted.
    level.bigCheeseTotal = int(level.items.size());
    single(map.cheeses, kCheese);
    tubes(map.greenTubes, kGreenTube, "Green");
    tubes(map.blueTubes, kBlueTube, "Blue");
    tubes(map.yellowTubes, kYellowTube, "Yellow");
    tubes(map.redTubes, kRedTube, "Red");
    mixed(map.pickups, "pickups", [](int k) { return game::isPickupKind(k); });
    mixed(map.hidingPlaces, "hiding places", [](int k) { return k == kVase || k == kPlant; });
    mixed(map.traps, "traps", [](int k) {
        return k == kSnapTrap || k == kHole || k == kSpikesRising || k == kSpikesSinking ||
               game::isArrowKind(k);
    });
    for (const AstarNode* cell : map.oilSpills) {
        if (cell) make(*cell, pictureForKind(kOil), kOil);  // not numbered
    }

    // Without a door the items made so far are still returned, and level.door is not set here.
    if (!map.door) {
        ct::logLine("VELL Items: the level map has no door");
        return level;
    }
    const std::string base = std::string("Door_") + sideOf(map, *map.door);
    Items* door = make(*map.door, base + ".png", kDoor);
    // With 15 numbered items, ids 0 to 14, the door gets 15.
    door->id = counter;  // the next value, not used up
    door->secondaryItemSprite(base + "_OPEN.png");
    door->exitAnim("OpenFX.png");
    level.door = door;
    return level;
}
