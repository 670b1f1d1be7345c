/*
 * Holds one process-wide frame number, 0 until setCurrentFrame stores another.
 */
#include "engine/core/Frame.h"

namespace ct {
namespace {
std::uint64_t frameNumber = 0;
}

std::uint64_t currentFrame() {
    return frameNumber;
}
void setCurrentFrame(std::uint64_t frame) {
    frameNumber = frame;
}

}  // namespace ct
