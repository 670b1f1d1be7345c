#include "engine/render/PictureHeader.h"

#include <cstring>

namespace ct {
namespace {

std::uint32_t bigEndian16(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 8 | p[1];
}
std::uint32_t bigEndian32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

bool startsWith(std::span<const std::uint8_t> bytes, const char* magic, std::size_t length) {
    return bytes.size() >= length && std::memcmp(bytes.data(), magic, length) == 0;
}

// A JPEG's size is in its first frame header (SOF); the segments before it are skipped by
// their lengths, so the walk is linear in the file and stops at its end.
std::optional<PictureHeader> jpegHeader(std::span<const std::uint8_t> bytes, std::string& error) {
    std::size_t at = 2;
    while (at + 4 <= bytes.size()) {
        if (bytes[at] != 0xFF) {
            error = "is a JPEG with a segment without marker at byte " + std::to_string(at);
            return std::nullopt;
        }
        const std::uint8_t marker = bytes[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // markers without length
            at += 2;
            continue;
        }
        const std::uint32_t length = bigEndian16(&bytes[at + 2]);
        if (length < 2) {
            error = "is a JPEG with a segment of length " + std::to_string(length) + " at byte " +
                    std::to_string(at);
            return std::nullopt;
        }
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // The whole frame header must be there, with 1 to 4 colour components: the
            // decoder's library leaks memory on a frame header that claims more.
            if (at + 10 > bytes.size() || length < 8 || at + 2 + length > bytes.size()) break;
            const std::uint8_t components = bytes[at + 9];
            if (components < 1 || components > 4) {
                error = "is a JPEG of " + std::to_string(components) + " colour components";
                return std::nullopt;
            }
            return PictureHeader{"JPEG", bigEndian16(&bytes[at + 7]), bigEndian16(&bytes[at + 5])};
        }
        if (marker == 0xDA || marker == 0xD9) {
            error = "is a JPEG without a frame header before its image data";
            return std::nullopt;
        }
        at += 2 + length;
    }
    error = "is a JPEG whose header is cut short";
    return std::nullopt;
}

// Every chunk of a PNG must lie inside the file, up to the closing IEND chunk. The
// decoder would otherwise read a chunk that claims hundreds of megabytes past the end
// byte by byte (a 177-byte file kept it busy for minutes).
bool pngChunksFit(std::span<const std::uint8_t> bytes, std::string& error) {
    std::size_t at = 8;
    while (at + 12 <= bytes.size()) {
        const std::uint64_t length = bigEndian32(&bytes[at]);
        const std::string type(reinterpret_cast<const char*>(&bytes[at + 4]), 4);
        if (length > 0x7fffffffu || at + 12 + length > bytes.size()) {
            error = "is a PNG whose chunk at byte " + std::to_string(at) + " claims " +
                    std::to_string(length) + " bytes, past the end of the file";
            return false;
        }
        at += 12 + static_cast<std::size_t>(length);
        if (type == "IEND") return true;
    }
    error = "is a PNG cut short (no IEND chunk)";
    return false;
}

}  // namespace

std::optional<PictureHeader> readPictureHeader(std::span<const std::uint8_t> bytes, std::string& error) {
    if (startsWith(bytes, "\x89PNG\r\n\x1a\n", 8)) {
        if (bytes.size() < 24 || std::memcmp(&bytes[12], "IHDR", 4) != 0) {
            error = "is a PNG without its header chunk";
            return std::nullopt;
        }
        if (!pngChunksFit(bytes, error)) return std::nullopt;
        return PictureHeader{"PNG", bigEndian32(&bytes[16]), bigEndian32(&bytes[20])};
    }
    if (startsWith(bytes, "\xFF\xD8", 2)) return jpegHeader(bytes, error);
    error = "not a PNG or JPEG picture";
    return std::nullopt;
}

std::optional<std::string> pictureProblem(std::span<const std::uint8_t> bytes) {
    std::string error;
    const auto header = readPictureHeader(bytes, error);
    if (!header) return error;
    const std::string size = std::to_string(header->width) + " x " + std::to_string(header->height);
    if (header->width == 0 || header->height == 0)
        return "is a " + std::string(header->format) + " of " + size + " pixels";
    const std::uint64_t decoded = std::uint64_t(header->width) * header->height * 4;
    if (header->width > kMaxPictureSide || header->height > kMaxPictureSide || decoded > kMaxPictureBytes) {
        return "is a " + std::string(header->format) + " of " + size + " pixels, more than the limit of " +
               std::to_string(kMaxPictureSide) + " a side and " + std::to_string(kMaxPictureBytes >> 20) +
               " MiB decoded";
    }
    return std::nullopt;
}

}  // namespace ct
