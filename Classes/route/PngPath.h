#pragma once
// One straight segment of the mouse's drawn route, shown as a row of small dots with a
// larger one at its end. The segment owns 30 dot sprites made once and only moved, scaled,
// shown and hidden afterwards; the mouse walks segments by their end points and hides the
// dots it passes.
#include <functional>
#include <vector>

#include "engine/core/Geometry.h"

namespace ct {
class Node;
class Sprite;
}  // namespace ct

class PathDots;

class PngPath {
  public:
    static constexpr int kDots = 30;
    static constexpr float kDotSpacing = 10;
    static constexpr float kSmallScale = 0.33f;
    static constexpr float kEndScale = 0.66f;
    static constexpr float kPassingDistance = 3;
    // Lets the game loop keep every dot just above the room picture.
    static constexpr int kDotTag = -999;
    static constexpr const char* kDotPicture = "Waypoint.png";

    ct::Vec2 from;
    // Walking end: after layout it sits on the last dot, unless the segment ends on an item.
    ct::Vec2 to;
    // Ends exactly on a door, tube or hiding place (set by the mouse before layout).
    bool endsAtItem = false;
    int lastDot = 0;  // index of the large end dot
    // The 30 dots; they belong to the node they were added to.
    std::vector<ct::Sprite*> dots;

    // Empties `dots`, then makes 30 hidden dots and adds them to `layer`.
    void create(ct::Node* layer);
    // The same on a cached dot layer, which is told of every dot that changes.
    void create(PathDots& layer);

    void setPos(ct::Vec2 a, ct::Vec2 b);
    // Lays the dots out from a toward b, 10 units apart, at most 30 of them.
    void Calculate(ct::Vec2 a, ct::Vec2 b);
    // Hides every dot up to and including a visible one closer than 3 units to p.
    void checkPos(ct::Vec2 p);
    // The end dot becomes a joint: back to the small size.
    void removeBigOne();
    void clean();

    static float getDistance(ct::Vec2 a, ct::Vec2 b);

  private:
    // Makes the 30 hidden dots, handing each to `adopt`, which must keep it.
    void makeDots(const std::function<void(ct::Sprite*)>& adopt);
    void changed(int dot);

    PathDots* cache_ = nullptr;
    int firstDot_ = 0;  // index of dot 0 on the cached layer
};
