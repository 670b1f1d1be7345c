#include "Classes/play/GameScene.h"

#include <algorithm>
#include <cmath>

#include "Classes/characters/DebugOverlay.h"
#include "Classes/level/GameConstants.h"
#include "Classes/level/RoomBaker.h"
#include "Classes/level/Utils.h"
#include "Classes/play/RunLog.h"
#include "Classes/play/SceneFlow.h"
#include "Classes/progress/Progress.h"
#include "Classes/text/LocalizedString.h"
#include "engine/actions/Action.h"
#include "engine/app/Director.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/SpriteFrameCache.h"

namespace {

constexpr ct::Vec2 kParked{-500, -500};
constexpr int kBackKeyCode = 6;  // the device's back key, as the log has always named it
constexpr float kIndicatorInset = 50;

const char* music(int world) {
    return world == game::kTutorialWorld ? "tut_world1.mp3" : "world2_3.mp3";
}

const char* tubeColour(int kind) {
    switch (kind) {
        case Items::kGreenTube:
            return "green";
        case Items::kBlueTube:
            return "blue";
        case Items::kRedTube:
            return "red";
        case Items::kYellowTube:
            return "yellow";
        default:
            return "";
    }
}

const char* pickupName(int kind) {
    switch (kind) {
        case Items::kClock:
            return "clock";
        case Items::kPepper:
            return "pepper";
        case Items::kHeart:
            return "heart";
        case Items::kCake:
            return "cake";
        case Items::kDog:
            return "dog";
        case Items::kHat:
            return "hat";
        default:
            return "";
    }
}

const char* deathCause(int kind) {
    switch (kind) {
        case Items::kSnapTrap:
            return "trap";
        case Items::kSpikesRising:
        case Items::kSpikesSinking:
            return "spikes";
        case Items::kHole:
            return "hole";
        default:
            return "item";
    }
}

}  // namespace

// ---- Items and the characters --------------------------------------------------------------

bool GameScene::MouseEffects::immortal() const {
    return scene_.mouse->immortal;
}
bool GameScene::MouseEffects::inTube() const {
    return scene_.mouse->inTube;
}
bool GameScene::MouseEffects::inTubeOf(int tubeKind) const {
    const Mouse& m = *scene_.mouse;
    switch (tubeKind) {
        case Items::kGreenTube:
            return m.inGreenTube;
        case Items::kBlueTube:
            return m.inBlueTube;
        case Items::kRedTube:
            return m.inRedTube;
        case Items::kYellowTube:
            return m.inYellowTube;
        default:
            return false;
    }
}
bool GameScene::MouseEffects::hidden() const {
    return scene_.mouse->hidden;
}
bool GameScene::MouseEffects::touchJustEnded() const {
    return scene_.mouse->touchJustEnded;
}
bool GameScene::MouseEffects::sliding() const {
    return scene_.mouse->sliding;
}
bool GameScene::MouseEffects::exitOpen() const {
    return scene_.mouse->exitOpen;
}
void GameScene::MouseEffects::eatCheese() {
    ++scene_.mouse->crumbCount;
    scene_.mouse->pendingScore += Mouse::kCheeseScore;
    RunLog::instance().event("cheese").add("count", scene_.mouse->crumbCount);
}
void GameScene::MouseEffects::eatBigCheese(ct::Sprite* picked) {
    ++scene_.mouse->cheeseCount;
    scene_.mouse->pendingScore += Mouse::kBigCheeseScore;
    scene_.mouse->pickedSprite = picked;
    RunLog::instance().event("bigCheese").add("count", scene_.mouse->cheeseCount);
}
void GameScene::MouseEffects::addTime(int seconds, ct::Sprite* picked) {
    scene_.mouse->pendingTime += seconds;
    scene_.mouse->pickedSprite = picked;
}
void GameScene::MouseEffects::becomeFaster() {
    scene_.mouse->becomeFaster();
}
void GameScene::MouseEffects::becomeImmortal() {
    scene_.mouse->becomeImmortal();
}
void GameScene::MouseEffects::addScore(int points) {
    scene_.mouse->pendingScore += points;
}
void GameScene::MouseEffects::dogBark() {
    scene_.mouse->dogBarkPending = true;
}
void GameScene::MouseEffects::pickedUp(int kind) {
    RunLog::instance().event("pickup").add("item", pickupName(kind));
}
void GameScene::MouseEffects::enterTube(int tubeKind) {
    Mouse& m = *scene_.mouse;
    if (tubeKind == Items::kGreenTube) m.inGreenTube = true;
    if (tubeKind == Items::kBlueTube) m.inBlueTube = true;
    if (tubeKind == Items::kRedTube) m.inRedTube = true;
    if (tubeKind == Items::kYellowTube) m.inYellowTube = true;
    m.TubeHim();
    RunLog::instance().event("tubeIn").add("colour", tubeColour(tubeKind));
}
void GameScene::MouseEffects::exitTube(int column, int row) {
    scene_.mouse->exitTube(column, row);
    RunLog::instance().event("tubeOut").add("column", column).add("row", row);
}
void GameScene::MouseEffects::hideIn(int itemId, ct::Vec2 at) {
    Mouse& m = *scene_.mouse;
    m.sliding = false;
    m.hidingItem = itemId;
    m.HideHim();
    m.getMainActor()->setPosition(at);
    RunLog::instance().event("hide").add("item", itemId);
}
void GameScene::MouseEffects::slide() {
    scene_.mouse->isInOil();
}
void GameScene::MouseEffects::reachExit() {
    scene_.mouse->reachedExit = true;
}

bool GameScene::CatEffects::stunPosition(ct::Vec2& at) const {
    if (!cat_->stunPosition) return false;
    at = *cat_->stunPosition;
    return true;
}

void GameScene::LoggedWalker::AddWayPoint(ct::Vec2 point, ct::Node* layer, bool endsAtItem) {
    RunLog::instance().event("waypoint").add("x", point.x).add("y", point.y).add("ends", endsAtItem);
    mouse_->AddWayPoint(point, layer, endsAtItem);
}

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

GameScene::~GameScene() {
    // Characters before the map they walk on; the nodes go with the scene graph.
    heroCat.reset();
    cats.clear();
    secondCats.clear();
    mouse.reset();
}

bool GameScene::init() {
    if (!Layer::init()) return false;
    ct::KeyListener keys;
    keys.onKeyReleased = [this](ct::KeyCode key) { onKeyReleased(key); };
    ct::Director::instance().eventDispatcher().addKeyListener(this, std::move(keys));
    font_ = Utils::sharedUtils()->getCustomFont();
    ct::Audio::instance().setEffectsVolume(3.0f);
    skipAllowed = panning = frozen = levelWon = drawing = paused = false;
    bigCheeseTotal = 0;
    const ct::Size win = ct::Director::instance().winSize();
    Progress::setFromHelp(false);
    addChild(ct::ColorLayer::create({13, 115, 174, 255}, win.width, win.height));
    ct::SpriteFrameCache::instance().addSpriteFramesWithFile(Items::kSheet, Items::kSheetPicture);
    level_ = Progress::level();
    world_ = Progress::world();
    soundOn = false;
    tutorialShown = world_ == game::kTutorialWorld;
    if (Progress::soundOn()) {
        soundOn = true;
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
    const ct::Size win = ct::Director::instance().winSize();
    // The map first: the room file is checked against its grid.
    map = std::make_unique<TiledMap>();
    if (!map->createExampleMap(levelName_)) {
        ct::logf("VELL level %s does not start: its map could not be read", levelName_.c_str());
        return false;
    }
    auto baked = RoomBaker::bake(levelName_, {pngPos, kPictureCount},
                                 RoomGrid{map->width, map->height, map->tileSize});
    if (!baked) {
        ct::logf("VELL level %s does not start: its room could not be baked", levelName_.c_str());
        return false;
    }
    roomSprite = baked->sprite;
    gameLayer = ct::Node::create();
    addChild(gameLayer);
    gameLayer->addChild(roomSprite);

    ct::TouchListener touches;
    touches.onTouchBegan = [this](const ct::Touch& t) { return onTouchBegan(t); };
    touches.onTouchMoved = [this](const ct::Touch& t) { onTouchMoved(t); };
    touches.onTouchEnded = [this](const ct::Touch& t) { onTouchEnded(t); };
    ct::Director::instance().eventDispatcher().addTouchListener(this, std::move(touches));

    if (!map->door || !map->mouseStart || map->tileSize <= 0) {
        ct::logf("VELL level %s does not start: its map has no %s", levelName_.c_str(),
                 !map->door         ? "door"
                 : !map->mouseStart ? "mouse start"
                                    : "tile size");
        return false;
    }
    const int tile = map->tileSize;
    halfTile_ = tile / 2;  // a whole number, as rooms are placed
    const float h = float(halfTile_);
    roomSprite->setPosition(-h, -h);

    LevelItems made = Items::createForLevel(*map, gameLayer.get());
    ownedItems_ = std::move(made.items);
    door = made.door;
    bigCheeseTotal = made.bigCheeseTotal;
    smallCheeseTotal_ = int(map->cheeses.size());
    items.clear();
    for (const auto& item : ownedItems_) {
        items.push_back(item.get());
        if (world_ == game::kTutorialWorld && level_ == 2 && item->kind == Items::kGreenTube) {
            tutorialTubes.push_back(item.get());
        }
    }

    cats.clear();
    secondCats.clear();
    for (const AstarNode* cell : map->blackCatStarts) {
        if (cell) makeCat(cats, nullptr, Cat::kBlack, *cell);
    }
    for (const AstarNode* cell : map->robotCatStarts) {
        if (cell) makeCat(secondCats, nullptr, Cat::kRobot, *cell);
    }
    if (map->heroCatStart) makeCat(cats, &heroCat, Cat::kHero, *map->heroCatStart);
    // The item tests meet the hero cat first, then the black cats, then the robots.
    allCats_.clear();
    catEffects_.clear();
    auto addEffects = [this](Cat* cat) {
        catEffects_.push_back(std::make_unique<CatEffects>(cat));
        allCats_.emplace_back(cat, catEffects_.back().get());
    };
    if (heroCat) addEffects(heroCat.get());
    for (auto& cat : cats) addEffects(cat.get());
    for (auto& cat : secondCats) addEffects(cat.get());

    mouse = std::make_unique<Mouse>(map.get(), gameLayer.get());
    mouse->setCurrentMap(map.get());
    gameLayer->addChild(mouse->getMainActor());
    mouse->getMainActor()->setPosition(map->mouseStart->tile * float(tile));

    // For people who make levels: cones, paths, the waypoint graph and contact circles (F3).
    {
        std::vector<const Cat*> all;
        forEachCat([&](Cat& cat) { all.push_back(&cat); });
        std::vector<const Items*> shownItems(items.begin(), items.end());
        ct::RefPtr<DebugOverlay> overlay =
            DebugOverlay::create(*map, std::move(all), mouse.get(), std::move(shownItems));
        if (overlay) {
            gameLayer->addChild(overlay, DebugOverlay::kZOrder, DebugOverlay::kTag);
            overlay->setShown(DebugOverlay::shownAtStart);
        }
    }

    followWidth = roomSprite->contentSize().width - h;
    followHeight = roomSprite->contentSize().height - h;
    const ct::Size room = roomSprite->contentSize();
    if (room.width <= win.width && room.height <= win.height) {
        cameraFixed = true;
        // Centred: the room's own corner lies half a tile left of and below the layer.
        gameLayer->setPosition(win.width / 2 - room.width / 2 + h, win.height / 2 - room.height / 2 + h);
    } else {
        cameraFixed = false;
        cameraTarget = ct::Node::create();
        cameraTarget->setPosition(mouse->getPosition());
        gameLayer->addChild(cameraTarget);
        gameLayer->runAction(
            ct::Follow::create(mouse->getMainActor(), ct::Rect(-h, -h, followWidth, followHeight)));
        followsMouseNode_ = true;
    }

    timeFlyer = Utils::sharedUtils()->createWithTTF("+ 1.00", font_, 28);
    timeFlyer->setPosition(kParked);
    addChild(timeFlyer);
    scheduleUpdate();
    walker_ = std::make_unique<LoggedWalker>(mouse.get());
    mouse->drawnPath->actor = walker_.get();
    mouse->drawnPath->setItems(items);
    cheeseFlyer = ct::Sprite::createWithSpriteFrameName("Cheese_Take.png");
    cheeseFlyer->setPosition(kParked);
    addChild(cheeseFlyer);

    // The start spotlight's shade lies over the room and under the HUD, which stays bright.
    shadeLayer = StartShade::create();
    addChild(shadeLayer);
    gui = std::make_unique<Gui>();
    gui->soundOn = soundOn;
    gui->musicStarted = soundOn;
    gui->exitHandler = [this] { Exit(); };
    const int seconds = world_ == game::kTutorialWorld ? kSecondsWorld1
                        : world_ == 3                  ? kSecondsWorld3
                                                       : kSecondsOther;
    gui->init(this, bigCheeseTotal, seconds);

    buildOverlays();
    return true;
}

void GameScene::makeCat(std::vector<std::unique_ptr<Cat>>& into, std::unique_ptr<Cat>* single, int kind,
                        const AstarNode& cell) {
    std::unique_ptr<Cat> cat = Cat::create(kind, *map, gameLayer.get(), cell.tile);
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

template <class F>
void GameScene::forEachCat(F&& f) {
    for (auto& cat : cats) f(*cat);
    for (auto& cat : secondCats) f(*cat);
    if (heroCat) f(*heroCat);
}

// ---- The loop --------------------------------------------------------------------------------

void GameScene::pauseAll() {
    mouse->Pause();
    forEachCat([](Cat& cat) { cat.Pause(); });
    for (Items* item : items) {
        if (item->sprite) item->sprite->pause();
    }
}

void GameScene::resumeAll() {
    mouse->Resume();
    forEachCat([](Cat& cat) { cat.Resume(); });
    for (Items* item : items) {
        if (item->sprite) item->sprite->resume();
    }
}

ct::Vec2 GameScene::screenPositionOf(const ct::Node* node) const {
    if (!node) return {};
    const ct::Node* parent = node->parent();
    return parent ? parent->convertToWorldSpace(node->position()) : node->position();
}

ItemToucher GameScene::mouseToucher() {
    ItemToucher who = mouse->toucher();
    who.effects = &mouseEffects_;
    return who;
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

void GameScene::update(float dt) {
    // 1-2. The start spotlight, the tutorial hint.
    if (shadowPending) {
        CreateShadow(screenPositionOf(mouse->sprite.get()));
        shadingActive = true;
        shadowPending = false;
    }
    if (tutorialShown || shadingActive) return;

    // 3. Drawing order: the room, the dots, the flat floor, then by depth.
    for (const auto& child : gameLayer->children()) {
        int z;
        if (child.get() == roomSprite.get()) {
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
    if (levelWon || frozen) return;

    // 5. A new route begins: the items forget the old one.
    if (mouse->clearPathMarks) {
        mouse->clearPathMarks = false;
        for (Items* item : items) item->touchedByPath = false;
    }

    // 6. The open door reached.
    if (mouse->reachedExit) {
        levelWon = true;
        mouse->getMainActor()->pause();
        mouse->sprite->runAction(ct::FadeOut::create(0.3));
        forEachCat([](Cat& cat) { cat.Pause(); });
        for (Items* item : items) {
            if (item->sprite) item->sprite->pause();
        }
        StartEndAnim();
        gui->paused = true;
        updateRecord();
        return;
    }

    // 7-8. The HUD's pause.
    if (paused) {
        if (gui->paused) return;
        paused = false;
        resumeAll();
    } else if (gui->paused) {
        paused = true;
        pauseAll();
        return;
    }

    // 9-12. What the mouse collected.
    const ct::Size win = ct::Director::instance().winSize();
    if (gui->cheeseShown != mouse->cheeseCount && mouse->pickedSprite) {
        cheeseFlyer->stopAllActions();
        cheeseFlyer->setPosition(screenPositionOf(mouse->pickedSprite));
        cheeseFlyer->runAction(ct::FadeIn::create(0));
        const float x = cheeseFlyer->contentSize().width * 0.25f * float(bigCheeseTotal / 2) + 50;
        cheeseFlyer->runAction(ct::MoveTo::create(1.0, {x, win.height - 40}));
        cheeseFlyer->runAction(ct::sequence(ct::DelayTime::create(0.7), ct::FadeOut::create(0.3)));
        mouse->pickedSprite = nullptr;
    }
    gui->refreshCheese(mouse->cheeseCount);
    if (mouse->pendingScore != 0) {
        gui->AddScore(mouse->pendingScore);
        mouse->pendingScore = 0;
    }
    if (mouse->pendingTime != 0) {
        if (mouse->pickedSprite) timeFlyer->setPosition(screenPositionOf(mouse->pickedSprite));
        timeFlyer->stopAllActions();
        timeFlyer->runAction(ct::sequence(ct::FadeIn::create(0), ct::ScaleTo::create(0.3, 1.5f),
                                          ct::ScaleTo::create(0.3, 0.7f), ct::ScaleTo::create(0.3, 1.5f),
                                          ct::ScaleTo::create(0.3, 0.7f), ct::ScaleTo::create(0.3, 1.5f),
                                          ct::ScaleTo::create(0.3, 1.0f), ct::FadeOut::create(0)));
        gui->secondsLeft += mouse->pendingTime;
        gui->RemoveBlink();
        RunLog::instance().event("time").add("seconds", mouse->pendingTime);
        mouse->pendingTime = 0;
    }

    // 13. Out of time: the run ends, even inside a tube.
    if (gui->secondsLeft < 1 && !mouse->dying) killedBy("time");

    // 14. The death sequence has ended: the level starts again.
    if (mouse->outOfPlay) {
        refreshGame();
        if (!cameraFixed) cameraBackToMouse();
    }

    // 15. The dog.
    if (mouse->dogBarkPending) {
        forEachCat([](Cat& cat) { cat.stunByDog(); });
        mouse->dogBarkPending = false;
    }

    // 16. Every big cheese eaten: the door opens (it is walked through from the next frame).
    if (mouse->cheeseCount == bigCheeseTotal) {
        if (!mouse->exitOpen) {
            frozen = true;
            pauseAll();
            RunLog::instance().event("doorOpen");
            StartExitAnim();
            gui->paused = true;
            mouse->exitOpen = true;
            return;
        }
    } else {
        mouse->exitOpen = false;
    }

    // 17. The characters, then every item against every character.
    forEachCat([&](Cat& cat) {
        cat.update(dt, mouse.get());
        placeIndicator(cat);
    });
    mouse->update(dt, mouse.get());
    if (mouse->isCaught && !wasCaught_) {
        wasCaught_ = true;
        ++deaths_;
        RunLog::instance().event("death").add("cause", "cat");
    }
    bool tutorialFlag = tutorialStep && world_ == game::kTutorialWorld && level_ == 2;
    const bool flagGiven = tutorialFlag;
    for (Items* item : items) {
        if (item->update(dt, mouseToucher(), map.get(), tutorialFlag)) killedBy(deathCause(item->kind));
        for (auto& [cat, effects] : allCats_) {
            ItemToucher who = cat->toucher();
            who.effects = effects;
            if (item->update(dt, who, map.get())) performDeath();
        }
    }
    if (flagGiven && !tutorialFlag) {
        // The first green tube of the tutorial's level 2: play stops under its second hint.
        tutorialStep = false;
        frozen = true;
        pauseAll();
        showSecondHint(tutorialArrow2.get());
    }
    updateRecord();
}

void GameScene::killedBy(const char* cause) {
    if (mouse->dying) return;
    ++deaths_;
    RunLog::instance().event("death").add("cause", cause);
    performDeath();
}

void GameScene::performDeath() {
    if (mouse->dying) return;
    if (!cameraFixed) cameraBackToMouse();
    mouse->StopRoute();
    forEachCat([](Cat& cat) { cat.mouseIsDeath(); });
    mouse->mouseIsDeath();
}

void GameScene::refreshGame() {
    if (Progress::soundOn()) {
        ct::Audio::instance().stopBackgroundMusic();
        ct::Audio::instance().playBackgroundMusic(music(world_), true);
    }
    if (door) {
        door->showingMain = false;
        door->SwitchSprite();
    }
    gui->refresh();
    gui->StartTimer();
    const float tile = float(map->tileSize);
    std::size_t black = 0, robot = 0;
    for (auto& cat : cats) {
        if (black < map->blackCatStarts.size() && map->blackCatStarts[black]) {
            cat->restart(map->blackCatStarts[black]->tile);
        }
        ++black;
    }
    for (auto& cat : secondCats) {
        if (robot < map->robotCatStarts.size() && map->robotCatStarts[robot]) {
            cat->restart(map->robotCatStarts[robot]->tile);
        }
        ++robot;
    }
    if (heroCat && map->heroCatStart) heroCat->restart(map->heroCatStart->tile);
    mouse->refresh();
    mouse->getMainActor()->setPosition(map->mouseStart->tile * tile);
    for (Items* item : items) item->refresh();
    wasCaught_ = false;
    RunLog::instance().event("restart");
}

// ---- The door, the end, the way out ----------------------------------------------------------

void GameScene::startFollow() {
    if (cameraFixed) return;
    const float h = float(halfTile_);
    gameLayer->runAction(ct::Follow::create(cameraTarget.get(), ct::Rect(-h, -h, followWidth, followHeight)));
    followsMouseNode_ = false;
}

// The nearest point to `target` that the camera can centre on: a drag past the room's edge
// then leaves no dead stretch to drag back through before the view moves again.
ct::Vec2 GameScene::withinView(ct::Vec2 target) const {
    const ct::Size visible = ct::Director::instance().winSize();
    const float h = float(halfTile_);
    auto clampAxis = [](float v, float low, float high) {
        return low > high ? (low + high) * 0.5f : std::clamp(v, low, high);
    };
    return {clampAxis(target.x, -h + visible.width / 2, -h + followWidth - visible.width / 2),
            clampAxis(target.y, -h + visible.height / 2, -h + followHeight - visible.height / 2)};
}

void GameScene::cameraBackToMouse() {
    if (cameraFixed) return;
    gameLayer->stopAllActions();
    startFollow();
    cameraTarget->stopAllActions();
    cameraTarget->runAction(ct::MoveTo::create(kCameraHop, mouse->getPosition()));
}

void GameScene::StartExitAnim() {
    if (!cameraFixed) {
        gameLayer->stopAllActions();
        startFollow();
        cameraTarget->stopAllActions();
        cameraTarget->runAction(ct::MoveTo::create(kCameraHop, door->getPosition()));
    }
    if (Progress::soundOn()) ct::Audio::instance().playEffect("open.wav");
    door->SwitchSprite();
    ct::Sprite* glow = door->glowSprite.get();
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
    gameLayer->stopAllActions();
    frozen = false;
    if (door && door->glowSprite) door->glowSprite->setVisible(false);
    if (world_ == game::kTutorialWorld && level_ == 0 && tutorialBalloon2) {
        // The level stays paused under the second hint until it is closed.
        showSecondHint(tutorialArrow.get());
        return;
    }
    gui->ResumeGame();
    paused = false;
    resumeAll();
    if (!cameraFixed) cameraBackToMouse();
}

int GameScene::starsFor(int eaten, int total) {
    if (eaten == total) return 3;  // also a level without small cheese
    return eaten > total / 2 ? 2 : 1;
}

std::string GameScene::endTime(int seconds) {
    const int minutes = seconds / 60, rest = seconds % 60;
    return std::to_string(minutes) + (rest < 10 ? ":0" : ":") + std::to_string(rest);
}

void GameScene::visibleSizeChanged(ct::Size before, ct::Size now) {
    ct::Layer::visibleSizeChanged(before, now);
    const float dx = now.width - before.width;
    if (gui) gui->followWidth(now.width);
    if (endPanel) endPanel->setPosition(endPanel->position() + ct::Vec2{dx / 2, 0});
    // A room that fits stays centred; a followed view keeps itself within the room.
    if (cameraFixed && gameLayer) gameLayer->setPosition(gameLayer->position() + ct::Vec2{dx / 2, 0});
    // The start spotlight's shade is cut to the screen: made again at the next frame.
    if (shadingActive) shadowPending = true;
}

void GameScene::StartEndAnim() {
    const ct::Size win = ct::Director::instance().winSize();
    endTimeLabel->setString(std::string(LocalizedString("0101")) + " " + endTime(gui->secondsElapsed));
    skipAllowed = false;
    if (Progress::soundOn()) {
        ct::Audio::instance().stopBackgroundMusic();
        ct::Audio::instance().playBackgroundMusic("win.mp3", false);
    }
    endPanel->setVisible(true);
    dimLayer->setVisible(true);
    endPanel->runAction(ct::MoveTo::create(0.5, {win.width / 2, win.height / 2}));

    // The stored stars rise only when beaten; the score is the latest win's.
    const int earned = starsFor(mouse->crumbCount, smallCheeseTotal_);
    Progress::recordWin(world_, level_, earned, gui->score);
    RunLog::instance().event("won").add("stars", earned).add("score", gui->score);
    if (RunLog::Level* entry = RunLog::instance().level(record_)) {
        entry->won = true;
        entry->stars = earned;
    }

    auto later = [this](double seconds, std::function<void()> call) {
        runAction(ct::sequence(ct::DelayTime::create(seconds), ct::CallFunc::create(std::move(call))));
    };
    static constexpr double kStarAt[] = {0.8, 1.5, 2.2};
    for (int slot = 0; slot < earned; ++slot) later(kStarAt[slot], [this, slot] { showStar(slot); });
    later(earned == 1 ? 2.1 : earned == 2 ? 2.8 : 3.5, [this] { canSkip(); });
    later(9, [this] { Exit(); });
}

void GameScene::showStar(int slot) {
    ct::Sprite* flash = starFlashes[std::size_t(slot)].get();
    ct::Sprite* star = stars[std::size_t(slot)].get();
    flash->runAction(ct::spawn(ct::FadeIn::create(0.3), ct::ScaleTo::create(0.3, 1.0f)));
    star->runAction(ct::sequence(ct::DelayTime::create(0.3), ct::FadeIn::create(0),
                                 ct::spawn(ct::RotateBy::create(0.5, 1800), ct::FadeOut::create(0.5))));
    const ct::Size win = ct::Director::instance().winSize();
    const ct::Size panel = endPanel->contentSize();
    for (const auto& bit : confetti) {
        bit->stopAllActions();
        bit->setPosition(panel.width / 2, panel.height / 2);
        bit->setOpacity(0);
        // A point of the screen, in the panel's own units.
        const ct::Vec2 to =
            endPanel->convertToNodeSpace({float(Actor::randomValueBetween(0, int(win.width))),
                                          float(Actor::randomValueBetween(0, int(win.height)))});
        bit->runAction(ct::sequence(ct::DelayTime::create(0.3), ct::FadeIn::create(0),
                                    ct::spawn(ct::MoveTo::create(0.5, to), ct::RotateBy::create(0.5, 3600),
                                              ct::FadeOut::create(0.5))));
    }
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

void GameScene::CloseTutorial() {
    runAction(ct::sequence(ct::DelayTime::create(kShadingSeconds),
                           ct::CallFunc::create([this] { CloseShading(); })));
    if (tutorialBalloon) tutorialBalloon->setVisible(false);
    // Level 0 points at the door again after the door show.
    if (tutorialArrow && level_ != 0) tutorialArrow->setVisible(false);
    tutorialShown = false;
    if (tutorialMenu) tutorialMenu->setEnabled(false);
}

void GameScene::showSecondHint(ct::Sprite* arrow) {
    if (!tutorialBalloon2) return;
    tutorialMenu2->setEnabled(true);
    tutorialBalloon2->setVisible(true);
    if (arrow) arrow->setVisible(true);
}

void GameScene::CloseTutorial2() {
    frozen = false;
    if (tutorialBalloon2) tutorialBalloon2->setVisible(false);
    if (tutorialArrow) tutorialArrow->setVisible(false);
    if (tutorialArrow2) tutorialArrow2->setVisible(false);
    if (tutorialMenu2) tutorialMenu2->setEnabled(false);
    gui->ResumeGame();
    paused = false;
    resumeAll();
    if (!cameraFixed) cameraBackToMouse();
}

ct::RefPtr<ct::Sprite> GameScene::makeBalloon(ct::Vec2 at, const std::string& textKey,
                                              ct::RefPtr<ct::Menu>& menu, ct::RefPtr<ct::MenuItem>& close,
                                              std::function<void()> onClose, ct::RefPtr<ct::Label>* textOut) {
    ct::RefPtr<ct::Sprite> balloon = ct::Sprite::createWithSpriteFrameName("Baloon.png");
    balloon->setPosition(at);
    const ct::Size panel = balloon->contentSize();
    ct::RefPtr<ct::Sprite> picture = ct::Sprite::createWithSpriteFrameName("Game_Key_NO.png");
    picture->setScale(0.5f);
    close = ct::MenuItem::create(picture.get(), [onClose = std::move(onClose)](ct::MenuItem*) { onClose(); });
    close->setPosition(50, panel.height);
    menu = ct::Menu::create({close.get()});
    menu->setPosition(0, 0);
    balloon->addChild(menu);
    if (!textKey.empty()) {
        ct::RefPtr<ct::Label> text = Utils::sharedUtils()->createWithTTF(
            LocalizedString(textKey), font_, 32, {panel.width - 100, panel.height - 30},
            ct::TextHAlignment::Center, ct::TextVAlignment::Center);
        text->setColor({0, 0, 0});
        text->setPosition(panel.width / 2, panel.height / 2);
        balloon->addChild(text);
        if (textOut) *textOut = text;
    }
    return balloon;
}

ct::RefPtr<ct::Sprite> GameScene::makeArrow(const char* picture, ct::Vec2 anchor, ct::Vec2 at) {
    ct::RefPtr<ct::Sprite> arrow = ct::Sprite::createWithSpriteFrameName(picture);
    arrow->setAnchorPoint(anchor);
    arrow->setPosition(at);
    return arrow;
}

void GameScene::buildOverlays() {
    const ct::Size win = ct::Director::instance().winSize();
    dimLayer = ct::ColorLayer::create({0, 0, 0, 128}, win.width, win.height);
    dimLayer->setVisible(false);
    addChild(dimLayer);

    // The end panel waits above the screen with its stars and confetti unseen.
    endPanel = ct::Sprite::createWithSpriteFrameName("Skin.png");
    endPanel->setPosition(win.width * 0.5f, win.height * 2);
    endPanel->setVisible(false);
    const ct::Size panel = endPanel->contentSize();
    ct::RefPtr<ct::Sprite> plate = ct::Sprite::createWithSpriteFrameName("Label.png");
    plate->setPosition(panel.width * 0.5f, panel.height - 50);
    endPanel->addChild(plate);
    ct::RefPtr<ct::Label> title = Utils::sharedUtils()->createWithTTF(LocalizedString("0100"), font_, 32);
    title->setColor({0, 0, 0});
    title->setPosition(plate->contentSize().width / 2, plate->contentSize().height / 2);
    plate->addChild(title);
    endTimeLabel = Utils::sharedUtils()->createWithTTF(LocalizedString("0101"), font_, 32);
    endTimeLabel->setColor({0, 0, 0});
    endTimeLabel->setPosition(plate->contentSize().width * 0.5f, 100);
    endPanel->addChild(endTimeLabel);
    confetti.clear();
    for (int i = 0; i < kConfettiCount; ++i) {
        ct::RefPtr<ct::Sprite> bit =
            ct::Sprite::createWithSpriteFrameName(i % 2 == 0 ? "Particle1.png" : "Particle2.png");
        bit->setPosition(panel.width / 2, panel.height / 2);
        bit->runAction(ct::FadeOut::create(0.1));
        endPanel->addChild(bit);
        confetti.push_back(bit);
    }
    for (std::size_t slot = 0; slot < 3; ++slot) {
        starFlashes[slot] = ct::Sprite::createWithSpriteFrameName("ImpactFX.png");
        starFlashes[slot]->setPosition(kStarPoints[slot]);
        starFlashes[slot]->runAction(ct::FadeOut::create(0.1));
        endPanel->addChild(starFlashes[slot]);
    }
    static constexpr const char* kStarPictures[] = {"Game_Star1.png", "Game_Star2.png", "Game_Star3.png"};
    for (std::size_t slot = 0; slot < 3; ++slot) {
        stars[slot] = ct::Sprite::createWithSpriteFrameName(kStarPictures[slot]);
        stars[slot]->setPosition(kStarPoints[slot]);
        stars[slot]->runAction(ct::FadeOut::create(0.1));
        stars[slot]->runAction(ct::ScaleTo::create(0.1, 1.4f));
        endPanel->addChild(stars[slot]);
    }
    addChild(endPanel);

    // The first hint balloon exists in every world; only world 1 shows it.
    const bool tutorial = world_ == game::kTutorialWorld;
    tutorialBalloon = makeBalloon(
        {win.width / 2, win.height / 2}, tutorial ? "020" + std::to_string(level_) : "", tutorialMenu,
        tutorialClose_, [this] { CloseTutorial(); }, &tutorialText_);
    addChild(tutorialBalloon, 3);

    shadowPending = true;
    gui->pauseButtonMenu->setEnabled(false);

    if (!tutorial) {
        runAction(ct::sequence(ct::DelayTime::create(kShadingSeconds),
                               ct::CallFunc::create([this] { CloseShading(); })));
        tutorialBalloon->setVisible(false);
        tutorialMenu->setEnabled(false);
        return;
    }
    tutorialStep = false;
    tutorialArrow2 = nullptr;
    const ct::Size balloon = tutorialBalloon->contentSize();
    auto pictures = [&](std::initializer_list<const char*> names, float scale) {
        const float offsets[] = {names.size() == 1 ? 0.0f : -60.0f, 60.0f};
        std::size_t i = 0;
        float picturesTop = 0;
        for (const char* name : names) {
            ct::RefPtr<ct::Sprite> picture = ct::Sprite::createWithSpriteFrameName(name);
            picture->setScale(scale);
            picture->setPosition(balloon.width * 0.5f + offsets[i++], 90);
            tutorialBalloon->addChild(picture);
            picturesTop = std::max(picturesTop, 90 + picture->contentSize().height * scale / 2);
        }
        // The text keeps to the band above the pictures, so a long hint never runs over them.
        if (tutorialText_) {
            const float bottom = picturesTop + 5, top = balloon.height - 15;
            tutorialText_->setDimensions({balloon.width - 100, top - bottom});
            tutorialText_->setPosition(balloon.width / 2, (bottom + top) / 2);
        }
    };
    auto second = [&](const char* key) {
        tutorialBalloon2 = makeBalloon({win.width * 0.5f + 100, win.height * 0.5f}, key, tutorialMenu2,
                                       tutorialClose2_, [this] { CloseTutorial2(); });
        tutorialBalloon2->setVisible(false);
        tutorialMenu2->setEnabled(false);
        addChild(tutorialBalloon2);
    };
    switch (level_) {
        case 0:
            pictures({"bigcheese.png"}, 1.3f);
            second("0210");
            if (door) {
                tutorialArrow =
                    makeArrow("arrowLt.png", {0, 0.5f}, screenPositionOf(door->node.get()) + ct::Vec2{16, 0});
                tutorialArrow->setVisible(false);
                addChild(tutorialArrow, 3);
            }
            break;
        case 1:
            pictures({"trap.png", "oil.png"}, 1.3f);
            break;
        case 2: {
            tutorialStep = true;
            second("0211");
            if (!tutorialTubes.empty()) {
                auto byHeight = [](const Items* a, const Items* b) { return a->position.y < b->position.y; };
                const Items* lowest = *std::min_element(tutorialTubes.begin(), tutorialTubes.end(), byHeight);
                const Items* highest =
                    *std::max_element(tutorialTubes.begin(), tutorialTubes.end(), byHeight);
                tutorialArrow2 = makeArrow("arrowLt.png", {0, 0.5f},
                                           screenPositionOf(lowest->node.get()) + ct::Vec2{16, 0});
                tutorialArrow2->setVisible(false);
                addChild(tutorialArrow2, 3);
                tutorialArrow = makeArrow("arrowUp.png", {0.5f, 1}, screenPositionOf(highest->node.get()));
                addChild(tutorialArrow);
            }
            tutorialBalloon->setPosition(win.width * 0.5f - 100, win.height * 0.5f);
            break;
        }
        case 3:
            pictures({"vase.png", "plant.png"}, 1.3f);
            break;
        case 4:
            pictures({"time.png"}, 1.3f);
            break;
        case 5:
            pictures({"R_Idle_04.png"}, 0.7f);
            break;
        case 7:
            pictures({"pepper.png"}, 1.3f);
            break;
        case 8:
            pictures({"B_Idle_04.png", "R_Idle_04.png"}, 0.7f);
            break;
        default:
            break;
    }
}

void GameScene::CreateShadow(ct::Vec2 p) {
    // The spot a little up and to the right of the mouse's position, over its body.
    shadeLayer->spotAt(p + ct::Vec2{20, 25});
}

void GameScene::CloseShading() {
    if (!shadingActive) return;
    shadeLayer->setVisible(false);
    shadingActive = false;
    gui->StartTimer();
    gui->pauseButtonMenu->setEnabled(true);
}

void GameScene::FollowMouse() {
    if (cameraFixed) return;
    cameraTarget->runAction(ct::sequence(ct::MoveTo::create(kCameraHop, mouse->getPosition()),
                                         ct::CallFunc::create([this] { FollowMouse(); })));
}

// ---- Input -----------------------------------------------------------------------------------

ct::Vec2 GameScene::roomPoint(ct::Vec2 screen) const {
    // Relative to the mouse, then into the room.
    return mouse->getMainActor()->convertToNodeSpace(screen) + mouse->getPosition();
}

bool GameScene::onTouchBegan(const ct::Touch& touch) {
    if (skipAllowed) {
        Exit();
        return true;
    }
    if (paused || tutorialShown || mouse->dying || mouse->outOfPlay) return true;
    wasInTube = mouse->inTube;
    gameLayer->stopAllActions();
    const ct::Vec2 room = roomPoint(touch.location);
    const float distance = Items::getDistance(room, mouse->getPosition());
    if (!mouse->inTube && distance <= kDrawReach) {
        panning = false;
        if (distance < kDrawReach) {
            if (shadingActive) CloseShading();
            if (!cameraFixed) cameraTarget->stopAllActions();
            drawing = true;
            mouse->TouchedStart(room, mouse->getPosition());
        }
        return true;
    }
    panning = true;
    if (!cameraFixed) {
        cameraTarget->stopAllActions();
        panTouch = touch.location;
        // The camera keeps the target centred; a drag moves the target.
        if (followsMouseNode_) cameraTarget->setPosition(mouse->getPosition());
        cameraTarget->setPosition(withinView(cameraTarget->position()));
        startFollow();
    }
    return true;
}

void GameScene::onTouchMoved(const ct::Touch& touch) {
    if (paused || tutorialShown || mouse->dying || mouse->outOfPlay) return;
    if (panning) {
        if (!cameraFixed) {
            cameraTarget->setPosition(withinView(cameraTarget->position() + (panTouch - touch.location)));
            panTouch = touch.location;
        }
    } else if (drawing) {
        mouse->TouchedMove(roomPoint(touch.location));
    }
}

void GameScene::onTouchEnded(const ct::Touch& touch) {
    if (paused || tutorialShown || mouse->dying || mouse->outOfPlay) return;
    const ct::Vec2 room = roomPoint(touch.location);
    if (panning && wasInTube) {
        const ItemToucher who = mouseToucher();
        for (Items* item : items) {
            if (item->TouchedEnd(room, who, map.get()) && !cameraFixed) {
                cameraTarget->stopAllActions();
                cameraBackToMouse();
            }
        }
    } else if (drawing) {
        mouse->TouchedEnd(room);
        if (!cameraFixed) {
            cameraTarget->stopAllActions();
            gameLayer->stopAllActions();
            startFollow();
            cameraTarget->runAction(ct::sequence(ct::MoveTo::create(kCameraHop, mouse->getPosition()),
                                                 ct::CallFunc::create([this] { FollowMouse(); })));
        }
    }
    drawing = false;
}

void GameScene::onKeyReleased(ct::KeyCode key) {
    const bool back = key == ct::KeyCode::Back;
    ct::tracef("VELL %d ", back ? kBackKeyCode : 100 + int(key));
    if (!back || !gui) return;
    ct::Menu* pauseButton = gui->pauseButtonMenu.get();
    if (!pauseButton->isEnabled()) ct::traceLine("VELL not enable ");
    if (pauseButton->isEnabled() && pauseButton->isVisible()) {
        ct::traceLine("VELL pause ");
        gui->Pause();
    } else if (gui->pauseMenu->isEnabled() && gui->pauseMenu->isVisible() && !gui->exitMenu->isEnabled()) {
        // The exit balloon is parked above the screen rather than hidden: the question is
        // open while its buttons are enabled.
        ct::traceLine("VELL resume ");
        gui->ResumeGame();
    }
}

bool GameScene::pauseButtonReady() const {
    const ct::Menu* menu = gui ? gui->pauseButtonMenu.get() : nullptr;
    return menu && menu->isEnabled() && menu->isVisible();
}

void GameScene::pauseFromBackground() {
    if (gui) gui->Pause();
}

// ---- Replays ---------------------------------------------------------------------------------

bool GameScene::roomToScreen(ct::Vec2 room, ct::Vec2& screen) const {
    if (!gameLayer) return false;
    screen = gameLayer->convertToWorldSpace(room);
    return true;
}

float GameScene::cellSize() const {
    return map ? float(map->tileSize) : 0.0f;
}

ct::MenuItem* GameScene::replayButton(std::string_view name) const {
    if (name == "hint") return tutorialClose_.get();
    if (name == "hint2") return tutorialClose2_.get();
    return gui ? gui->button(name) : nullptr;
}

void GameScene::updateRecord() {
    RunLog::Level* entry = RunLog::instance().level(record_);
    if (!entry) return;
    entry->score = gui->score;
    entry->secondsElapsed = gui->secondsElapsed;
    entry->bigCheese[0] = mouse->cheeseCount;
    entry->bigCheese[1] = bigCheeseTotal;
    entry->smallCheese[0] = mouse->crumbCount;
    entry->smallCheese[1] = smallCheeseTotal_;
    entry->deaths = deaths_;
}
