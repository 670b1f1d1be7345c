// Decoding every PNG of the picture pack into 32-bit ARGB: the game's own libpng reader
// against the image library's loader, each followed by the conversion the game makes, in
// one run.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "Classes/level/PictureTable.h"
#include "engine/files/FileUtils.h"
#include "engine/render/PngDecoder.h"

namespace {

using namespace ct;

// The spans in pictures point into bytes, so bytes must not change once they are made. If the pack
// can't be read, bytes stays empty, every table row is skipped and the benchmarks loop over no
// pictures.
struct Pack {
    std::vector<std::uint8_t> bytes;
    std::vector<std::span<const std::uint8_t>> pictures;  // every PNG entry of the table
    Pack() {
        FileUtils::instance().setDataDir(CRUMBTRAIL_ASSET_DIR);
        bytes = FileUtils::instance()
                    .readAll("wholepng.vell", FileKind::Picture)
                    .value_or(std::vector<std::uint8_t>{});
        for (const PictureEntry& row : pngPos) {
            const auto start = std::size_t(std::atol(row.start)), end = std::size_t(std::atol(row.end));
            // The bounds come first so that memcmp reads only inside bytes. An entry must be
            // longer than the 8-byte PNG signature: start 100 with end 108 is skipped, while end
            // 109 goes on to the signature test.
            if (end > bytes.size() || end <= start + 8 ||
                std::memcmp(bytes.data() + start, "\x89PNG", 4) != 0)
                continue;
            pictures.emplace_back(bytes.data() + start, end - start);
        }
    }
};

void PackDecodeImageLibrary(benchmark::State& state) {
    const Pack pack;
    for (auto _ : state) {
        for (const auto& picture : pack.pictures) {
            SDL_Surface* s = IMG_Load_RW(SDL_RWFromConstMem(picture.data(), int(picture.size())), 1);
            SDL_Surface* argb = s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
            benchmark::DoNotOptimize(argb);
            // The conversion returns a new surface, so both are freed. SDL_FreeSurface accepts
            // null, which covers a picture that failed to decode.
            SDL_FreeSurface(argb);
            SDL_FreeSurface(s);
        }
    }
    state.SetLabel(std::to_string(pack.pictures.size()) + " pictures");
}

void PackDecodeOwnReader(benchmark::State& state) {
    const Pack pack;
    for (auto _ : state) {
        for (const auto& picture : pack.pictures) {
            PngDecoded decoded = decodePng(picture);
            SDL_Surface* argb = decoded.surface
                                    ? SDL_ConvertSurfaceFormat(decoded.surface, SDL_PIXELFORMAT_ARGB8888, 0)
                                    : nullptr;
            benchmark::DoNotOptimize(argb);
            SDL_FreeSurface(argb);
            SDL_FreeSurface(decoded.surface);
        }
    }
    state.SetLabel(std::to_string(pack.pictures.size()) + " pictures");
}

// One iteration decodes the whole pack, so the times are per pack, not per picture; reading the
// pack happens before the timed loop.
BENCHMARK(PackDecodeImageLibrary)->Unit(benchmark::kMillisecond);
BENCHMARK(PackDecodeOwnReader)->Unit(benchmark::kMillisecond);

}  // namespace
