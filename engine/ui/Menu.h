#pragma once
// Buttons. A menu item shows one picture; while pressed it shows the same picture at
// 0.75 scale, moved by one eighth of its size so it shrinks towards its centre. A menu
// groups items and turns touches into presses: an item fires when the touch that pressed
// it ends on it. Disabled menus and items ignore touches.
#include <functional>
#include <string>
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

    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    bool isSelected() const { return selected_; }
    void selected();
    void unselected();
    void activate();
    Node* picture() const { return picture_.get(); }
    void setCallback(Callback callback) { callback_ = std::move(callback); }

  private:
    MenuItem() { setAnchorPoint({0.5f, 0.5f}); }
    RefPtr<Node> picture_;
    Callback callback_;
    bool enabled_ = true;
    bool selected_ = false;
};

class Menu : public Layer {
  public:
    static RefPtr<Menu> create(const std::vector<MenuItem*>& items = {});

    void addItem(MenuItem* item, int z = 0);
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    void alignItemsHorizontally(float padding);
    void alignItemsVertically(float padding);

    void onExit() override;

  private:
    Menu();
    MenuItem* itemAt(Vec2 world) const;

    TouchListener* listener_ = nullptr;
    MenuItem* pressed_ = nullptr;
    bool enabled_ = true;
};

}  // namespace ct
