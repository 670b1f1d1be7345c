// Baking the largest room, against decoding the same pictures alone, in one run. Both
// start from a cold picture cache.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <algorithm>
#include <filesystem>

#include <sys/resource.h>

#include "Classes/level/PictureTable.h"
#include "Classes/level/RoomBaker.h"
#include "Classes/level/Utils.h"
#include "engine/app/Director.h"
#include "engine/core/Log.h"
#include "engine/files/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"

namespace {

using namespace ct;

// The packaged room file with the largest area; the worked example when none is built.
std::string largestRoom() {
    std::string best;
    long bestArea = -1;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(CRUMBTRAIL_ASSET_DIR, ec)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".xml" || name.rfind("lev", 0) != 0) continue;
        pugi::xml_document doc;
        if (!doc.load_file(entry.path().c_str())) continue;
        const long area = doc.child("root").attribute("width").as_int() *
                          long(doc.child("root").attribute("height").as_int());
        if (area > bestArea) {
            bestArea = area;
            best = entry.path().stem().string();
        }
    }
    return best.empty() ? std::string(CRUMBTRAIL_SOURCE_DIR) + "/art/rooms/example_room" : best;
}

// Minor page faults of the process so far: fresh memory touched for the first time.
long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Reports the page faults per iteration of the loop that ran since `start`.
void reportFaults(benchmark::State& state, long start) {
    state.counters["page_faults"] =
        benchmark::Counter(double(minorFaults() - start), benchmark::Counter::kAvgIterations);
}

struct Setup {
    std::string room = largestRoom();
    std::vector<std::string> paths;  // the room's pictures, in drawing order
    Setup() {
        setLogToStderr(false);
        DirectorConfig view;
        Director::instance().init(view);
        FileUtils::instance().setDataDir(CRUMBTRAIL_ASSET_DIR);
        pugi::xml_document doc;
        doc.load_file(FileUtils::instance().fullPath(room + ".xml").c_str());
        for (auto layer : doc.child("root").child("layers").children("layer")) {
            for (auto sprite : layer.children("sprite")) {
                paths.push_back(std::string(sprite.attribute("atlas").value()) +
                                sprite.attribute("sprite").value() + ".png");
            }
        }
    }
    ~Setup() {
        Director::instance().shutdown();
        setLogToStderr(true);
    }
};

void RoomBake(benchmark::State& state) {
    Setup setup;
    RoomBaker::setKeepsRooms(false);  // the bake itself, not a later run taking its pixels
    const long faults = minorFaults();
    for (auto _ : state) {
        TextureCache::instance().removeAllTextures();
        auto room = RoomBaker::bake(setup.room);
        benchmark::DoNotOptimize(room);
    }
    reportFaults(state, faults);
    RoomBaker::setKeepsRooms(true);
    state.SetLabel(setup.room + ", " + std::to_string(setup.paths.size()) + " pictures");
}

// The same room again in a batch run (the solver, replays): its kept pixels taken again.
void RoomBakeKept(benchmark::State& state) {
    Setup setup;
    TextureCache::instance().removeAllTextures();
    RoomBaker::bake(setup.room);  // the first run bakes and keeps it
    for (auto _ : state) {
        auto room = RoomBaker::bake(setup.room);
        benchmark::DoNotOptimize(room);
    }
    state.SetLabel(setup.room);
}

// Decodes each of the room's pictures from the pack in memory, as the baseline.
__attribute__((noinline)) void decodeRoomPictures(const std::vector<std::string>& paths,
                                                  const std::vector<std::uint8_t>& pack) {
    for (const std::string& path : paths) {
        for (const PictureEntry& row : pngPos) {
            if (path != row.path) continue;
            const long start = std::atol(row.start), end = std::atol(row.end);
            SDL_Surface* s = IMG_Load_RW(SDL_RWFromConstMem(pack.data() + start, int(end - start)), 1);
            benchmark::DoNotOptimize(s);
            SDL_FreeSurface(s);
            break;
        }
    }
}

void RoomPicturesDecodeOnly(benchmark::State& state) {
    Setup setup;
    const auto pack = FileUtils::instance().readAll("wholepng.vell");
    for (auto _ : state) decodeRoomPictures(setup.paths, *pack);
}

// The same, each distinct picture once (what a bake from a cold cache has to decode).
void RoomDistinctPicturesDecodeOnly(benchmark::State& state) {
    Setup setup;
    std::vector<std::string> distinct;
    for (const std::string& path : setup.paths) {
        if (std::find(distinct.begin(), distinct.end(), path) == distinct.end()) distinct.push_back(path);
    }
    const auto pack = FileUtils::instance().readAll("wholepng.vell");
    for (auto _ : state) decodeRoomPictures(distinct, *pack);
    state.SetLabel(std::to_string(distinct.size()) + " distinct pictures");
}

// The same, each decoded picture also uploaded as a texture the way SDL makes one from a
// decoded picture: the least a bake has to do before it draws.
__attribute__((noinline)) void decodeAndUpload(const std::vector<std::string>& paths,
                                               const std::vector<std::uint8_t>& pack) {
    SDL_Renderer* renderer = Director::instance().renderer()->sdl();
    for (const std::string& path : paths) {
        for (const PictureEntry& row : pngPos) {
            if (path != row.path) continue;
            const long start = std::atol(row.start), end = std::atol(row.end);
            SDL_Surface* s = IMG_Load_RW(SDL_RWFromConstMem(pack.data() + start, int(end - start)), 1);
            SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, s);
            benchmark::DoNotOptimize(t);
            SDL_DestroyTexture(t);
            SDL_FreeSurface(s);
            break;
        }
    }
}

void RoomDistinctPicturesDecodeAndUpload(benchmark::State& state) {
    Setup setup;
    std::vector<std::string> distinct;
    for (const std::string& path : setup.paths) {
        if (std::find(distinct.begin(), distinct.end(), path) == distinct.end()) distinct.push_back(path);
    }
    const auto pack = FileUtils::instance().readAll("wholepng.vell");
    const long faults = minorFaults();
    for (auto _ : state) decodeAndUpload(distinct, *pack);
    reportFaults(state, faults);
    state.SetLabel(std::to_string(distinct.size()) + " distinct pictures");
}

BENCHMARK(RoomBake)->Unit(benchmark::kMillisecond);
BENCHMARK(RoomBakeKept)->Unit(benchmark::kMillisecond);
BENCHMARK(RoomDistinctPicturesDecodeAndUpload)->Unit(benchmark::kMillisecond);
BENCHMARK(RoomDistinctPicturesDecodeOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(RoomPicturesDecodeOnly)->Unit(benchmark::kMillisecond);

}  // namespace
