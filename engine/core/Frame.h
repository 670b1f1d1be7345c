#pragma once
// The number of the frame being stepped, counted by the director from 0. Recorded audio
// calls and traces stamp themselves with it.
#include <cstdint>

namespace ct {

std::uint64_t currentFrame();
void setCurrentFrame(std::uint64_t frame);

}  // namespace ct
