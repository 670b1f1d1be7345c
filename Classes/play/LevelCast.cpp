/*
 * Makes a level's characters and items from its map, then holds, stops or restarts them together.
 * readMap comes first, because populate takes the start cells and items from the map it loaded;
 * the later calls use the mouse that populate makes, without a null check. Items and cats are
 * owned here, while the drawn path, the debug overlay and the effects are handed pointers or
 * references to them, so restart resets the same objects instead of making new ones.
 */
#include "Classes/play/LevelCast.h"

#include "Classes/characters/DebugOverlay.h"
#include "engine/actions/Action.h"
#include "engine/core/Log.h"

bool LevelCast::readMap(const std::string& levelName) {
    map_ = std::make_unique<TiledMap>();
    if (map_->createExampleMap(levelName)) return true;
    ct::logf("VELL level %s does not start: its map could not be read", levelName.c_str());
    return false;
}

void LevelCast::populate(ct::Node& gameLayer, ct::Node& scene) {
    LevelItems made = Items::createForLevel(*map_, &gameLayer);
    ownedItems_ = std::move(made.items);
    door_ = made.door;
    bigCheeseTotal_ = made.bigCheeseTotal;
    for (const auto& item : ownedItems_) items_.push_back(item.get());

    for (const AstarNode* cell : map_->blackCatStarts) {
        if (cell) makeCat(cats_, nullptr, Cat::kBlack, *cell, gameLayer, scene);
    }
    for (const AstarNode* cell : map_->robotCatStarts) {
        if (cell) makeCat(secondCats_, nullptr, Cat::kRobot, *cell, gameLayer, scene);
    }
    // The hero cat goes into heroCat_, since a non-null second argument takes precedence over the
    // list; cats_ gets nothing from this call.
    if (map_->heroCatStart) makeCat(cats_, &heroCat_, Cat::kHero, *map_->heroCatStart, gameLayer, scene);
    // The item tests meet the hero cat first, then the black cats, then the robots.
    if (heroCat_) catEffects_.emplace_back(*heroCat_);
    // The effects are made after the cats. The vectors may move their unique_ptrs as they grow,
    // but each Cat stays at its heap address.
    for (auto& cat : cats_) catEffects_.emplace_back(*cat);
    for (auto& cat : secondCats_) catEffects_.emplace_back(*cat);

    mouse_ = std::make_unique<Mouse>(map_.get(), &gameLayer);
    mouse_->setCurrentMap(map_.get());
    gameLayer.addChild(mouse_->getMainActor());
    // Cell coordinates become room units: with 64-unit tiles, cell (3, 5) puts the mouse at (192,
    // 320).
    mouse_->getMainActor()->setPosition(map_->mouseStart->tile * float(map_->tileSize));
    mouseEffects_ = std::make_unique<MouseEffects>(*mouse_);
    walker_ = std::make_unique<LoggedWalker>(*mouse_);
    // The path is given a bare pointer; walker_ keeps the ownership.
    mouse_->drawnPath->actor = walker_.get();
    mouse_->drawnPath->setItems(items_);
    // The overlay takes lists of pointers as they stand now, so it comes last, once the items,
    // cats and mouse exist.
    addDebugOverlay(gameLayer);
}

void LevelCast::makeCat(std::vector<std::unique_ptr<Cat>>& into, std::unique_ptr<Cat>* single, int kind,
                        const AstarNode& cell, ct::Node& gameLayer, ct::Node& scene) {
    std::unique_ptr<Cat> cat = Cat::create(kind, *map_, &gameLayer, cell.tile);
    if (!cat) return;
    for (ct::Sprite* icon : {cat->calmIcon.get(), cat->chaseIcon.get()}) {
        if (!icon) continue;
        icon->setAnchorPoint({0, 0.5f});
        icon->setVisible(false);
        scene.addChild(icon);
    }
    if (single) {
        *single = std::move(cat);
    } else {
        into.push_back(std::move(cat));
    }
}

// For people who make levels: cones, paths, the waypoint graph and contact circles (F3).
void LevelCast::addDebugOverlay(ct::Node& gameLayer) {
    std::vector<const Cat*> all;
    forEachCat([&](Cat& cat) { all.push_back(&cat); });
    std::vector<const Items*> shownItems(items_.begin(), items_.end());
    ct::RefPtr<DebugOverlay> overlay =
        DebugOverlay::create(*map_, std::move(all), mouse_.get(), std::move(shownItems));
    if (!overlay) return;
    gameLayer.addChild(overlay, DebugOverlay::kZOrder, DebugOverlay::kTag);
    overlay->setShown(DebugOverlay::shownAtStart);
}

void LevelCast::hold(bool on) {
    if (on) {
        mouse_->Pause();
        forEachCat([](Cat& cat) { cat.Pause(); });
    } else {
        mouse_->Resume();
        forEachCat([](Cat& cat) { cat.Resume(); });
    }
    for (Items* item : items_) {
        if (!item->sprite) continue;
        if (on) {
            item->sprite->pause();
        } else {
            item->sprite->resume();
        }
    }
}

// Unlike hold, this pauses the mouse's main actor directly and then runs a 0.3 second fade on its
// sprite. The cats and the item sprites stop as they do in hold(true).
void LevelCast::stopAtExit() {
    mouse_->getMainActor()->pause();
    mouse_->sprite->runAction(ct::FadeOut::create(0.3));
    forEachCat([](Cat& cat) { cat.Pause(); });
    for (Items* item : items_) {
        if (item->sprite) item->sprite->pause();
    }
}

void LevelCast::restart() {
    if (door_) {
        door_->showingMain = false;
        door_->SwitchSprite();
    }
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
    mouse_->getMainActor()->setPosition(map_->mouseStart->tile * float(map_->tileSize));
    for (Items* item : items_) item->refresh();
}

// testItems calls this anew for each item, so a change that an earlier item made to the mouse can
// show in the next test. The effects pointer is borrowed from mouseEffects_.
ItemToucher LevelCast::mouseToucher() const {
    ItemToucher who = mouse_->toucher();
    who.effects = mouseEffects_.get();
    return who;
}
