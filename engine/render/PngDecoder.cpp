#include "engine/render/PngDecoder.h"

#include <SDL.h>
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "engine/render/PictureHeader.h"

namespace ct {
namespace {

// Everything that must outlive a longjmp out of libpng lives here, outside the function
// that calls setjmp.
struct PngRead {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int depth = 0;
    int colour = 0;
    std::vector<png_bytep> rows;
    PngDecoded out;
};

void onError(png_structp png, png_const_charp message) {
    auto* read = static_cast<PngRead*>(png_get_error_ptr(png));
    read->out.error = message && *message ? message : "libpng gave no reason";
    png_longjmp(png, 1);
}

void onWarning(png_structp png, png_const_charp message) {
    auto* read = static_cast<PngRead*>(png_get_error_ptr(png));
    if (read->out.warning.empty() && message) read->out.warning = message;
}

void onRead(png_structp png, png_bytep into, png_size_t count) {
    auto* read = static_cast<PngRead*>(png_get_io_ptr(png));
    if (count > read->bytes.size() - read->at) png_error(png, "the file ends inside the picture");
    std::memcpy(into, read->bytes.data() + read->at, count);
    read->at += count;
}

// Turns a row of R, G, B, A bytes into the game's ARGB words in place, four pixels at a
// time in vector registers.
void toArgb(png_bytep row, png_uint_32 width) {
    using Words = std::uint32_t __attribute__((vector_size(16)));
    auto swap = [](auto p) {
#if SDL_BYTEORDER == SDL_BIG_ENDIAN
        return (p >> 8) | (p << 24);  // 0xRRGGBBAA to 0xAARRGGBB
#else
        return (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);  // from 0xAABBGGRR
#endif
    };
    png_uint_32 x = 0;
    for (; x + 4 <= width; x += 4) {
        Words p;
        std::memcpy(&p, row + 4 * x, sizeof p);
        p = swap(p);
        std::memcpy(row + 4 * x, &p, sizeof p);
    }
    for (; x < width; ++x) {
        std::uint32_t p;
        std::memcpy(&p, row + 4 * x, sizeof p);
        p = swap(p);
        std::memcpy(row + 4 * x, &p, sizeof p);
    }
}

bool decodeInto(PngRead& r) {
    if (setjmp(png_jmpbuf(r.png))) return false;
    png_set_read_fn(r.png, &r, onRead);
    png_set_user_limits(r.png, kMaxPictureSide, kMaxPictureSide);
    png_read_info(r.png, r.info);
    png_get_IHDR(r.png, r.info, &r.width, &r.height, &r.depth, &r.colour, nullptr, nullptr, nullptr);
    const bool transparentEntries = png_get_valid(r.png, r.info, PNG_INFO_tRNS) != 0;
    png_set_expand(r.png);  // palette to RGB, grey below 8 bits to 8, transparency entries to alpha
    png_set_strip_16(r.png);
    if (r.colour == PNG_COLOR_TYPE_GRAY || r.colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(r.png);
    // Bytes in the order libpng gives them, R, G, B, A (full alpha added where there is
    // none), straight into the game's ARGB words; red and blue are swapped in place after,
    // which is faster than libpng's own swaps and needs no second copy of the picture.
    const bool alpha = (r.colour & PNG_COLOR_MASK_ALPHA) || transparentEntries;
    if (!alpha) png_set_filler(r.png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(r.png);
    png_read_update_info(r.png, r.info);
    if (png_get_rowbytes(r.png, r.info) != std::size_t(r.width) * 4) {
        r.out.error = "its pixel layout does not expand to 8-bit RGB or RGBA";
        return false;
    }
    r.out.surface =
        SDL_CreateRGBSurfaceWithFormat(0, int(r.width), int(r.height), 32, SDL_PIXELFORMAT_ARGB8888);
    if (!r.out.surface) {
        r.out.error = std::string("no memory for its pixels: ") + SDL_GetError();
        return false;
    }
    r.rows.resize(r.height);
    auto* pixels = static_cast<png_bytep>(r.out.surface->pixels);
    for (png_uint_32 y = 0; y < r.height; ++y)
        r.rows[y] = pixels + std::size_t(y) * std::size_t(r.out.surface->pitch);
    png_read_image(r.png, r.rows.data());
    png_read_end(r.png, nullptr);
    for (png_uint_32 y = 0; y < r.height; ++y) toArgb(r.rows[y], r.width);
    r.out.opaque = !alpha;
    return true;
}

}  // namespace

PngDecoded decodePng(std::span<const std::uint8_t> bytes) {
    PngRead read;
    read.bytes = bytes;
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) {
        read.out.error = "not a PNG file";
        return std::move(read.out);
    }
    read.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &read, onError, onWarning);
    if (read.png) read.info = png_create_info_struct(read.png);
    const bool ok = read.png && read.info && decodeInto(read);
    png_destroy_read_struct(&read.png, read.info ? &read.info : nullptr, nullptr);
    if (!ok) {
        if (read.out.surface) SDL_FreeSurface(read.out.surface);
        read.out.surface = nullptr;
        if (read.out.error.empty()) read.out.error = "libpng could not start";
    }
    return std::move(read.out);
}

}  // namespace ct
