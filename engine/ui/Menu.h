#pragma once
// Buttons. A menu item shows one picture; while pressed it shows the same picture at
// 0.75 scale (or the item's own pressed scale), moved so it shrinks towards its centre. A menu
// groups items and turns touches into presses: an item fires when the touch that pressed
// it ends on it. Disabled menus and items ignore touches.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/EventDispatcher.h"
#include "engine/scene/Scene.h"

namespace ct {

class MenuItem : public Node {
  public:
    using Callback = std::function<void(MenuItem*)>;

    static RefPtr<MenuItem> create(Node* picture, Callback callback);
    static RefPtr<MenuItem> createWithFile(const std::string& file, Callback callback);
    static RefPtr<MenuItem> createWithSpriteFrameName(const std::string& frame, Callback callback);

    // The first button named `name` (Node::setName) in the tree under `root` that shows: it
    // and every node above it up to `root` are visible. Null when there is none. Replays name
    // buttons this way.
    static MenuItem* findVisible(Node* root, std::string_view name);

    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    bool isSelected() const { return selected_; }
    void selected();
    void unselected();
    void activate();
    Node* picture() const { return picture_.get(); }
    void setCallback(Callback callback) { callback_ = std::move(callback); }
    // Scale of the picture while pressed (0.75 by default: moved by one eighth of its size;
    // 0.8 moves it by one tenth).
    void setPressedScale(float scale) { pressedScale_ = scale; }
    // A round button answers only inside the circle (the ellipse) its box holds: a finger in
    // a corner of the box, beside the drawn button, touches what lies under it instead.
    void setRound(bool round) { round_ = round; }
    // Whether `local` (in the item's own space) falls on the button.
    bool hits(Vec2 local) const;

  protected:
    bool stillKey(std::uint64_t& key) const override;

  private:
    MenuItem() { setAnchorPoint({0.5f, 0.5f}); }
    RefPtr<Node> picture_;
    bool round_ = false;
    Callback callback_;
    float pressedScale_ = 0.75f;
    bool enabled_ = true;
    bool selected_ = false;
};

class Menu : public Layer {
  public:
    static RefPtr<Menu> create(const std::vector<MenuItem*>& items = {});

    void addItem(MenuItem* item, int z = 0);
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    // Keyboard use on a desktop: arrow keys move a focus (the focused button is drawn a
    // little larger) through the menu's visible, enabled buttons in their order, and Enter or
    // Space presses the focused one. Off by default; only an enabled menu that shows hears keys.
    void setKeyboardFocus(bool on);
    MenuItem* focusedItem() const { return focused_; }
    void alignItemsHorizontally(float padding);
    void alignItemsVertically(float padding);

    void onExit() override;

  protected:
    bool stillKey(std::uint64_t& key) const override;

  private:
    Menu();
    MenuItem* itemAt(Vec2 world) const;
    void moveFocus(int step);
    void setFocus(MenuItem* item);

    TouchListener* listener_ = nullptr;
    KeyListener* keys_ = nullptr;
    MenuItem* pressed_ = nullptr;
    MenuItem* focused_ = nullptr;
    bool enabled_ = true;
};

}  // namespace ct
