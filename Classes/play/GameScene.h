#pragma once
// The scene of one level: it owns the level's map, room picture, items, cats, mouse and
// HUD, sets them all up from the stored "World" and "Level", runs the per-frame loop
// (drawing order, what the mouse collected, the door, the time-out, the characters, every
// item against every character), turns the finger into routes, camera drags and tube
// exits, and handles defeat and restart. The end panel, the tutorial hints beyond the first
// one and the level's exit to the menu hang off StartEndAnim, StopExitAnim and Exit.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Classes/characters/Cat.h"
#include "Classes/characters/Mouse.h"
#include "Classes/hud/Gui.h"
#include "Classes/items/Items.h"
#include "Classes/level/TiledMap.h"
#include "Classes/play/PausesOnBackground.h"
#include "Classes/play/ReplayTarget.h"
#include "Classes/play/StartShade.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Menu.h"

class GameScene : public ct::Layer, public PausesOnBackground, public ReplayTarget {
  public:
    // Seconds of play by world.
    static constexpr int kSecondsWorld1 = 300;
    static constexpr int kSecondsWorld3 = 180;
    static constexpr int kSecondsOther = 240;
    // A touch this close to the mouse draws; farther away it drags the camera.
    static constexpr float kDrawReach = 100;
    // Drawing order of the game layer's children.
    static constexpr int kRoomZ = -99999;
    static constexpr int kDotsZ = -99998;
    static constexpr int kFloorZ = -99997;
    static constexpr int kDotsTag = -999;
    static constexpr double kCameraHop = 0.5;
    static constexpr double kShadingSeconds = 2.5;
    static constexpr int kDogStunSeconds = 15;

    std::vector<std::unique_ptr<Cat>> cats;        // black cats
    std::vector<std::unique_ptr<Cat>> secondCats;  // robot kittens
    std::unique_ptr<Cat> heroCat;                  // null when the level has none
    std::unique_ptr<Mouse> mouse;
    ct::RefPtr<ct::Node> gameLayer;
    std::vector<Items*> items;  // creation order, the door last; owned by ownedItems_
    std::unique_ptr<TiledMap> map;
    ct::RefPtr<StartShade> shadeLayer;
    int bigCheeseTotal = 0;
    Items* door = nullptr;
    float followWidth = 0, followHeight = 0;
    ct::Vec2 panTouch;
    bool wasInTube = false;
    bool soundOn = false;
    bool drawing = false;
    bool levelWon = false;
    bool panning = false;
    bool frozen = false;
    ct::RefPtr<ct::Sprite> endPanel;
    std::array<ct::RefPtr<ct::Sprite>, 3> starFlashes;
    std::array<ct::RefPtr<ct::Sprite>, 3> stars;
    ct::RefPtr<ct::Sprite> cheeseFlyer;
    ct::RefPtr<ct::Label> timeFlyer;
    ct::RefPtr<ct::Sprite> roomSprite;
    ct::RefPtr<ct::Sprite> tutorialBalloon, tutorialBalloon2;
    ct::RefPtr<ct::Sprite> tutorialArrow, tutorialArrow2;
    bool tutorialStep = false;
    std::vector<Items*> tutorialTubes;
    std::vector<ct::RefPtr<ct::Sprite>> confetti;
    ct::RefPtr<ct::Label> endTimeLabel;
    ct::RefPtr<ct::ColorLayer> dimLayer;
    bool paused = false;
    bool skipAllowed = false;
    bool tutorialShown = false;
    bool shadowPending = false;
    bool shadingActive = false;
    ct::RefPtr<ct::Node> cameraTarget;
    std::unique_ptr<Gui> gui;
    ct::RefPtr<ct::Menu> tutorialMenu, tutorialMenu2;
    bool cameraFixed = false;

    // The end panel's confetti and where its stars stand on it.
    static constexpr int kConfettiCount = 45;
    static constexpr std::array<ct::Vec2, 3> kStarPoints{{{223, 245}, {367, 301}, {525, 247}}};

    // A scene holding a new level layer for the stored "World" and "Level"; null (logged)
    // when the level cannot be set up (missing or broken files, no door or mouse start).
    static ct::RefPtr<ct::Scene> scene();
    static ct::RefPtr<GameScene> create();
    ~GameScene() override;

    bool init() override;
    void update(float dt) override;
    // The window changed size: the fills, the HUD, the end panel and the view follow.
    void visibleSizeChanged(ct::Size before, ct::Size now) override;
    void refreshGame();
    void performDeath();
    void StartExitAnim();
    void StopExitAnim();
    // The level is won: the end panel with the time, stars and score recorded, the star
    // show, and the way out (a touch once skipping is allowed, or after 9 s).
    void StartEndAnim();
    void showStar(int slot);
    void canSkip() { skipAllowed = true; }
    void Exit();
    void CloseTutorial();
    void CloseTutorial2();
    void CreateShadow(ct::Vec2 p);
    void CloseShading();
    void FollowMouse();

    bool onTouchBegan(const ct::Touch& touch);
    void onTouchMoved(const ct::Touch& touch);
    void onTouchEnded(const ct::Touch& touch);
    void onKeyReleased(ct::KeyCode key);

    // The application went to the background.
    bool pauseButtonReady() const override;
    void pauseFromBackground() override;

    // Replays.
    bool roomToScreen(ct::Vec2 room, ct::Vec2& screen) const override;
    float cellSize() const override;
    ct::MenuItem* replayButton(std::string_view name) const override;

    int world() const { return world_; }
    int level() const { return level_; }
    const std::string& levelName() const { return levelName_; }
    int deaths() const { return deaths_; }

    // Stars of a won level from the small cheese eaten out of the level's total.
    static int starsFor(int eaten, int total);
    // The end panel's time line after its localized lead-in: 75 s gives "1:15".
    static std::string endTime(int seconds);

  private:
    // How the items reach the mouse and the cats.
    class MouseEffects : public ItemEffects {
      public:
        explicit MouseEffects(GameScene& scene) : scene_(scene) {}
        bool immortal() const override;
        bool inTube() const override;
        bool inTubeOf(int tubeKind) const override;
        bool hidden() const override;
        bool touchJustEnded() const override;
        bool sliding() const override;
        bool exitOpen() const override;
        void eatCheese() override;
        void eatBigCheese(ct::Sprite* picked) override;
        void addTime(int seconds, ct::Sprite* picked) override;
        void becomeFaster() override;
        void becomeImmortal() override;
        void addScore(int points) override;
        void dogBark() override;
        void pickedUp(int kind) override;
        void enterTube(int tubeKind) override;
        void exitTube(int column, int row) override;
        void hideIn(int itemId, ct::Vec2 at) override;
        void slide() override;
        void reachExit() override;

      private:
        GameScene& scene_;
    };
    class CatEffects : public ItemEffects {
      public:
        explicit CatEffects(Cat* cat) : cat_(cat) {}
        bool pouncing() const override { return cat_->pouncing; }
        bool stunned() const override { return cat_->stunned; }
        bool stunPosition(ct::Vec2& at) const override;
        void fallInHole() override { cat_->fallIntoHole(); }

      private:
        Cat* cat_;
    };
    // The mouse as the stroke capture sees it, with every point it hands over logged.
    class LoggedWalker : public RouteWalker {
      public:
        explicit LoggedWalker(Mouse* walker) : mouse_(walker) {}
        RouteWalkerState walkerState() const override { return mouse_->walkerState(); }
        void StopRoute() override { mouse_->StopRoute(); }
        void AddWayPoint(ct::Vec2 point, ct::Node* layer, bool endsAtItem) override;
        void onEndTouch() override { mouse_->onEndTouch(); }

      private:
        Mouse* mouse_;
    };

    GameScene() = default;
    bool setUpLevel();
    // The end panel, the hint balloons and the shade, then the hint or the shading intro.
    void buildOverlays();
    ct::RefPtr<ct::Sprite> makeBalloon(ct::Vec2 at, const std::string& textKey, ct::RefPtr<ct::Menu>& menu,
                                       ct::RefPtr<ct::MenuItem>& close, std::function<void()> onClose,
                                       ct::RefPtr<ct::Label>* text = nullptr);
    ct::RefPtr<ct::Sprite> makeArrow(const char* picture, ct::Vec2 anchor, ct::Vec2 at);
    void showSecondHint(ct::Sprite* arrow);
    void makeCat(std::vector<std::unique_ptr<Cat>>& into, std::unique_ptr<Cat>* single, int kind,
                 const AstarNode& cell);
    template <class F>
    void forEachCat(F&& f);
    void pauseAll();
    void resumeAll();
    void placeIndicator(Cat& cat);
    void cameraBackToMouse();
    ct::Vec2 withinView(ct::Vec2 target) const;
    void startFollow();
    ct::Vec2 roomPoint(ct::Vec2 screen) const;
    ct::Vec2 screenPositionOf(const ct::Node* node) const;
    ItemToucher mouseToucher();
    void killedBy(const char* cause);
    void updateRecord();

    std::vector<std::unique_ptr<Items>> ownedItems_;
    MouseEffects mouseEffects_{*this};
    std::vector<std::unique_ptr<CatEffects>> catEffects_;  // hero, cats, second cats
    std::vector<std::pair<Cat*, CatEffects*>> allCats_;    // in the loop's item-test order
    std::unique_ptr<LoggedWalker> walker_;
    ct::RefPtr<ct::MenuItem> tutorialClose_, tutorialClose2_;
    ct::RefPtr<ct::Label> tutorialText_;  // the first hint's text
    std::string levelName_;
    std::string font_;
    int world_ = 0;
    int level_ = 0;
    int halfTile_ = 0;
    int smallCheeseTotal_ = 0;
    int deaths_ = 0;
    int record_ = -1;  // this visit's entry in the run log
    bool wasCaught_ = false;
    bool exiting_ = false;
    bool followsMouseNode_ = false;
};
