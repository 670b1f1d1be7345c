#pragma once
// How the items reach the characters: what a contact does to the mouse (eating, tubes,
// hiding, pickups, the door) and to a cat (a hole), and the mouse as the stroke capture
// sees it, with every point it hands over written to the run's log.
#include "Classes/characters/Cat.h"
#include "Classes/characters/Mouse.h"
#include "Classes/items/Items.h"
#include "Classes/route/RouteWalker.h"

class MouseEffects : public ItemEffects {
  public:
    explicit MouseEffects(Mouse& mouse) : mouse_(mouse) {}
    bool immortal() const override { return mouse_.immortal; }
    bool inTube() const override { return mouse_.inTube; }
    bool inTubeOf(int tubeKind) const override;
    bool hidden() const override { return mouse_.hidden; }
    bool touchJustEnded() const override { return mouse_.touchJustEnded; }
    bool sliding() const override { return mouse_.sliding; }
    bool exitOpen() const override { return mouse_.exitOpen; }
    void eatCheese() override;
    void eatBigCheese(ct::Sprite* picked) override;
    void addTime(int seconds, ct::Sprite* picked) override;
    void becomeFaster() override { mouse_.becomeFaster(); }
    void becomeImmortal() override { mouse_.becomeImmortal(); }
    void addScore(int points) override { mouse_.pendingScore += points; }
    void dogBark() override { mouse_.dogBarkPending = true; }
    void pickedUp(int kind) override;
    void enterTube(int tubeKind) override;
    void exitTube(int column, int row) override;
    void hideIn(int itemId, ct::Vec2 at) override;
    void slide() override { mouse_.isInOil(); }
    void reachExit() override { mouse_.reachedExit = true; }

  private:
    Mouse& mouse_;
};

class CatEffects : public ItemEffects {
  public:
    explicit CatEffects(Cat& cat) : cat_(cat) {}
    void fallInHole() override { cat_.fallIntoHole(); }
    Cat& cat() const { return cat_; }

  private:
    Cat& cat_;
};

class LoggedWalker : public RouteWalker {
  public:
    explicit LoggedWalker(Mouse& walker) : mouse_(walker) {}
    RouteWalkerState walkerState() const override { return mouse_.walkerState(); }
    void StopRoute() override { mouse_.StopRoute(); }
    void AddWayPoint(ct::Vec2 point, ct::Node* layer, bool endsAtItem) override;
    void onEndTouch() override { mouse_.onEndTouch(); }

  private:
    Mouse& mouse_;
};

// Names for the run's log.
const char* deathCause(int itemKind);
