/*
 * Builds buttons as nodes with a picture child and lets a menu drive them from touch and key
 * listeners. Both listeners work on two raw pointers: the button under the finger and the button
 * with the keyboard focus. Touches are resolved by a hit test over the menu's direct children,
 * arrow keys by stepping through the same children, and both end in the button's call-back.
 * Disabling the menu or leaving the stage clears both pointers and restores the buttons' look.
 */
#include "engine/ui/Menu.h"

#include <typeinfo>

#include <algorithm>

#include "engine/app/Director.h"
#include "engine/render/Sprite.h"

namespace ct {

// The button's size is copied from the picture once, here, so a later change of the picture's size
// does not move the touch area. A null picture is allowed: such a button keeps its call-back but
// shows no pressed state.
RefPtr<MenuItem> MenuItem::create(Node* picture, Callback callback) {
    RefPtr<MenuItem> item(new MenuItem());
    item->picture_.reset(picture);
    item->callback_ = std::move(callback);
    if (picture) {
        item->setContentSize(picture->contentSize());
        // With its anchor and position at the lower corner the picture covers the button's box
        // exactly; the offset in selected() counts on this.
        picture->setAnchorPoint({0, 0});
        picture->setPosition(0, 0);
        item->addChild(picture);
    }
    return item;
}

RefPtr<MenuItem> MenuItem::createWithFile(const std::string& file, Callback callback) {
    return create(Sprite::create(file).get(), std::move(callback));
}

RefPtr<MenuItem> MenuItem::createWithSpriteFrameName(const std::string& frame, Callback callback) {
    return create(Sprite::createWithSpriteFrameName(frame).get(), std::move(callback));
}

// Searches depth first, a node before its children, and a hidden node ends the search of its whole
// subtree.
MenuItem* MenuItem::findVisible(Node* root, std::string_view name) {
    if (!root || !root->isVisible()) return nullptr;
    if (auto* item = dynamic_cast<MenuItem*>(root); item && item->name() == name) return item;
    for (const auto& child : root->children()) {
        if (MenuItem* found = findVisible(child.get(), name)) return found;
    }
    return nullptr;
}

void MenuItem::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (!enabled) unselected();
}

void MenuItem::selected() {
    if (selected_ || !picture_) return;
    selected_ = true;
    const Size size = contentSize();
    picture_->setScale(pressedScale_);
    // Scaling works from the corner anchor, so half of the lost size is added on each axis to keep
    // the centre in place: at 0.75 a 100 wide picture moves by 100 * 0.125 = 12.5.
    const float shift = (1.0f - pressedScale_) / 2;
    picture_->setPosition(size.width * shift, size.height * shift);
}

void MenuItem::unselected() {
    if (!selected_ || !picture_) return;
    selected_ = false;
    // Goes back to scale 1, not to an earlier one, so a scale set on the picture itself is lost
    // after a press.
    picture_->setScale(1.0f);
    picture_->setPosition(0, 0);
}

void MenuItem::activate() {
    if (enabled_ && callback_) {
        RefPtr<MenuItem> keep(this);  // the call-back may remove the button
        callback_(this);
    }
}

Menu::Menu() {
    setCascadeOpacityEnabled(true);
    TouchListener listener;
    listener.onTouchBegan = [this](const Touch& touch) {
        if (!enabled_) return false;
        pressed_ = itemAt(touch.location);
        if (!pressed_) return false;
        pressed_->selected();
        return true;
    };
    listener.onTouchMoved = [this](const Touch& touch) {
        if (!pressed_) return;
        MenuItem* now = itemAt(touch.location);
        if (now != pressed_) {
            pressed_->unselected();
            // Sliding onto a neighbour hands the press over; sliding onto no button leaves null
            // here, and the rest of that touch is then ignored even if it comes back.
            pressed_ = now;
            if (pressed_) pressed_->selected();
        }
    };
    listener.onTouchEnded = [this](const Touch& touch) {
        // Cleared before the call-back runs, since that may disable the menu or take it off the
        // stage, and both act on pressed_.
        MenuItem* item = std::exchange(pressed_, nullptr);
        if (!item) return;
        item->unselected();
        if (enabled_ && itemAt(touch.location) == item) item->activate();
    };
    listener.onTouchCancelled = [this](const Touch&) {
        if (MenuItem* item = std::exchange(pressed_, nullptr)) item->unselected();
    };
    listener_ = Director::instance().eventDispatcher().addTouchListener(this, std::move(listener));
}

RefPtr<Menu> Menu::create(const std::vector<MenuItem*>& items) {
    RefPtr<Menu> menu(new Menu());
    menu->setAnchorPoint({0, 0});
    for (MenuItem* item : items) menu->addItem(item);
    return menu;
}

void Menu::addItem(MenuItem* item, int z) {
    addChild(item, z);
}

void Menu::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (!enabled && pressed_) std::exchange(pressed_, nullptr)->unselected();
    if (!enabled) setFocus(nullptr);
}

void Menu::onExit() {
    if (pressed_) std::exchange(pressed_, nullptr)->unselected();
    setFocus(nullptr);
    Layer::onExit();
}

namespace {
constexpr float kFocusScale = 1.12f;
}

void Menu::setFocus(MenuItem* item) {
    if (focused_ == item) return;
    // Multiplying and dividing by the same factor keeps whatever scale the button had of its own.
    if (focused_) focused_->setScale(focused_->scale() / kFocusScale);
    focused_ = item;
    if (focused_) focused_->setScale(focused_->scale() * kFocusScale);
}

void Menu::moveFocus(int step) {
    std::vector<MenuItem*> usable;
    for (const auto& child : children()) {
        auto* item = dynamic_cast<MenuItem*>(child.get());
        if (item && item->isVisible() && item->isEnabled()) usable.push_back(item);
    }
    if (usable.empty()) return setFocus(nullptr);
    const auto at = std::find(usable.begin(), usable.end(), focused_);
    // No focus yet, or the focused button was hidden or disabled: start from the end that the step
    // comes from.
    if (at == usable.end()) return setFocus(step > 0 ? usable.front() : usable.back());
    const auto n = static_cast<std::ptrdiff_t>(usable.size());
    // Adding n keeps the index from going negative, so the focus wraps: with 3 buttons, -1 from
    // index 0 gives (0 - 1 + 3) % 3 = 2.
    const std::ptrdiff_t index = ((at - usable.begin()) + step % n + n) % n;
    setFocus(usable[static_cast<std::size_t>(index)]);
}

void Menu::setKeyboardFocus(bool on) {
    if (!on) {
        if (keys_) keys_->enabled = false;
        setFocus(nullptr);
        return;
    }
    // The listener is registered once and afterwards only switched on and off, so repeated calls
    // never add a second one.
    if (keys_) {
        keys_->enabled = true;
        return;
    }
    KeyListener keys;
    keys.onKeyPressed = [this](KeyCode key) {
        if (!enabled_) return;
        switch (key) {
            case KeyCode::Left:
            case KeyCode::Up:
                moveFocus(-1);
                break;
            case KeyCode::Right:
            case KeyCode::Down:
                moveFocus(1);
                break;
            case KeyCode::Enter:
            case KeyCode::Space:
                if (focused_ && focused_->isVisible() && focused_->isEnabled()) {
                    RefPtr<Menu> keep(this);  // the button may replace the scene
                    focused_->activate();
                }
                break;
            default:
                break;
        }
    };
    keys_ = Director::instance().eventDispatcher().addKeyListener(this, std::move(keys));
}

MenuItem* Menu::itemAt(Vec2 world) const {
    const auto& items = children();
    // Runs from the last child to the first, so where buttons overlap the later one gets the
    // touch.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(it->get());
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        if (item->hits(item->convertToNodeSpace(world))) return item;
    }
    return nullptr;
}

bool MenuItem::hits(Vec2 local) const {
    const Size size = contentSize();
    if (local.x < 0 || local.y < 0 || local.x > size.width || local.y > size.height) return false;
    if (!round_ || size.width <= 0 || size.height <= 0) return true;
    // Offsets from the centre in units of the half sizes: in a 100 by 50 box the point (90, 45)
    // gives 0.8 and 0.8, and 0.64 + 0.64 = 1.28 lies outside.
    const float dx = (local.x - size.width / 2) / (size.width / 2);
    const float dy = (local.y - size.height / 2) / (size.height / 2);
    return dx * dx + dy * dy <= 1;
}

void Menu::alignItemsHorizontally(float padding) {
    // Starting at minus one padding leaves gaps only between children. Widths 40 and 60 with
    // padding 10 make 110, so the row starts at -55 and the centres fall at -35 and 25.
    float width = -padding;
    for (const auto& child : children()) width += child->contentSize().width * child->scaleX() + padding;
    float x = -width / 2;
    for (const auto& child : children()) {
        const float w = child->contentSize().width * child->scaleX();
        child->setPosition(x + w / 2, 0);
        x += w + padding;
    }
}

void Menu::alignItemsVertically(float padding) {
    float height = -padding;
    for (const auto& child : children()) height += child->contentSize().height * child->scaleY() + padding;
    // The first child goes on top and y runs downwards; positions are centres, which suits the
    // middle anchor of the buttons.
    float y = height / 2;
    for (const auto& child : children()) {
        const float h = child->contentSize().height * child->scaleY();
        child->setPosition(0, y - h / 2);
        y -= h + padding;
    }
}

// Buttons draw nothing themselves: their pictures are their children.
bool MenuItem::stillKey(std::uint64_t& key) const {
    key = 0;
    // Compares the exact type, so a derived class, which may draw something of its own, gets false
    // unless it overrides this.
    return typeid(*this) == typeid(MenuItem);
}

bool Menu::stillKey(std::uint64_t& key) const {
    key = 0;
    return typeid(*this) == typeid(Menu);
}

}  // namespace ct
