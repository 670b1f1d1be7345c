#pragma once
// What a level is made of: its map, the items on it and the characters that walk it, made
// from the map once and put back on their start cells when the level starts again. Owns
// them all; what refers to a character is declared after it, so it goes first.
#include <memory>
#include <string>
#include <vector>

#include "Classes/characters/Cat.h"
#include "Classes/characters/Mouse.h"
#include "Classes/items/Items.h"
#include "Classes/level/TiledMap.h"
#include "Classes/play/CharacterEffects.h"

class LevelCast {
  public:
    // Reads the level's map; false (logged) when it cannot be read.
    [[nodiscard]] bool readMap(const std::string& levelName);
    // The items, the cats (their off-screen icons on `scene`) and the mouse, on `gameLayer`.
    void populate(ct::Node& gameLayer, ct::Node& scene);

    bool hasMap() const { return map_ != nullptr; }
    const TiledMap& map() const { return *map_; }
    TiledMap& map() { return *map_; }
    const std::vector<Items*>& items() const { return items_; }
    Items* door() const { return door_; }
    int bigCheeseTotal() const { return bigCheeseTotal_; }
    Mouse& mouse() const { return *mouse_; }
    Mouse* mousePointer() const { return mouse_.get(); }
    const std::vector<std::unique_ptr<Cat>>& cats() const { return cats_; }
    const std::vector<std::unique_ptr<Cat>>& secondCats() const { return secondCats_; }
    Cat* heroCat() const { return heroCat_.get(); }

    // Black cats, robots, then the hero cat.
    template <class F>
    void forEachCat(F&& f) {
        for (auto& cat : cats_) f(*cat);
        for (auto& cat : secondCats_) f(*cat);
        if (heroCat_) f(*heroCat_);
    }
    // Holds (true) or lets go (false) every character and every item's animation.
    void hold(bool on);
    // The mouse reached the open door: it fades out, and everything else stops where it is.
    void stopAtExit();
    // Every character on its start cell with its patrol again, every item back.
    void restart();

    ItemToucher mouseToucher() const;
    // Every item against the mouse, then against the hero cat, the cats and the robots.
    // `watchingTube` goes false when the mouse enters its first green tube; `killed` hears
    // each contact that kills, with the cause's name (null: a cat's contact).
    template <class Killed>
    void testItems(float dt, bool& watchingTube, Killed&& killed) {
        for (Items* item : items_) {
            if (item->update(dt, mouseToucher(), map_.get(), watchingTube)) killed(deathCause(item->kind));
            for (CatEffects& effects : catEffects_) {
                ItemToucher who = effects.cat().toucher();
                who.effects = &effects;
                if (item->update(dt, who, map_.get())) killed(nullptr);
            }
        }
    }

  private:
    void makeCat(std::vector<std::unique_ptr<Cat>>& into, std::unique_ptr<Cat>* single, int kind,
                 const AstarNode& cell, ct::Node& gameLayer, ct::Node& scene);
    void addDebugOverlay(ct::Node& gameLayer);

    std::unique_ptr<TiledMap> map_;
    std::vector<std::unique_ptr<Items>> ownedItems_;
    std::vector<Items*> items_;  // creation order, the door last
    Items* door_ = nullptr;
    int bigCheeseTotal_ = 0;
    std::vector<std::unique_ptr<Cat>> cats_;        // black cats
    std::vector<std::unique_ptr<Cat>> secondCats_;  // robot kittens
    std::unique_ptr<Cat> heroCat_;                  // null when the level has none
    std::unique_ptr<Mouse> mouse_;
    std::unique_ptr<MouseEffects> mouseEffects_;
    std::vector<CatEffects> catEffects_;  // in the item tests' order: hero, cats, robots
    std::unique_ptr<LoggedWalker> walker_;
};
