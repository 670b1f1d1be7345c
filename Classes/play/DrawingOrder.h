#pragma once
// The drawing order of the level's layer: the room with the sight over it, the path dots,
// the flat floor objects, then everything else by depth, lower on the screen in front.
namespace ct {
class Node;
}

namespace drawing {

inline constexpr int kRoomZ = -99999;
inline constexpr int kDotsZ = -99998;
inline constexpr int kFloorZ = -99997;
inline constexpr int kDotsTag = -999;

// Sets the order of every child of layer, room being the room's picture.
void keepDrawingOrder(ct::Node& layer, const ct::Node* room);

}  // namespace drawing
