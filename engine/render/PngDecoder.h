#pragma once
// PNG pictures decoded with libpng under our own error and warning handlers: what libpng
// has to say comes back as text for the caller's message, which names the file (libpng's
// default handlers would print their own lines on stderr, naming none).
#include <cstdint>
#include <span>
#include <string>

struct SDL_Surface;

namespace ct {

struct PngDecoded {
    SDL_Surface* surface = nullptr;  // ARGB8888, the caller's to free; null on failure
    std::string error;               // why it failed ("IDAT: CRC error", ...)
    std::string warning;             // libpng's first warning, when it decoded anyway
    bool opaque = false;             // no alpha channel and no transparency entries
};

// Any colour type and depth comes out as straight 8-bit ARGB words, alpha full where the
// picture has no alpha channel and no transparency entries (palettes and those entries
// expanded, 16 bits cut to 8, no gamma applied).
PngDecoded decodePng(std::span<const std::uint8_t> bytes);

}  // namespace ct
