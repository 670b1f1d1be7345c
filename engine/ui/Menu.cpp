#include "engine/ui/Menu.h"

#include "engine/app/Director.h"
#include "engine/render/Sprite.h"

namespace ct {

RefPtr<MenuItem> MenuItem::create(Node* picture, Callback callback) {
    RefPtr<MenuItem> item(new MenuItem());
    item->picture_.reset(picture);
    item->callback_ = std::move(callback);
    if (picture) {
        item->setContentSize(picture->contentSize());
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

void MenuItem::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (!enabled) unselected();
}

void MenuItem::selected() {
    if (selected_ || !picture_) return;
    selected_ = true;
    const Size size = contentSize();
    picture_->setScale(0.75f);
    picture_->setPosition(size.width / 8, size.height / 8);
}

void MenuItem::unselected() {
    if (!selected_ || !picture_) return;
    selected_ = false;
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
            pressed_ = now;
            if (pressed_) pressed_->selected();
        }
    };
    listener.onTouchEnded = [this](const Touch& touch) {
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
}

void Menu::onExit() {
    if (pressed_) std::exchange(pressed_, nullptr)->unselected();
    Layer::onExit();
}

MenuItem* Menu::itemAt(Vec2 world) const {
    const auto& items = children();
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(it->get());
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        const Vec2 local = item->convertToNodeSpace(world);
        const Size size = item->contentSize();
        if (local.x >= 0 && local.y >= 0 && local.x <= size.width && local.y <= size.height) return item;
    }
    return nullptr;
}

void Menu::alignItemsHorizontally(float padding) {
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
    float y = height / 2;
    for (const auto& child : children()) {
        const float h = child->contentSize().height * child->scaleY();
        child->setPosition(0, y - h / 2);
        y -= h + padding;
    }
}

}  // namespace ct
