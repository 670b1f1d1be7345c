/*
 * Picks the hint for a level from a table of rows and turns it into one or two balloons with
 * pictures, arrows and close buttons. build() comes first: it looks the row up, drops it when it
 * was already seen or the level lacks its subject, and leaves the balloons, arrows and hint_ for
 * the other methods to work on. CloseTutorial() puts the first balloon away and stores the row's
 * seen key. A second balloon is built hidden; showSecondHint() reveals it, directly or through
 * tubeEntered(), and CloseTutorial2() hides it again.
 */
#include "Classes/play/Tutorial.h"

#include <algorithm>

#include "Classes/items/Items.h"
#include "Classes/level/TiledMap.h"
#include "Classes/level/Utils.h"
#include "Classes/text/LocalizedString.h"
#include "engine/app/Director.h"
#include "engine/settings/Settings.h"

namespace {

using Second = Tutorial::Second;

// World 1 teaches one thing per level.
constexpr Tutorial::Hint kHints[] = {
    {1, 0, "0200", {"bigcheese.png"}, 1.3f, Second::DoorOpened, "0210"},
    {1, 1, "0201", {"trap.png", "oil.png"}},
    {1, 2, "0202", {}, 1.3f, Second::FirstGreenTube, "0211"},
    {1, 3, "0203", {"vase.png", "plant.png"}},
    {1, 4, "0204", {"time.png"}},
    {1, 5, "0205", {"R_Idle_04.png"}, 0.7f},
    {1, 6, "0206", {"spikes3.png", "hole.png"}, 0.9f},
    {1, 7, "0207", {"pepper.png"}},
    {1, 8, "0208", {"B_Idle_04.png", "R_Idle_04.png"}, 0.7f},
    {1, 9, "0209"},
    // The first level of the house with each new thing on its floor says what it does, once.
    {2, 1, "0220", {"honey.png"}, 1.0f, Second::None, nullptr, "HintHoney", Tutorial::kNeedsHoney},
    {2,
     5,
     "0221",
     {"TubeBlue_Up.png", "TubeYellow_Up.png"},
     0.9f,
     Second::None,
     nullptr,
     "HintTubes",
     Tutorial::kNeedsTubeColours},
    {2, 7, "0222", {"dog.png"}, 1.3f, Second::None, nullptr, "HintDog", Items::kDog},
    {2, 8, "0223", {"hat.png"}, 1.3f, Second::None, nullptr, "HintHat", Items::kHat},
    {6, 0, "0224", {"Arrow_Right.png"}, 1.0f, Second::None, nullptr, "HintArrows", Items::kArrowRight},
};

constexpr float kBalloonMargin = 20;    // a narrow screen keeps this much room beside a balloon
constexpr float kBalloonAside = 100;    // a hint with a second balloon stands this far off centre
constexpr float kMouseClearance = 40;   // a balloon keeps this far from the mouse's position
constexpr float kCloseButtonRoom = 30;  // the close button stands out above a balloon's top edge

// A balloon keeps its design size unless the screen is too narrow for it: then it shrinks to
// fit, so that no word of the hint is cut off at the screen's edges.
float balloonScale(float panelWidth) {
    // The margin is kept on both sides: a 500 wide panel on a 400 wide screen gives (400 - 40) /
    // 500 = 0.72. A wider screen never enlarges a balloon past 1.
    const float width = ct::Director::instance().winSize().width;
    return std::min(1.0f, (width - 2 * kBalloonMargin) / panelWidth);
}

ct::Vec2 screenPositionOf(const ct::Node* node) {
    // A node's position is relative to its parent, so it is the parent that converts it. Without a
    // parent the position is taken as it stands.
    const ct::Node* parent = node->parent();
    return parent ? parent->convertToWorldSpace(node->position()) : node->position();
}

ct::RefPtr<ct::Sprite> makeArrow(const char* picture, ct::Vec2 anchor, ct::Vec2 at) {
    ct::RefPtr<ct::Sprite> arrow = ct::Sprite::createWithSpriteFrameName(picture);
    arrow->setAnchorPoint(anchor);
    arrow->setPosition(at);
    return arrow;
}

}  // namespace

std::span<const Tutorial::Hint> Tutorial::hints() {
    return kHints;
}

// A row with needs 0 holds everywhere. Honey is looked for in the map's cells, the rest among the
// items, where null entries are skipped.
bool Tutorial::holds(const Hint& hint, const std::vector<Items*>& items, const TiledMap* map) {
    if (hint.needs == 0) return true;
    if (hint.needs == kNeedsHoney) {
        // Without a map there is no floor to look at, so a honey hint counts as not holding.
        if (!map) return false;
        for (const auto& column : map->grid) {
            for (const AstarNode* cell : column) {
                if (cell && cell->kind == 3) return true;
            }
        }
        return false;
    }
    // One mark per tube colour, indexed by the distance from kGreenTube. Two tubes of the same
    // colour set the same mark, so they count once and do not reach the two colours asked for. The
    // tube kinds must stay consecutive, and no more than four, for the index to fit.
    bool colours[4] = {};
    for (const Items* item : items) {
        if (!item) continue;
        const bool arrow = item->kind >= Items::kArrowUp && item->kind <= Items::kArrowDown;
        // A row that needs kArrowRight is met by any kind from kArrowUp to kArrowDown, since its
        // hint is about arrows in general. This relies on those kinds being numbered in one run.
        if (item->kind == hint.needs || (hint.needs == Items::kArrowRight && arrow)) return true;
        if (item->kind >= Items::kGreenTube && item->kind <= Items::kYellowTube)
            colours[item->kind - Items::kGreenTube] = true;
    }
    return hint.needs == kNeedsTubeColours && colours[0] + colours[1] + colours[2] + colours[3] >= 2;
}

// Answers from the table alone: neither the seen key nor what the row needs is looked at.
bool Tutorial::opensWithHint(int world, int level) {
    for (const Hint& hint : kHints) {
        if (hint.world == world && hint.level == level) return true;
    }
    return false;
}

void Tutorial::forgetSeen() {
    for (const Hint& hint : kHints) {
        // Writing false equals an absent key, because find() reads the key with false as its
        // default.
        if (hint.seenKey) ct::Settings::instance().setBool(hint.seenKey, false);
    }
}

const Tutorial::Hint* Tutorial::hintFor(int world, int level) {
    return find(kHints, world, level);
}

const Tutorial::Hint* Tutorial::find(std::span<const Hint> table, int world, int level) {
    for (const Hint& hint : table) {
        if (hint.world != world || hint.level != level) continue;
        // A seen row ends the search with null; a later row for the same level is not tried.
        if (hint.seenKey && ct::Settings::instance().getBool(hint.seenKey, false)) return nullptr;
        return &hint;
    }
    return nullptr;
}

// Fills menu and close for the caller to keep. textOut is written only when there is a text key,
// so it keeps its earlier value otherwise. The callers' onClose captures the Tutorial itself,
// which must therefore stay alive and in place as long as the button can be pressed.
ct::RefPtr<ct::Sprite> Tutorial::makeBalloon(ct::Vec2 at, const std::string& textKey,
                                             ct::RefPtr<ct::Menu>& menu, ct::RefPtr<ct::MenuItem>& close,
                                             std::function<void()> onClose, ct::RefPtr<ct::Label>* textOut) {
    ct::RefPtr<ct::Sprite> balloon = ct::Sprite::createWithSpriteFrameName("Baloon.png");
    balloon->setPosition(at);
    const ct::Size panel = balloon->contentSize();
    balloon->setScale(balloonScale(panel.width));
    ct::RefPtr<ct::Sprite> picture = ct::Sprite::createWithSpriteFrameName("Game_Key_NO.png");
    picture->setScale(0.5f);
    close = ct::MenuItem::create(picture.get(), [onClose = std::move(onClose)](ct::MenuItem*) { onClose(); });
    // Children are placed in the balloon's own unscaled units, so the button stays on the top edge
    // whatever scale the balloon gets later.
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

// Example: on an 800 by 600 screen, a 400 by 200 balloon with clearance 40 avoids (400, 300). The
// centre is blocked; the top place has y = 600 - 30 - 100 = 470, its grown lower edge is at 330,
// above 300, so (400, 470) is returned.
ct::Vec2 Tutorial::placeClearOf(ct::Size win, ct::Size size, ct::Vec2 avoid, float clearance) {
    const float halfW = size.width / 2, halfH = size.height / 2;
    const float cx = win.width / 2, cy = win.height / 2;
    const float top = win.height - kCloseButtonRoom - halfH, bottom = kBalloonMargin + halfH;
    const float left = kBalloonMargin + halfW, right = win.width - kBalloonMargin - halfW;
    const ct::Vec2 places[] = {{cx, cy},    {cx, top},    {cx, bottom},   {left, cy},     {right, cy},
                               {left, top}, {right, top}, {left, bottom}, {right, bottom}};
    for (const ct::Vec2 at : places) {
        // Being outside on one axis is enough. A point exactly on the edge grown by the clearance
        // still counts as covered.
        const bool clear = avoid.x < at.x - halfW - clearance || avoid.x > at.x + halfW + clearance ||
                           avoid.y < at.y - halfH - clearance || avoid.y > at.y + halfH + clearance;
        if (clear) return at;
    }
    return {cx, cy};
}

void Tutorial::build(ct::Node& scene, int world, int level, const std::string& font, const Items* door,
                     const std::vector<Items*>& items, Callbacks callbacks, const TiledMap* map,
                     const ct::Node* mouse) {
    const ct::Size win = ct::Director::instance().winSize();
    font_ = font;
    callbacks_ = std::move(callbacks);
    hint_ = hintFor(world, level);
    // A row dropped here leaves its seen key unwritten, so the hint is not used up by a level that
    // cannot show it.
    if (hint_ && !holds(*hint_, items, map)) hint_ = nullptr;
    shown_ = hint_ != nullptr;
    watchingTube_ = false;
    balloon_ = makeBalloon(
        {win.width / 2, win.height / 2}, hint_ ? hint_->textKey : "", menu_, close_,
        [this] { CloseTutorial(); }, &text_);
    scene.addChild(balloon_, 3);
    if (!hint_) {
        balloon_->setVisible(false);
        menu_->setEnabled(false);
        return;
    }
    addPictures();
    if (hint_->seenKey && mouse) {
        // placeClearOf() wants the size as shown, so the panel is multiplied by the scale
        // makeBalloon() gave it.
        const ct::Size panel = balloon_->contentSize();
        const float scale = balloon_->scale();
        balloon_->setPosition(placeClearOf(win, {panel.width * scale, panel.height * scale},
                                           screenPositionOf(mouse), kMouseClearance));
    }
    if (hint_->second == Second::None) return;
    // Two balloons side by side: both shrink together to fit.
    const float scale = balloonScale(balloon_->contentSize().width + 2 * kBalloonAside);
    balloon_->setScale(scale);
    const float aside = kBalloonAside * scale;
    balloon2_ = makeBalloon({win.width * 0.5f + aside, win.height * 0.5f}, hint_->secondKey, menu2_, close2_,
                            [this] { CloseTutorial2(); });
    balloon2_->setScale(scale);
    balloon2_->setVisible(false);
    menu2_->setEnabled(false);
    scene.addChild(balloon2_);
    if (hint_->second == Second::DoorOpened) {
        pointAtDoor(scene, door);
    } else {
        watchingTube_ = true;
        pointAtTubes(scene, items);
        // Only the tube case moves the first balloon to the left; with the door it stays in the
        // centre at the shared scale.
        balloon_->setPosition(win.width * 0.5f - aside, win.height * 0.5f);
    }
}

void Tutorial::addPictures() {
    // The loop below takes the first `count` entries, so a row's names must fill the array from
    // the front, with no null before a name.
    const std::size_t count = std::size_t(std::count_if(hint_->pictures.begin(), hint_->pictures.end(),
                                                        [](const char* name) { return name != nullptr; }));
    if (count == 0) return;
    const ct::Size balloon = balloon_->contentSize();
    const float offsets[] = {count == 1 ? 0.0f : -60.0f, 60.0f};
    float picturesTop = 0;
    for (std::size_t i = 0; i < count; ++i) {
        ct::RefPtr<ct::Sprite> picture = ct::Sprite::createWithSpriteFrameName(hint_->pictures[i]);
        picture->setScale(hint_->pictureScale);
        picture->setPosition(balloon.width * 0.5f + offsets[i], 90);
        balloon_->addChild(picture);
        // 90 is the height of the picture's centre, so half its scaled height is added: a picture
        // 100 high at scale 1.3 ends at 155, and the text starts at 160.
        picturesTop = std::max(picturesTop, 90 + picture->contentSize().height * hint_->pictureScale / 2);
    }
    // The text keeps to the band above the pictures, so a long hint never runs over them.
    if (text_) {
        const float bottom = picturesTop + 5, top = balloon.height - 15;
        text_->setDimensions({balloon.width - 100, top - bottom});
        text_->setPosition(balloon.width / 2, (bottom + top) / 2);
    }
}

void Tutorial::pointAtDoor(ct::Node& scene, const Items* door) {
    // Without a door the second hint still works; showSecondHint() checks for a missing arrow.
    if (!door) return;
    arrow_ = makeArrow("arrowLt.png", {0, 0.5f}, screenPositionOf(door->node.get()) + ct::Vec2{16, 0});
    arrow_->setVisible(false);
    scene.addChild(arrow_, 3);
}

// The second hint points at the lowest green tube; the first at the highest.
void Tutorial::pointAtTubes(ct::Node& scene, const std::vector<Items*>& items) {
    std::vector<const Items*> tubes;
    for (const Items* item : items) {
        if (item->kind == Items::kGreenTube) tubes.push_back(item);
    }
    if (tubes.empty()) return;
    auto byHeight = [](const Items* a, const Items* b) { return a->position.y < b->position.y; };
    // With a single green tube, lowest and highest are the same item and both arrows point at it.
    const Items* lowest = *std::min_element(tubes.begin(), tubes.end(), byHeight);
    const Items* highest = *std::max_element(tubes.begin(), tubes.end(), byHeight);
    arrow2_ = makeArrow("arrowLt.png", {0, 0.5f}, screenPositionOf(lowest->node.get()) + ct::Vec2{16, 0});
    arrow2_->setVisible(false);
    scene.addChild(arrow2_, 3);
    // Unlike arrow2_, this arrow is not hidden: it belongs to the first hint, which is up from the
    // start.
    arrow_ = makeArrow("arrowUp.png", {0.5f, 1}, screenPositionOf(highest->node.get()));
    scene.addChild(arrow_);
}

void Tutorial::CloseTutorial() {
    // The callback runs before anything changes, so shown() is still true inside it.
    if (callbacks_.firstClosed) callbacks_.firstClosed();
    if (balloon_) balloon_->setVisible(false);
    // The door's arrow comes again with the second hint.
    if (arrow_ && !secondAfterDoor()) arrow_->setVisible(false);
    shown_ = false;
    if (menu_) menu_->setEnabled(false);
    // The key is stored on closing, not on showing: a level left with the balloon still open shows
    // the hint again.
    if (hint_ && hint_->seenKey) ct::Settings::instance().setBool(hint_->seenKey, true);
}

void Tutorial::tubeEntered() {
    // Lowered first, so that watchingTube() is already false when the second balloon appears.
    watchingTube_ = false;
    showSecondHint();
}

void Tutorial::showSecondHint() {
    if (!balloon2_) return;
    menu2_->setEnabled(true);
    balloon2_->setVisible(true);
    // The door has one arrow, kept in arrow_. With tubes arrow_ belongs to the first hint, so the
    // second uses arrow2_.
    ct::Sprite* arrow = hint_->second == Second::DoorOpened ? arrow_.get() : arrow2_.get();
    if (arrow) arrow->setVisible(true);
}

// The callback comes last here, unlike in CloseTutorial(): secondShown() is already false when it
// runs. Both arrows are hidden, whichever hint they came with.
void Tutorial::CloseTutorial2() {
    if (balloon2_) balloon2_->setVisible(false);
    if (arrow_) arrow_->setVisible(false);
    if (arrow2_) arrow2_->setVisible(false);
    if (menu2_) menu2_->setEnabled(false);
    if (callbacks_.secondClosed) callbacks_.secondClosed();
}
