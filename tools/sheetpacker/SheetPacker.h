#pragma once
// Packs many pictures into one sheet picture plus a frame list in the plist format that the
// sprite-frame cache reads (format 2). Conventions of the output:
//
// - Trimming: fully transparent rows and columns are cut from each picture's borders. The
//   kept rectangle is sourceColorRect {{x,y},{w,h}} in the picture's own pixels (origin top
//   left, y down); sourceSize is the untrimmed size. The kept size always has the same parity
//   as the source size (a transparent column or row is kept when needed), so offsets are
//   whole numbers. A fully transparent picture keeps a 1 or 2 pixel rectangle at its centre.
// - offset {x,y}: centre of the kept rectangle minus centre of the source, with y pointing
//   UP: x = sx + sw/2 - W/2, y = H/2 - (sy + sh/2).
// - frame {{x,y},{w,h}}: x, y is the top-left pixel of the frame's pixels in the sheet; w, h
//   is the kept size in the picture's own orientation (not swapped for rotated frames).
// - rotated true: the pixels are stored turned 90 degrees clockwise, so they occupy h columns
//   and w rows from (x, y). Source pixel (u, v) of the kept rectangle is at sheet pixel
//   (x + h - 1 - v, y + u). Turning the stored block 90 degrees counter-clockwise restores it.
// - padding N: every frame is surrounded by N pixels that repeat its nearest edge pixel
//   (extrusion), so filtering at a frame's edge never picks up a neighbour. Frames are thus at
//   least 2N apart and N away from the sheet's edges.
// - Pixels are straight (not premultiplied) RGBA; the sheet's unused pixels are (0,0,0,0).
// - Deterministic: frames are ordered by name, placement has no randomness, and the PNG and
//   plist carry no time stamps, so the same inputs give byte-identical outputs.
#include <optional>
#include <string>
#include <vector>

#include "PngFile.h"

namespace sheetpacker {

struct TrimRect {
    int x = 0, y = 0, w = 0, h = 0;
};

// The kept rectangle of a picture, following the trimming rules above.
TrimRect trimTransparent(const Image& image);

struct SourcePicture {
    std::string name;  // frame name, e.g. "P_Walk_00.png"
    Image image;
};

struct PackOptions {
    bool allowRotation = false;
    int padding = 2;
    int maxSize = 4096;
};

struct PackedFrame {
    std::string name;
    int sourceWidth = 0, sourceHeight = 0;
    TrimRect trim;
    int x = 0, y = 0;  // top-left of the stored pixels in the sheet
    bool rotated = false;
    int offsetX = 0, offsetY = 0;
};

struct Sheet {
    Image image;
    std::vector<PackedFrame> frames;  // ordered by name
};

// Packs the pictures; returns nothing and sets error when they do not fit in maxSize x maxSize
// or the input is unusable (no pictures, duplicate names).
std::optional<Sheet> packSheet(std::vector<SourcePicture> pictures, const PackOptions& options,
                               std::string& error);

// The plist text describing sheet, whose picture is saved as textureFileName.
std::string plistText(const Sheet& sheet, const std::string& textureFileName);

}  // namespace sheetpacker
