/*
 * Draws a debugging picture over the level: the waypoint graph, the items, each cat's view cone,
 * path, target and state name, and the mouse. The overlay node owns a canvas child that does the
 * drawing, reading the live map, cats, mouse and items afresh on each draw, so nothing has to be
 * pushed to it when they move. It holds them by reference and raw pointer without owning them, so
 * they must outlive any draw. Showing and hiding touch only the canvas, while the key listener
 * belongs to the overlay node itself.
 */
#include "Classes/characters/DebugOverlay.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "Classes/characters/Actor.h"
#include "Classes/characters/Cat.h"
#include "Classes/characters/ConeView.h"
#include "Classes/items/Items.h"
#include "Classes/level/AstarNode.h"
#include "Classes/level/TiledMap.h"
#include "Classes/level/Waypoint.h"
#include "engine/app/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/Label.h"
#include "engine/render/Renderer.h"

namespace {

constexpr ct::Color4B kCone{255, 230, 40, 150};
constexpr ct::Color4B kPath{60, 220, 255, 110};
constexpr ct::Color4B kHeading{60, 220, 255, 230};
constexpr ct::Color4B kLink{230, 80, 230, 170};
constexpr ct::Color4B kWaypoint{230, 80, 230, 240};
constexpr ct::Color4B kCatBody{255, 70, 70, 230};
constexpr ct::Color4B kMouseBody{90, 255, 90, 230};
constexpr ct::Color4B kItem{255, 255, 255, 150};
constexpr float kLine = 2;
constexpr int kCircleSegments = 24;
constexpr float kLabelSize = 14;

// A straight line from a to b, width units wide, through m (node to design units).
void line(ct::Renderer& r, const ct::Affine& m, ct::Vec2 a, ct::Vec2 b, float width, ct::Color4B color) {
    const ct::Vec2 d = b - a;
    const float length = d.length();
    // Equal ends would divide by zero below; written as a negated test, it also turns away a NaN
    // length.
    if (!(length > 0)) return;
    const float ux = d.x / length, uy = d.y / length;
    // Maps the quad's x axis onto the line's direction and its y axis across it, then shifts the
    // origin half a width sideways so the line is centred on a and b. From (0, 0) to (10, 0) with
    // width 2, the origin is (0, -1) and the quad covers y from -1 to 1.
    const ct::Affine along{ux, uy, -uy, ux, a.x + uy * width / 2, a.y - ux * width / 2};
    r.fillQuad({length, width}, m * along, color);
}

void circle(ct::Renderer& r, const ct::Affine& m, ct::Vec2 c, float radius, ct::Color4B color) {
    if (!(radius > 0)) return;
    ct::Vec2 last{c.x + radius, c.y};
    // Joins 24 chords of 15 degrees each; the last step reaches the full turn and closes the ring
    // at the starting point.
    for (int i = 1; i <= kCircleSegments; ++i) {
        const float a = static_cast<float>(i) * 2 * std::numbers::pi_v<float> / kCircleSegments;
        const ct::Vec2 next{c.x + radius * std::cos(a), c.y + radius * std::sin(a)};
        line(r, m, last, next, kLine, color);
        last = next;
    }
}

void square(ct::Renderer& r, const ct::Affine& m, ct::Vec2 c, float half, ct::Color4B color) {
    r.fillQuad({2 * half, 2 * half}, m * ct::Affine::translation(c.x - half, c.y - half), color);
}

}  // namespace

// The drawing itself; hidden while the overlay is off, so its draw never runs then.
class DebugOverlay::Canvas : public ct::Node {
  public:
    static ct::RefPtr<Canvas> create(const TiledMap& map, std::vector<const Cat*> cats, const Actor* mouse,
                                     std::vector<const Items*> items) {
        ct::RefPtr<Canvas> canvas(new Canvas(map, std::move(cats), mouse, std::move(items)));
        for (std::size_t i = 0; i < canvas->cats_.size(); ++i) {
            auto label = ct::Label::createWithTTF("", "Font.ttf", kLabelSize);
            label->setAnchorPoint({0.5f, 0});
            canvas->addChild(label);
            canvas->labels_.push_back(label.get());
            // No state has the value -1, so the first draw always sets the label's text.
            canvas->shownStates_.push_back(-1);
        }
        return canvas;
    }

  protected:
    void draw(ct::Renderer& r, const ct::Affine& m, std::uint8_t) override {
        const float t = static_cast<float>(map_.tileSize);
        const auto centre = [this](const AstarNode* node) {
            return map_.centreOf(static_cast<int>(node->tile.x), static_cast<int>(node->tile.y));
        };
        for (const Waypoint* w : map_.waypoints) {
            for (const Waypoint* link : w->links) {
                // Two waypoints that link to each other would give the same line twice; with ids 3
                // and 7 it is drawn only from 3's list.
                if (link->id > w->id) line(r, m, w->position, link->position, kLine, kLink);
            }
        }
        for (const Waypoint* w : map_.waypoints) square(r, m, w->position, 5, kWaypoint);
        for (const Items* item : items_) {
            const ct::Size size = item->getSize();
            // The circle fits the item's shorter side: a 30 by 20 item gets radius 10.
            circle(r, m, item->getPosition(), 0.5f * std::min(size.width, size.height), kItem);
        }
        for (std::size_t i = 0; i < cats_.size(); ++i) {
            const Cat* cat = cats_[i];
            const ct::Vec2 p = cat->getPosition();
            if (const ConeView* cone = cat->cone;
                cone && !(cone->leftEdge == ct::Vec2{} && cone->rightEdge == ct::Vec2{})) {
                line(r, m, p, p + cone->leftEdge, kLine, kCone);
                line(r, m, p, p + cone->rightEdge, kLine, kCone);
                line(r, m, p + cone->leftEdge, p + cone->rightEdge, kLine, kCone);
            }
            // A quarter tile as half side gives a square half a tile wide, so neighbouring path
            // cells stay distinct.
            for (const AstarNode* node : cat->pathCells()) square(r, m, centre(node), t / 4, kPath);
            if (cat->target) line(r, m, p, *cat->target, kLine, kHeading);
            circle(r, m, p, cat->radius, kCatBody);
            const int state = static_cast<int>(cat->state());
            // The text is set only when the state changes, while the position follows the cat on
            // each draw.
            if (state != shownStates_[i]) {
                shownStates_[i] = state;
                labels_[i]->setString(Cat::stateName(cat->state()));
            }
            labels_[i]->setPosition(p.x, p.y + 2 * cat->radius + 12);
        }
        if (mouse_) circle(r, m, mouse_->getPosition(), mouse_->radius, kMouseBody);
    }

  private:
    Canvas(const TiledMap& map, std::vector<const Cat*> cats, const Actor* mouse,
           std::vector<const Items*> items)
        : map_(map), cats_(std::move(cats)), mouse_(mouse), items_(std::move(items)) {}

    const TiledMap& map_;
    std::vector<const Cat*> cats_;
    const Actor* mouse_;
    std::vector<const Items*> items_;
    // Same order and length as cats_, as is shownStates_: one index serves all three.
    std::vector<ct::Label*> labels_;  // children of this node
    std::vector<int> shownStates_;
};

ct::RefPtr<DebugOverlay> DebugOverlay::create(const TiledMap& map, std::vector<const Cat*> cats,
                                              const Actor* mouse, std::vector<const Items*> items) {
    ct::RefPtr<DebugOverlay> overlay(new DebugOverlay());
    overlay->init(map, std::move(cats), mouse, std::move(items));
    return overlay;
}

bool DebugOverlay::init(const TiledMap& map, std::vector<const Cat*> cats, const Actor* mouse,
                        std::vector<const Items*> items) {
    // Null entries go before the canvas is built, since draw follows these pointers unchecked and
    // the labels are made one per remaining cat. A null mouse may stay, because draw tests for it.
    cats.erase(std::remove(cats.begin(), cats.end(), nullptr), cats.end());
    items.erase(std::remove(items.begin(), items.end(), nullptr), items.end());
    canvas_ = Canvas::create(map, std::move(cats), mouse, std::move(items));
    canvas_->setVisible(false);
    addChild(canvas_);
    // The listener sits on this node, which stays visible, so F3 is heard while the drawing
    // is off too.
    ct::KeyListener keys;
    keys.onKeyPressed = [this](ct::KeyCode key) {
        if (key == ct::KeyCode::F3) toggle();
    };
    ct::Director::instance().eventDispatcher().addKeyListener(this, std::move(keys));
    return true;
}

DebugOverlay::~DebugOverlay() {
    // The key handler captures this overlay's raw pointer, so it must not stay registered once the
    // overlay is gone.
    ct::Director::instance().eventDispatcher().removeListenersForNode(this);
}

void DebugOverlay::setShown(bool shown) {
    if (canvas_) canvas_->setVisible(shown);
}

bool DebugOverlay::isShown() const {
    return canvas_ && canvas_->isVisible();
}
