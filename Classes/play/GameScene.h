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
#include "Classes/play/CatIndicators.h"
#include "Classes/play/DoorShow.h"
#include "Classes/play/DrawingOrder.h"
#include "Classes/play/EndPanel.h"
#include "Classes/play/FastForward.h"
#include "Classes/play/LevelCamera.h"
#include "Classes/play/LevelCast.h"
#include "Classes/play/LevelExits.h"
#include "Classes/play/LevelInput.h"
#include "Classes/play/LevelRules.h"
#include "Classes/play/PauseFlow.h"
#include "Classes/play/PausesOnBackground.h"
#include "Classes/play/PickupFlyers.h"
#include "Classes/play/ReplayTarget.h"
#include "Classes/play/StartSpotlight.h"
#include "Classes/play/Tutorial.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Scene.h"

class GameScene : public ct::Layer, public PausesOnBackground, public ReplayTarget {
  public:
    // Drawing order of the game layer's children.
    static constexpr int kRoomZ = drawing::kRoomZ;
    static constexpr int kDotsZ = drawing::kDotsZ;
    static constexpr int kFloorZ = drawing::kFloorZ;
    static constexpr int kDotsTag = drawing::kDotsTag;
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
    void Restart();
    void StartExitAnim();
    void StopExitAnim();
    // The level is won: the result recorded and the end panel shown.
    void StartEndAnim();
    // To the menu (the HUD's YES, the end panel after 9 s).
    void Exit();
    // The start spotlight put away: the clock starts and the pause button answers.
    void CloseShading();

    void onKeyReleased(ct::KeyCode key);

    // The application went to the background.
    bool pauseButtonReady() const override;
    void pauseFromBackground() override;

    // Replays.
    bool roomToScreen(ct::Vec2 room, ct::Vec2& screen) const override;
    float cellSize() const override;
    ct::MenuItem* replayButton(std::string_view name) const override;

    // What the level holds, for the solver, tests and benchmarks.
    Mouse* mouse() const { return cast_.mousePointer(); }
    const TiledMap& map() const { return cast_.map(); }
    const std::vector<Items*>& items() const { return cast_.items(); }
    Items* door() const { return cast_.door(); }
    const std::vector<std::unique_ptr<Cat>>& cats() const { return cast_.cats(); }
    const std::vector<std::unique_ptr<Cat>>& secondCats() const { return cast_.secondCats(); }
    Cat* heroCat() const { return cast_.heroCat(); }
    Gui* gui() const { return gui_.get(); }
    ct::Node* gameLayer() const { return gameLayer_.get(); }
    ct::Sprite* roomSprite() const { return roomSprite_.get(); }
    const LevelRules& rules() const { return rules_; }
    const LevelCamera& camera() const { return camera_; }
    LevelCamera& camera() { return camera_; }
    const Tutorial& tutorial() const { return tutorial_; }
    EndPanel& endPanel() { return endPanel_; }
    const EndPanel& endPanel() const { return endPanel_; }

    bool levelWon() const { return rules_.won(); }
    // Touches in the room do nothing now (paused, a hint up, the mouse dying or gone).
    bool touchesIgnored() const;
    bool frozen() const { return rules_.frozen(); }
    bool paused() const { return pause_.paused(); }
    bool tutorialShown() const { return tutorial_.shown(); }
    bool shadingActive() const { return spotlight_.active(); }
    // The start spotlight comes up at the next frame (a touch before then is lost to it).
    bool spotlightPending() const { return spotlight_.pending(); }
    bool drawing() const { return input_.drawing(); }
    bool panning() const { return input_.panning(); }

    int world() const { return world_; }
    int level() const { return level_; }
    const std::string& levelName() const { return levelName_; }
    int deaths() const { return rules_.deaths(); }
    // What killed the mouse last ("cat", "time", the trap's kind), for the run's figures.
    const char* lastDeath() const { return lastDeath_; }

  private:
    GameScene() = default;
    bool setUpLevel();
    // The end panel, the hint balloons and the shade, then the hint or the shading intro.
    void buildOverlays();

    // The loop's steps.
    void step(float dt);
    bool spotlightOrHint();
    bool exitReached();
    void restartWhenOutOfPlay();
    void dogBark();
    bool doorOpening();
    void stepCharacters(float dt);
    void stepItems(float dt);

    // The world's music, from its start (when sound is on).
    void playLevelMusic();
    void killedBy(const char* cause);
    void updateRecord();
    // The mouse walks its route and play runs (fast play may go on).
    bool walkingInPlay() const;

    // Declared in the order they must die in reverse: the parts and the HUD before the map,
    // items and characters they act on.
    LevelCast cast_;
    const char* lastDeath_ = "";
    CatIndicators indicators_;
    std::unique_ptr<Gui> gui_;

    LevelRules rules_;
    LevelCamera camera_;
    Tutorial tutorial_;
    EndPanel endPanel_;
    PauseFlow pause_{[this](bool hold) { cast_.hold(hold); }};
    PickupFlyers flyers_;
    FastForward fast_;
    LevelExits exits_;
    LevelInput input_{cast_,
                      camera_,
                      {[this] {
                           if (!endPanel_.skipAllowed()) return false;
                           Exit();
                           return true;
                       },
                       [this] { return touchesIgnored(); },
                       [this] {
                           if (spotlight_.active()) CloseShading();
                       }}};

    ct::RefPtr<ct::Node> gameLayer_;
    ct::RefPtr<ct::Sprite> roomSprite_;
    StartSpotlight spotlight_;
    DoorShow doorShow_;

    std::string levelName_;
    std::string font_;
    int world_ = 0;
    int level_ = 0;
    int halfTile_ = 0;
    int record_ = -1;  // this visit's entry in the run log
    bool soundOn_ = false;
};
