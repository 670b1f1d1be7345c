#include "Classes/play/GameScene.h"

#include <algorithm>

#include "Classes/characters/DebugOverlay.h"
#include "Classes/level/GameConstants.h"
#include "Classes/level/RoomBaker.h"
#include "Classes/level/Utils.h"
#include "Classes/play/RunLog.h"
#include "Classes/play/SceneFlow.h"
#include "Classes/progress/Progress.h"
#include "engine/actions/Action.h"
#include "engine/app/Director.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/render/SpriteFrameCache.h"

namespace {

constexpr ct::Vec2 kParked{-500, -500};
constexpr int kBackKeyCode = 6;  // the device's back key, as the log has always named it
constexpr float kIndicatorInset = 50;

const char* music(int world) {
    return world == game::kTutorialWorld ? "tut_world1.mp3" : "world2_3.mp3";
}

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
    level_ = Progress::level();
    world_ = Progress::world();
    if (Progress::soundOn()) {
        soundOn_ = true;
        ct::Audio::instance().stopBackgroundMusic();
        ct::Audio::instance().playBackgroundMusic(music(world_), true);
    }
    levelName_ = "lev" + std::to_string(world_) + "-" + std::to_string(level_);
    if (!setUpLevel()) {
        ct::Audio::instance().stopBackgroundMusic();
        return false;
    }
    RunLog& log = RunLog::instance();
    log.sceneEntered("GameScene", levelName_);
    record_ = log.beginLevel(levelName_);
    updateRecord();
    return true;
}

bool GameScene::setUpLevel() {
    // The map first: the room file is checked against its grid.
    map_ = std::make_unique<TiledMap>();
    if (!map_->createExampleMap(levelName_)) {
        ct::logf("VELL level %s does not start: its map could not be read", levelName_.c_str());
        return false;
    }
    auto baked = RoomBaker::bake(levelName_, {pngPos, kPictureCount},
                                 RoomGrid{map_->width, map_->height, map_->tileSize});
    if (!baked) {
        ct::logf("VELL level %s does not start: its room could not be baked", levelName_.c_str());
        return false;
    }
    roomSprite_ = baked->sprite;
    gameLayer_ = ct::Node::create();
    addChild(gameLayer_);
    gameLayer_->addChild(roomSprite_);

    ct::TouchListener touches;
    touches.onTouchBegan = [this](const ct::Touch& t) { return onTouchBegan(t); };
    touches.onTouchMoved = [this](const ct::Touch& t) { onTouchMoved(t); };
    touches.onTouchEnded = [this](const ct::Touch& t) { onTouchEnded(t); };
    ct::Director::instance().eventDispatcher().addTouchListener(this, std::move(touches));

    if (!map_->door || !map_->mouseStart || map_->tileSize <= 0) {
        ct::logf("VELL level %s does not start: its map has no %s", levelName_.c_str(),
                 !map_->door         ? "door"
                 : !map_->mouseStart ? "mouse start"
                                     : "tile size");
        return false;
    }
    const int tile = map_->tileSize;
    halfTile_ = tile / 2;  // a whole number, as rooms are placed
    roomSprite_->setPosition(-float(halfTile_), -float(halfTile_));

    LevelItems made = Items::createForLevel(*map_, gameLayer_.get());
    ownedItems_ = std::move(made.items);
    door_ = made.door;
    rules_ = LevelRules(made.bigCheeseTotal, int(map_->cheeses.size()));
    for (const auto& item : ownedItems_) items_.push_back(item.get());

    makeCats();
    mouse_ = std::make_unique<Mouse>(map_.get(), gameLayer_.get());
    mouse_->setCurrentMap(map_.get());
    gameLayer_->addChild(mouse_->getMainActor());
    mouse_->getMainActor()->setPosition(map_->mouseStart->tile * float(tile));
    mouseEffects_ = std::make_unique<MouseEffects>(*mouse_);
    addDebugOverlay();

    camera_.setUp(*gameLayer_, roomSprite_->contentSize(), halfTile_, *mouse_->getMainActor(),
                  [this] { return mouse_->getPosition(); });

    timeFlyer_ = Utils::sharedUtils()->createWithTTF("+ 1.00", font_, 28);
    timeFlyer_->setPosition(kParked);
    addChild(timeFlyer_);
    scheduleUpdate();
    walker_ = std::make_unique<LoggedWalker>(*mouse_);
    mouse_->drawnPath->actor = walker_.get();
    mouse_->drawnPath->setItems(items_);
    cheeseFlyer_ = ct::Sprite::createWithSpriteFrameName("Cheese_Take.png");
    cheeseFlyer_->setPosition(kParked);
    addChild(cheeseFlyer_);

    // The start spotlight's shade lies over the room and under the HUD, which stays bright.
    shadeLayer_ = StartShade::create();
    addChild(shadeLayer_);
    gui_ = std::make_unique<Gui>();
    gui_->soundOn = soundOn_;
    gui_->musicStarted = soundOn_;
    gui_->exitHandler = [this] { Exit(); };
    gui_->init(this, rules_.bigCheeseTotal(), LevelRules::secondsFor(world_));

    buildOverlays();
    return true;
}

void GameScene::makeCats() {
    for (const AstarNode* cell : map_->blackCatStarts) {
        if (cell) makeCat(cats_, nullptr, Cat::kBlack, *cell);
    }
    for (const AstarNode* cell : map_->robotCatStarts) {
        if (cell) makeCat(secondCats_, nullptr, Cat::kRobot, *cell);
    }
    if (map_->heroCatStart) makeCat(cats_, &heroCat_, Cat::kHero, *map_->heroCatStart);
    // The item tests meet the hero cat first, then the black cats, then the robots.
    if (heroCat_) catEffects_.emplace_back(*heroCat_);
    for (auto& cat : cats_) catEffects_.emplace_back(*cat);
    for (auto& cat : secondCats_) catEffects_.emplace_back(*cat);
}

void GameScene::makeCat(std::vector<std::unique_ptr<Cat>>& into, std::unique_ptr<Cat>* single, int kind,
                        const AstarNode& cell) {
    std::unique_ptr<Cat> cat = Cat::create(kind, *map_, gameLayer_.get(), cell.tile);
    if (!cat) return;
    for (ct::Sprite* icon : {cat->calmIcon.get(), cat->chaseIcon.get()}) {
        if (!icon) continue;
        icon->setAnchorPoint({0, 0.5f});
        icon->setVisible(false);
        addChild(icon);
    }
    if (single) {
        *single = std::move(cat);
    } else {
        into.push_back(std::move(cat));
    }
}

// For people who make levels: cones, paths, the waypoint graph and contact circles (F3).
void GameScene::addDebugOverlay() {
    std::vector<const Cat*> all;
    forEachCat([&](Cat& cat) { all.push_back(&cat); });
    std::vector<const Items*> shownItems(items_.begin(), items_.end());
    ct::RefPtr<DebugOverlay> overlay =
        DebugOverlay::create(*map_, std::move(all), mouse_.get(), std::move(shownItems));
    if (!overlay) return;
    gameLayer_->addChild(overlay, DebugOverlay::kZOrder, DebugOverlay::kTag);
    overlay->setShown(DebugOverlay::shownAtStart);
}

void GameScene::buildOverlays() {
    endPanel_.build(*this, font_);
    shadowPending_ = true;
    gui_->pauseButtonMenu->setEnabled(false);
    auto closeShadingLater = [this] {
        runAction(ct::sequence(ct::DelayTime::create(kShadingSeconds),
                               ct::CallFunc::create([this] { CloseShading(); })));
    };
    // The first balloon stands above the shade.
    Tutorial::Callbacks callbacks{closeShadingLater, [this] {
                                      rules_.freeze(false);
                                      pause_.resumeAfterShow(*gui_);
                                      camera_.backToMouse();
                                  }};
    tutorial_.build(*this, world_, level_, font_, door_, items_, std::move(callbacks));
    if (!tutorial_.shown()) closeShadingLater();
}

template <class F>
void GameScene::forEachCat(F&& f) {
    for (auto& cat : cats_) f(*cat);
    for (auto& cat : secondCats_) f(*cat);
    if (heroCat_) f(*heroCat_);
}

void GameScene::holdAll(bool hold) {
    if (hold) {
        mouse_->Pause();
        forEachCat([](Cat& cat) { cat.Pause(); });
    } else {
        mouse_->Resume();
        forEachCat([](Cat& cat) { cat.Resume(); });
    }
    for (Items* item : items_) {
        if (!item->sprite) continue;
        if (hold) {
            item->sprite->pause();
        } else {
            item->sprite->resume();
        }
    }
}

// ---- The loop --------------------------------------------------------------------------------

void GameScene::update(float dt) {
    if (spotlightOrHint()) return;
    keepDrawingOrder();
    if (rules_.won() || rules_.frozen()) return;
    if (exitReached()) return;
    if (pause_.step(*gui_)) return;
    handOverCollected();
    if (LevelRules::outOfTime(gui_->secondsLeft) && !mouse_->dying) killedBy("time");
    restartWhenOutOfPlay();
    dogBark();
    if (doorOpening()) return;
    stepCharacters(dt);
    stepItems(dt);
    updateRecord();
}

// The start spotlight comes up on the first frame; while it or a hint is up nothing moves.
bool GameScene::spotlightOrHint() {
    if (shadowPending_) {
        CreateShadow(screenPositionOf(mouse_->sprite.get()));
        shadingActive_ = true;
        shadowPending_ = false;
    }
    return tutorial_.shown() || shadingActive_;
}

// The room, the dots, the flat floor, then by depth: lower objects in front.
void GameScene::keepDrawingOrder() {
    for (const auto& child : gameLayer_->children()) {
        int z;
        if (child.get() == roomSprite_.get()) {
            z = kRoomZ;
        } else if (child->tag() == DebugOverlay::kTag) {
            z = DebugOverlay::kZOrder;
        } else if (child->tag() == kDotsTag) {
            z = kDotsZ;
        } else if (child->tag() == Items::kFloorTag) {
            z = kFloorZ;
        } else {
            z = -int(child->position().y);
        }
        child->setLocalZOrder(z);
    }
}

// A new route makes the items forget the old one; the open door reached wins.
bool GameScene::exitReached() {
    if (mouse_->clearPathMarks) {
        mouse_->clearPathMarks = false;
        for (Items* item : items_) item->touchedByPath = false;
    }
    if (!mouse_->reachedExit) return false;
    mouse_->getMainActor()->pause();
    mouse_->sprite->runAction(ct::FadeOut::create(0.3));
    forEachCat([](Cat& cat) { cat.Pause(); });
    for (Items* item : items_) {
        if (item->sprite) item->sprite->pause();
    }
    StartEndAnim();
    gui_->paused = true;
    updateRecord();
    return true;
}

void GameScene::handOverCollected() {
    const ct::Size win = ct::Director::instance().winSize();
    Mouse& m = *mouse_;
    if (gui_->cheeseShown != m.cheeseCount && m.pickedSprite) {
        cheeseFlyer_->stopAllActions();
        cheeseFlyer_->setPosition(screenPositionOf(m.pickedSprite));
        cheeseFlyer_->runAction(ct::FadeIn::create(0));
        const float x = cheeseFlyer_->contentSize().width * 0.25f * float(rules_.bigCheeseTotal() / 2) + 50;
        cheeseFlyer_->runAction(ct::MoveTo::create(1.0, {x, win.height - 40}));
        cheeseFlyer_->runAction(ct::sequence(ct::DelayTime::create(0.7), ct::FadeOut::create(0.3)));
        m.pickedSprite = nullptr;
    }
    gui_->refreshCheese(m.cheeseCount);
    if (m.pendingScore != 0) {
        gui_->AddScore(m.pendingScore);
        m.pendingScore = 0;
    }
    if (m.pendingTime != 0) {
        if (m.pickedSprite) timeFlyer_->setPosition(screenPositionOf(m.pickedSprite));
        timeFlyer_->stopAllActions();
        timeFlyer_->runAction(ct::sequence(ct::FadeIn::create(0), ct::ScaleTo::create(0.3, 1.5f),
                                           ct::ScaleTo::create(0.3, 0.7f), ct::ScaleTo::create(0.3, 1.5f),
                                           ct::ScaleTo::create(0.3, 0.7f), ct::ScaleTo::create(0.3, 1.5f),
                                           ct::ScaleTo::create(0.3, 1.0f), ct::FadeOut::create(0)));
        gui_->secondsLeft += m.pendingTime;
        gui_->RemoveBlink();
        RunLog::instance().event("time").add("seconds", m.pendingTime);
        m.pendingTime = 0;
    }
}

void GameScene::restartWhenOutOfPlay() {
    if (!mouse_->outOfPlay) return;
    refreshGame();
    camera_.backToMouse();
}

void GameScene::dogBark() {
    if (!mouse_->dogBarkPending) return;
    forEachCat([](Cat& cat) { cat.stunByDog(); });
    mouse_->dogBarkPending = false;
}

// Every big cheese eaten: the door opens (it is walked through from the next frame).
bool GameScene::doorOpening() {
    if (rules_.doorShut(mouse_->cheeseCount)) {
        mouse_->exitOpen = false;
        return false;
    }
    if (!rules_.doorOpens(mouse_->cheeseCount, mouse_->exitOpen)) return false;
    rules_.freeze(true);
    holdAll(true);
    RunLog::instance().event("doorOpen");
    StartExitAnim();
    gui_->paused = true;
    mouse_->exitOpen = true;
    return true;
}

void GameScene::stepCharacters(float dt) {
    forEachCat([&](Cat& cat) {
        cat.update(dt, mouse_.get());
        placeIndicator(cat);
    });
    mouse_->update(dt, mouse_.get());
    if (rules_.countCatch(mouse_->isCaught)) RunLog::instance().event("death").add("cause", "cat");
}

// Every item against the mouse, then against every cat.
void GameScene::stepItems(float dt) {
    bool watching = tutorial_.watchingTube();
    const bool wasWatching = watching;
    for (Items* item : items_) {
        if (item->update(dt, mouseToucher(), map_.get(), watching)) killedBy(deathCause(item->kind));
        for (CatEffects& effects : catEffects_) {
            ItemToucher who = effects.cat().toucher();
            who.effects = &effects;
            if (item->update(dt, who, map_.get())) performDeath();
        }
    }
    if (wasWatching && !watching) {
        // The first green tube: play stops under the second hint.
        rules_.freeze(true);
        holdAll(true);
        tutorial_.tubeEntered();
    }
}

void GameScene::placeIndicator(Cat& cat) {
    if (!cat.sprite || !cat.calmIcon || !cat.chaseIcon) return;
    const ct::Size win = ct::Director::instance().winSize();
    ct::Vec2 p = screenPositionOf(cat.sprite.get());
    p.y += cat.sprite->contentSize().height * cat.sprite->scaleY() / 3;
    const bool off = p.x < 0 || p.x > win.width || p.y < 0 || p.y > win.height;
    if (!off) {
        cat.calmIcon->setVisible(false);
        cat.chaseIcon->setVisible(false);
        return;
    }
    if (p.x < 0) p.x = kIndicatorInset;
    if (p.x > win.width) p.x = win.width - kIndicatorInset;
    if (p.y < 0) p.y = kIndicatorInset;
    if (p.y > win.height) p.y = win.height - kIndicatorInset;
    ct::Sprite* shown = cat.chasing ? cat.chaseIcon.get() : cat.calmIcon.get();
    ct::Sprite* other = cat.chasing ? cat.calmIcon.get() : cat.chaseIcon.get();
    shown->setPosition(p);
    shown->setVisible(true);
    other->setVisible(false);
}

ct::Vec2 GameScene::screenPositionOf(const ct::Node* node) const {
    if (!node) return {};
    const ct::Node* parent = node->parent();
    return parent ? parent->convertToWorldSpace(node->position()) : node->position();
}

ItemToucher GameScene::mouseToucher() {
    ItemToucher who = mouse_->toucher();
    who.effects = mouseEffects_.get();
    return who;
}

// ---- Defeat and restart ----------------------------------------------------------------------

void GameScene::killedBy(const char* cause) {
    if (mouse_->dying) return;
    rules_.countDeath();
    RunLog::instance().event("death").add("cause", cause);
    performDeath();
}

void GameScene::performDeath() {
    if (mouse_->dying) return;
    camera_.backToMouse();
    mouse_->StopRoute();
    forEachCat([](Cat& cat) { cat.mouseIsDeath(); });
    mouse_->mouseIsDeath();
}

void GameScene::refreshGame() {
    if (Progress::soundOn()) {
        ct::Audio::instance().stopBackgroundMusic();
        ct::Audio::instance().playBackgroundMusic(music(world_), true);
    }
    if (door_) {
        door_->showingMain = false;
        door_->SwitchSprite();
    }
    gui_->refresh();
    gui_->StartTimer();
    const float tile = float(map_->tileSize);
    std::size_t black = 0, robot = 0;
    for (auto& cat : cats_) {
        if (black < map_->blackCatStarts.size() && map_->blackCatStarts[black]) {
            cat->restart(map_->blackCatStarts[black]->tile);
        }
        ++black;
    }
    for (auto& cat : secondCats_) {
        if (robot < map_->robotCatStarts.size() && map_->robotCatStarts[robot]) {
            cat->restart(map_->robotCatStarts[robot]->tile);
        }
        ++robot;
    }
    if (heroCat_ && map_->heroCatStart) heroCat_->restart(map_->heroCatStart->tile);
    mouse_->refresh();
    mouse_->getMainActor()->setPosition(map_->mouseStart->tile * tile);
    for (Items* item : items_) item->refresh();
    rules_.restarted();
    RunLog::instance().event("restart");
}

// ---- The door, the end, the way out ----------------------------------------------------------

void GameScene::StartExitAnim() {
    camera_.showDoor(door_->getPosition());
    if (Progress::soundOn()) ct::Audio::instance().playEffect("open.wav");
    door_->SwitchSprite();
    ct::Sprite* glow = door_->glowSprite.get();
    if (!glow) {
        StopExitAnim();
        return;
    }
    glow->setVisible(true);
    glow->stopAllActions();
    glow->runAction(ct::sequence(
        ct::FadeIn::create(0), ct::ScaleTo::create(0, 0.8f), ct::DelayTime::create(0.5),
        ct::spawn(ct::RotateBy::create(2.5, 1800), ct::ScaleTo::create(2.5, 1.4f), ct::FadeOut::create(2.5)),
        ct::CallFunc::create([this] { StopExitAnim(); })));
}

void GameScene::StopExitAnim() {
    camera_.stopLayer();
    rules_.freeze(false);
    if (door_ && door_->glowSprite) door_->glowSprite->setVisible(false);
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
    const int earned = rules_.stars(mouse_->crumbCount);
    Progress::recordWin(world_, level_, earned, gui_->score);
    RunLog::instance().event("won").add("stars", earned).add("score", gui_->score);
    if (RunLog::Level* entry = RunLog::instance().level(record_)) {
        entry->won = true;
        entry->stars = earned;
    }
    endPanel_.StartEndAnim(*this, gui_->secondsElapsed, earned, [this] { Exit(); });
}

void GameScene::Exit() {
    if (exiting_) return;
    exiting_ = true;
    ct::SpriteFrameCache::instance().addSpriteFramesWithFile("kqMenu.plist", "kqMenu.png");
    ct::SpriteFrameCache::instance().addSpriteFramesWithFile("levSelect.plist", "levSelect.png");
    // Until the menu exists the level starts again.
    ct::RefPtr<ct::Scene> next = SceneFlow::make(SceneFlow::menu);
    if (!next) next = SceneFlow::make(SceneFlow::level);
    if (!next) {
        ct::logf("VELL level %s: there is no scene to leave for", levelName_.c_str());
        exiting_ = false;
        return;
    }
    ct::Director::instance().replaceScene(next);
}

void GameScene::visibleSizeChanged(ct::Size before, ct::Size now) {
    ct::Layer::visibleSizeChanged(before, now);
    const float dx = now.width - before.width;
    if (gui_) gui_->followWidth(now.width);
    endPanel_.widthChanged(dx);
    // A room that fits stays centred; a followed view keeps itself within the room.
    camera_.widthChanged(dx);
    // The start spotlight's shade is cut to the screen: made again at the next frame.
    if (shadingActive_) shadowPending_ = true;
}

// ---- The start spotlight ---------------------------------------------------------------------

void GameScene::CreateShadow(ct::Vec2 p) {
    // The spot a little up and to the right of the mouse's position, over its body.
    shadeLayer_->spotAt(p + ct::Vec2{20, 25});
}

void GameScene::CloseShading() {
    if (!shadingActive_) return;
    shadeLayer_->setVisible(false);
    shadingActive_ = false;
    gui_->StartTimer();
    gui_->pauseButtonMenu->setEnabled(true);
}

// ---- Input -----------------------------------------------------------------------------------

ct::Vec2 GameScene::roomPoint(ct::Vec2 screen) const {
    // Relative to the mouse, then into the room.
    return mouse_->getMainActor()->convertToNodeSpace(screen) + mouse_->getPosition();
}

bool GameScene::touchesIgnored() const {
    return pause_.paused() || tutorial_.shown() || mouse_->dying || mouse_->outOfPlay;
}

bool GameScene::onTouchBegan(const ct::Touch& touch) {
    if (endPanel_.skipAllowed()) {
        Exit();
        return true;
    }
    if (touchesIgnored()) return true;
    wasInTube_ = mouse_->inTube;
    camera_.touchBegan();
    const ct::Vec2 room = roomPoint(touch.location);
    const float distance = Items::getDistance(room, mouse_->getPosition());
    if (!mouse_->inTube && distance <= kDrawReach) {
        panning_ = false;
        if (distance < kDrawReach) {
            if (shadingActive_) CloseShading();
            camera_.drawBegins();
            drawing_ = true;
            mouse_->TouchedStart(room, mouse_->getPosition());
        }
        return true;
    }
    panning_ = true;
    camera_.panBegins(touch.location);
    return true;
}

void GameScene::onTouchMoved(const ct::Touch& touch) {
    if (touchesIgnored()) return;
    if (panning_) {
        camera_.panMoves(touch.location);
    } else if (drawing_) {
        mouse_->TouchedMove(roomPoint(touch.location));
    }
}

void GameScene::onTouchEnded(const ct::Touch& touch) {
    if (touchesIgnored()) return;
    const ct::Vec2 room = roomPoint(touch.location);
    if (panning_ && wasInTube_) {
        const ItemToucher who = mouseToucher();
        for (Items* item : items_) {
            if (item->TouchedEnd(room, who, map_.get())) camera_.backToMouse();
        }
    } else if (drawing_) {
        mouse_->TouchedEnd(room);
        camera_.afterStroke();
    }
    drawing_ = false;
}

void GameScene::onKeyReleased(ct::KeyCode key) {
    const bool back = key == ct::KeyCode::Back;
    ct::tracef("VELL %d ", back ? kBackKeyCode : 100 + int(key));
    if (back && gui_) pause_.onBackKey(*gui_);
}

bool GameScene::pauseButtonReady() const {
    return gui_ && PauseFlow::buttonReady(*gui_);
}

void GameScene::pauseFromBackground() {
    if (gui_) pause_.fromBackground(*gui_);
}

// ---- Replays and the run's log ---------------------------------------------------------------

bool GameScene::roomToScreen(ct::Vec2 room, ct::Vec2& screen) const {
    if (!gameLayer_) return false;
    screen = gameLayer_->convertToWorldSpace(room);
    return true;
}

float GameScene::cellSize() const {
    return map_ ? float(map_->tileSize) : 0.0f;
}

ct::MenuItem* GameScene::replayButton(std::string_view name) const {
    if (name == "hint") return tutorial_.closeButton();
    if (name == "hint2") return tutorial_.closeButton2();
    return gui_ ? gui_->button(name) : nullptr;
}

void GameScene::updateRecord() {
    RunLog::Level* entry = RunLog::instance().level(record_);
    if (!entry) return;
    entry->score = gui_->score;
    entry->secondsElapsed = gui_->secondsElapsed;
    entry->bigCheese[0] = mouse_->cheeseCount;
    entry->bigCheese[1] = rules_.bigCheeseTotal();
    entry->smallCheese[0] = mouse_->crumbCount;
    entry->smallCheese[1] = rules_.smallCheeseTotal();
    entry->deaths = rules_.deaths();
}
