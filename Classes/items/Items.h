#pragma once
// One object on the floor of a room that a character can meet: cheeses, the exit door,
// tubes, pickups, hiding places and traps. Each item is a container node at its cell with
// its pulsing picture (and, for some kinds, an alternate picture) from the level sheet, and
// a contact circle tested against every character once per frame.
#include <memory>
#include <string>
#include <vector>

#include "Classes/level/ObjectKinds.h"
#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"

struct AstarNode;
class Items;
class TiledMap;

// The character side of an item's effect. Items never see a character's class: the level
// answers for the mouse and for each cat through this, reading and changing the
// character's own state. Every query defaults to "no" and every change to nothing, so a
// cat's side needs only the hole.
class ItemEffects {
  public:
    virtual ~ItemEffects() = default;

    // The mouse.
    virtual bool immortal() const { return false; }
    virtual bool inTube() const { return false; }
    virtual bool inTubeOf(int /*tubeKind*/) const { return false; }  // its colour flag
    virtual bool hidden() const { return false; }
    virtual bool touchJustEnded() const { return false; }
    virtual bool sliding() const { return false; }
    virtual bool exitOpen() const { return false; }
    virtual void eatCheese() {}                // crumbs +1, points +100
    virtual void eatBigCheese(ct::Sprite*) {}  // big cheese +1, points +500, the picked sprite
    virtual void addTime(int, ct::Sprite*) {}  // a time bonus, the picked sprite
    virtual void becomeFaster() {}
    virtual void becomeImmortal() {}
    virtual void addScore(int) {}
    virtual void dogBark() {}
    virtual void pickedUp(int /*kind*/) {}       // any pickup taken (for the run's log)
    virtual void enterTube(int /*tubeKind*/) {}  // colour flag set, into the tube
    virtual void exitTube(int /*column*/, int /*row*/) {}
    virtual void hideIn(int /*itemId*/, ct::Vec2 /*at*/) {}
    virtual void slide() {}
    virtual void reachExit() {}

    // A cat over a hole: stunned for 10 s where it stands when it is pouncing, is not stunned
    // already and is not where its last stun was.
    virtual void fallInHole() {}
};

// What the per-frame contact test needs to know about a character. The characters fill it
// from their own state: the main node's position, the collision radius (10 for the mouse,
// 8 for cats), whether it is the mouse and whether the mouse is dying; `effects` answers
// for the character when the kind's effect applies (null: the contact test alone).
struct ItemToucher {
    ct::Vec2 position;
    float radius = 0;
    bool isMouse = false;
    bool dying = false;
    ItemEffects* effects = nullptr;
};

// A level's items as the level set-up makes them from its map.
struct LevelItems {
    std::vector<std::unique_ptr<Items>> items;  // creation order; the door comes last
    Items* door = nullptr;                      // null when the map has none
    int bigCheeseTotal = 0;
};

class Items {
  public:
    // Item kinds: the object kinds of the level map (Items::kCheese is game::kCheese).
    // (Named one by one: GCC 12 fails on "using enum" names used in templates.)
    using Kind = game::ObjectKind;
    static constexpr Kind kCheese = game::kCheese;
    static constexpr Kind kBigCheese = game::kBigCheese;
    static constexpr Kind kDoor = game::kDoor;
    static constexpr Kind kGreenTube = game::kGreenTube;
    static constexpr Kind kBlueTube = game::kBlueTube;
    static constexpr Kind kRedTube = game::kRedTube;
    static constexpr Kind kYellowTube = game::kYellowTube;
    static constexpr Kind kClock = game::kClock;
    static constexpr Kind kPepper = game::kPepper;
    static constexpr Kind kHeart = game::kHeart;
    static constexpr Kind kCake = game::kCake;
    static constexpr Kind kDog = game::kDog;
    static constexpr Kind kHat = game::kHat;
    static constexpr Kind kVase = game::kVase;
    static constexpr Kind kPlant = game::kPlant;
    static constexpr Kind kSnapTrap = game::kSnapTrap;
    static constexpr Kind kOil = game::kOil;
    static constexpr Kind kHole = game::kHole;
    static constexpr Kind kSpikesRising = game::kSpikesRising;
    static constexpr Kind kSpikesSinking = game::kSpikesSinking;
    static constexpr Kind kArrowUp = game::kArrowUp;
    static constexpr Kind kArrowRight = game::kArrowRight;
    static constexpr Kind kArrowLeft = game::kArrowLeft;
    static constexpr Kind kArrowDown = game::kArrowDown;
    // Items drawn flat on the floor, under everything that stands.
    static constexpr int kFloorTag = -998;
    // The id of an item the level does not number (oil); never a valid id nor "no item" (-1).
    static constexpr int kNotNumbered = -2;
    static constexpr const char* kSheet = "pemmet.plist";
    static constexpr const char* kSheetPicture = "pemmet.png";

    ct::Vec2 position;                    // map cell times tile size
    ct::RefPtr<ct::Sprite> sprite;        // main picture
    ct::RefPtr<ct::Sprite> secondSprite;  // unlit tube, open door or arrow; hidden at first
    ct::RefPtr<ct::Sprite> glowSprite;    // door only: the glow while it opens
    int kind = 0;
    int id = kNotNumbered;  // creation index within the level
    int tileSize = 0;
    ct::RefPtr<ct::Node> node;  // holds the sprites; hidden when used up
    int blinkLevel = 255;       // tube blink counter 0..100, 255 when idle
    bool showingMain = true;
    bool blinkFalling = false;
    bool tubeActive = false;
    bool spikesUp = false;
    int arrowDirection = 0;  // 0 down, 1 up, 2 right, 3 left
    bool touchedByPath = false;
    ct::RefPtr<ct::Animation> trapAnimation;
    ct::RefPtr<ct::Animation> raiseAnimation;
    ct::RefPtr<ct::Animation> lowerAnimation;

    // Makes the main picture from the sprite-frame cache (a missing frame is logged and
    // draws nothing), starts its pulse and puts it in a new node at `pos`. The caller adds
    // `node` to the game layer.
    void createItemWithSprite(const std::string& picture, ct::Vec2 pos, int kind, int tileSize);
    // The alternate picture: at 0.66 with its own pulse, hidden.
    void secondaryItemSprite(const std::string& picture);
    // The door's glow, behind the door, hidden.
    void exitAnim(const std::string& picture);
    // The arrow launcher's projectile for direction (0 down, 1 up, 2 right, 3 left), hidden
    // at `pos`. It is not added to the item's node: the level adds it to its game layer.
    void ArrowAnim(int direction, ct::Vec2 pos);

    void SwitchSprite();
    void refresh();
    void comeBackToPos(ct::Vec2 p);

    // Content size of the main picture times 0.5 for oil, 0.66 otherwise.
    ct::Size getSize() const;
    ct::Vec2 getPosition() const;
    // Position in tile units, not truncated.
    ct::Vec2 getPositionTile() const;

    // Whether the two contact circles meet: the character's at half its radius, the
    // item's at half its smaller side.
    bool touches(const ItemToucher& who) const;
    // The per-frame test against one character: nothing while the mouse is dying or the
    // item is used up; on contact the kind's effect (through `who.effects`); then, for the
    // mouse, the tube display (blinking in the entered colour, lit otherwise). True only
    // when the item has just killed the mouse (snap trap, raised spikes, hole). Entering a
    // tube clears `tutorialFlag`.
    bool update(float dt, const ItemToucher& who, TiledMap* map, bool& tutorialFlag);
    bool update(float dt, const ItemToucher& who, TiledMap* map);

    // A tap at room point p while the mouse is inside a tube: a tube of the colour it
    // entered, tapped closer than twice its smaller side, lets it out. True when it did.
    bool TouchedEnd(ct::Vec2 p, const ItemToucher& mouse, TiledMap* map);
    void performTubeExit(TiledMap* map, const ItemToucher& mouse);
    void performBlinkTube();

    // Traps. The spikes cycle and the launcher's firing run for the whole level on
    // `sprite` and keep their phase over a restart.
    void TrapAnim();
    void SpikesAnim(int startLowering);
    void SpikesAnimationUP();
    void SpikesAnimationDOWN();
    void SpikesIsUp() { spikesUp = true; }
    void SpikesIsDown() { spikesUp = false; }
    void ArrowsAnimStart();
    void ArrowsFire();
    void ResetAnim();

    void TouchedStart(ct::Vec2) {}
    void TouchedMove(ct::Vec2) {}

    static bool isIntersectingCircle(ct::Vec2 a, ct::Vec2 b, float r1, float r2);
    static float getDistance(ct::Vec2 a, ct::Vec2 b);
    // low + a random 32-bit number modulo (high - low); low when high <= low.
    static int randomValueBetween(int low, int high);

    // Whether this kind lies flat on the floor (tubes, oil, holes, spikes, the door).
    static bool isFloorKind(int kind);
    // Pictures by kind for the kinds that have one name; null for the others.
    static const char* pictureForKind(int kind);
    // The side a tube or the door faces, from the open cells around it: "Dw", "Right",
    // "Left" or "Up" (a later match replaces an earlier one).
    static const char* sideOf(const TiledMap& map, const AstarNode& cell);

    // Every item of a loaded map, in the level's order and numbering, each node added to
    // `gameLayer` (arrow projectiles too).
    static LevelItems createForLevel(const TiledMap& map, ct::Node* gameLayer);

  private:
    void playSound(const char* name) const;
    static void startPulse(ct::Sprite* target, float rest, float low, float high);
};
