// The game's PNG reader against the image library it replaced: the same pixels for every
// picture of the data and for each colour type, depth and interlacing a PNG may have, and
// libpng's complaints about a broken file in the message, never on stderr.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/render/PngDecoder.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

struct Written {
    Bytes bytes;
};

void append(png_structp png, png_bytep data, png_size_t count) {
    auto* out = static_cast<Written*>(png_get_io_ptr(png));
    out->bytes.insert(out->bytes.end(), data, data + count);
}

// A w x h PNG of this colour type and depth whose sample values run through a pattern,
// with a palette of up to 16 entries (the first four see-through to varying degree); a grey
// or RGB picture given `key` has a transparency entry making that sample value see-through.
Bytes makePng(int colour, int depth, bool interlaced, int w = 13, int h = 7, int key = -1) {
    Written out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, append, nullptr);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), depth, colour,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    const int maxSample = (1 << depth) - 1;
    if (colour == PNG_COLOR_TYPE_PALETTE) {
        const int entries = std::min(16, 1 << depth);
        std::vector<png_color> palette(static_cast<std::size_t>(entries));
        for (int i = 0; i < entries; ++i)
            palette[size_t(i)] = {png_byte(i * 16), png_byte(255 - i * 8), png_byte(i * 5)};
        png_set_PLTE(png, info, palette.data(), entries);
        png_byte alpha[4] = {0, 60, 128, 250};
        png_set_tRNS(png, info, alpha, std::min(4, entries), nullptr);
    } else if (key >= 0) {
        png_color_16 transparent{};
        transparent.gray = transparent.red = transparent.green = transparent.blue = png_uint_16(key);
        png_set_tRNS(png, info, nullptr, 0, &transparent);
    }
    png_write_info(png, info);
    const int channels = colour == PNG_COLOR_TYPE_RGB_ALPHA    ? 4
                         : colour == PNG_COLOR_TYPE_RGB        ? 3
                         : colour == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                               : 1;
    const int top = colour == PNG_COLOR_TYPE_PALETTE ? std::min(15, maxSample) : maxSample;
    const std::size_t rowBytes = (std::size_t(w) * std::size_t(channels) * std::size_t(depth) + 7) / 8;
    std::vector<Bytes> rows(static_cast<std::size_t>(h), Bytes(rowBytes, 0));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w * channels; ++x) {
            // Spread over the whole range of values.
            const int value = int(std::int64_t(x * 7 + y * 3) * top / (w * channels * 7 + h * 3));
            Bytes& row = rows[std::size_t(y)];
            if (depth == 16) {
                row[std::size_t(x) * 2] = png_byte(value >> 8);
                row[std::size_t(x) * 2 + 1] = png_byte(value);
            } else if (depth == 8) {
                row[std::size_t(x)] = png_byte(value);
            } else {
                const int bit = x * depth;
                row[std::size_t(bit / 8)] |= png_byte(value << (8 - depth - bit % 8));
            }
        }
    }
    std::vector<png_bytep> pointers;
    for (Bytes& row : rows) pointers.push_back(row.data());
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out.bytes;
}

// A picture one pixel wide of a grey or RGB type whose rows have these values (in every
// channel), with a transparency entry for `key`.
Bytes keyedColumn(int colour, int depth, int key, const std::vector<int>& values) {
    Written out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, append, nullptr);
    png_set_IHDR(png, info, 1, png_uint_32(values.size()), depth, colour, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color_16 transparent{};
    transparent.gray = transparent.red = transparent.green = transparent.blue = png_uint_16(key);
    png_set_tRNS(png, info, nullptr, 0, &transparent);
    png_write_info(png, info);
    const int channels = colour == PNG_COLOR_TYPE_RGB ? 3 : 1;
    for (const int value : values) {
        png_byte row[8] = {};
        for (int c = 0; c < channels; ++c) {
            if (depth == 16) {
                row[c * 2] = png_byte(value >> 8);
                row[c * 2 + 1] = png_byte(value);
            } else if (depth == 8) {
                row[c] = png_byte(value);
            } else {
                row[0] = png_byte(value << (8 - depth));
            }
        }
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out.bytes;
}

// What the image library makes of the bytes, as 32-bit ARGB.
SDL_Surface* viaImageLibrary(const Bytes& bytes) {
    SDL_Surface* loaded = IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1);
    if (!loaded) return nullptr;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    return converted;
}

// Ours, turned into 32-bit ARGB as the game's pictures are.
ct::PngDecoded ourArgb(const Bytes& bytes) {
    ct::PngDecoded decoded = ct::decodePng(bytes);
    if (SDL_Surface* raw = decoded.surface) {
        decoded.surface = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(raw);
    }
    return decoded;
}

// Both decoders give the same size and the same ARGB value at every pixel.
void expectSamePixels(const Bytes& bytes, const std::string& what) {
    SCOPED_TRACE(what);
    const ct::PngDecoded ours = ourArgb(bytes);
    SDL_Surface* theirs = viaImageLibrary(bytes);
    ASSERT_NE(theirs, nullptr) << IMG_GetError();
    ASSERT_NE(ours.surface, nullptr) << ours.error;
    ASSERT_EQ(ours.surface->w, theirs->w);
    ASSERT_EQ(ours.surface->h, theirs->h);
    int differing = 0;
    for (int y = 0; y < theirs->h; ++y) {
        const auto* a = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(ours.surface->pixels) +
                                                        y * ours.surface->pitch);
        const auto* b =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(theirs->pixels) + y * theirs->pitch);
        for (int x = 0; x < theirs->w; ++x) {
            differing += a[x] != b[x];
        }
    }
    EXPECT_EQ(differing, 0);
    SDL_FreeSurface(ours.surface);
    SDL_FreeSurface(theirs);
}

Bytes readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(PngDecoder, SamePixelsAsTheImageLibraryForEveryPictureOfTheData) {
    int pictures = 0;
    for (const auto& entry : fs::recursive_directory_iterator(CRUMBTRAIL_ASSET_DIR)) {
        if (entry.path().extension() != ".png") continue;
        expectSamePixels(readFile(entry.path()), entry.path().filename().string());
        ++pictures;
    }
    EXPECT_GT(pictures, 10);
}

TEST(PngDecoder, SamePixelsAsTheImageLibraryForEveryColourTypeAndDepth) {
    const struct {
        int colour;
        std::vector<int> depths;
    } types[] = {
        {PNG_COLOR_TYPE_GRAY, {1, 2, 4, 8, 16}}, {PNG_COLOR_TYPE_PALETTE, {1, 2, 4, 8}},
        {PNG_COLOR_TYPE_RGB, {8, 16}},           {PNG_COLOR_TYPE_GRAY_ALPHA, {8, 16}},
        {PNG_COLOR_TYPE_RGB_ALPHA, {8, 16}},
    };
    for (const auto& type : types) {
        for (const int depth : type.depths) {
            for (const bool interlaced : {false, true}) {
                const Bytes bytes = makePng(type.colour, depth, interlaced);
                ASSERT_FALSE(bytes.empty());
                expectSamePixels(bytes, "colour type " + std::to_string(type.colour) + ", depth " +
                                            std::to_string(depth) + (interlaced ? ", interlaced" : ""));
            }
        }
    }
}

// A grey or RGB transparency entry makes exactly the pixels of that value see-through, at
// every depth (16-bit values are compared before they are cut to 8 bits). The image library
// gets these wrong, so they are checked on their own.
TEST(PngDecoder, TransparencyEntriesOfGreyAndRgb) {
    for (const int colour : {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_RGB}) {
        for (const int depth : {1, 2, 4, 8, 16}) {
            if (colour == PNG_COLOR_TYPE_RGB && depth < 8) continue;
            SCOPED_TRACE("colour type " + std::to_string(colour) + ", depth " + std::to_string(depth));
            // One pixel wide: every channel of a pixel has the same value, the row's.
            const int rows = (1 << std::min(depth, 4)) + 1;
            const int top = (1 << depth) - 1;
            // At 16 bits the key's neighbours share its high byte: only the whole value counts.
            const int key = top / 3 + 1;
            std::vector<int> values;
            for (int y = 0; y < rows; ++y) values.push_back(depth == 16 ? key - rows / 2 + y : y % (top + 1));
            const Bytes bytes = keyedColumn(colour, depth, key, values);
            ASSERT_FALSE(bytes.empty());
            const ct::PngDecoded decoded = ourArgb(bytes);
            ASSERT_NE(decoded.surface, nullptr) << decoded.error;
            for (int y = 0; y < rows; ++y) {
                const Uint32 pixel = *reinterpret_cast<const Uint32*>(
                    static_cast<const Uint8*>(decoded.surface->pixels) + y * decoded.surface->pitch);
                EXPECT_EQ(pixel >> 24, values[std::size_t(y)] == key ? 0u : 255u)
                    << "value " << values[std::size_t(y)];
            }
            SDL_FreeSurface(decoded.surface);
        }
    }
}

// A flipped byte, a cut-off file and a damaged side chunk: libpng's reason comes back in the
// result, and nothing of libpng's reaches stderr.
TEST(PngDecoder, LibpngsComplaintsComeBackAsText) {
    const Bytes good = makePng(PNG_COLOR_TYPE_RGB_ALPHA, 8, false, 64, 64);
    Bytes flipped = good;
    flipped[flipped.size() - 30] ^= 0x55;  // inside the image data
    const Bytes cut(good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2));
    // A tEXt chunk with a wrong checksum right after the header: libpng drops it and warns.
    Bytes sideChunk(good.begin(), good.begin() + 33);
    const Bytes text = {0, 0, 0, 1, 't', 'E', 'X', 't', 'a', 0xde, 0xad, 0xbe, 0xef};
    sideChunk.insert(sideChunk.end(), text.begin(), text.end());
    sideChunk.insert(sideChunk.end(), good.begin() + 33, good.end());

    testing::internal::CaptureStderr();
    const ct::PngDecoded broken = ct::decodePng(flipped);
    const ct::PngDecoded shortened = ct::decodePng(cut);
    const ct::PngDecoded warned = ct::decodePng(sideChunk);
    const std::string err = testing::internal::GetCapturedStderr();

    EXPECT_EQ(broken.surface, nullptr);
    EXPECT_EQ(broken.error, "IDAT: CRC error");
    EXPECT_EQ(shortened.surface, nullptr);
    EXPECT_EQ(shortened.error, "the file ends inside the picture");
    ASSERT_NE(warned.surface, nullptr) << warned.error;
    EXPECT_EQ(warned.warning, "tEXt: CRC error");
    SDL_FreeSurface(warned.surface);
    EXPECT_EQ(err, "");
}

}  // namespace
