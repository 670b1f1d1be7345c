#pragma once
// Reading and writing 8-bit RGBA PNG files through libpng. Any PNG colour type is read as
// straight (not premultiplied) RGBA; gamma and colour chunks are ignored, so the pixel values
// are exactly those stored in the file. Writing emits no time or text chunks, so the same
// pixels always give the same bytes.
#include <cstdint>
#include <string>
#include <vector>

namespace sheetpacker {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba&) const = default;
};

struct Image {
    int width = 0;
    int height = 0;
    std::vector<Rgba> pixels;  // row-major, top row first

    Image() = default;
    Image(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h) {}
    Rgba& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    const Rgba& at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Reads the file into image; on failure returns false and puts the reason in error.
// libpng's first warning about a file it read anyway goes to `warning` when given.
bool readPng(const std::string& path, Image& image, std::string& error, std::string* warning = nullptr);
// Writes the image; on failure returns false and puts the reason in error.
bool writePng(const std::string& path, const Image& image, std::string& error);

}  // namespace sheetpacker
