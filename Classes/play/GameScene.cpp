/*
 * Builds one level from the stored world and level numbers, then runs it frame by frame until it
 * is won or left. Set-up goes from the map to the room picture, the characters and the HUD, and
 * gives up at the first part that fails. In play, step() is a chain of early returns, so
 * characters and items move only when no hint, freeze, pause or door show stands in the way. The
 * door show and the tube hint both freeze the rules, and the callbacks that end them must lift
 * that freeze.
 */
#include "Classes/play/GameScene.h"

#include <algorithm>
#include <cmath>

#include "Classes/level/GameConstants.h"
#include "Classes/level/RoomBaker.h"
#include "Classes/level/Utils.h"
#include "Classes/play/RunLog.h"
#include "Classes/progress/Progress.h"
#include "engine/actions/Action.h"
#include "engine/app/Director.h"
#include "engine/audio/Audio.h"
#include "engine/core/AssetStats.h"
#include "engine/core/Log.h"
#include "engine/render/SpriteFrameCache.h"

namespace {

constexpr int kBackKeyCode = 6;  // the device's back key, as the log has always named it

}  // namespace

// ---- Set-up ----------------------------------------------------------------------------------

ct::RefPtr<ct::Scene> GameScene::scene() {
    ct::RefPtr<GameScene> layer = create();
    if (!layer) return nullptr;
    ct::RefPtr<ct::Scene> holder = ct::Scene::create();
    holder->addChild(layer);
    return holder;
}

ct::RefPtr<GameScene> GameScene::create() {
    ct::RefPtr<GameScene> layer(new GameScene());
    if (!layer->init()) {
        // init() can fail after the key listener and some children were added, so cleanup() runs
        // before the last reference goes.
        layer->cleanup();
        return nullptr;
    }
    return layer;
}

bool GameScene::init() {
    if (!Layer::init()) return false;
    ct::KeyListener keys;
    keys.onKeyReleased = [this](ct::KeyCode key) { onKeyReleased(key); };
    ct::Director::instance().eventDispatcher().addKeyListener(this, std::move(keys));
    font_ = Utils::sharedUtils()->getCustomFont();
    ct::Audio::instance().setEffectsVolume(3.0f);
    const ct::Size win = ct::Director::instance().winSize();
    Progress::setFromHelp(false);
    addChild(ct::ColorLayer::create({13, 115, 174, 255}, win.width, win.height));
    ct::SpriteFrameCache::instance().addSpriteFramesWithFile(Items::kSheet, Items::kSheetPicture);
    // Both numbers must be read before playLevelMusic(), which picks its track by world_, and
    // before the name: world 2, level 5 gives "lev2-5", used for the map, the room and the log.
    level_ = Progress::level();
    world_ = Progress::world();
    soundOn_ = Progress::soundOn();
    playLevelMusic();
    levelName_ = "lev" + std::to_string(world_) + "-" + std::to_string(level_);
    exits_ = LevelExits(level_, levelName_);
    if (!setUpLevel()) {
        ct::noteMissingAsset("level", levelName_, "does not start (see the log)");  // for --strict-assets
        // playLevelMusic() above may have started the track already; a level that fails must not
        // leave it playing.
        ct::Audio::instance().stopBackgroundMusic();
        return false;
    }
    RunLog& log = RunLog::instance();
    log.sceneEntered("GameScene", levelName_);
    // The record is opened only after set-up has succeeded, and updateRecord() needs the HUD that
    // set-up made.
    record_ = log.beginLevel(levelName_);
    updateRecord();
    return true;
}

// On false the parts are half built and gui_ is still null, which is why onKeyReleased() and
// replayButton() test it.
bool GameScene::setUpLevel() {
    // The map first: the room file is checked against its grid.
    if (!cast_.readMap(levelName_)) return false;
    const TiledMap& map = cast_.map();
    auto baked =
        RoomBaker::bake(levelName_, {pngPos, kPictureCount}, RoomGrid{map.width, map.height, map.tileSize});
    if (!baked) {
        ct::logf("VELL level %s does not start: its room could not be baked", levelName_.c_str());
        return false;
    }
    roomSprite_ = baked->sprite;
    gameLayer_ = ct::Node::create();
    addChild(gameLayer_);
    gameLayer_->addChild(roomSprite_, kRoomZ);  // under the sight from the first frame

    input_.listen(*this);

    // Tested before populate() and the later uses of the door and the mouse. The message names the
    // first lack only: a map with no door and a tile size of 0 logs "door".
    if (!map.door || !map.mouseStart || map.tileSize <= 0) {
        ct::logf("VELL level %s does not start: its map has no %s", levelName_.c_str(),
                 !map.door         ? "door"
                 : !map.mouseStart ? "mouse start"
                                   : "tile size");
        return false;
    }
    // An odd tile size is cut down: 75 gives 37, and the room picture then sits at (-37, -37).
    halfTile_ = map.tileSize / 2;  // a whole number, as rooms are placed
    roomSprite_->setPosition(-float(halfTile_), -float(halfTile_));
    cast_.populate(*gameLayer_, *this);
    indicators_.build(cast_, *gameLayer_, roomSprite_.get(), kRoomZ);
    // Replaces the default rules whole, so it has to come before gui_->init(), which asks rules_
    // for the big cheese total.
    rules_ = LevelRules(cast_.bigCheeseTotal(), int(map.cheeses.size()));

    // The camera gets a function, not a position, so each call tells where the mouse is at that
    // moment.
    camera_.setUp(*gameLayer_, roomSprite_->contentSize(), halfTile_, *cast_.mouse().getMainActor(),
                  [this] { return cast_.mouse().getPosition(); });

    flyers_.build(*this, font_);
    scheduleUpdate();

    // The start spotlight's shade lies over the room and under the HUD, which stays bright.
    spotlight_.build(*this);
    gui_ = std::make_unique<Gui>();
    gui_->soundOn = soundOn_;
    gui_->musicStarted = soundOn_;
    gui_->exitHandler = [this] { Exit(); };
    gui_->restartHandler = [this] { Restart(); };
    gui_->init(this, rules_.bigCheeseTotal(), LevelRules::secondsFor(world_));

    // build() ends in place(), which asks the HUD for a spot beside its line, so gui_ has to exist
    // first.
    fast_.build(*this, *gui_);
    buildOverlays();
    return true;
}

// Raises the shade and locks the pause button until CloseShading(). With a first hint the 2.5 s
// delay is left to the tutorial's callback; without one it starts at once, on the last line.
void GameScene::buildOverlays() {
    endPanel_.build(*this, font_);
    spotlight_.comeUp();
    gui_->pauseButtonMenu->setEnabled(false);
    auto closeShadingLater = [this] {
        runAction(ct::sequence(ct::DelayTime::create(kShadingSeconds),
                               ct::CallFunc::create([this] { CloseShading(); })));
    };
    // The first balloon stands above the shade.
    Tutorial::Callbacks callbacks{closeShadingLater, [this] {
                                      // Ends a second hint. After the door show the freeze is
                                      // already off, and the other two calls are those
                                      // StopExitAnim() left out; after the green tube the freeze
                                      // is still on and is lifted here.
                                      rules_.freeze(false);
                                      pause_.resumeAfterShow(*gui_);
                                      camera_.backToMouse();
                                  }};
    tutorial_.build(*this, world_, level_, font_, cast_.door(), cast_.items(), std::move(callbacks),
                    &cast_.map(), cast_.mouse().getMainActor());
    if (!tutorial_.shown()) closeShadingLater();
}

// ---- The loop --------------------------------------------------------------------------------

void GameScene::update(float dt) {
    // step() has many early returns. The button's update stands outside it, so a freeze, pause or
    // death still reaches fast_ and ends fast play.
    step(dt);
    // After the frame: the fast button shows for the input of the next one.
    fast_.update(walkingInPlay(), screenPointOf(cast_.mouse().sprite.get()));
}

void GameScene::step(float dt) {
    if (spotlightOrHint()) return;
    // Stands before the tests below, so the order is kept also while the level is won, frozen or
    // paused.
    drawing::keepDrawingOrder(*gameLayer_, roomSprite_.get());
    if (rules_.won() || rules_.frozen()) return;
    // Comes before the clock is tested: a mouse at the open door wins even if the time runs out in
    // the same frame.
    if (exitReached()) return;
    if (pause_.step(*gui_)) return;
    flyers_.handOver(cast_.mouse(), *gui_, rules_.bigCheeseTotal());
    if (LevelRules::outOfTime(gui_->secondsLeft) && !cast_.mouse().dying) killedBy("time");
    restartWhenOutOfPlay();
    dogBark();
    if (doorOpening()) return;
    stepCharacters(dt);
    stepItems(dt);
    updateRecord();
}

// The start spotlight comes up on the first frame; while it or a hint is up nothing moves.
bool GameScene::spotlightOrHint() {
    if (spotlight_.up()) spotlight_.follow(screenPointOf(cast_.mouse().sprite.get()));
    return tutorial_.shown() || spotlight_.active();
}

bool GameScene::walkingInPlay() const {
    // One false term is enough to switch fast play off in fast_.update(), and it does not come
    // back by itself: after a tube or the door show it has to be asked for again.
    const Mouse& mouse = cast_.mouse();
    return mouse.walking && !mouse.inTube && !mouse.dying && !rules_.won() && !rules_.frozen() &&
           !pause_.paused() && !tutorial_.shown() && !spotlight_.active();
}

// A new route makes the items forget the old one; the open door reached wins.
bool GameScene::exitReached() {
    if (cast_.mouse().clearPathMarks) {
        cast_.mouse().clearPathMarks = false;
        for (Items* item : cast_.items()) item->touchedByPath = false;
    }
    if (!cast_.mouse().reachedExit) return false;
    cast_.stopAtExit();
    // This marks the rules as won, so from the next frame step() returns before it gets here and
    // the win is recorded once.
    StartEndAnim();
    gui_->paused = true;
    PauseFlow::endOfLevel(*gui_);
    // step() returns right after this, short of its own updateRecord(), so the final figures are
    // stored here.
    updateRecord();
    return true;
}

void GameScene::restartWhenOutOfPlay() {
    // performDeath() only starts the death; the restart waits for this flag. The step then goes on
    // with the restarted characters in the same frame.
    if (!cast_.mouse().outOfPlay) return;
    refreshGame();
    camera_.backToMouse();
}

void GameScene::dogBark() {
    // The mouse only raises a flag. The cats are stunned before stepCharacters() moves them, and
    // clearing the flag makes one bark count once.
    if (!cast_.mouse().dogBarkPending) return;
    cast_.forEachCat([](Cat& cat) { cat.stunByDog(); });
    cast_.mouse().dogBarkPending = false;
}

// Every big cheese eaten: the door opens (it is walked through from the next frame).
bool GameScene::doorOpening() {
    if (rules_.doorShut(cast_.mouse().cheeseCount)) {
        cast_.mouse().exitOpen = false;
        return false;
    }
    // exitOpen is set further down and passed back in here, so a later step can tell a door
    // already open from one that has to open.
    if (!rules_.doorOpens(cast_.mouse().cheeseCount, cast_.mouse().exitOpen)) return false;
    rules_.freeze(true);
    cast_.hold(true);
    RunLog::instance().event("doorOpen");
    pause_.beginShow(*gui_);
    StartExitAnim();
    gui_->paused = true;
    cast_.mouse().exitOpen = true;
    return true;
}

void GameScene::stepCharacters(float dt) {
    // Cats move first, so their indicators are placed from this step's positions; the catch is
    // read after the mouse has moved too.
    cast_.forEachCat([&](Cat& cat) { cat.update(dt, cast_.mousePointer()); });
    indicators_.place(cast_);
    cast_.mouse().update(dt, cast_.mousePointer());
    if (rules_.countCatch(cast_.mouse().isCaught)) {
        lastDeath_ = "cat";
        RunLog::instance().event("death").add("cause", "cat");
    }
}

void GameScene::stepItems(float dt) {
    bool watching = tutorial_.watchingTube();
    const bool wasWatching = watching;
    // A cause gives a counted and logged death through killedBy(). Null only plays the death and
    // leaves the count and lastDeath_ as they are.
    cast_.testItems(dt, watching, [this](const char* cause) {
        if (cause) {
            killedBy(cause);
        } else {
            performDeath();
        }
    });
    if (wasWatching && !watching) {
        // The first green tube: play stops under the second hint.
        rules_.freeze(true);
        cast_.hold(true);
        pause_.beginShow(*gui_);
        tutorial_.tubeEntered();
    }
}

// ---- Defeat and restart ----------------------------------------------------------------------

void GameScene::killedBy(const char* cause) {
    // performDeath() tests this too, but the count and the log entry come before that call: a trap
    // met while dying must not add a second death.
    if (cast_.mouse().dying) return;
    rules_.countDeath();
    // Only the pointer is kept, so the text must live as long as the scene may be asked for it, as
    // a string literal does.
    lastDeath_ = cause;
    RunLog::instance().event("death").add("cause", cause);
    performDeath();
}

void GameScene::performDeath() {
    if (cast_.mouse().dying) return;
    camera_.backToMouse();
    cast_.mouse().StopRoute();
    cast_.forEachCat([](Cat& cat) { cat.mouseIsDeath(); });
    cast_.mouse().mouseIsDeath();
}

void GameScene::playLevelMusic() {
    // Asks Progress each time instead of soundOn_, which is only the copy init() took.
    if (!Progress::soundOn()) return;
    ct::Audio::instance().stopBackgroundMusic();
    ct::Audio::instance().playBackgroundMusic(game::levelMusic(world_), true);
}

// Resets the level in place, without running setUpLevel() again. The camera is left to the
// callers, who send it to the mouse after the cast has restarted.
void GameScene::refreshGame() {
    playLevelMusic();
    gui_->refresh();
    gui_->StartTimer();
    cast_.restart();
    rules_.restarted();
    RunLog::instance().event("restart");
}

// The pause overlay's Restart: the level from its start, no death counted and nothing of
// the run kept (the seconds played go on, as after a death).
void GameScene::Restart() {
    // Refused after a win, which is already recorded, and during a show, whose closing callback
    // would otherwise act on the restarted level.
    if (rules_.won() || pause_.showing()) return;
    RunLog::instance().event("restartAsked");
    gui_->ResumeGame();
    cast_.mouse().StopRoute();
    refreshGame();
    camera_.backToMouse();
}

// ---- The door, the end, the way out ----------------------------------------------------------

void GameScene::StartExitAnim() {
    camera_.showDoor(cast_.door()->getPosition());
    doorShow_.start(*cast_.door(), [this] { StopExitAnim(); });
}

void GameScene::StopExitAnim() {
    camera_.stopLayer();
    // Lifted even when a second hint follows; from then on the pause alone holds the level.
    rules_.freeze(false);
    DoorShow::stop(cast_.door());
    if (tutorial_.secondAfterDoor()) {
        // The level stays paused under the second hint until it is closed.
        tutorial_.showSecondHint();
        return;
    }
    pause_.resumeAfterShow(*gui_);
    camera_.backToMouse();
}

void GameScene::StartEndAnim() {
    rules_.win();
    if (Progress::soundOn()) {
        ct::Audio::instance().stopBackgroundMusic();
        ct::Audio::instance().playBackgroundMusic("win.mp3", false);
    }
    // The stored stars rise only when beaten; the score is the latest win's.
    const int earned = rules_.stars(cast_.mouse().crumbCount);
    Progress::recordWin(world_, level_, earned, gui_->score);
    RunLog::instance().event("won").add("stars", earned).add("score", gui_->score);
    // Without a log entry the win is still stored in Progress; only the run's figures go without
    // it.
    if (RunLog::Level* entry = RunLog::instance().level(record_)) {
        entry->won = true;
        entry->stars = earned;
    }
    endPanel_.StartEndAnim(
        *this, gui_->secondsElapsed, gui_->score, earned,
        {[this] { exits_.Exit(); }, [this] { exits_.Retry(); }, [this] { exits_.Next(); }});
}

void GameScene::Exit() {
    exits_.Exit();
}

void GameScene::visibleSizeChanged(ct::Size before, ct::Size now) {
    ct::Layer::visibleSizeChanged(before, now);
    // The HUD takes the new width, the panel and the camera the change: from 960 to 1200 they get
    // 240, and a narrower window gives a negative number.
    const float dx = now.width - before.width;
    if (gui_) gui_->followWidth(now.width);
    endPanel_.widthChanged(dx);
    if (gui_) fast_.place(*gui_);
    // A room that fits stays centred; a followed view keeps itself within the room.
    camera_.widthChanged(dx);
    spotlight_.screenChanged();
}

// ---- The start spotlight ---------------------------------------------------------------------

void GameScene::CloseShading() {
    // The delayed action and input_ can both call this; only a call for which close() returns true
    // starts the clock and frees the pause button.
    if (!spotlight_.close()) return;
    gui_->StartTimer();
    gui_->pauseButtonMenu->setEnabled(true);
}

// ---- Input -----------------------------------------------------------------------------------

bool GameScene::touchesIgnored() const {
    const Mouse& mouse = cast_.mouse();
    // While a second hint is up the mouse waits where it is (also inside its tube).
    return pause_.paused() || tutorial_.shown() || tutorial_.secondShown() || mouse.dying || mouse.outOfPlay;
}

void GameScene::onKeyReleased(ct::KeyCode key) {
    const bool back = key == ct::KeyCode::Back;
    // Other keys are logged as 100 plus their code, so a key with code 6 shows as 106 and not as
    // the back key.
    ct::tracef("VELL %d ", back ? kBackKeyCode : 100 + int(key));
    if (back && gui_) pause_.onBackKey(*gui_);
    if (key == ct::KeyCode::F) fast_.toggle();
}

bool GameScene::pauseButtonReady() const {
    return gui_ && pause_.pausesFromBackground(*gui_);
}

void GameScene::pauseFromBackground() {
    if (gui_) pause_.fromBackground(*gui_);
}

// ---- Replays and the run's log ---------------------------------------------------------------

bool GameScene::roomToScreen(ct::Vec2 room, ct::Vec2& screen) const {
    // Before the game layer exists the result is false and `screen` is left untouched.
    if (!gameLayer_) return false;
    screen = camera_.fixed() ? gameLayer_->convertToWorldSpace(room) : camera_.roomToScreen(room);
    return true;
}

float GameScene::cellSize() const {
    return cast_.hasMap() ? float(cast_.map().tileSize) : 0.0f;
}

ct::MenuItem* GameScene::replayButton(std::string_view name) const {
    // These names are taken before the HUD is asked, so a HUD button with the same name could not
    // be reached here. The result may be null.
    if (name == "hint") return tutorial_.closeButton();
    if (name == "hint2") return tutorial_.closeButton2();
    if (name == "retry") return endPanel_.retryButton();
    if (name == "next") return endPanel_.nextButton();
    if (name == "fast") return fast_.button();
    return gui_ ? gui_->button(name) : nullptr;
}

void GameScene::updateRecord() {
    // Figures are overwritten, not added up, so calling this twice in a frame does no harm. Each
    // cheese pair holds the count so far, then the total.
    RunLog::Level* entry = RunLog::instance().level(record_);
    if (!entry) return;
    entry->score = gui_->score;
    entry->secondsElapsed = gui_->secondsElapsed;
    entry->bigCheese[0] = cast_.mouse().cheeseCount;
    entry->bigCheese[1] = rules_.bigCheeseTotal();
    entry->smallCheese[0] = cast_.mouse().crumbCount;
    entry->smallCheese[1] = rules_.smallCheeseTotal();
    entry->deaths = rules_.deaths();
}
