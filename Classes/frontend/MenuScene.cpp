/*
 * Holds the whole menu in one scene: home screen, house plan, level grid, panels and loading show
 * are built once by init, then shown, hidden or slid into place. menuState names the screen in
 * front, and the back key, closeText and fitScreen go by it. A level is reached through gotoGame,
 * gotoSubMenu, chooseLevel and gotoGameLvl, with the chosen world and level handed on through
 * Progress. Each step switches the menus on or off so that covered buttons do not answer. Touches
 * on the grid's rooms bypass those menus, so busy and gridReady hold them back instead.
 */
#include "Classes/frontend/MenuScene.h"

#include <algorithm>
#include <cstdio>

#include "Classes/frontend/IntroScene.h"
#include "Classes/level/Utils.h"
#include "Classes/play/RunLog.h"
#include "Classes/play/SceneFlow.h"
#include "Classes/progress/Progress.h"
#include "Classes/text/Language.h"
#include "Classes/text/LocalizedString.h"
#include "engine/actions/Action.h"
#include "engine/app/Director.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/SpriteFrameCache.h"

namespace {

// Drawing order of the scene's layers, back to front.
enum Z {
    // The home buttons stay visible while the plan is open; what covers them is the world
    // backdrop's higher number. The message lies above the grid because it can open over it.
    kZBackground = 0,
    kZHome = 1,
    kZHomeButtons = 2,
    kZWorldBackdrop = 3,
    kZWorldMap = 4,
    kZLevelGrid = 5,
    kZMessage = 6,
    kZPanels = 7,
    kZLoading = 8,
};

constexpr ct::Color3B kBlack{0, 0, 0};
constexpr ct::Color3B kButtonText{43, 29, 20};
constexpr ct::Color3B kLockedNumber{180, 180, 180};
constexpr ct::Color3B kRoom9Number{255, 0, 0};
constexpr ct::Color4B kMenuBlue{12, 115, 174, 255};
constexpr ct::Color4B kLoadingBlue{13, 115, 174, 255};

// Rooms 1..10 on the house plan.
constexpr ct::Vec2 kRoomButtons[10] = {{338, 236}, {371, 391}, {415, 110}, {428, 522}, {507, 124},
                                       {525, 514}, {520, 280}, {507, 404}, {610, 278}, {604, 412}};
constexpr ct::Vec2 kTutorialButton{-50, 324};  // top-left corner

// Levels 1..10 on the level grid's blueprint (y up): star base and number button (top-left),
// both inside the level's own room (kLevelRooms): the number in its top-left corner, drawn at
// kNumberScale, the stars along its floor.
constexpr ct::Vec2 kStarBase[10] = {{88, 416},  {328, 312}, {606, 409}, {604, 304}, {624, 174},
                                    {448, 169}, {183, 176}, {149, 71},  {402, 57},  {649, 67}};
// Added to a level's star base: the second star of level 1 stands at (88 + 55, 416 + 25) = (143,
// 441).
constexpr ct::Vec2 kStarOffsets[3] = {{10, 10}, {55, 25}, {105, 7}};
constexpr float kNumberScale = 0.75f;
constexpr const char* kStarPictures[3] = {"Star1.png", "Star2.png", "Star3.png"};
constexpr ct::Vec2 kNumberButtons[10] = {{73, 503},  {263, 496}, {545, 488}, {557, 372}, {615, 258},
                                         {421, 248}, {99, 287},  {96, 122},  {346, 107}, {590, 125}};
// Rooms of the levels as (left, top, right, bottom), blueprint units with y downwards.
struct Area {
    float left, top, right, bottom;
};
constexpr Area kLevelRooms[10] = {{68, 132, 224, 248},  {258, 139, 514, 352}, {540, 147, 742, 255},
                                  {552, 263, 740, 360}, {610, 377, 760, 490}, {416, 387, 584, 495},
                                  {94, 348, 387, 488},  {91, 513, 285, 593},  {341, 528, 538, 607},
                                  {585, 510, 785, 597}};
// An open panel hangs from above: its top edge this far above the screen's top. Its close
// button sits 60 units below the screen's top edge, where it can be seen and reached (60 below
// the panel's own top would be above the screen).
constexpr float kPanelOverhang = 240;
constexpr float kMessageOverhang = 300;
// The options panel, open, hangs this far below the screen's top edge at this scale; its
// rows of switches.
constexpr float kOptionsTopGap = 20;
constexpr float kOptionsScale = 0.8f;
constexpr float kOptionsButtonX = 160;
constexpr float kSoundRowY = 450;
constexpr float kSightRowY = 260;
constexpr ct::Vec2 kFloorTitle{300, 650};  // top-left corner
constexpr ct::Vec2 kBackButton{812, 570};
constexpr ct::Vec2 kPlanBackButton{735, 545};  // the house plan's free top-right corner
constexpr float kBlueprintHalfWidth = 437;
constexpr float kDesignHeight = static_cast<float>(game::kDesignHeight);

// The eight wander directions, as offsets of one step.
constexpr int kWanderX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
// Read together with kWanderX at the same index: 0 is (0, -1), 3 is (1, 1). The pair (0, 0) is
// missing, so a target differs from the rest point.
constexpr int kWanderY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

std::string font() {
    return Utils::sharedUtils()->getCustomFont();
}

ct::RefPtr<ct::Label> label(const std::string& text, float size, ct::Size box = {},
                            ct::TextHAlignment h = ct::TextHAlignment::Center,
                            ct::TextVAlignment v = ct::TextVAlignment::Center) {
    return Utils::sharedUtils()->createWithTTF(text, font(), size, box, h, v);
}

// A button showing a frame of the menu sheets, named for replays.
ct::RefPtr<ct::MenuItem> button(const char* frame, const char* name, ct::MenuItem::Callback callback) {
    ct::RefPtr<ct::MenuItem> item = ct::MenuItem::createWithSpriteFrameName(frame, std::move(callback));
    item->setName(name);
    return item;
}

ct::RefPtr<ct::Sprite> frameSprite(const char* frame) {
    return ct::Sprite::createWithSpriteFrameName(frame);
}

// Puts a label at the centre of a button's picture, so it shrinks with the picture when pressed.
void caption(ct::MenuItem* item, const ct::RefPtr<ct::Label>& text, ct::Vec2 at) {
    text->setPosition(at);
    // The label becomes a child of the picture, so its place is in the picture's own units. A
    // button without a picture gets no caption.
    if (ct::Node* picture = item->picture()) picture->addChild(text);
}

// Collects the frames stem_01.png to stem_05.png and loops those the cache knows. With none found
// it returns null, which the callers test before running it, so the sheets must be loaded first.
ct::RefPtr<ct::Action> loopFrames(const char* stem, float delay) {
    std::vector<ct::RefPtr<ct::SpriteFrame>> frames;
    for (int i = 1; i <= 5; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "%s_%02d.png", stem, i);
        if (ct::SpriteFrame* frame = ct::SpriteFrameCache::instance().getSpriteFrameByName(name)) {
            frames.emplace_back(frame);
        }
    }
    if (frames.empty()) return {};
    ct::RefPtr<ct::Animation> animation = ct::Animation::create(std::move(frames), delay);
    return ct::RefPtr<ct::Action>(ct::RepeatForever::create(ct::Animate::create(animation.get())).get());
}

// Down 10 and up 10 in 1.2 seconds. The moves are relative, so the same action serves a title
// wherever it stands.
ct::RefPtr<ct::Action> bob() {
    return ct::RefPtr<ct::Action>(ct::RepeatForever::create(ct::sequence(ct::MoveBy::create(0.6, {0, -10}),
                                                                         ct::MoveBy::create(0.6, {0, 10})))
                                      .get());
}

}  // namespace

ct::RefPtr<ct::Scene> MenuScene::scene() {
    ct::RefPtr<ct::Scene> scene = ct::Scene::create();
    scene->setComposedOnce(true);  // stands still but for a few moving parts
    if (ct::RefPtr<MenuScene> layer = create()) scene->addChild(layer);
    return scene;
}

ct::RefPtr<MenuScene> MenuScene::create() {
    ct::RefPtr<MenuScene> layer(new MenuScene());
    if (!layer->init()) return {};
    return layer;
}

bool MenuScene::init() {
    if (!Layer::init()) return false;
    RunLog::instance().sceneEntered("MenuScene");
    // Laid out in design units on a stage fitted to the window.
    win_ = {ScreenFit::kWidth, ScreenFit::kHeight};
    stage_.build(this, kMenuBlue);

    ct::KeyListener keys;
    keys.onKeyReleased = [this](ct::KeyCode key) { onKeyReleased(key); };
    ct::Director::instance().eventDispatcher().addKeyListener(this, std::move(keys));

    // After the help screen the music is left as it is. musicStarted is then not set here either,
    // and SoundOn uses it to choose between resuming and starting the track.
    if (Progress::soundOn() && !Progress::fromHelp()) {
        musicStarted = true;
        ct::Audio::instance().stopBackgroundMusic();
        ct::Audio::instance().playBackgroundMusic("menu.mp3", true);
    }
    busy = false;
    gridReady = false;
    // Before buildWorldMap, which reads the locks once to choose number colours, padlocks and
    // blinking labels.
    Progress::evaluateWorldLocks();

    ct::TouchListener touches;
    touches.onTouchBegan = [this](const ct::Touch& touch) { return onTouchBegan(touch); };
    touches.onTouchMoved = [this](const ct::Touch& touch) { onTouchMoved(touch); };
    touches.onTouchEnded = [this](const ct::Touch& touch) { onTouchEnded(touch); };
    ct::Director::instance().eventDispatcher().addTouchListener(this, std::move(touches));

    // A level's exit can lead here without the splash having loaded the sheets (a run that
    // started in a level); loading them again is free.
    ct::SpriteFrameCache::instance().addSpriteFramesWithFile("kqMenu.plist", "kqMenu.png");
    ct::SpriteFrameCache::instance().addSpriteFramesWithFile("levSelect.plist", "levSelect.png");

    buildHome();
    buildWorldMap();
    buildLevelGrid();
    buildMessagePanel();
    buildLoading();
    // Needs the plan, the grid with its stars and the message panel, so it follows their builders.
    // When there is a win to show, it leaves menuState at kLevelGrid with the grid sliding in.
    presentWin();
    buildExitPanel();
    buildOptionsPanel();
    // Comes last so that every node it places exists. If presentWin has opened the grid, the state
    // kLevelGrid keeps this call from parking it again in mid-slide.
    fitScreen(ct::Director::instance().visibleSize());
    return true;
}

// ---- Home screen ----

void MenuScene::buildHome() {
    const float w = win_.width;

    bullseye = frameSprite("Bulleye.png");
    bullseye->setPosition(490, 375);
    stage()->addChild(bullseye, kZHome);
    // What is put in homeDecor_ is hidden by gotoGame and shown again by CloseWorld; a new home
    // sprite left out of it would stay visible.
    homeDecor_.push_back(bullseye);
    // The rest point repeats the position set above. With a step of 30, a leg may end at (520,
    // 345), for example.
    wander(bullseye.get(), {490, 375}, 30, 3.0);

    ct::RefPtr<ct::Sprite> dirty = frameSprite("Dirty.png");
    dirty->setPosition(w / 2, win_.height / 2);
    stage()->addChild(dirty, kZHome);
    homeDecor_.push_back(dirty);

    ct::RefPtr<ct::Sprite> mouse = frameSprite("Menu_Pemmet_01.png");
    mouse->setPosition(280, 330);
    if (ct::RefPtr<ct::Action> a = loopFrames("Menu_Pemmet", 0.25f)) mouse->runAction(a);
    stage()->addChild(mouse, kZHome);
    homeDecor_.push_back(mouse);
    ct::RefPtr<ct::Sprite> cat = frameSprite("Menu_Roskar_01.png");
    cat->setPosition(570, 400);
    if (ct::RefPtr<ct::Action> a = loopFrames("Menu_Roskar", 0.2f)) cat->runAction(a);
    stage()->addChild(cat, kZHome);
    homeDecor_.push_back(cat);

    ct::RefPtr<ct::Sprite> names = frameSprite("Title_Roskar&Pemmet.png");
    names->setPosition(300, 530);
    names->runAction(bob());
    stage()->addChild(names, kZHome);
    homeDecor_.push_back(names);
    ct::RefPtr<ct::Sprite> title = frameSprite("Title_Crumbtrail.png");
    title->setPosition(300, 450);
    title->runAction(bob());
    stage()->addChild(title, kZHome);
    homeDecor_.push_back(title);
    // Kept for layOutHome, which shifts these nodes by the difference between two places. Its wide
    // places repeat the positions set in buildHome, so a position has to be changed in both or the
    // upright layout ends up off by the difference.
    home.names = names;
    home.title = title;
    home.mouse = mouse;
    home.cat = cat;

    ct::RefPtr<ct::MenuItem> play = button("Key_Play.png", "play", [this](ct::MenuItem*) { gotoGame(); });
    ct::RefPtr<ct::Label> playText = label(LocalizedString("0010"), 48);
    playText->setColor(kButtonText);
    caption(play.get(), playText, {play->contentSize().width / 2, play->contentSize().height / 2});
    play->setPosition(w / 2, 200);
    ct::RefPtr<ct::MenuItem> help = button("Key_Help.png", "help", [this](ct::MenuItem*) { gotoHelp(); });
    help->setPosition(w / 2, 70);
    ct::RefPtr<ct::MenuItem> options =
        button("Key_Options.png", "options", [this](ct::MenuItem*) { openOptions(); });
    options->setPosition(w / 2 + 250, 70);
    ct::RefPtr<ct::MenuItem> exit = button("Key_Exit.png", "exit", [this](ct::MenuItem*) { openExit(); });
    exit->setPosition(w / 2 - 250, 70);
    home.play = play;
    home.help = help;
    home.options = options;
    home.exit = exit;
    mainMenu = ct::Menu::create({play.get(), help.get(), options.get(), exit.get()});
    mainMenu->setPosition(0, 0);
    mainMenu->setKeyboardFocus(true);
    stage()->addChild(mainMenu, kZHomeButtons);
}

void MenuScene::buildExitPanel() {
    exitPanel = frameSprite("SkinMore.png");
    // Anchored at the middle of its top edge: a position's y is where the panel's top hangs.
    // Parked at the screen's height plus the panel's, its lower edge just touches the screen's
    // top.
    exitPanel->setAnchorPoint({0.5f, 1.0f});
    const ct::Size panel = exitPanel->contentSize();
    exitPanel->setPosition(win_.width / 2, win_.height + panel.height);
    stage()->addChild(exitPanel, kZPanels);
    ct::RefPtr<ct::MenuItem> yes =
        button("Key_YES.png", "yes", [](ct::MenuItem*) { ct::Director::instance().end(); });
    yes->setPosition(panel.width - 150, 280);
    ct::RefPtr<ct::MenuItem> no = button("Key_NO.png", "no", [this](ct::MenuItem*) { closeExit(); });
    no->setPosition(150, 280);
    exitMenu = ct::Menu::create({yes.get(), no.get()});
    exitMenu->setPosition(0, 0);
    exitMenu->setKeyboardFocus(true);
    // Off while the panel is parked; openPanel turns it on.
    exitMenu->setEnabled(false);
    exitPanel->addChild(exitMenu);
}

void MenuScene::buildOptionsPanel() {
    optionsPanel = frameSprite("SkinMore.png");
    optionsPanel->setAnchorPoint({0.5f, 1.0f});
    // Drawn smaller than the exit panel so that all of it, top edge and close button
    // included, stands on the screen when open.
    optionsPanel->setScale(kOptionsScale);
    const ct::Size panel = optionsPanel->contentSize();
    // The parking height uses the unscaled size, so at scale 0.8 the lower edge waits a fifth of
    // the panel's height above the screen's top.
    optionsPanel->setPosition(win_.width / 2, win_.height + panel.height);
    stage()->addChild(optionsPanel, kZPanels);
    ct::RefPtr<ct::MenuItem> close =
        button("Key_MiniExit.png", "optionsClose", [this](ct::MenuItem*) { closeOptions(); });
    close->setPosition(70, panel.height - 70);

    // One row per switch: the button (showing what is on now; a tap turns it over), its name.
    auto row = [&](float y, const char* textKey) {
        ct::RefPtr<ct::Label> text = label(LocalizedString(textKey), 34, {330, 130}, ct::TextHAlignment::Left,
                                           ct::TextVAlignment::Center);
        text->setColor(kButtonText);
        text->setAnchorPoint({0, 0.5f});
        text->setPosition(250, y);
        optionsPanel->addChild(text);
    };
    // The two sound buttons are named for what a tap does and share one spot, so the one called
    // soundOff wears the ON picture. One of them is visible at a time, and each tap handler swaps
    // them. The sight buttons work the same way.
    soundOffButton = button("Key_SoundON.png", "soundOff", [this](ct::MenuItem*) { SoundOff(); });
    soundOffButton->setPosition(kOptionsButtonX, kSoundRowY);
    soundOnButton = button("Key_SoundOFF.png", "soundOn", [this](ct::MenuItem*) { SoundOn(); });
    soundOnButton->setPosition(kOptionsButtonX, kSoundRowY);
    row(kSoundRowY, "0020");
    const bool on = Progress::soundOn();
    soundOffButton->setVisible(on);
    soundOnButton->setVisible(!on);

    sightOffButton = button("Key_SightON.png", "sightOff", [this](ct::MenuItem*) { SightOff(); });
    sightOffButton->setPosition(kOptionsButtonX, kSightRowY);
    sightOnButton = button("Key_SightOFF.png", "sightOn", [this](ct::MenuItem*) { SightOn(); });
    sightOnButton->setPosition(kOptionsButtonX, kSightRowY);
    row(kSightRowY, "0021");
    const bool sight = Progress::sightOn();
    sightOffButton->setVisible(sight);
    sightOnButton->setVisible(!sight);

    optionsMenu = ct::Menu::create(
        {close.get(), soundOffButton.get(), soundOnButton.get(), sightOffButton.get(), sightOnButton.get()});
    optionsMenu->setPosition(0, 0);
    optionsMenu->setKeyboardFocus(true);
    optionsMenu->setEnabled(false);
    optionsPanel->addChild(optionsMenu);
}

// Slides a panel until its top edge is at `top`. Input passes from the home menu to the panel's
// menu at once, not when the half-second slide ends.
void MenuScene::openPanel(ct::Sprite* panel, ct::Menu* menu, int state, float top) {
    // A closing slide still running would otherwise move the panel at the same time as the new
    // one.
    panel->stopAllActions();
    menuState = state;
    panel->runAction(ct::MoveTo::create(0.5, {win_.width / 2, top}));
    menu->setEnabled(true);
    mainMenu->setEnabled(false);
}

// Slides a panel back to its parking height and gives input back to the home menu at once.
// menuState is kHome from here on, so the back key pressed during the slide opens the exit panel.
void MenuScene::closePanel(ct::Sprite* panel, ct::Menu* menu, bool stopMoves) {
    if (stopMoves) panel->stopAllActions();
    menuState = kHome;
    panel->runAction(ct::MoveTo::create(0.5, {win_.width / 2, win_.height + panel->contentSize().height}));
    menu->setEnabled(false);
    mainMenu->setEnabled(true);
}

void MenuScene::openOptions() {
    // The top edge stops at 640 - 20 = 620, inside the screen, while the exit panel's stops at 640
    // + 240 = 880.
    openPanel(optionsPanel.get(), optionsMenu.get(), kOptions, win_.height - kOptionsTopGap);
}

void MenuScene::closeOptions() {
    closePanel(optionsPanel.get(), optionsMenu.get(), false);
}

void MenuScene::openExit() {
    openPanel(exitPanel.get(), exitMenu.get(), kExitDialog, win_.height + kPanelOverhang);
}

void MenuScene::closeExit() {
    closePanel(exitPanel.get(), exitMenu.get(), true);
}

void MenuScene::SoundOff() {
    Progress::setSoundOn(false);
    // Paused, not stopped, so that SoundOn can go on from the same place.
    ct::Audio::instance().pauseBackgroundMusic();
    soundOnButton->setVisible(true);
    soundOffButton->setVisible(false);
}

void MenuScene::SoundOn() {
    Progress::setSoundOn(true);
    // If init started no music, for instance because the sound was off, there may be nothing to
    // resume and the track is played from its beginning.
    if (musicStarted) {
        ct::Audio::instance().resumeBackgroundMusic();
    } else {
        ct::Audio::instance().playBackgroundMusic("menu.mp3", true);
    }
    musicStarted = true;
    soundOnButton->setVisible(false);
    soundOffButton->setVisible(true);
}

void MenuScene::SightOff() {
    Progress::setSightOn(false);
    sightOnButton->setVisible(true);
    sightOffButton->setVisible(false);
}

void MenuScene::SightOn() {
    // The choice is just stored here; nothing in the menu itself depends on it, so the two buttons
    // are all that changes.
    Progress::setSightOn(true);
    sightOnButton->setVisible(false);
    sightOffButton->setVisible(true);
}

void MenuScene::gotoHelp() {
    // A second tap or key before the scene has changed must not replace it twice.
    if (leaving_) return;
    leaving_ = true;
    ct::Director::instance().replaceScene(IntroScene::scene());
}

void MenuScene::onKeyReleased(ct::KeyCode key) {
    ct::tracef("VELL %d ", static_cast<int>(key));
    if (key != ct::KeyCode::Back) return;
    // The back key goes one screen up. On the plan and the grid it works only while that screen's
    // menu is on: a message or the loading show turns the menu off, and so does the grid's
    // slide-in, and the key then does nothing.
    switch (menuState) {
        case kHome:
            openExit();
            break;
        case kExitDialog:
            closeExit();
            break;
        case kOptions:
            closeOptions();
            break;
        case kWorldMap:
            if (worldMenu->isEnabled()) CloseWorld();
            break;
        case kLevelGrid:
            if (levelMenu->isEnabled()) CloseLevel();
            break;
        default:
            break;
    }
}

// ---- House plan ----

std::string MenuScene::worldName(int world) {
    // The number is appended without padding: world 1 gives 0001LP and world 11 gives 00011LP.
    return LocalizedString("000" + std::to_string(world) + "LP");
}

// Moves a node to a random one of eight points around `rest`, then calls itself for the next leg,
// until the node's actions are stopped. Targets are counted from the fixed rest point, not from
// where the node is, so it cannot drift away: with rest (-50, 324), step 5 and direction 3 it goes
// to (-45, 329).
void MenuScene::wander(ct::Node* node, ct::Vec2 rest, float step, double seconds) {
    // Each leg takes one number from the shared generator, so adding or stopping a wander changes
    // what later draws return.
    const std::uint32_t d = ct::rng().next32() % 8;
    const ct::Vec2 target{rest.x + static_cast<float>(kWanderX[d]) * step,
                          rest.y + static_cast<float>(kWanderY[d]) * step};
    node->runAction(ct::sequence(ct::MoveTo::create(seconds, target),
                                 ct::CallFunc::create([=] { wander(node, rest, step, seconds); })));
}

void MenuScene::buildWorldMap() {
    const ct::Vec2 centre{win_.width / 2, win_.height / 2};
    worldBackdrop = frameSprite("Bkg_Big.png");
    // The smallest scale used; fitScreen enlarges it for a window the boards would not fill.
    worldBackdrop->setScale(2);
    worldBackdrop->setPosition(centre);
    worldBackdrop->setVisible(false);
    stage()->addChild(worldBackdrop, kZWorldBackdrop);

    worldMap = frameSprite("Home_BluePrint.png");
    worldMap->setPosition(centre);
    worldMap->setVisible(false);
    stage()->addChild(worldMap, kZWorldMap);

    worldMenu = ct::Menu::create();
    worldMenu->setPosition(0, 0);
    worldMenu->setKeyboardFocus(true);
    // Turned on by gotoGame, when the plan comes into view.
    worldMenu->setEnabled(false);
    worldMap->addChild(worldMenu);

    ct::RefPtr<ct::MenuItem> tutorial =
        button("0_Tutorial.png", "tutorial", [this](ct::MenuItem*) { gotoSubMenu(1); });
    tutorial->setAnchorPoint({0, 1});
    tutorial->setPosition(kTutorialButton);
    ct::RefPtr<ct::Label> tutorialText = label(worldName(1), 32);
    tutorialText->setColor(kBlack);
    caption(tutorial.get(), tutorialText, {110, 50});
    // The tutorial's name blinks until world 2 is open, pointing to where play goes on.
    if (!Progress::isWorldOpen(2)) {
        tutorialText->runAction(ct::RepeatForever::create(ct::Blink::create(1.0, 1)));
    }
    worldMenu->addItem(tutorial.get());
    // Anchored at its top-left corner: the rest point of the wander is that corner.
    wander(tutorial.get(), kTutorialButton, 5, 1.0);
    worldButtons[0] = tutorial;
    worldLabels[0] = tutorialText;

    for (int room = 1; room <= 10; ++room) {
        // World 1 is the tutorial, so room 1 is world 2 and room 10 is world 11. worldButtons and
        // worldLabels are indexed by room, with the tutorial in slot 0.
        const int world = room + 1;
        const std::string name = "room" + std::to_string(room);
        ct::RefPtr<ct::MenuItem> item =
            button("Key_Plus.png", name.c_str(), [this, world](ct::MenuItem*) { gotoSubMenu(world); });
        item->setPressedScale(0.8f);
        const ct::Size size = item->contentSize();
        ct::RefPtr<ct::Label> number = label(std::to_string(room), 28, size);
        const bool open = Progress::isWorldOpen(world);
        // The lock is tested first, so room 9 is grey while locked and turns red once open.
        number->setColor(!open ? kLockedNumber : room == 9 ? kRoom9Number : kBlack);
        caption(item.get(), number, {size.width / 2, size.height / 2});
        if (!open) {
            // Attached to the button's picture, like the number, so the two stay together when the
            // button moves or is pressed.
            ct::RefPtr<ct::Sprite> padlock = frameSprite("Locked.png");
            padlock->setScale(0.5f);
            padlock->setAnchorPoint({1, 1});
            padlock->setPosition(23, 26);
            padlock->setName("padlock");
            if (ct::Node* picture = item->picture()) picture->addChild(padlock);
        } else if (Progress::worldLock(world + 1) == Progress::kWorldLocked) {
            // An open room whose following world is still locked blinks, as its stars are the ones
            // counted toward opening that world.
            number->runAction(ct::RepeatForever::create(ct::Blink::create(1.0, 1)));
        }
        item->setPosition(kRoomButtons[room - 1]);
        worldMenu->addItem(item.get());
        wander(item.get(), kRoomButtons[room - 1], 5, 1.0);
        // Kept at the room number, one less than the world number that the button passes to
        // gotoSubMenu.
        worldButtons[static_cast<std::size_t>(room)] = item;
        worldLabels[static_cast<std::size_t>(room)] = number;
    }
    // Back to the home screen, as the back key does; hidden under an open grid, whose own
    // Back button then answers to the same name.
    planBack = button("Icon_Back.png", "back", [this](ct::MenuItem*) { CloseWorld(); });
    planBack->setPosition(kPlanBackButton);
    worldMenu->addItem(planBack.get());
}

void MenuScene::setCovered(ct::Node* node, bool covered) {
    // Its actions keep running (the random wanders draw the same numbers either way).
    node->setVisible(!covered);
}

void MenuScene::gotoGame() {
    // Set before fitScreen, which reads it: away from home the wide layout returns and the whole
    // design is brought into view.
    menuState = kWorldMap;
    fitScreen(ct::Director::instance().visibleSize());
    mainMenu->setEnabled(false);
    for (const auto& decor : homeDecor_) setCovered(decor.get(), true);
    worldBackdrop->setVisible(true);
    worldMap->setVisible(true);
    // Visible from now on but still parked to the right of the window, so that gotoSubMenu has
    // only to slide it in.
    levelGrid->setVisible(true);
    worldMenu->setEnabled(true);
}

void MenuScene::CloseWorld() {
    // Again set before fitScreen, which then picks the home layout for the window. The same call
    // parks the grid, ending a slide-out that may still be running.
    menuState = kHome;
    fitScreen(ct::Director::instance().visibleSize());
    mainMenu->setEnabled(true);
    for (const auto& decor : homeDecor_) setCovered(decor.get(), false);
    worldBackdrop->setVisible(false);
    worldMap->setVisible(false);
    levelGrid->setVisible(false);
    worldMenu->setEnabled(false);
}

// Puts the text together from pieces around the star counts and world names. The stars counted are
// those of the world before the locked one, because they are what opens it.
std::string MenuScene::lockedWorldMessage(int world, int language) {
    const int stars = Progress::worldTotalStars(world - 1);
    // Held at 0, so a count above the threshold cannot show a negative number of missing stars.
    const int missing = std::max(0, Progress::kStarsToOpenNextWorld - stars);
    std::string text = LocalizedString("0013") + std::to_string(stars) + LocalizedString("0013a") +
                       worldName(world) + LocalizedString("0013b") + std::to_string(missing) +
                       LocalizedString("0013c");
    // German closes the sentence with a piece of its own after the world's name; the other
    // languages put a space before the name and an exclamation mark after it.
    if (language == kLanguageGerman) {
        text += worldName(world - 1) + LocalizedString("0013d");
    } else {
        text += " " + worldName(world - 1) + "!";
    }
    return text;
}

void MenuScene::gotoSubMenu(int world) {
    if (!game::isWorld(world)) return;
    // World 1 skips the lock test. For a locked world menuState stays kWorldMap, and closeText
    // goes by that to turn the plan's menu on again.
    if (world >= 2 && Progress::worldLock(world) == Progress::kWorldLocked) {
        showText(lockedWorldMessage(world, currentLanguage()));
        return;
    }
    menuState = kLevelGrid;
    // The choice is kept in Progress, where chooseLevel reads it back for its star test.
    Progress::setWorld(world);
    worldMenu->setEnabled(false);
    planBack->setVisible(false);
    levelGrid->setVisible(true);
    // A slide-out left running by CloseLevel would pull against the slide-in.
    levelGrid->stopAllActions();
    // The grid's buttons and room touches wait for the end of this one-second slide, since a touch
    // is matched to a room as if the grid stood at the centre.
    levelGrid->runAction(
        ct::sequence(ct::MoveTo::create(1.0, {win_.width / 2, win_.height / 2}), ct::CallFunc::create([this] {
                         // An announcement that came up meanwhile keeps the grid's
                         // buttons off until its message is closed.
                         if (!busy) levelMenu->setEnabled(true);
                         gridReady = true;
                     })));
    worldTitle->setString(worldName(world));
    for (int level = 0; level < kLevels; ++level) {
        // Each level has three star sprites, so a larger count is cut to 3.
        const int earned = std::min(Progress::stars(world, level), 3);
        for (int i = 0; i < 3; ++i) {
            // Three neighbouring slots per level: star 1 of level 4, both counted from 0, is slot
            // 4 * 3 + 1 = 13.
            ct::Sprite* star =
                levelStars[static_cast<std::size_t>(level) * 3 + static_cast<std::size_t>(i)].get();
            // A fade-in from presentWin may have left the star partly transparent; stopping it and
            // restoring full opacity makes visibility alone decide what shows.
            star->stopAllActions();
            star->setOpacity(255);
            star->setVisible(i < earned);
        }
    }
}

// ---- Level grid ----

void MenuScene::buildLevelGrid() {
    levelGrid = frameSprite("Rooms_Blueprint.png");
    // A first place taken before the window is fitted; fitScreen parks the grid again with the
    // real window size.
    levelGrid->setPosition(gridParked());
    levelGrid->setVisible(false);
    stage()->addChild(levelGrid, kZLevelGrid);

    for (int level = 0; level < kLevels; ++level) {
        for (int i = 0; i < 3; ++i) {
            ct::RefPtr<ct::Sprite> star = frameSprite(kStarPictures[i]);
            star->setPosition(kStarBase[level] + kStarOffsets[i]);
            // Hidden until gotoSubMenu knows which world's results to show.
            star->setVisible(false);
            levelGrid->addChild(star, 1);
            levelStars[static_cast<std::size_t>(level) * 3 + static_cast<std::size_t>(i)] = star;
        }
    }

    ct::RefPtr<ct::Sprite> floorTitle = frameSprite("FloorTitle.png");
    floorTitle->setAnchorPoint({0, 1});
    floorTitle->setPosition(kFloorTitle);
    levelGrid->addChild(floorTitle, 1);
    // The world's name is a child of this sprite and drifts along with it.
    wander(floorTitle.get(), kFloorTitle, 5, 1.0);
    worldTitle = label(LocalizedString("0001L"), 36, floorTitle->contentSize());
    worldTitle->setColor(kButtonText);
    worldTitle->setPosition(floorTitle->contentSize().width / 2, floorTitle->contentSize().height / 2);
    floorTitle->addChild(worldTitle);

    levelMenu = ct::Menu::create();
    levelMenu->setPosition(0, 0);
    levelMenu->setKeyboardFocus(true);
    levelMenu->setEnabled(false);
    levelGrid->addChild(levelMenu, 2);
    // Buttons count levels from 1, while Progress and the star slots count from 0; chooseLevel
    // converts.
    for (int number = 1; number <= kLevels; ++number) {
        const std::string name = "level" + std::to_string(number);
        ct::RefPtr<ct::MenuItem> item = button("Rooms_NumberLabel.png", name.c_str(),
                                               [this, number](ct::MenuItem*) { chooseLevel(number); });
        item->setAnchorPoint({0, 1});
        item->setScale(kNumberScale);
        item->setPosition(kNumberButtons[number - 1]);
        const ct::Size size = item->contentSize();
        ct::RefPtr<ct::Label> text = label(std::to_string(number), 32, size);
        text->setColor(kButtonText);
        caption(item.get(), text, {size.width / 2, size.height / 2});
        levelMenu->addItem(item.get());
    }
    ct::RefPtr<ct::MenuItem> back = button("Icon_Back.png", "back", [this](ct::MenuItem*) { CloseLevel(); });
    back->setPosition(kBackButton);
    levelMenu->addItem(back.get());
}

ct::Vec2 MenuScene::toBlueprint(ct::Vec2 touch, float screenWidth) {
    // The blueprint is centred on the design, so its left edge is half its width from the middle:
    // for a width of 960 that is 480 - 437 = 43, and a touch at x = 100 becomes 57. The y is
    // flipped because the rooms are measured downwards.
    return {touch.x - (screenWidth / 2 - kBlueprintHalfWidth), kDesignHeight - touch.y};
}

bool MenuScene::insideLevelRoom(int number, ct::Vec2 p) {
    if (number < 1 || number > kLevels) return false;
    const Area& a = kLevelRooms[number - 1];
    // The edges themselves lie outside: in level 1, whose left edge is 68, a point at x = 68
    // misses and one at 69 can hit.
    return p.x > a.left && p.x < a.right && p.y > a.top && p.y < a.bottom;
}

// Returns the first room that holds the point, or 0 for none, which onTouchBegan treats as no
// choice.
int MenuScene::levelRoomAt(ct::Vec2 p) {
    for (int number = 1; number <= kLevels; ++number) {
        if (insideLevelRoom(number, p)) return number;
    }
    return 0;
}

bool MenuScene::onTouchBegan(const ct::Touch& touch) {
    // A press anywhere in a room chooses its level, not just one on the number. gridReady keeps
    // this off until the grid stands where toBlueprint expects it, and busy while a message or the
    // loading show is up.
    if (!busy && gridReady) {
        // Touches arrive in window units and the rooms are laid out in design units, so the fit is
        // undone first.
        const ct::Vec2 onStage = stage_.screen().toDesign(touch.location);
        if (const int number = levelRoomAt(toBlueprint(onStage, win_.width))) chooseLevel(number);
    }
    return true;
}

void MenuScene::chooseLevel(int number) {
    // One tap can arrive both from a number button and from onTouchBegan. The first call sets busy
    // on either path below, and the second ends here.
    if (busy || number < 1 || number > kLevels) return;
    const int level = number - 1;
    // A level opens once the one before it has at least one star; the first level has no such
    // condition.
    if (level > 0 && Progress::stars(Progress::world(-1), level - 1) == 0) {
        // The buttons go off with busy, since room touches do not pass through the menu. unPuase
        // clears busy once the message has slid away.
        busy = true;
        levelMenu->setEnabled(false);
        showText(LocalizedString("0016"));
        return;
    }
    gotoGameLvl(level);
}

// Starts the loading show and puts off building the level by kLoadingSeconds, so that the show can
// play before the work of building begins. busy is set at once, which keeps a second choice from
// being scheduled in between.
void MenuScene::gotoGameLvl(int level) {
    showLoading();
    scheduleOnce(
        [this, level](float) {
            // Stored before the scene is made: make is told just the kind of scene, not which
            // level.
            Progress::setLevel(level);
            ct::RefPtr<ct::Scene> next = SceneFlow::make(SceneFlow::level);
            if (!next) {
                // Nothing to go to (the level could not be built): back to the grid.
                ct::logf("VELL menu: level %d-%d could not be started", Progress::world(), level);
                // Undoes what showLoading switched off for the grid, so another level can be
                // tried.
                loadingLayer->setVisible(false);
                busy = false;
                levelMenu->setEnabled(menuState == kLevelGrid);
                return;
            }
            leaving_ = true;
            ct::Director::instance().replaceScene(next);
        },
        static_cast<float>(kLoadingSeconds), "startLevel");
}

void MenuScene::showLoading() {
    busy = true;
    // The choice is made: the grid's buttons and the back key stay off under the show.
    levelMenu->setEnabled(false);
    worldMenu->setEnabled(false);
    loadingLayer->setVisible(true);
    const ct::Vec2 centre{win_.width / 2, win_.height / 2};
    // Set back to its starting state on each show: after a level that failed to start, the title
    // is left at scale 10 and transparent.
    loadingTitle->stopAllActions();
    loadingTitle->setScale(0.5f);
    loadingTitle->setOpacity(255);
    loadingTitle->setRotation(0);
    loadingTitle->setPosition(300, 530);
    // The title flies to the centre in 0.5 s with four turns, rests 0.2 s, then swells and fades
    // from 0.7 to 1.2 s.
    loadingTitle->runAction(ct::sequence(
        ct::spawn(ct::MoveTo::create(0.5, centre), ct::RotateBy::create(0.5, 1440)),
        ct::DelayTime::create(0.2), ct::spawn(ct::ScaleTo::create(0.5, 10), ct::FadeOut::create(0.5))));
    loadingPicture->stopAllActions();
    loadingPicture->setScale(0);
    loadingPicture->setOpacity(0);
    // The delay of 0.7 equals the title's flight and rest, so the picture grows in exactly while
    // the title dissolves.
    loadingPicture->runAction(ct::sequence(ct::DelayTime::create(0.7),
                                           ct::spawn(ct::ScaleTo::create(0.5, 1), ct::FadeIn::create(0.5))));
}

void MenuScene::buildLoading() {
    loadingLayer = ct::ColorLayer::create(kLoadingBlue, win_.width, win_.height);
    loadingLayer->setVisible(false);
    stage()->addChild(loadingLayer, kZLoading);
    // As a cover, the layer is moved and resized by each fit to fill the window.
    stage_.addCover(loadingLayer.get());
    // The show stands in design units while the layer covers the whole window.
    loadingShow_ = ct::Node::create();
    // fitScreen shifts this node by the opposite of the layer's position, so its children can keep
    // design coordinates.
    loadingLayer->addChild(loadingShow_);
    loadingPicture = ct::Sprite::create("Loading.jpg");
    loadingPicture->setPosition(win_.width / 2, win_.height / 2);
    loadingPicture->setScale(0);
    loadingPicture->setOpacity(0);
    loadingShow_->addChild(loadingPicture);
    loadingTitle = frameSprite("Title_Roskar&Pemmet.png");
    loadingTitle->setScale(0.5f);
    loadingShow_->addChild(loadingTitle);
}

void MenuScene::CloseLevel() {
    menuState = kWorldMap;
    // Cleared at once, so that a touch during the slide-out cannot choose a level.
    gridReady = false;
    planBack->setVisible(true);
    worldMenu->setEnabled(true);
    levelMenu->setEnabled(false);
    levelGrid->stopAllActions();  // a slide-in still running must not finish behind our back
    levelGrid->runAction(ct::MoveTo::create(1.0, gridParked()));
    // Stops a star's fade-in that has not finished and leaves the grid empty for the next world.
    for (const auto& star : levelStars) {
        star->stopAllActions();
        star->setVisible(false);
    }
}

// ---- Message panel ----

ct::Vec2 MenuScene::textPanelParked() const {
    // The panel hangs from its top edge, so its lower edge waits 180 units above the screen's top.
    return {win_.width / 2, win_.height + textPanel->contentSize().height + 180};
}

void MenuScene::buildMessagePanel() {
    textPanel = frameSprite("SkinMore.png");
    textPanel->setAnchorPoint({0.5f, 1.0f});
    textPanel->setPosition(textPanelParked());
    stage()->addChild(textPanel, kZMessage);
    const ct::Size panel = textPanel->contentSize();
    textLabel = label("", 32, {500, 450});
    textLabel->setColor(kBlack);
    textLabel->setPosition(panel.width / 2, 250);
    textPanel->addChild(textLabel);
    ct::RefPtr<ct::MenuItem> close =
        button("Key_MiniExit.png", "messageClose", [this](ct::MenuItem*) { closeText(); });
    // Open, the panel's top is at 640 + 300 = 940. The button is 360 below that, at 580, which is
    // 60 under the screen's top edge.
    close->setPosition(60, panel.height - kMessageOverhang - 60);
    textCloseMenu = ct::Menu::create({close.get()});
    textCloseMenu->setPosition(0, 0);
    textCloseMenu->setKeyboardFocus(true);
    textCloseMenu->setEnabled(false);
    textPanel->addChild(textCloseMenu);
}

// Slides the message in over the plan or the grid. It turns off the plan's menu itself; a caller
// showing it over the grid turns off levelMenu and sets busy beforehand.
void MenuScene::showText(const std::string& text) {
    textPanel->stopAllActions();
    textPanel->runAction(ct::MoveTo::create(0.5, {win_.width / 2, win_.height + kMessageOverhang}));
    textCloseMenu->setEnabled(true);
    worldMenu->setEnabled(false);
    textLabel->setString(text);
}

// Slides the message out and gives input back to the screen underneath. Over the grid the buttons
// are on at once, but busy still turns a level choice away until unPuase runs at the end of the
// slide.
void MenuScene::closeText() {
    textPanel->stopAllActions();
    textPanel->runAction(ct::sequence(ct::MoveTo::create(0.5, textPanelParked()),
                                      ct::CallFunc::create([this] { unPuase(); })));
    textCloseMenu->setEnabled(false);
    // menuState tells which screen the message covered, so one of the two menus is turned on and
    // the other off.
    const bool gridOpen = menuState == kLevelGrid;
    worldMenu->setEnabled(!gridOpen);
    levelMenu->setEnabled(gridOpen);
}

void MenuScene::unPuase() {
    if (menuState != kLevelGrid) return;
    // From here room touches and number buttons can choose a level again.
    busy = false;
    levelMenu->setEnabled(true);
}

// ---- After a won level ----

void MenuScene::presentWin() {
    // Opens the grid of the level just won and, when there are new stars, fades them in one after
    // another. With mustShowLevel alone the grid opens without the fades.
    const bool newStars = Progress::mustShowStar();
    if (newStars || Progress::mustShowLevel()) {
        const int world = Progress::mustShowStarWorld();
        const int level = Progress::mustShowStarLevel();
        const int stars = std::clamp(Progress::mustShowStarStars(), 0, 3);
        if (game::isLevel(world, level)) {
            // Goes through the same two calls as a player's taps, so menus, menuState and the
            // stored world end up as if the grid had been opened by hand.
            gotoGame();
            gotoSubMenu(world);
            if (newStars) {
                // The announcement comes for worlds 1 to 3 when the next world is not locked and
                // the notice has not been shown before.
                const bool announce = world <= 3 && !Progress::nextWorldUnlockedShown(world) &&
                                      Progress::worldLock(world + 1) != Progress::kWorldLocked;
                for (int i = 0; i < stars; ++i) {
                    ct::Sprite* star =
                        levelStars[static_cast<std::size_t>(level) * 3 + static_cast<std::size_t>(i)].get();
                    // gotoSubMenu has already shown the earned stars at full opacity, so each is
                    // made transparent before its fade. They start at 1.4, 2.1 and 2.8 s, after
                    // the grid's one-second slide.
                    star->setOpacity(0);
                    star->runAction(
                        ct::sequence(ct::DelayTime::create(1.4 + 0.7 * i), ct::FadeIn::create(0.7)));
                }
                if (announce) {
                    levelMenu->setEnabled(false);
                    // Set while the grid is still sliding in: the callback at the end of that
                    // slide sees busy and leaves the buttons off until the message is closed.
                    busy = true;
                    // The moment the last fade ends: 1.4 + 0.7 * 3 = 3.5 s for three stars. With
                    // no stars it counts as one, giving 2.1 s, still after the slide.
                    const double lastStarIn = 1.4 + 0.7 * std::max(stars, 1);
                    runAction(ct::sequence(ct::DelayTime::create(lastStarIn), ct::CallFunc::create([this] {
                                               showText(LocalizedString("0015"));
                                           })));
                    // Noted at once, not when the message appears, so leaving before then does not
                    // bring the notice up a second time.
                    Progress::setNextWorldUnlockedShown(world, true);
                }
            }
        } else {
            ct::logf("VELL menu: won level %d-%d is out of range; nothing to present", world, level);
        }
    }
    // Cleared even when there was nothing to present or the level was out of range, so the next
    // menu does not show the same win again.
    Progress::clearShowFlags();
}

ct::Vec2 MenuScene::gridParked() const {
    // Well to the right of the window, however wide it is.
    const ScreenFit& fit = stage_.screen();
    // The larger of 1920 and the design x of a point two window widths from the left, which keeps
    // the grid outside a very wide window too.
    return {std::max(2 * win_.width, fit.toDesign({2 * fit.visible.width, 0}).x), win_.height / 2};
}

namespace {
// The home screen in a window narrower than the design: the part of it that holds the title,
// the characters and the buttons, as it stands wide, and as it is laid out upright (stacked:
// title, characters, Play, the round buttons; the panels fit its width).
constexpr float kHomeLeft = 30, kHomeWidth = 780;
constexpr float kUprightLeft = 180, kUprightWidth = 600;
constexpr float kUprightBelow = 0.8f;  // a window this much higher than wide is upright
}  // namespace

// Moves the home nodes between their wide and upright places. fitScreen asks for the upright one
// just at home, so opening the plan puts them back to wide.
void MenuScene::layOutHome(bool upright) {
    if (!home.names) return;
    struct Place {
        ct::Node* node;
        ct::Vec2 wide, high;
        float highScale;
    };
    const float w = win_.width;
    const Place places[] = {
        {home.names.get(), {300, 530}, {w / 2, 590}, 1},
        {home.title.get(), {300, 450}, {w / 2, 515}, 1},
        {home.mouse.get(), {280, 330}, {w / 2 - 110, 315}, 0.8f},
        {home.cat.get(), {570, 400}, {w / 2 + 95, 345}, 0.8f},
        {home.play.get(), {w / 2, 200}, {w / 2, 170}, 1},
        {home.exit.get(), {w / 2 - 250, 70}, {w / 2 - 150, 65}, 1},
        {home.help.get(), {w / 2, 70}, {w / 2, 65}, 1},
        {home.options.get(), {w / 2 + 250, 70}, {w / 2 + 150, 65}, 1},
    };
    // The shift below is relative, so it must be applied once per change; repeating it for the
    // same layout would push the nodes further each time.
    if (upright == homeUpright_) return;
    for (const Place& p : places) {
        // The titles bob from where they stand: each keeps its offset from its place.
        const ct::Vec2 from = upright ? p.wide : p.high, to = upright ? p.high : p.wide;
        // A title caught 6 units down in its bob, at (300, 524) instead of (300, 530), goes to
        // (480, 584), again 6 below its upright place at (480, 590).
        p.node->setPosition(p.node->position() - from + to);
        p.node->setScale(upright ? p.highScale : 1);
    }
    homeUpright_ = upright;
}

void MenuScene::fitScreen(ct::Size visible) {
    // The exit and options panels count as home because they open over it, so a resize under an
    // open panel keeps the home layout.
    const bool atHome = menuState == kHome || menuState == kExitDialog || menuState == kOptions;
    // In a window 700 high the limit is 560: a width of 500 is upright, one of 600 is not.
    const bool upright = visible.width < visible.height * kUprightBelow;
    layOutHome(atHome && upright);
    if (!atHome) {
        // The plan and the grid need the whole design in view; the home screen can do with the
        // part that holds its titles, characters and buttons.
        stage_.fit(visible);
    } else if (upright) {
        stage_.fit(visible, kUprightLeft, kUprightWidth);
    } else {
        stage_.fit(visible, kHomeLeft, kHomeWidth);
    }
    const ScreenFit& fit = stage_.screen();
    // If the layer was moved to (-120, 0) to cover the window, the show goes to (120, 0) inside it
    // and stays centred on the design.
    if (loadingShow_) loadingShow_->setPosition(ct::Vec2{} - loadingLayer->position());
    if (worldBackdrop) {
        // The floor boards reach past every edge of the window.
        const ct::Size boards = worldBackdrop->contentSize();
        const ct::Size area = fit.visibleSize();
        if (boards.width > 0 && boards.height > 0) {
            // The scale must satisfy both directions and not fall below 2: boards of 500 x 400
            // over an area of 1500 x 640 need the largest of 2, 3 and 1.6, so 3.
            worldBackdrop->setScale(std::max({2.0f, area.width / boards.width, area.height / boards.height}));
        }
    }
    // The parking place depends on the window's width, so it is set again on each fit. An open
    // grid is left alone: its place is the design's centre, and a slide toward it must be allowed
    // to finish.
    if (levelGrid && menuState != kLevelGrid) {
        levelGrid->stopAllActions();
        levelGrid->setPosition(gridParked());
    }
}

void MenuScene::visibleSizeChanged(ct::Size before, ct::Size now) {
    ct::Layer::visibleSizeChanged(before, now);
    // Goes through fitScreen, not straight to the stage, because a resize can also change the home
    // layout, the boards' scale and the parking place.
    fitScreen(now);
}
