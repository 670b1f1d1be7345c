// The front end as a player meets it: the splash timeline, the main menu's music, panels and
// back key, the world locks on the house plan, the locked-room message, the level grid's rooms
// and level rules, the presentation after a win and the help slideshow. Scenes run headless
// on the built pictures and texts; buttons are found by their replay names and tapped.
#include <filesystem>
#include <functional>

#include "Classes/frontend/IntroScene.h"
#include "Classes/frontend/LogoScene.h"
#include "Classes/frontend/MenuScene.h"
#include "Classes/play/SceneFlow.h"
#include "Classes/progress/Progress.h"
#include "Classes/text/Language.h"
#include "Classes/text/LocalizedString.h"
#include "engine/audio/Audio.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/settings/Settings.h"
#include "engine/system/Locale.h"
#include "engine/ui/Menu.h"
#include "support/Headless.h"

namespace ct::test {
namespace {

// Each test builds a scene, feeds it touches and keys through the event dispatcher, and steps the
// director by hand, so time passes only in whole frames. The fixture's helpers chain together:
// tap() finds a button and calls touch(), which runs one frame, and seconds() turns a wait into
// frames at this rate. What a test then checks is read from the scene's own fields, from the
// stored progress or from the list of audio events. Settings, audio, the string cache and the
// level hook are global, so SetUp() puts them in a known state and TearDown() undoes them.
constexpr int kFps = 60;

class FrontEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        Settings::instance().clear();
        setLanguageOverride("en");
        PurgeLocalizedStringCache();
        Audio::instance().init(true);
        Audio::instance().clearEvents();
        DirectorConfig view;
        ASSERT_TRUE(Director::instance().init(view));
        FileUtils::instance().setDataDir(CRUMBTRAIL_ASSET_DIR);
        Director::instance().setDesignResolution(960, 640);
        // Stands in for the real level: it notes which world and level were chosen and hands back
        // an empty scene. The lambda holds `this`, so it must not outlive the fixture.
        SceneFlow::level = [this] {
            levelStarts.push_back({Progress::world(), Progress::level()});
            return Scene::create();
        };
    }
    void TearDown() override {
        // The hook points into this fixture, which is destroyed after the test, so it has to go
        // before anything else can call it.
        SceneFlow::level = nullptr;
        Director::instance().shutdown();
        SpriteFrameCache::instance().removeAll();
        Audio::instance().shutdown();
        Settings::instance().clear();
        setLanguageOverride("");
        PurgeLocalizedStringCache();
    }

    // Makes `scene` the running one (as a replacement takes over: at the end of a frame).
    void show(const RefPtr<Scene>& scene) {
        Director::instance().replaceScene(scene);
        frames(1);
    }
    MenuScene* showMenu() {
        show(MenuScene::scene());
        return menu();
    }
    // All waiting goes through here; nothing moves between two calls, so a check placed after it
    // sees a settled frame.
    void frames(int n) {
        for (int i = 0; i < n; ++i) Director::instance().stepFrame();
    }
    // Adding 0.5 before the cast rounds to the nearest frame instead of cutting off: 0.15 s gives
    // 9.5, hence 9 frames, even if the product falls slightly below 9.
    void seconds(double s) { frames(static_cast<int>(s * kFps + 0.5)); }

    // Gives the first child of the running scene if it has type T. It is null when no scene runs,
    // when the scene has no children, or when the child is of another type, so a null result also
    // serves as proof that a screen has been left.
    template <class T>
    T* front() const {
        Scene* running = Director::instance().runningScene();
        if (!running || running->children().empty()) return nullptr;
        return dynamic_cast<T*>(running->children().front().get());
    }
    MenuScene* menu() const { return front<MenuScene>(); }

    // The visible button of this name in the running scene, as a replay finds it.
    MenuItem* button(const std::string& name) const {
        return MenuItem::findVisible(Director::instance().runningScene(), name);
    }
    // Finger down and up at one point before a single frame runs. That frame counts towards any
    // timing measured around the touch.
    void touch(Vec2 at) {
        EventDispatcher& input = Director::instance().eventDispatcher();
        input.touchBegan(0, at);
        input.touchEnded(0, at);
        frames(1);
    }
    // Taps a named button at its centre; fails the test when it is not there.
    void tap(const std::string& name) {
        MenuItem* item = button(name);
        ASSERT_NE(item, nullptr) << "no visible button '" << name << "'";
        const Size size = item->contentSize();
        const Vec2 centre = item->convertToWorldSpace({size.width / 2, size.height / 2});
        const Size win = Director::instance().winSize();
        ASSERT_TRUE(centre.x > 0 && centre.y > 0 && centre.x < win.width && centre.y < win.height)
            << "'" << name << "' is off the screen at " << centre.x << "," << centre.y;
        touch(centre);
    }
    void backKey() {
        Director::instance().eventDispatcher().keyReleased(KeyCode::Back);
        frames(1);
    }

    // Worlds count from 1 and levels from 0. All ten levels are written, those missing from the
    // list as 0, so {3} also wipes levels 2 to 10. Just the star keys change; world locks stay as
    // they were until something evaluates them.
    static void giveStars(int world, std::vector<int> stars) {
        for (int level = 0; level < 10; ++level) {
            Settings::instance().setInt(Progress::starsKey(world, level),
                                        level < int(stars.size()) ? stars[std::size_t(level)] : 0);
        }
    }
    // Reduces the audio log to the four background music operations, in order, as "operation name"
    // or the bare operation. Other events, such as sound effects, are left out so that they cannot
    // upset a comparison.
    std::vector<std::string> musicCalls() const {
        std::vector<std::string> calls;
        for (const AudioEvent& e : Audio::instance().events()) {
            if (e.op == AudioOp::PlayBackgroundMusic || e.op == AudioOp::StopBackgroundMusic ||
                e.op == AudioOp::PauseBackgroundMusic || e.op == AudioOp::ResumeBackgroundMusic) {
                calls.push_back(std::string(audioOpName(e.op)) +
                                (e.name.empty() ? "" : " " + std::string(e.name)));
            }
        }
        return calls;
    }

    std::vector<std::pair<int, int>> levelStarts;
};

// Builds an expected entry in the same format as musicCalls(); the two must change together.
std::string music(AudioOp op, const char* name = "") {
    return std::string(audioOpName(op)) + (*name ? std::string(" ") + name : "");
}

// ---- Splash ----

TEST_F(FrontEnd, SplashRunsItsTimelineIgnoresTouchesAndHandsOverToTheMenu) {
    show(LogoScene::scene());
    touch({480, 320});  // cannot be skipped
    EXPECT_NE(front<LogoScene>(), nullptr);
    // With the frame spent by the touch this makes 217 frames, about 3.62 s: just after the sheets
    // load and still before the menu is due. The 15 frames further down reach 3.87 s.
    seconds(3.6);
    EXPECT_NE(front<LogoScene>(), nullptr) << "the menu came before 3.8 s";
    EXPECT_TRUE(SpriteFrameCache::instance().isLoaded("kqMenu.plist"));  // loaded at 3.6 s
    EXPECT_TRUE(SpriteFrameCache::instance().isLoaded("levSelect.plist"));
    seconds(0.25);
    EXPECT_NE(menu(), nullptr);
}

TEST_F(FrontEnd, SplashStandsStillInTheBackground) {
    show(LogoScene::scene());
    seconds(2.0);  // the second logo is fading in... and on screen
    Director::instance().pause();
    // Five seconds of frames while paused would carry the splash well past its end if they
    // counted. Without them it has run 120 + 102 = 222 frames (3.7 s) at the next check, and 234
    // (3.9 s) at the last.
    frames(5 * kFps);
    Director::instance().resume();
    EXPECT_NE(front<LogoScene>(), nullptr);
    seconds(1.7);
    EXPECT_NE(front<LogoScene>(), nullptr);
    seconds(0.2);
    EXPECT_NE(menu(), nullptr);
}

// ---- Home screen ----

TEST_F(FrontEnd, MenuMusicFollowsTheSoundSettingAndTheWayIn) {
    showMenu();
    EXPECT_EQ(musicCalls(), (std::vector<std::string>{music(AudioOp::StopBackgroundMusic),
                                                      music(AudioOp::PlayBackgroundMusic, "menu.mp3")}));
    EXPECT_TRUE(menu()->musicStarted);

    // Coming back from the help leaves the music that plays alone.
    Audio::instance().clearEvents();
    // This flag tells the menu that the music is already playing, so it must neither stop nor
    // restart it.
    Progress::setFromHelp(true);
    showMenu();
    EXPECT_TRUE(musicCalls().empty());
    EXPECT_FALSE(menu()->musicStarted);

    // Sound off: silence; switched on, the music starts; off and on again, it resumes.
    Progress::setFromHelp(false);
    Progress::setSoundOn(false);
    Audio::instance().clearEvents();
    showMenu();
    EXPECT_TRUE(musicCalls().empty());
    tap("options");
    seconds(0.6);
    EXPECT_EQ(menu()->menuState, MenuScene::kOptions);
    // The two sound buttons are named after what they do, and the one that would change nothing is
    // hidden. With sound off, "soundOn" is therefore the one to tap.
    EXPECT_EQ(button("soundOff"), nullptr);
    tap("soundOn");
    EXPECT_TRUE(Progress::soundOn());
    tap("soundOff");
    EXPECT_FALSE(Progress::soundOn());
    tap("soundOn");
    // The first switch-on has to play the track, because this menu was built silent. After that
    // the track exists, so switching off pauses it and switching on resumes it where it was.
    EXPECT_EQ(musicCalls(), (std::vector<std::string>{music(AudioOp::PlayBackgroundMusic, "menu.mp3"),
                                                      music(AudioOp::PauseBackgroundMusic),
                                                      music(AudioOp::ResumeBackgroundMusic)}));
    tap("optionsClose");
    EXPECT_EQ(menu()->menuState, MenuScene::kHome);
}

TEST_F(FrontEnd, BackKeyOpensAndClosesWhatIsInFront) {
    MenuScene* m = showMenu();
    backKey();
    EXPECT_EQ(m->menuState, MenuScene::kExitDialog);
    EXPECT_FALSE(m->mainMenu->isEnabled());
    seconds(0.6);
    EXPECT_EQ(m->exitPanel->position(), Vec2(480, 640 + 240));
    backKey();
    // The state changes at the key press, while the panel still needs its slide; that is why the
    // position is checked after a further 0.6 s.
    EXPECT_EQ(m->menuState, MenuScene::kHome);
    seconds(0.6);
    EXPECT_EQ(m->exitPanel->position(), Vec2(480, 640 + m->exitPanel->contentSize().height));
    EXPECT_TRUE(m->mainMenu->isEnabled());

    tap("play");
    EXPECT_EQ(m->menuState, MenuScene::kWorldMap);
    tap("room1");  // locked: a message comes up, and the back key leaves it alone
    backKey();
    EXPECT_EQ(m->menuState, MenuScene::kWorldMap);
    seconds(0.6);
    tap("messageClose");
    // No wait after closing the message: the back key must work again at once, even with the panel
    // still on its way out.
    backKey();
    EXPECT_EQ(m->menuState, MenuScene::kHome);

    tap("exit");
    seconds(0.6);
    tap("yes");
    EXPECT_TRUE(Director::instance().shouldQuit());
}

TEST_F(FrontEnd, EveryReplayNameFindsItsButton) {
    MenuScene* m = showMenu();
    std::vector<std::string> names = {"play",     "help",     "options",      "exit",
                                      "yes",      "no",       "optionsClose", "soundOff",
                                      "sightOff", "tutorial", "back",         "messageClose"};
    for (int k = 1; k <= 10; ++k) {
        names.push_back("room" + std::to_string(k));
        names.push_back("level" + std::to_string(k));
    }
    m->gotoGame();  // the house plan and the grid show, the home buttons stay under them
    for (const std::string& name : names) {
        MenuItem* item = m->replayButton(name);
        ASSERT_NE(item, nullptr) << name;
        EXPECT_EQ(item->name(), name);
    }
    EXPECT_EQ(m->replayButton("soundOn"), nullptr);  // hidden while sound is on
    Vec2 screen;
    EXPECT_FALSE(m->roomToScreen({}, screen));
    show(IntroScene::scene());
    EXPECT_NE(front<IntroScene>()->replayButton("helpClose"), nullptr);
}

TEST_F(FrontEnd, ArrowsMoveAFocusAndEnterPressesIt) {
    MenuScene* m = showMenu();
    EventDispatcher& input = Director::instance().eventDispatcher();
    // Sends key down and key up before one frame, like a short press.
    auto press = [&](KeyCode key) {
        input.keyPressed(key);
        input.keyReleased(key);
        frames(1);
    };
    press(KeyCode::Right);
    EXPECT_EQ(m->mainMenu->focusedItem(), button("play"));
    EXPECT_FLOAT_EQ(button("play")->scale(), 1.12f);
    press(KeyCode::Left);  // wraps round to the last
    EXPECT_EQ(m->mainMenu->focusedItem(), button("exit"));
    EXPECT_FLOAT_EQ(button("play")->scale(), 1.0f);
    // From the last button the focus wraps forward to "play", so the Enter that follows opens the
    // house plan.
    press(KeyCode::Right);
    press(KeyCode::Enter);
    EXPECT_EQ(m->menuState, MenuScene::kWorldMap);
    EXPECT_EQ(m->mainMenu->focusedItem(), nullptr);  // a disabled menu lets go of its focus
    // Only the menu in front hears the keys: the house plan's first button now.
    press(KeyCode::Down);
    EXPECT_EQ(m->worldMenu->focusedItem(), button("tutorial"));
    press(KeyCode::Space);
    EXPECT_EQ(m->menuState, MenuScene::kLevelGrid);
}

// The options panel stands whole on the screen, and its second switch draws or hides the cats'
// sight in a level: the setting "Sight", on until switched off, kept for the next menu.
TEST_F(FrontEnd, OptionsPanelStandsOnTheScreenAndSwitchesTheCatsSight) {
    MenuScene* m = showMenu();
    tap("options");
    seconds(0.6);
    const Size panel = m->optionsPanel->contentSize();
    const Vec2 top = m->optionsPanel->convertToWorldSpace({0, panel.height});
    const Vec2 bottom = m->optionsPanel->convertToWorldSpace({panel.width, 0});
    EXPECT_LT(top.y, 640);
    EXPECT_GT(bottom.y, 0);
    EXPECT_EQ(button("sightOn"), nullptr);
    tap("sightOff");
    EXPECT_FALSE(Progress::sightOn());
    EXPECT_FALSE(Settings::instance().getBool("Sight", true));
    EXPECT_EQ(button("sightOff"), nullptr);
    EXPECT_TRUE(Progress::soundOn());  // the other switch is left alone

    showMenu();
    tap("options");
    seconds(0.6);
    tap("sightOn");
    EXPECT_TRUE(Settings::instance().getBool("Sight", false));
    EXPECT_NE(button("sightOff"), nullptr);
    tap("optionsClose");
    EXPECT_EQ(menu()->menuState, MenuScene::kHome);
}

// ---- House plan ----

struct LockCase {
    // Shown by SCOPED_TRACE when a check in the loop fails, to tell which case it was.
    const char* what;
    std::function<void()> stars;  // given after a first menu build has written the lock keys
    int world;
    bool open;
};

TEST_F(FrontEnd, RoomsOpenByTheStarsOfTheWorldBefore) {
    const LockCase cases[] = {
        {"no progress", [] {}, 2, false},
        {"19 stars with a star on every level",
         [] {
             giveStars(2, {1, 1, 1, 2, 2, 2, 2, 2, 2, 3});
         },
         3, false},
        {"20 stars with a star on every level",
         [] {
             // Ten levels with 2 stars each make exactly 20, and none is without a star, so world
             // 3 opens right at the limit.
             giveStars(2, {2, 2, 2, 2, 2, 2, 2, 2, 2, 2});
         },
         3, true},
        {"25 stars with a starless level",
         [] {
             // 7 x 3 + 2 + 2 + 0 = 25 stars, yet the last level has none, and that alone keeps
             // world 4 shut.
             giveStars(3, {3, 3, 3, 3, 3, 3, 3, 2, 2, 0});
         },
         4, false},
        {"world 7 on a star per level alone",
         [] {
             // Ten stars in all are enough here: world 7 asks for a star on each level and no
             // total on top.
             giveStars(6, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
         },
         7, true},
    };
    for (const LockCase& c : cases) {
        SCOPED_TRACE(c.what);
        Settings::instance().clear();
        showMenu();
        c.stars();
        // The first menu stored the locks for empty progress. This second build has to evaluate
        // them again with the new stars, which is the step under test.
        MenuScene* m = showMenu();
        // The arrays start at 0 with the tutorial, which is world 1. World 3 is therefore index 2,
        // the button named "room2".
        const std::size_t room = std::size_t(c.world - 1);
        EXPECT_EQ(Progress::isWorldOpen(c.world), c.open);
        Node* picture = m->worldButtons[room]->picture();
        const bool padlock = std::any_of(picture->children().begin(), picture->children().end(),
                                         [](const RefPtr<Node>& n) { return n->name() == "padlock"; });
        EXPECT_EQ(padlock, !c.open);
        EXPECT_EQ(m->worldLabels[room]->color(), (c.open ? Color3B{0, 0, 0} : Color3B{180, 180, 180}));
    }
}

TEST_F(FrontEnd, AFreshHouseBlinksTheTutorialAndExplainsRoomOne) {
    MenuScene* m = showMenu();
    EXPECT_GT(m->worldLabels[0]->numberOfRunningActions(), 0);  // the tutorial blinks
    for (std::size_t room = 1; room <= 10; ++room)
        EXPECT_EQ(m->worldLabels[room]->numberOfRunningActions(), 0);
    tap("play");
    tap("room1");
    seconds(0.6);
    EXPECT_EQ(m->menuState, MenuScene::kWorldMap);
    EXPECT_EQ(m->textLabel->string(),
              "Stars collected: 0\nTo open the Hallway, collect 20 stars (20 still missing) and win at least "
              "one star on every level of the Tutorial!");
    EXPECT_EQ(m->textPanel->position(), Vec2(480, 640 + 300));
    EXPECT_FALSE(m->worldMenu->isEnabled());
    tap("messageClose");
    EXPECT_TRUE(m->worldMenu->isEnabled());

    // Room 9's number is red once open; the newest open room blinks, the others do not.
    Settings::instance().clear();
    // Full stars in worlds 1 to 9 open everything up to world 10, which is index 9 and shows as
    // room 9. World 10 itself has no stars, so it is the newest open one.
    for (int world = 1; world <= 9; ++world) giveStars(world, {3, 3, 3, 3, 3, 3, 3, 3, 3, 3});
    m = showMenu();
    EXPECT_EQ(m->worldLabels[9]->color(), (Color3B{255, 0, 0}));
    EXPECT_EQ(m->worldLabels[8]->numberOfRunningActions(), 0);
    EXPECT_GT(m->worldLabels[9]->numberOfRunningActions(), 0);
    EXPECT_EQ(m->worldLabels[0]->numberOfRunningActions(), 0);
}

TEST_F(FrontEnd, LockedRoomMessageInEnglishAndGerman) {
    showMenu();
    giveStars(2, {3, 3, 3, 3, 0, 0, 0, 0, 0, 0});
    // giveStars() writes stars but no locks, so they are evaluated by hand here, as no menu is
    // built afterwards. Four levels with 3 stars give 12, which leaves 20 - 12 = 8 missing.
    Progress::evaluateWorldLocks();
    EXPECT_EQ(
        MenuScene::lockedWorldMessage(3, kLanguageEnglish),
        "Stars collected: 12\nTo open the Living Room, collect 20 stars (8 still missing) and win at least "
        "one star on every level of the Hallway!");
    setLanguageOverride("de");
    // Strings fetched in English may still be cached, so changing the language has to be followed
    // by a purge.
    PurgeLocalizedStringCache();
    EXPECT_EQ(
        MenuScene::lockedWorldMessage(3, kLanguageGerman),
        "Gesammelte Sterne: 12\nUm den Raum »Wohnzimmer« zu öffnen, sammle 20 Sterne (es fehlen noch 8) "
        "und hol dir in jedem Level von »Flur« mindestens einen Stern!");
    // More stars than needed but a starless level: nothing is missing, never a negative count.
    giveStars(2, {3, 3, 3, 3, 3, 3, 3, 3, 3, 0});
    Progress::evaluateWorldLocks();
    EXPECT_NE(MenuScene::lockedWorldMessage(3, kLanguageGerman).find("es fehlen noch 0)"), std::string::npos);
}

// ---- Level grid ----

TEST_F(FrontEnd, LevelRoomsCountOnlyStrictlyInsideAndTheFirstWins) {
    struct Case {
        Vec2 point;
        int level;
    };
    // Level 1's room spans x from 68 to 224 and y from 132 to 248, with the borders outside: 68
    // misses, 68.5 hits. At (300, 350) the rooms of levels 2 and 7 overlap and the lower number
    // wins; at y 355 level 2's room has ended and level 7 is found.
    const Case cases[] = {
        {{100, 200}, 1}, {{68, 200}, 0},     {{68.5f, 200}, 1}, {{224, 200}, 0}, {{100, 132}, 0},
        {{100, 248}, 0}, {{100, 247.9f}, 1}, {{300, 350}, 2},   {{300, 355}, 7}, {{700, 550}, 10},
        {{785, 550}, 0}, {{0, 0}, 0},        {{500, 600}, 9},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MenuScene::levelRoomAt(c.point), c.level) << c.point.x << "," << c.point.y;
    }
    // Screen to blueprint: the blueprint is centred, y turns downwards.
    EXPECT_EQ(MenuScene::toBlueprint({43, 640}, 960), Vec2(0, 0));
    // The side margin grows with the screen. At width 960 it is 43, so the blueprint is 874 wide;
    // at 1136 it is (1136 - 874) / 2 = 131, giving x = 500 - 131 = 369 and y = 640 - 100 = 540.
    EXPECT_EQ(MenuScene::toBlueprint({500, 100}, 1136), Vec2(369, 540));
}

TEST_F(FrontEnd, LevelGridShowsStarsAndStartsLevelsByTheRules) {
    giveStars(2, {3, 1, 2, 0, 0, 0, 0, 0, 0, 0});
    // Opens world 2 by its lock key although world 1 has no stars; building the menu must not lock
    // it again.
    Progress::setWorldLock(2, Progress::kWorldOpen);
    MenuScene* m = showMenu();
    tap("play");
    tap("room1");
    EXPECT_EQ(m->menuState, MenuScene::kLevelGrid);
    EXPECT_EQ(Progress::world(), 2);
    EXPECT_EQ(m->worldTitle->string(), "Hallway");
    EXPECT_FALSE(m->gridReady);
    seconds(1.0);
    EXPECT_TRUE(m->gridReady);
    EXPECT_TRUE(m->levelMenu->isEnabled());
    EXPECT_EQ(m->levelGrid->position(), Vec2(480, 320));
    const int expected[10] = {3, 1, 2, 0, 0, 0, 0, 0, 0, 0};
    for (int level = 0; level < 10; ++level) {
        for (int i = 0; i < 3; ++i) {
            // Three stars in a row per level: level 2 owns indices 3 to 5, and with one star just
            // index 3 shows.
            EXPECT_EQ(m->levelStars[std::size_t(level * 3 + i)]->isVisible(), i < expected[level]) << level;
        }
    }

    // Level 5 after a starless level 4: not yet.
    tap("level5");
    EXPECT_TRUE(m->busy);
    EXPECT_FALSE(m->levelMenu->isEnabled());
    EXPECT_EQ(m->textLabel->string(), LocalizedString("0016"));
    seconds(0.6);
    tap("messageClose");
    // Closing starts the panel's way out. The grid stays busy until that is over, so a quick
    // second tap cannot start a level underneath.
    EXPECT_TRUE(m->busy);
    seconds(0.6);
    EXPECT_FALSE(m->busy);
    EXPECT_TRUE(m->levelMenu->isEnabled());
    // The house plan lies under the grid; closing the message must give input back to the grid and
    // not to the menu beneath it.
    EXPECT_FALSE(m->worldMenu->isEnabled());

    // A touch where the rooms of levels 2 and 7 overlap starts level 2 only, after the show.
    touch({300 + 43, 640 - 350});
    EXPECT_TRUE(m->busy);
    EXPECT_TRUE(m->loadingLayer->isVisible());
    touch({100 + 43, 640 - 200});  // level 1's room: ignored while busy
    seconds(1.2);
    EXPECT_TRUE(levelStarts.empty());
    seconds(0.2);
    // The pair is world 2 and level index 1, which is the button "level2". A single entry also
    // proves that the second touch started nothing.
    EXPECT_EQ(levelStarts, (std::vector<std::pair<int, int>>{{2, 1}}));
    EXPECT_EQ(Progress::level(), 1);
    EXPECT_EQ(menu(), nullptr);  // the level took over
}

// Each level's number and stars stand inside that level's own room and no other, so a tap on
// the number and a tap on the room around it start the same level.
TEST_F(FrontEnd, LevelNumbersAndStarsStandInTheirOwnRooms) {
    giveStars(2, {3, 3, 3, 3, 3, 3, 3, 3, 3, 3});
    Progress::setWorldLock(2, Progress::kWorldOpen);
    auto openGrid = [&] {
        MenuScene* m = showMenu();
        m->gotoGame();
        m->gotoSubMenu(2);
        seconds(1.0);
        return m;
    };
    MenuScene* m = openGrid();
    // A node's centre in blueprint units (y downwards from the grid's top-left corner).
    auto blueprintCentre = [&](Node* node) {
        const Size size = node->contentSize();
        const Vec2 local =
            m->levelGrid->convertToNodeSpace(node->convertToWorldSpace({size.width / 2, size.height / 2}));
        return Vec2{local.x, m->levelGrid->contentSize().height - local.y};
    };
    auto roomsHolding = [](Vec2 p) {
        std::string rooms;
        for (int room = 1; room <= 10; ++room) {
            if (MenuScene::insideLevelRoom(room, p))
                rooms += (rooms.empty() ? "" : ",") + std::to_string(room);
        }
        return rooms;
    };
    for (int number = 1; number <= 10; ++number) {
        const std::string own = std::to_string(number);
        const Vec2 centre = blueprintCentre(button("level" + own));
        EXPECT_EQ(roomsHolding(centre), own) << "number " << number << " at " << centre.x << "," << centre.y;
        for (int i = 0; i < 3; ++i) {
            Sprite* star = m->levelStars[std::size_t((number - 1) * 3 + i)].get();
            EXPECT_TRUE(star->isVisible());
            EXPECT_EQ(roomsHolding(blueprintCentre(star)), own) << "star " << i << " of level " << number;
        }
    }
    Director::instance().setSkipDrawing(true);  // only the taps matter from here on
    for (int number = 1; number <= 10; ++number) {
        levelStarts.clear();
        if (!menu()) m = openGrid();
        tap("level" + std::to_string(number));
        seconds(1.4);
        EXPECT_EQ(levelStarts, (std::vector<std::pair<int, int>>{{2, number - 1}})) << "number " << number;
    }
}

TEST_F(FrontEnd, LevelOneNeverAsksAndBackClosesTheGrid) {
    MenuScene* m = showMenu();
    tap("play");
    tap("tutorial");
    seconds(1.0);
    tap("back");
    EXPECT_EQ(m->menuState, MenuScene::kWorldMap);
    EXPECT_FALSE(m->gridReady);
    EXPECT_TRUE(m->worldMenu->isEnabled());
    seconds(1.0);
    // Closed, the grid is parked two screen widths to the right, at x = 1920, and must come back
    // from there when opened again.
    EXPECT_EQ(m->levelGrid->position(), Vec2(2 * 960, 320));
    tap("tutorial");
    seconds(1.0);
    tap("level1");
    seconds(1.4);
    EXPECT_EQ(levelStarts, (std::vector<std::pair<int, int>>{{1, 0}}));
}

TEST_F(FrontEnd, TheHousePlansBackButtonLeadsHome) {
    MenuScene* m = showMenu();
    tap("play");
    tap("room1");  // locked: under its message the plan's Back does nothing
    seconds(0.6);
    tap("back");
    EXPECT_EQ(m->menuState, MenuScene::kWorldMap);
    tap("messageClose");
    seconds(0.6);
    tap("back");
    EXPECT_EQ(m->menuState, MenuScene::kHome);
    EXPECT_TRUE(m->mainMenu->isEnabled());
    EXPECT_FALSE(m->worldMap->isVisible());
}

// The house plan stands still over the home screen: its frames are drawn from the kept picture
// plus the plan's few moving buttons, on average far fewer draws than all of it (the picture is
// drawn again when a blinking number changes); back home, the home's pictures show again.
TEST_F(FrontEnd, TheHousePlanIsDrawnFromItsKeptPictureOverTheHome) {
    MenuScene* m = showMenu();
    tap("play");
    seconds(1);
    Renderer& renderer = *Director::instance().renderer();
    int composed = 0;
    for (int i = 0; i < 120; ++i) {
        frames(1);
        composed += renderer.drawCalls();
    }
    Director::instance().runningScene()->setComposedOnce(false);
    frames(1);
    const int everything = renderer.drawCalls();
    EXPECT_LT(composed / 120 * 2, everything) << "the plan is drawn in full every frame";
    Director::instance().runningScene()->setComposedOnce(true);
    EXPECT_FALSE(m->bullseye->isVisible());
    tap("back");
    EXPECT_TRUE(m->bullseye->isVisible());
}

// Level 2 is the first that can be locked: it asks for a star on level 1.
TEST_F(FrontEnd, LevelTwoWaitsForAStarOnLevelOne) {
    MenuScene* m = showMenu();
    tap("play");
    tap("tutorial");
    seconds(1.0);
    tap("level2");
    EXPECT_EQ(m->textLabel->string(), LocalizedString("0016"));
    seconds(1.4);
    EXPECT_TRUE(levelStarts.empty());

    giveStars(1, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    m = showMenu();
    tap("play");
    tap("tutorial");
    seconds(1.0);
    tap("level2");
    seconds(1.4);
    EXPECT_EQ(levelStarts, (std::vector<std::pair<int, int>>{{1, 1}}));
}

TEST_F(FrontEnd, AGridThatCannotStartItsLevelComesBack) {
    // A hook that returns no scene plays the part of a level that fails to load. The menu must
    // then stay the running scene and undo its loading state, or the player would be stuck.
    SceneFlow::level = [] { return RefPtr<Scene>(); };
    MenuScene* m = showMenu();
    tap("play");
    tap("tutorial");
    seconds(1.0);
    tap("level1");
    seconds(1.4);
    ASSERT_EQ(menu(), m);
    EXPECT_FALSE(m->busy);
    EXPECT_FALSE(m->loadingLayer->isVisible());
    EXPECT_TRUE(m->levelMenu->isEnabled());
}

// ---- After a won level ----

TEST_F(FrontEnd, ANewRecordPlaysTheStarsAndAnnouncesANewRoomOnce) {
    showMenu();  // lock keys exist: world 2 is locked from here on
    giveStars(1, {2, 2, 2, 2, 2, 2, 2, 2, 2, 0});
    // Lifts world 1 from 18 to 21 stars and gives its last starless level a star, so both
    // conditions for world 2 are met by this one win.
    ASSERT_TRUE(Progress::recordWin(1, 9, 3, 1200));
    MenuScene* m = showMenu();
    EXPECT_TRUE(Progress::isWorldOpen(2));
    EXPECT_EQ(m->menuState, MenuScene::kLevelGrid);
    EXPECT_TRUE(m->busy);
    // Level index 9 owns stars 27 to 29. They are visible from the start but fully transparent,
    // because the show fades them in one after the other.
    Sprite* first = m->levelStars[27].get();
    Sprite* last = m->levelStars[29].get();
    EXPECT_TRUE(last->isVisible());
    EXPECT_EQ(last->opacity(), 0);
    seconds(2.1);
    EXPECT_EQ(first->opacity(), 255);
    EXPECT_LT(last->opacity(), 255);
    seconds(1.3);  // the last star fades in from 2.8 s to 3.5 s, then the news
    EXPECT_LT(last->opacity(), 255);
    EXPECT_FALSE(m->textCloseMenu->isEnabled());
    // Frames so far: 126 + 78 = 204, or 3.4 s. These 9 more reach 3.55 s, just past the end of the
    // fade at 3.5 s.
    seconds(0.15);
    EXPECT_EQ(last->opacity(), 255);
    EXPECT_EQ(m->textLabel->string(), LocalizedString("0015"));
    EXPECT_TRUE(m->textCloseMenu->isEnabled());
    EXPECT_FALSE(m->levelMenu->isEnabled());
    EXPECT_FALSE(Progress::mustShowStar());

    // Returning again presents nothing; a later record in the same world does not announce.
    m = showMenu();
    EXPECT_EQ(m->menuState, MenuScene::kHome);
    // Level 1 goes from 2 to 3 stars, a record, but world 2 is open already, so there is no news
    // to tell.
    ASSERT_TRUE(Progress::recordWin(1, 0, 3, 900));
    m = showMenu();
    seconds(3.0);
    EXPECT_FALSE(m->busy);
    EXPECT_FALSE(m->textCloseMenu->isEnabled());
    EXPECT_TRUE(m->levelMenu->isEnabled());
}

TEST_F(FrontEnd, AWinWithoutARecordReopensTheGridStill) {
    giveStars(3, {3});
    Progress::setWorldLock(3, Progress::kWorldOpen);
    // Two stars against a stored three is no record, so recordWin() returns false. It still leaves
    // the request to show the level grid, which the menu uses up.
    ASSERT_FALSE(Progress::recordWin(3, 0, 2, 500));
    MenuScene* m = showMenu();
    EXPECT_EQ(m->menuState, MenuScene::kLevelGrid);
    EXPECT_EQ(Progress::world(), 3);
    EXPECT_EQ(m->levelStars[2]->opacity(), 255);
    EXPECT_EQ(m->levelStars[2]->numberOfRunningActions(), 0);
    EXPECT_FALSE(m->busy);
    EXPECT_FALSE(Progress::mustShowLevel());
}

TEST_F(FrontEnd, ADamagedWinRecordPresentsNothing) {
    // World, level and stars are all out of range. They must be rejected before they pick a star
    // sprite, since level -4 would give a negative index, and the request must be cleared so that
    // it does not return with the next menu.
    Settings::instance().setBool("MustShowStar", true);
    Settings::instance().setInt("MustShowStarWorld", 99);
    Settings::instance().setInt("MustShowStarLevel", -4);
    Settings::instance().setInt("MustShowStarStars", 7);
    MenuScene* m = showMenu();
    EXPECT_EQ(m->menuState, MenuScene::kHome);
    EXPECT_FALSE(m->busy);
    EXPECT_FALSE(Progress::mustShowStar());
}

// ---- Help slideshow ----

TEST_F(FrontEnd, HelpPagesLandOnTheirPointsEvenWhenTappedFast) {
    show(MenuScene::scene());
    tap("help");
    auto* intro = front<IntroScene>();
    ASSERT_NE(intro, nullptr);
    EXPECT_TRUE(Progress::fromHelp());
    EXPECT_TRUE(intro->pagePictures[0]->isVisible());
    EXPECT_FALSE(intro->pagePictures[1]->isVisible());

    EXPECT_EQ(intro->pageIndicator->string(), "1 / 9");
    touch({480, 320});
    EXPECT_TRUE(intro->pagePictures[1]->isVisible());
    EXPECT_EQ(intro->pagePictures[1]->name(), "help1.png");
    EXPECT_EQ(intro->pageIndicator->string(), "2 / 9");
    seconds(0.3);
    EXPECT_EQ(intro->pageTexts[1]->opacity(), 255);
    EXPECT_EQ(intro->pageTexts[1]->string(), LocalizedString("0301"));
    EXPECT_EQ(intro->pageTexts[0]->opacity(), 0);
    for (int p = 2; p < 9; ++p) touch({480, 320});  // faster than the animations
    seconds(0.6);
    const Vec2 landing[9] = {{480, 320}, {530, 270}, {430, 370}, {545, 385}, {360, 265},
                             {600, 250}, {340, 440}, {620, 420}, {320, 255}};
    for (int p = 0; p < 9; ++p) {
        EXPECT_EQ(intro->pagePictures[std::size_t(p)]->position(), landing[p]) << "page " << p;
        EXPECT_EQ(IntroScene::landingPoint(p, 960, 640), landing[p]);
    }
    EXPECT_EQ(intro->textBalloon->position(), Vec2(480, 80));
    EXPECT_EQ(intro->pageTexts[8]->opacity(), 255);
    EXPECT_EQ(intro->pageIndicator->string(), "9 / 9");
    // Odd screen sizes: the centre is truncated to whole units.
    EXPECT_EQ(IntroScene::landingPoint(0, 1137, 641), Vec2(568, 320));

    Audio::instance().clearEvents();
    touch({480, 320});  // the ninth tap leaves; the menu keeps the music
    frames(1);
    ASSERT_NE(menu(), nullptr);
    EXPECT_TRUE(musicCalls().empty());
}

TEST_F(FrontEnd, HelpLeavesByTheBackKeyOrItsCloseButton) {
    show(IntroScene::scene());
    backKey();
    EXPECT_NE(menu(), nullptr);
    show(IntroScene::scene());
    tap("helpClose");
    frames(1);
    EXPECT_NE(menu(), nullptr);
}

// The four screens people look at (build/screens/*.png): the home screen, the house plan with
// its first room open, a level grid with stars and a help page. Each must be drawn, not blank.
TEST_F(FrontEnd, ScreensForPeopleToLookAt) {
    const std::filesystem::path dir = std::filesystem::path(CRUMBTRAIL_BINARY_DIR) / "screens";
    std::filesystem::create_directories(dir);
    // An ASSERT inside this lambda leaves the lambda alone, so the later screens are still
    // attempted. One frame is run first to have the current state drawn.
    auto save = [&](const char* name) {
        frames(1);
        Image image;
        ASSERT_TRUE(Director::instance().readScreen(image));
        // Something besides the menu's blue must show.
        int other = 0;
        // Sampling every 16 units gives 60 x 40 = 2400 points, of which more than 200 must differ
        // from the plain background.
        for (int y = 0; y < 640; y += 16) {
            for (int x = 0; x < 960; x += 16) {
                const Color4B c = pixelAt(image, x, y);
                other += (c.r != 12 || c.g != 115 || c.b != 174) ? 1 : 0;
            }
        }
        EXPECT_GT(other, 200) << name;
        EXPECT_TRUE(Director::instance().saveScreenshot((dir / name).string()));
    };
    // 24 stars with none of the levels empty open world 2, so "room1" leads to its grid. World 2
    // has just 6 stars, so "room2" stays locked and brings up the message for its picture.
    giveStars(1, {3, 2, 3, 1, 2, 3, 3, 2, 3, 2});
    giveStars(2, {3, 2, 1});
    showMenu();
    seconds(0.5);
    save("home.png");
    tap("options");
    seconds(0.6);
    save("options.png");
    tap("optionsClose");
    seconds(0.6);
    tap("play");
    seconds(0.5);
    save("world_map.png");
    tap("room2");
    seconds(0.6);
    save("locked_message.png");
    tap("messageClose");
    seconds(0.6);
    tap("room1");
    seconds(1.1);
    save("level_grid.png");
    show(IntroScene::scene());
    for (int p = 0; p < 4; ++p) touch({480, 320});
    seconds(1.0);
    save("help.png");
}

}  // namespace
}  // namespace ct::test
