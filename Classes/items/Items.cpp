#include "Classes/items/Items.h"

#include <algorithm>
#include <cmath>

#include "Classes/level/AstarNode.h"
#include "Classes/level/TiledMap.h"
#include "engine/actions/Action.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"

namespace {

// Resting scale and the two scales the pulse swings between.
constexpr float kItemScale = 0.66f, kItemPulseLow = 0.6f, kItemPulseHigh = 0.75f;
constexpr float kOilScale = 0.5f, kOilPulseLow = 0.44f, kOilPulseHigh = 0.6f;
constexpr float kSecondPulseRest = 0.7f;
constexpr double kPulseStep = 0.2;

bool isOpen(const TiledMap& map, int column, int row) {
    if (column < 0 || row < 0 || column >= map.width || row >= map.height) return false;
    if (std::size_t(column) >= map.grid.size() || std::size_t(row) >= map.grid[std::size_t(column)].size()) {
        return false;
    }
    const AstarNode* cell = map.grid[std::size_t(column)][std::size_t(row)];
    return cell && cell->kind != 1;
}

}  // namespace

void Items::startPulse(ct::Sprite* target, float rest, float low, float high) {
    target->runAction(ct::RepeatForever::create(
        ct::sequence(ct::ScaleTo::create(kPulseStep, low, high), ct::ScaleTo::create(kPulseStep, rest),
                     ct::ScaleTo::create(kPulseStep, high, low), ct::ScaleTo::create(kPulseStep, rest))));
}

void Items::createItemWithSprite(const std::string& picture, ct::Vec2 pos, int itemKind, int tile) {
    touchedByPath = false;
    showingMain = true;
    kind = itemKind;
    tileSize = tile;
    position = pos;
    blinkLevel = 255;
    tubeActive = false;
    spikesUp = false;

    sprite = ct::Sprite::createWithSpriteFrameName(picture);
    if (kind == kOil) {
        sprite->setScale(kOilScale);
        startPulse(sprite.get(), kOilScale, kOilPulseLow, kOilPulseHigh);
    } else {
        sprite->setScale(kItemScale);
        startPulse(sprite.get(), kItemScale, kItemPulseLow, kItemPulseHigh);
    }
    node = ct::Node::create();
    node->addChild(sprite, 1);
    node->setPosition(position);
    if (isFloorKind(kind)) node->setTag(kFloorTag);
}

void Items::secondaryItemSprite(const std::string& picture) {
    secondSprite = ct::Sprite::createWithSpriteFrameName(picture);
    secondSprite->setScale(kItemScale);
    startPulse(secondSprite.get(), kSecondPulseRest, kItemPulseLow, kItemPulseHigh);
    secondSprite->setVisible(false);
    if (node) node->addChild(secondSprite, 1);
}

void Items::exitAnim(const std::string& picture) {
    glowSprite = ct::Sprite::createWithSpriteFrameName(picture);
    glowSprite->setScale(kItemScale);
    glowSprite->setVisible(false);
    if (node) node->addChild(glowSprite, 0);
}

void Items::ArrowAnim(int direction, ct::Vec2 pos) {
    static constexpr const char* kProjectiles[] = {"Arrow_Down.png", "Arrow_Up.png", "Arrow_Right.png",
                                                   "Arrow_Left.png"};
    arrowDirection = std::clamp(direction, 0, 3);
    secondSprite = ct::Sprite::createWithSpriteFrameName(kProjectiles[arrowDirection]);
    secondSprite->setVisible(false);
    secondSprite->setPosition(pos);
    // The firing cycle is started by the trap behaviour.
}

void Items::SwitchSprite() {
    const bool wasMain = showingMain;
    showingMain = !showingMain;
    if (sprite) sprite->setVisible(!wasMain);
    if (secondSprite) secondSprite->setVisible(wasMain);
}

void Items::refresh() {
    if (node) node->setVisible(true);
}

void Items::comeBackToPos(ct::Vec2 p) {
    if (!secondSprite) return;
    secondSprite->setPosition(p);
    secondSprite->setVisible(false);
}

ct::Size Items::getSize() const {
    if (!sprite) return {};
    const float factor = kind == kOil ? kOilScale : kItemScale;
    const ct::Size content = sprite->contentSize();
    return {content.width * factor, content.height * factor};
}

ct::Vec2 Items::getPosition() const {
    return node ? node->position() : position;
}

ct::Vec2 Items::getPositionTile() const {
    if (tileSize == 0) return {};
    return getPosition() / float(tileSize);
}

bool Items::update(float dt, const ItemToucher& who, TiledMap* map, bool& tutorialFlag) {
    (void)dt, (void)map, (void)tutorialFlag;
    if (who.isMouse && who.dying) return false;
    if (!node || !node->isVisible()) return false;  // used up until the level restarts
    const ct::Size size = getSize();
    return isIntersectingCircle(who.position, getPosition(), 0.5f * who.radius,
                                0.5f * std::min(size.width, size.height));
}

bool Items::update(float dt, const ItemToucher& who, TiledMap* map) {
    bool unused = false;
    return update(dt, who, map, unused);
}

bool Items::isIntersectingCircle(ct::Vec2 a, ct::Vec2 b, float r1, float r2) {
    const float dx = std::fabs(a.x - b.x);
    const float dy = std::fabs(a.y - b.y);
    return dx * dx + dy * dy <= (r1 + r2) * (r1 + r2);
}

float Items::getDistance(ct::Vec2 a, ct::Vec2 b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
}

int Items::randomValueBetween(int low, int high) {
    if (high <= low) return low;
    const std::uint32_t span = std::uint32_t(std::int64_t(high) - std::int64_t(low));
    return int(std::int64_t(low) + std::int64_t(ct::rng().next32() % span));
}

bool Items::isFloorKind(int k) {
    switch (k) {
        case kDoor:
        case kGreenTube:
        case kBlueTube:
        case kRedTube:
        case kYellowTube:
        case kOil:
        case kHole:
        case kSpikesRising:
        case kSpikesSinking:
            return true;
        default:
            return false;
    }
}

const char* Items::pictureForKind(int k) {
    switch (k) {
        case kCheese:
            return "cheese.png";
        case kBigCheese:
            return "bigcheese.png";
        case kClock:
            return "time.png";
        case kPepper:
            return "pepper.png";
        case kHeart:
            return "heart.png";
        case kCake:
            return "cake.png";
        case kDog:
            return "dog.png";
        case kHat:
            return "hat.png";
        case kVase:
            return "vase.png";
        case kPlant:
            return "plant.png";
        case kSnapTrap:
            return "trap.png";
        case kOil:
            return "oil.png";
        case kHole:
            return "hole.png";
        case kSpikesRising:
        case kSpikesSinking:
            return "spikes1.png";
        case kArrowUp:
            return "Arrow_Up_Off.png";
        case kArrowRight:
            return "Arrow_Right_Off.png";
        case kArrowLeft:
            return "Arrow_Left_Off.png";
        case kArrowDown:
            return "Arrow_Down_Off.png";
        default:
            return nullptr;
    }
}

const char* Items::sideOf(const TiledMap& map, const AstarNode& cell) {
    const int column = int(cell.tile.x);
    const int row = int(cell.tile.y);
    const char* side = "Dw";
    if (column > 0 && isOpen(map, column - 1, row)) side = "Right";
    if (column < map.width - 1 && isOpen(map, column + 1, row)) side = "Left";
    if (row > 0 && isOpen(map, column, row - 1)) side = "Up";
    return side;
}

LevelItems Items::createForLevel(const TiledMap& map, ct::Node* gameLayer) {
    LevelItems level;
    int counter = 0;
    const int tile = map.tileSize;

    auto make = [&](const AstarNode& cell, const std::string& picture, int itemKind) -> Items* {
        auto item = std::make_unique<Items>();
        item->createItemWithSprite(picture, cell.tile * float(tile), itemKind, tile);
        if (gameLayer) gameLayer->addChild(item->node);
        level.items.push_back(std::move(item));
        return level.items.back().get();
    };
    // Lists whose cells all carry one kind, and lists that mix kinds (the cell says which).
    auto single = [&](const std::vector<AstarNode*>& cells, int itemKind) {
        for (const AstarNode* cell : cells) {
            if (!cell) continue;
            make(*cell, pictureForKind(itemKind), itemKind)->id = counter++;
        }
    };
    auto mixed = [&](const std::vector<AstarNode*>& cells, const char* list, auto belongs) {
        for (const AstarNode* cell : cells) {
            if (!cell) continue;
            const int itemKind = cell->objectType;
            if (!belongs(itemKind)) {
                ct::logf("VELL Items: cell (%d, %d) of the %s has object kind %d; no item made",
                         int(cell->tile.x), int(cell->tile.y), list, itemKind);
                continue;
            }
            Items* item = make(*cell, pictureForKind(itemKind), itemKind);
            item->id = counter++;
            if (game::isArrowKind(itemKind)) {
                static constexpr int kDirections[] = {1, 2, 3, 0};  // up, right, left, down
                item->ArrowAnim(kDirections[itemKind - kArrowUp], item->position);
                if (gameLayer) gameLayer->addChild(item->secondSprite);
            }
        }
    };
    auto tubes = [&](const std::vector<AstarNode*>& cells, int itemKind, const char* colour) {
        for (const AstarNode* cell : cells) {
            if (!cell) continue;
            const std::string base = std::string("Tube") + colour + "_" + sideOf(map, *cell);
            Items* item = make(*cell, base + ".png", itemKind);
            item->id = counter++;
            item->secondaryItemSprite(base + "_OFF.png");
        }
    };

    single(map.bigCheeses, kBigCheese);
    level.bigCheeseTotal = int(level.items.size());
    single(map.cheeses, kCheese);
    tubes(map.greenTubes, kGreenTube, "Green");
    tubes(map.blueTubes, kBlueTube, "Blue");
    tubes(map.yellowTubes, kYellowTube, "Yellow");
    tubes(map.redTubes, kRedTube, "Red");
    mixed(map.pickups, "pickups", [](int k) { return game::isPickupKind(k); });
    mixed(map.hidingPlaces, "hiding places", [](int k) { return k == kVase || k == kPlant; });
    mixed(map.traps, "traps", [](int k) {
        return k == kSnapTrap || k == kHole || k == kSpikesRising || k == kSpikesSinking ||
               game::isArrowKind(k);
    });
    for (const AstarNode* cell : map.oilSpills) {
        if (cell) make(*cell, pictureForKind(kOil), kOil);  // not numbered
    }

    if (!map.door) {
        ct::logLine("VELL Items: the level map has no door");
        return level;
    }
    const std::string base = std::string("Door_") + sideOf(map, *map.door);
    Items* door = make(*map.door, base + ".png", kDoor);
    door->id = counter;  // the next value, not used up
    door->secondaryItemSprite(base + "_OPEN.png");
    door->exitAnim("OpenFX.png");
    level.door = door;
    return level;
}
