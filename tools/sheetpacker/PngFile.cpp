/*
 * Converts between PNG files and Image through libpng. readPng loads the whole file, checks its
 * signature and lets decode pull the bytes through a callback; writePng lets encode write straight
 * to a C file. libpng failures jump back to the setjmp in decode or encode, which return false,
 * and the outer functions then free the libpng structs and turn the kept message into the error
 * text. For that reason buffers and messages live in a state struct owned by the outer function.
 */
#include "PngFile.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/files/FileUtils.h"

namespace sheetpacker {
namespace {

// libpng reports errors by longjmp; the message is kept here so the caller can name it.
struct ErrorSink {
    std::string message;
    std::string warning;  // the first, when it went on
};

// libpng requires that an error handler does not return, so this ends in a jump to the setjmp of
// decode or encode. The message is copied first.
void onPngError(png_structp png, png_const_charp message) {
    auto* sink = static_cast<ErrorSink*>(png_get_error_ptr(png));
    if (sink) sink->message = message ? message : "unknown libpng error";
    png_longjmp(png, 1);
}

void onPngWarning(png_structp png, png_const_charp message) {
    auto* sink = static_cast<ErrorSink*>(png_get_error_ptr(png));
    if (sink && sink->warning.empty() && message) sink->warning = message;
}

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Everything that must survive a longjmp lives outside the function that calls setjmp.
struct ReadState {
    // Borrowed: the buffer must outlive the decoding.
    const std::vector<std::uint8_t>* bytes = nullptr;  // the whole file
    std::size_t at = 0;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<png_bytep> rows;
    ErrorSink sink;
};

void readFromBytes(png_structp png, png_bytep into, png_size_t count) {
    auto* s = static_cast<ReadState*>(png_get_io_ptr(png));
    // The position never passes the end, so the subtraction cannot wrap, whereas at + count could
    // overflow.
    if (count > s->bytes->size() - s->at) png_error(png, "the file ends inside the picture");
    std::memcpy(into, s->bytes->data() + s->at, count);
    s->at += count;
}

// Keep locals with destructors out of this function: a libpng error jumps back to the setjmp and
// would skip them. The row table is in the state for this reason.
bool decode(Image& image, ReadState& s) {
    if (setjmp(png_jmpbuf(s.png))) return false;
    png_set_read_fn(s.png, &s, readFromBytes);
    png_read_info(s.png, s.info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, colour = 0;
    png_get_IHDR(s.png, s.info, &w, &h, &depth, &colour, nullptr, nullptr, nullptr);
    // The limit also keeps the int conversions and w * 4 well in range: 16384 * 4 is 65536.
    if (w == 0 || h == 0 || w > 16384 || h > 16384) {
        s.sink.message = "picture size out of range";
        return false;
    }
    // These requests bring each colour type to 8-bit RGBA and must come before
    // png_read_update_info, which applies them to the row layout.
    if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(s.png);
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(s.png);
    if (png_get_valid(s.png, s.info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(s.png);
    if (depth == 16) png_set_strip_16(s.png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(s.png);
    // Opaque alpha is added only where the file has neither an alpha channel nor a tRNS chunk,
    // since tRNS has already been turned into alpha.
    if (!(colour & PNG_COLOR_MASK_ALPHA) && !png_get_valid(s.png, s.info, PNG_INFO_tRNS))
        png_set_filler(s.png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(s.png);
    png_read_update_info(s.png, s.info);
    // Rows are written straight into the pixel vector, so any other row size would run past a
    // row's end.
    if (png_get_rowbytes(s.png, s.info) != w * 4) {
        s.sink.message = "unexpected pixel layout";
        return false;
    }
    // The caller's image is replaced here, so an error further on leaves it resized and perhaps
    // partly filled.
    image = Image(static_cast<int>(w), static_cast<int>(h));
    s.rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y)
        s.rows[y] = reinterpret_cast<png_bytep>(&image.pixels[static_cast<std::size_t>(y) * w]);
    png_read_image(s.png, s.rows.data());
    png_read_end(s.png, nullptr);
    return true;
}

struct WriteState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<png_bytep> rows;
    ErrorSink sink;
};

bool encode(std::FILE* file, const Image& image, WriteState& s) {
    if (setjmp(png_jmpbuf(s.png))) return false;
    png_init_io(s.png, file);
    png_set_IHDR(s.png, s.info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height),
                 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(s.png, s.info);
    s.rows.resize(static_cast<std::size_t>(image.height));
    // libpng's row table is not const, but writing only reads the pixels.
    for (int y = 0; y < image.height; ++y)
        s.rows[static_cast<std::size_t>(y)] = reinterpret_cast<png_bytep>(
            const_cast<Rgba*>(&image.pixels[static_cast<std::size_t>(y) * image.width]));
    png_write_image(s.png, s.rows.data());
    png_write_end(s.png, nullptr);
    return true;
}

}  // namespace

static_assert(sizeof(Rgba) == 4, "pixels are handed to libpng as packed RGBA bytes");

bool readPng(const std::string& path, Image& image, std::string& error, std::string* warning) {
    // Read as the game reads pictures (a regular file, within a picture's size limit) and
    // decoded from those bytes, so what is checked is what is decoded.
    const ct::FileRead read = ct::FileUtils::readFile(path, ct::FileKind::Picture);
    if (!read) {
        error = read.error;
        return false;
    }
    // The size is tested first because the comparison reads 8 bytes.
    if (read.bytes.size() < 8 || png_sig_cmp(read.bytes.data(), 0, 8) != 0) {
        error = "not a PNG file";
        return false;
    }
    ReadState state;
    state.bytes = &read.bytes;
    // libpng keeps the address of the sink, so state must stay in place until the struct is
    // destroyed.
    state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state.sink, onPngError, onPngWarning);
    if (state.png) state.info = png_create_info_struct(state.png);
    bool ok = state.png && state.info && decode(image, state);
    // Runs after success and failure alike, as a jump out of libpng frees nothing.
    png_destroy_read_struct(&state.png, state.info ? &state.info : nullptr, nullptr);
    if (!ok) error = state.sink.message.empty() ? "cannot decode PNG" : "broken PNG: " + state.sink.message;
    if (warning) *warning = state.sink.warning;
    return ok;
}

bool writePng(const std::string& path, const Image& image, std::string& error) {
    if (image.width <= 0 || image.height <= 0) {
        error = "empty picture";
        return false;
    }
    FilePtr file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        error = "cannot create file";
        return false;
    }
    WriteState state;
    state.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state.sink, onPngError, onPngWarning);
    if (state.png) state.info = png_create_info_struct(state.png);
    bool ok = state.png && state.info && encode(file.get(), image, state);
    png_destroy_write_struct(&state.png, state.info ? &state.info : nullptr);
    // Pushes out what is still buffered, so that a full disk, for example, can still be reported
    // as a failure.
    if (ok && std::fflush(file.get()) != 0) {
        ok = false;
        state.sink.message = "write failed";
    }
    if (!ok) error = state.sink.message.empty() ? "cannot encode PNG" : state.sink.message;
    return ok;
}

}  // namespace sheetpacker
