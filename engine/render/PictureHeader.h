#pragma once
// The size a picture file declares in its header, read before anything is decoded, so
// that a small file claiming a huge picture is refused instead of costing gigabytes.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace ct {

// Largest picture decoded: side in pixels and decoded size in bytes (4 bytes a pixel).
// The largest real picture, the level sheet, is 2048 x 2064 (17 MB).
constexpr int kMaxPictureSide = 8192;
constexpr std::uint64_t kMaxPictureBytes = 64ull * 1024 * 1024;

struct PictureHeader {
    const char* format = "";  // "PNG" or "JPEG"
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The header of a PNG or JPEG file (the formats the game's data uses); nothing (and the
// reason) when the bytes are neither or their header is cut short or broken. Other formats
// are refused: their decoders size their pictures from fields this does not check (a GIF's
// frames, for one, each declare their own size).
[[nodiscard]] std::optional<PictureHeader> readPictureHeader(std::span<const std::uint8_t> bytes,
                                                             std::string& error);

// Why these bytes must not be decoded (unknown format, broken header, size beyond the
// limits), or nothing when the decoder may have them.
std::optional<std::string> pictureProblem(std::span<const std::uint8_t> bytes);

}  // namespace ct
