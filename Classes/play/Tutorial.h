#pragma once
// The level's hint balloons: a first hint that holds play until it is closed, and for some
// levels a second one at a moment of play (the door opened, the first green tube). Which
// level shows what is one table of rows; a world's first-time hints are more rows.
#include <array>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Menu.h"

class Items;
class TiledMap;

class Tutorial {
  public:
    // When the second balloon comes up, and what its arrows point at.
    enum class Second {
        None,
        DoorOpened,      // after the door show; an arrow beside the door
        FirstGreenTube,  // when the mouse first enters a green tube; arrows at the tubes
    };
    struct Hint {
        int world = 0;
        int level = 0;
        const char* textKey = nullptr;
        std::array<const char*, 2> pictures{};  // up to two, below the text
        float pictureScale = 1.3f;
        Second second = Second::None;
        const char* secondKey = nullptr;
        // Set for a hint shown only until the player has closed it once: the settings key
        // that remembers it was seen.
        const char* seenKey = nullptr;
        // What the level must hold for the hint to make sense (a hint about the dog in a level
        // without one says nothing): an item kind, or one of the two below; 0 for nothing.
        int needs = 0;
    };
    static constexpr int kNeedsHoney = -1;        // a cell of slow floor
    static constexpr int kNeedsTubeColours = -2;  // tubes of two colours or more

    // Every hint, by world and level.
    static std::span<const Hint> hints();
    // The hint of a level, or null when it has none (or a once-only hint already seen).
    static const Hint* hintFor(int world, int level);
    // Whether a level opens with a hint on a first visit (seen or not).
    static bool opensWithHint(int world, int level);
    // Every once-only hint shows again: replays and tests play each level as a first visit.
    static void forgetSeen();
    // The same in any table.
    static const Hint* find(std::span<const Hint> table, int world, int level);

    struct Callbacks {
        std::function<void()> firstClosed;   // the first balloon was closed
        std::function<void()> secondClosed;  // the second balloon was closed
    };
    // Builds the balloons on `scene` (the first one is built in every level, and shown
    // only when the level has a hint). `items` are the level's items, for the arrows. A
    // once-only hint's balloon stands clear of `mouse` (the mouse's main node), so that the
    // player sees where the mouse starts while reading it.
    void build(ct::Node& scene, int world, int level, const std::string& font, const Items* door,
               const std::vector<Items*>& items, Callbacks callbacks, const TiledMap* map = nullptr,
               const ct::Node* mouse = nullptr);
    // Where a balloon of `size` (as shown) stands on a screen of `win` so that it keeps clear
    // of the point `avoid` by `clearance`: the centre when that is clear, else the first clear
    // place above, below, beside or in a corner; the centre when none is.
    static ct::Vec2 placeClearOf(ct::Size win, ct::Size size, ct::Vec2 avoid, float clearance);
    // Whether the level (its items and map) holds what the hint is about.
    static bool holds(const Hint& hint, const std::vector<Items*>& items, const TiledMap* map);

    // The first hint is up: play and touches wait.
    bool shown() const { return shown_; }
    // The level still waits for the mouse's first green tube.
    bool watchingTube() const { return watchingTube_; }
    bool secondAfterDoor() const { return hint_ && hint_->second == Second::DoorOpened && balloon2_; }
    // The second balloon is up.
    bool secondShown() const { return balloon2_ && balloon2_->isVisible(); }

    void CloseTutorial();
    void CloseTutorial2();
    // The mouse entered its first green tube: the level stops under the second hint.
    void tubeEntered();
    // The second hint, with the arrow that goes with it.
    void showSecondHint();

    ct::MenuItem* closeButton() const { return close_.get(); }
    ct::MenuItem* closeButton2() const { return close2_.get(); }
    const ct::Sprite* balloon() const { return balloon_.get(); }
    const ct::Sprite* balloon2() const { return balloon2_.get(); }
    const ct::Sprite* arrow() const { return arrow_.get(); }
    const ct::Sprite* arrow2() const { return arrow2_.get(); }
    const ct::Menu* menu() const { return menu_.get(); }
    const ct::Menu* menu2() const { return menu2_.get(); }

  private:
    ct::RefPtr<ct::Sprite> makeBalloon(ct::Vec2 at, const std::string& textKey, ct::RefPtr<ct::Menu>& menu,
                                       ct::RefPtr<ct::MenuItem>& close, std::function<void()> onClose,
                                       ct::RefPtr<ct::Label>* text = nullptr);
    void addPictures();
    void pointAtDoor(ct::Node& scene, const Items* door);
    void pointAtTubes(ct::Node& scene, const std::vector<Items*>& items);

    const Hint* hint_ = nullptr;
    std::string font_;
    Callbacks callbacks_;
    ct::RefPtr<ct::Sprite> balloon_, balloon2_;
    ct::RefPtr<ct::Sprite> arrow_, arrow2_;
    ct::RefPtr<ct::Menu> menu_, menu2_;
    ct::RefPtr<ct::MenuItem> close_, close2_;
    ct::RefPtr<ct::Label> text_;  // the first hint's text
    bool shown_ = false;
    bool watchingTube_ = false;
};
