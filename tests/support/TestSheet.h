#pragma once
// Writes a small sprite sheet (a PNG and its plist description) for tests that need
// pictures by frame name: frames are laid side by side, each filled by `pixel`.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"

namespace ct::test {

struct SheetFrame {
    std::string name;
    int width = 0;
    int height = 0;
};

// pixel(frame index, x, y) with y = 0 the frame's top row.
using SheetPixel = std::function<Color4B(std::size_t, int, int)>;

// Writes `dir`/`plist` and `dir`/`png`. False when a file cannot be written.
bool writeSheet(const std::string& dir, const std::string& plist, const std::string& png,
                const std::vector<SheetFrame>& frames, const SheetPixel& pixel);

}  // namespace ct::test
