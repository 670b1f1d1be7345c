#pragma once
// The scene of one level. It owns the level's map, room picture, items, cats, mouse and
// HUD, and composes the parts that run it: the rules (door, time, deaths, stars), the
// camera, the tutorial's hints, the end panel and the pause. Each frame it keeps the
// drawing order, hands what the mouse collected to the HUD, and steps the characters and
// every item against every character; the finger draws routes, drags the view and picks
// tube exits.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Classes/characters/Cat.h"
#include "Classes/characters/Mouse.h"
#include "Classes/hud/Gui.h"
#include "Classes/items/Items.h"
#include "Classes/level/TiledMap.h"
#include "Classes/play/CharacterEffects.h"
#include "Classes/play/EndPanel.h"
#include "Classes/play/LevelCamera.h"
#include "Classes/play/LevelRules.h"
#include "Classes/play/PauseFlow.h"
#include "Classes/play/PausesOnBackground.h"
#include "Classes/play/ReplayTarget.h"
#include "Classes/play/StartShade.h"
#include "Classes/play/Tutorial.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Scene.h"

class GameScene : public ct::Layer, public PausesOnBackground, public ReplayTarget {
  public:
    // A touch this close to the mouse draws; farther away it drags the camera.
    static constexpr float kDrawReach = 100;
    // Drawing order of the game layer's children.
    static constexpr int kRoomZ = -99999;
    static constexpr int kDotsZ = -99998;
    static constexpr int kFloorZ = -99997;
    static constexpr int kDotsTag = -999;
    static constexpr double kShadingSeconds = 2.5;

    // A scene holding a new level layer for the stored "World" and "Level"; null (logged)
    // when the level cannot be set up (missing or broken files, no door or mouse start).
    static ct::RefPtr<ct::Scene> scene();
    static ct::RefPtr<GameScene> create();

    bool init() override;
    void update(float dt) override;
    // The window changed size: the fills, the HUD, the end panel and the view follow.
    void visibleSizeChanged(ct::Size before, ct::Size now) override;

    void refreshGame();
    void performDeath();
    void StartExitAnim();
    void StopExitAnim();
    // The level is won: the result recorded and the end panel shown.
    void StartEndAnim();
    void Exit();
    void CreateShadow(ct::Vec2 p);
    void CloseShading();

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

    // What the level holds, for the solver, tests and benchmarks.
    Mouse* mouse() const { return mouse_.get(); }
    const TiledMap& map() const { return *map_; }
    const std::vector<Items*>& items() const { return items_; }
    Items* door() const { return door_; }
    const std::vector<std::unique_ptr<Cat>>& cats() const { return cats_; }
    const std::vector<std::unique_ptr<Cat>>& secondCats() const { return secondCats_; }
    Cat* heroCat() const { return heroCat_.get(); }
    Gui* gui() const { return gui_.get(); }
    ct::Node* gameLayer() const { return gameLayer_.get(); }
    ct::Sprite* roomSprite() const { return roomSprite_.get(); }
    const LevelRules& rules() const { return rules_; }
    const LevelCamera& camera() const { return camera_; }
    const Tutorial& tutorial() const { return tutorial_; }
    EndPanel& endPanel() { return endPanel_; }
    const EndPanel& endPanel() const { return endPanel_; }

    bool levelWon() const { return rules_.won(); }
    bool frozen() const { return rules_.frozen(); }
    bool paused() const { return pause_.paused(); }
    bool tutorialShown() const { return tutorial_.shown(); }
    bool shadingActive() const { return shadingActive_; }
    bool drawing() const { return drawing_; }
    bool panning() const { return panning_; }

    int world() const { return world_; }
    int level() const { return level_; }
    const std::string& levelName() const { return levelName_; }
    int deaths() const { return rules_.deaths(); }

  private:
    GameScene() = default;
    bool setUpLevel();
    void makeCats();
    void makeCat(std::vector<std::unique_ptr<Cat>>& into, std::unique_ptr<Cat>* single, int kind,
                 const AstarNode& cell);
    void addDebugOverlay();
    // The end panel, the hint balloons and the shade, then the hint or the shading intro.
    void buildOverlays();
    template <class F>
    void forEachCat(F&& f);
    void holdAll(bool hold);

    // The loop's steps.
    bool spotlightOrHint();
    void keepDrawingOrder();
    bool exitReached();
    void handOverCollected();
    void restartWhenOutOfPlay();
    void dogBark();
    bool doorOpening();
    void stepCharacters(float dt);
    void stepItems(float dt);

    void placeIndicator(Cat& cat);
    ct::Vec2 roomPoint(ct::Vec2 screen) const;
    ct::Vec2 screenPositionOf(const ct::Node* node) const;
    ItemToucher mouseToucher();
    void killedBy(const char* cause);
    void updateRecord();
    bool touchesIgnored() const;

    // Declared in the order they must die in reverse: the characters before the map they
    // walk on, what refers to a character before it.
    std::unique_ptr<TiledMap> map_;
    std::vector<std::unique_ptr<Items>> ownedItems_;
    std::vector<Items*> items_;  // creation order, the door last
    Items* door_ = nullptr;
    std::vector<std::unique_ptr<Cat>> cats_;        // black cats
    std::vector<std::unique_ptr<Cat>> secondCats_;  // robot kittens
    std::unique_ptr<Cat> heroCat_;                  // null when the level has none
    std::unique_ptr<Mouse> mouse_;
    std::unique_ptr<MouseEffects> mouseEffects_;
    std::vector<CatEffects> catEffects_;  // in the item tests' order: hero, cats, second cats
    std::unique_ptr<LoggedWalker> walker_;
    std::unique_ptr<Gui> gui_;

    LevelRules rules_;
    LevelCamera camera_;
    Tutorial tutorial_;
    EndPanel endPanel_;
    PauseFlow pause_{[this](bool hold) { holdAll(hold); }};

    ct::RefPtr<ct::Node> gameLayer_;
    ct::RefPtr<ct::Sprite> roomSprite_;
    ct::RefPtr<ct::Sprite> cheeseFlyer_;
    ct::RefPtr<ct::Label> timeFlyer_;
    // The start spotlight.
    ct::RefPtr<StartShade> shadeLayer_;
    bool shadowPending_ = false;
    bool shadingActive_ = false;

    // The touch under way.
    bool wasInTube_ = false;
    bool drawing_ = false;
    bool panning_ = false;

    std::string levelName_;
    std::string font_;
    int world_ = 0;
    int level_ = 0;
    int halfTile_ = 0;
    int record_ = -1;  // this visit's entry in the run log
    bool soundOn_ = false;
    bool exiting_ = false;
};
