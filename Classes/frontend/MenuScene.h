#pragma once
// The game's hub. The home screen (title, heroes, Play, Help, Options, Exit, the menu music),
// the sliding options and exit panels, the house plan where worlds are picked (rooms open by
// stars), the level grid of one world with its earned stars, the message panel and the loading
// show that starts a level. Built anew every time it is entered; after a won level it presents
// the new stars and, once, a newly opened room.
//
// Every button carries a stable name (Node::setName) so a replay can find and tap it: play,
// help, options, exit, yes, no, optionsClose, soundOn, soundOff, sightOn, sightOff, tutorial,
// room1..room10, level1..level10, back (the house plan's and the grid's: the one in front),
// messageClose.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "Classes/frontend/FittedStage.h"
#include "Classes/level/GameConstants.h"
#include "Classes/play/ReplayTarget.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Menu.h"

class MenuScene : public ct::Layer, public ReplayTarget {
  public:
    // What is in front: the home screen, a dialog, the house plan or a level grid.
    enum MenuState { kHome = 0, kExitDialog = 1, kOptions = 2, kWorldMap = 3, kLevelGrid = 4 };

    static constexpr int kWorlds = game::kWorldCount;
    static constexpr int kLevels = game::kLevelsPerWorld;
    // Seconds of loading show before the level replaces the menu.
    static constexpr double kLoadingSeconds = 1.3;

    static ct::RefPtr<ct::Scene> scene();
    static ct::RefPtr<MenuScene> create();
    bool init() override;
    // The window changed size: the composition is fitted to it again (see FittedStage).
    void visibleSizeChanged(ct::Size before, ct::Size now) override;

    // What a replay asks of the running scene: the visible button of a replay name (null
    // when none); there is no room to address here.
    ct::MenuItem* replayButton(std::string_view name) const override {
        return ct::MenuItem::findVisible(const_cast<MenuScene*>(this), name);
    }
    bool roomToScreen(ct::Vec2, ct::Vec2&) const override { return false; }
    float cellSize() const override { return 0; }

    // Touches on the scene: the level rooms of the grid (buttons take their own touches first).
    bool onTouchBegan(const ct::Touch& touch);
    void onTouchMoved(const ct::Touch&) {}
    void onTouchEnded(const ct::Touch&) {}
    // The back key (Esc on a desktop), by what is in front.
    void onKeyReleased(ct::KeyCode key);

    // Home screen.
    void gotoHelp();
    void openOptions();
    void closeOptions();
    void openExit();
    void closeExit();
    void SoundOff();
    void SoundOn();
    // The cats' sight areas in a level: the setting "Sight".
    void SightOff();
    void SightOn();

    // House plan and level grid.
    void gotoGame();               // Play: open the house plan
    void CloseWorld();             // back to the home screen
    void gotoSubMenu(int world);   // open a world's level grid, or explain why it is locked
    void CloseLevel();             // grid back out, house plan in front
    void chooseLevel(int number);  // number button or room 1..10 of the grid
    void gotoGameLvl(int level);   // loading show, then the level (0..9) of the open world
    void showLoading();
    void showText(const std::string& text);
    void closeText();
    void unPuase();

    // The name of world w ("000" w "LP"), e.g. "Tutorial" for world 1.
    static std::string worldName(int world);
    // The message shown when world w (2..11) is opened while locked, in the player's language
    // (`language` as Classes/text/Language.h numbers it; German has its own word order).
    static std::string lockedWorldMessage(int world, int language);
    // Touch point to level-grid blueprint units: x from the blueprint's left, y downwards.
    static ct::Vec2 toBlueprint(ct::Vec2 touch, float screenWidth);
    // The grid's level (1..10 as shown) whose room strictly contains a blueprint point; the first
    // in order when rooms overlap; 0 for none.
    static int levelRoomAt(ct::Vec2 blueprint);
    // Whether a blueprint point lies strictly inside the room of the grid's level `number`.
    static bool insideLevelRoom(int number, ct::Vec2 blueprint);
    // Moves a node for ever around its rest point, `step` units away in one of eight random
    // directions, each move taking `seconds`; it never drifts off its rest point.
    static void wander(ct::Node* node, ct::Vec2 rest, float step, double seconds);

    int menuState = kHome;
    bool busy = false;       // a message or the loading show is up: level choices are ignored
    bool gridReady = false;  // the level grid has slid in: its rooms take touches
    bool musicStarted = false;

    ct::RefPtr<ct::Sprite> bullseye;
    ct::RefPtr<ct::Menu> mainMenu;
    // The home screen's title, characters and buttons: laid out again for an upright window.
    struct HomeParts {
        ct::RefPtr<ct::Node> names, title, mouse, cat, play, help, options, exit;
    } home;
    ct::RefPtr<ct::Sprite> optionsPanel;
    ct::RefPtr<ct::Menu> optionsMenu;
    ct::RefPtr<ct::Sprite> exitPanel;
    ct::RefPtr<ct::Menu> exitMenu;
    ct::RefPtr<ct::MenuItem> soundOffButton;  // shows "sound on"; a tap turns it off
    ct::RefPtr<ct::MenuItem> soundOnButton;   // shows "sound off"; a tap turns it on
    ct::RefPtr<ct::MenuItem> sightOffButton;  // shows "sight drawn"; a tap hides it
    ct::RefPtr<ct::MenuItem> sightOnButton;   // shows "sight hidden"; a tap draws it

    ct::RefPtr<ct::Sprite> worldBackdrop;
    ct::RefPtr<ct::Sprite> worldMap;
    ct::RefPtr<ct::Menu> worldMenu;
    std::array<ct::RefPtr<ct::MenuItem>, kWorlds> worldButtons;  // [0] tutorial, [k] room k
    std::array<ct::RefPtr<ct::Label>, kWorlds> worldLabels;
    ct::RefPtr<ct::MenuItem> planBack;  // the house plan's Back button
    ct::RefPtr<ct::Sprite> levelGrid;
    ct::RefPtr<ct::Menu> levelMenu;
    std::array<ct::RefPtr<ct::Sprite>, 3 * kLevels> levelStars;  // three per level
    ct::RefPtr<ct::Label> worldTitle;
    ct::RefPtr<ct::Sprite> textPanel;
    ct::RefPtr<ct::Label> textLabel;
    ct::RefPtr<ct::Menu> textCloseMenu;
    ct::RefPtr<ct::ColorLayer> loadingLayer;
    ct::RefPtr<ct::Sprite> loadingTitle;
    ct::RefPtr<ct::Sprite> loadingPicture;

  protected:
    // Draws nothing itself (the screen is its children), so still frames can be kept composed.
    bool stillKey(std::uint64_t& key) const override {
        key = 0;
        return true;
    }

  private:
    MenuScene() = default;
    void buildHome();
    void buildWorldMap();
    void buildLevelGrid();
    void buildMessagePanel();
    void buildLoading();
    void buildExitPanel();
    void buildOptionsPanel();
    void presentWin();
    void openPanel(ct::Sprite* panel, ct::Menu* menu, int state, float top);
    void closePanel(ct::Sprite* panel, ct::Menu* menu, bool stopMoves);
    ct::Vec2 textPanelParked() const;
    ct::Vec2 gridParked() const;
    ct::Node* stage() const { return stage_.node(); }
    void fitScreen(ct::Size visible);
    // The home screen's parts where an upright window (or a wide one) wants them.
    void layOutHome(bool upright);
    bool homeUpright_ = false;
    // The home's pictures lie wholly under the house plan's backdrop: hidden while it is up, as
    // moving under a picture they would have the screen drawn in full every frame.
    static void setCovered(ct::Node* node, bool covered);

    ct::Size win_;  // the design size: everything is laid out on the stage in design units
    FittedStage stage_;
    ct::RefPtr<ct::Node> loadingShow_;
    std::vector<ct::RefPtr<ct::Node>> homeDecor_;  // the home's pictures, under the plan's backdrop
    bool leaving_ = false;  // a level or the help has been asked for: the scene is going
};
