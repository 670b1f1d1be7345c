#pragma once
// How the solver draws one stroke: as a finger draws it, through the middle of the tiles of
// its way, one touch position a frame, about 10 units apart, ending on the goal (the middle of
// an item's tile or the door's). Kept apart from the search, which only decides the way.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"

namespace solverstroke {

// Units between two touch positions along a straight piece of the way; a piece is cut into
// equal steps as near this as its length allows.
inline constexpr float kStep = 10;

// Replay lines of the stroke through `way` (room points; the first is where the finger goes
// down, the last where it lifts): `down` at `frame`, then one `move` a frame, then `up`.
// On return `frame` is the frame after the lift.
std::string draw(std::uint64_t& frame, const std::vector<ct::Vec2>& way);

}  // namespace solverstroke
