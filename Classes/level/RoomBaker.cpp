#include "Classes/level/RoomBaker.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Classes/level/PartialData.h"
#include "Classes/level/Utils.h"
#include "engine/app/Director.h"
#include "engine/core/AssetStats.h"
#include "engine/core/Log.h"
#include "engine/files/FileUtils.h"
#include "engine/render/PictureHeader.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"

namespace {

constexpr const char* kPack = "wholepng.vell";

// The anchor that puts the centre on a whole pixel: half a pixel right (or up) when odd.
float centreAnchor(int size) {
    if (size <= 0) return 0.5f;
    return size % 2 == 0 ? 0.5f : (float(size + 1) * 0.5f) / float(size);
}

}  // namespace

int RoomBaker::toInt(const char* text) {
    if (!text) return 0;
    errno = 0;
    const long value = std::strtol(text, nullptr, 10);
    if (errno == ERANGE || value > INT_MAX || value < INT_MIN) return value < 0 ? INT_MIN : INT_MAX;
    return int(value);
}

namespace {

using TargetFor = std::function<ct::Texture*(int, int)>;

// Draws every picture the room file's bytes list, in file order, onto the target that
// `targetFor` gives for the room's size (null: nothing is drawn). False, with the reason in
// `problem` (also logged), when the bytes are no room or, given the level's grid, a room
// larger or smaller than the grid by more than a tile.
bool drawRoomBytes(std::span<const std::uint8_t> bytes, const std::string& file,
                   std::span<const PictureEntry> table, std::optional<RoomGrid> grid,
                   const TargetFor& targetFor, std::string& problem) {
    auto refuse = [&](std::string why) {
        ct::logf("VELL room '%s': %s", file.c_str(), why.c_str());
        problem = std::move(why);
        return false;
    };
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(bytes.data(), bytes.size());
    if (!parsed) {
        return refuse("XML error at byte " + std::to_string(parsed.offset) + ": " + parsed.description());
    }
    const pugi::xml_node root = doc.child("root");
    const int width = RoomBaker::toInt(root.attribute("width").value());
    const int height = RoomBaker::toInt(root.attribute("height").value());
    const std::string declared = std::to_string(width) + " x " + std::to_string(height);
    if (width <= 0 || height <= 0 || width > RoomBaker::kMaxSide || height > RoomBaker::kMaxSide) {
        return refuse("root size " + declared + " is not a room");
    }
    std::size_t sprites = 0;
    for (pugi::xml_node layer : root.child("layers").children("layer")) {
        for (pugi::xml_node record = layer.child("sprite"); record; record = record.next_sibling("sprite"))
            ++sprites;
    }
    if (sprites > RoomBaker::kMaxSprites) {
        return refuse("has " + std::to_string(sprites) + " sprites, more than the " +
                      std::to_string(RoomBaker::kMaxSprites) + " a room may hold");
    }
    // The room is drawn under the level's grid; one that disagrees with it by more than a
    // tile belongs to another level or is corrupt, and would cost memory for nothing.
    if (grid) {
        const std::int64_t gridWidth = std::int64_t(grid->columns) * grid->tileSize;
        const std::int64_t gridHeight = std::int64_t(grid->rows) * grid->tileSize;
        if (std::llabs(width - gridWidth) > grid->tileSize ||
            std::llabs(height - gridHeight) > grid->tileSize) {
            return refuse("root size " + declared + " does not match the level's grid of " +
                          std::to_string(grid->columns) + " x " + std::to_string(grid->rows) + " tiles of " +
                          std::to_string(grid->tileSize) + " (" + std::to_string(gridWidth) + " x " +
                          std::to_string(gridHeight) + ")");
        }
    }
    // The room is one picture: under the picture limits whatever grid it is baked for.
    if (width > ct::kMaxPictureSide || height > ct::kMaxPictureSide ||
        std::uint64_t(width) * std::uint64_t(height) * 4 > ct::kMaxPictureBytes) {
        return refuse("root size " + declared + " is over the picture limit of " +
                      std::to_string(ct::kMaxPictureSide) + " a side and " +
                      std::to_string(ct::kMaxPictureBytes >> 20) + " MiB");
    }
    ct::Texture* target = targetFor(width, height);
    if (!target) return false;
    ct::Director& director = ct::Director::instance();
    ct::Renderer* renderer = director.renderer();
    if (!renderer || target->width() != width || target->height() != height) {
        return refuse("no drawing target of " + declared);
    }

    // The room is drawn in its own size; whatever resolution was set before comes back after.
    const ct::Size design = director.designResolution();
    renderer->pushTarget(target, float(height));
    director.setDesignResolution(float(width), float(height));
    // Where the pack should be, whether or not it is there: a missing one is reported by
    // the first read from it.
    const std::string packPath = ct::FileUtils::instance().pathOf(kPack);
    {
        const PackFileSession pack(packPath);  // the pack is opened once for the whole room
        Utils* utils = Utils::sharedUtils();
        ct::TextureCache& cache = ct::TextureCache::instance();
        // How many records still draw each picture: a picture this bake decoded is let go
        // after its last use, so that the room's pictures and its target are not all held
        // at once. Pictures cached before the bake stay cached.
        std::unordered_map<std::string, int> usesLeft;
        for (pugi::xml_node layer : root.child("layers").children("layer")) {
            for (pugi::xml_node record : layer.children("sprite")) {
                ++usesLeft[std::string(record.attribute("atlas").value()) +
                           record.attribute("sprite").value() + ".png"];
            }
        }
        std::unordered_set<std::string> decodedHere;
        for (pugi::xml_node layer : root.child("layers").children("layer")) {
            for (pugi::xml_node record : layer.children("sprite")) {
                const int x = RoomBaker::toInt(record.attribute("x").value());
                const int y = RoomBaker::toInt(record.attribute("y").value());
                const bool flipX = RoomBaker::toInt(record.attribute("flipX").value()) == 1;
                const bool flipY = RoomBaker::toInt(record.attribute("flipY").value()) == 1;
                const bool rot90 = RoomBaker::toInt(record.attribute("rot90").value()) == 1;
                const bool rot180 = RoomBaker::toInt(record.attribute("rot180").value()) == 1;
                const bool rot270 = RoomBaker::toInt(record.attribute("rot270").value()) == 1;
                const std::string path = std::string(record.attribute("atlas").value()) +
                                         record.attribute("sprite").value() + ".png";
                const bool lastUse = --usesLeft[path] == 0;
                const PictureEntry* row = nullptr;
                for (const PictureEntry& entry : table) {
                    if (path == entry.path) {
                        row = &entry;
                        break;
                    }
                }
                if (!row) {
                    ct::logf("VELL room '%s': picture '%s' is not in the pack, skipped", file.c_str(),
                             path.c_str());
                    continue;
                }
                if (!cache.getTextureForKey(row->path)) decodedHere.insert(path);
                ct::RefPtr<ct::Sprite> picture = utils->getData(packPath, RoomBaker::toInt(row->start),
                                                                RoomBaker::toInt(row->end), row->path);
                if (!picture) continue;
                const ct::Size size = picture->contentSize();
                // In wide integers: a y near INT_MIN must not overflow.
                picture->setPosition(float(x), float(std::int64_t(height) - std::int64_t(y)));
                picture->setAnchorPoint({centreAnchor(int(size.width)), centreAnchor(int(size.height))});
                float rotation = 0;
                if (rot90) rotation = 90;
                if (rot180) rotation = 180;
                if (rot270) rotation = 270;
                picture->setRotation(rotation);
                picture->setFlippedX(flipX);
                picture->setFlippedY(flipY != (rot90 != rot270));
                picture->visit(*renderer);
                if (lastUse && decodedHere.count(path) != 0) {
                    picture.reset();
                    cache.removeUnusedTexture(row->path);
                }
            }
        }
    }
    renderer->popTarget();
    director.setDesignResolution(design.width, design.height);
    return true;
}

// The same from the room file itself, read as every data file is (regular files only,
// size-limited).
bool drawRoom(const std::string& file, std::span<const PictureEntry> table, std::optional<RoomGrid> grid,
              const TargetFor& targetFor, std::string& problem) {
    const ct::FileRead read = ct::FileUtils::instance().load(file, ct::FileKind::Room);
    if (!read) {
        ct::logf("VELL room '%s': %s", file.c_str(), read.error.c_str());
        problem = read.error;
        return false;
    }
    return drawRoomBytes(read.bytes, file, table, grid, targetFor, problem);
}

// A room of its own render texture, drawn by `draw` onto the target it is handed.
std::optional<BakedRoom> makeRoom(const std::string& file,
                                  const std::function<bool(const TargetFor&)>& draw) {
    BakedRoom room;
    auto makeTarget = [&](int width, int height) -> ct::Texture* {
        room.width = width;
        room.height = height;
        room.target = ct::RenderTexture::create(width, height);
        if (!ct::Director::instance().renderer() || !room.target) {
            ct::logf("VELL room '%s': no drawing target of %d x %d", file.c_str(), width, height);
            return nullptr;
        }
        return room.target->texture();
    };
    if (!draw(makeTarget) || !room.target) return std::nullopt;
    // Our render textures keep their rows top-down, so the room sprite needs no mirror to
    // show the room upright with its bottom-left corner at the sprite's position.
    room.sprite = room.target->sprite();
    return room;
}

TargetFor sameTarget(ct::Texture& target) {
    return [&target](int width, int height) {
        return width == target.width() && height == target.height() ? &target : nullptr;
    };
}

}  // namespace

namespace {

// The picture pack's size and last change, so that pictures changed under the same name are
// drawn anew.
std::string packStamp() {
    std::error_code ec;
    const std::filesystem::path path = ct::FileUtils::instance().pathOf(kPack);
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return {};
    const auto time = std::filesystem::last_write_time(path, ec);
    if (ec) return {};
    // As a long long: the web build's file clock counts in a 128-bit integer.
    return std::to_string(size) + ":" +
           std::to_string(static_cast<long long>(time.time_since_epoch().count()));
}

// The last room baked by a batch run (headless: the solver, replays, tests), as pixels in
// main memory: a run of the same level again takes them instead of decoding and drawing every
// picture anew. Kept across director restarts (it holds no texture); one room at a time.
struct KeptRoom {
    std::string file, dataDir;
    std::vector<std::uint8_t> bytes;
    std::string pack;  // the picture pack as it was: size and time of its last change
    const PictureEntry* table = nullptr;
    std::size_t tableSize = 0;
    std::optional<RoomGrid> grid;
    ct::Image pixels;  // the baked room
    bool matches(const std::string& f, std::span<const std::uint8_t> b, std::span<const PictureEntry> t,
                 const std::optional<RoomGrid>& g) const {
        const bool sameGrid = grid.has_value() == g.has_value() &&
                              (!grid || (grid->columns == g->columns && grid->rows == g->rows &&
                                         grid->tileSize == g->tileSize));
        return !pixels.empty() && f == file && dataDir == ct::FileUtils::instance().dataDir() &&
               pack == packStamp() && t.data() == table && t.size() == tableSize && sameGrid &&
               std::equal(b.begin(), b.end(), bytes.begin(), bytes.end());
    }
};

KeptRoom& keptRoom() {
    static auto* kept = new KeptRoom();  // never destroyed: rooms may be baked during exit
    return *kept;
}

bool keepsRooms = true;

bool batchRun() {
    return keepsRooms && ct::Director::instance().headless();
}

}  // namespace

void RoomBaker::setKeepsRooms(bool keeps) {
    keepsRooms = keeps;
    if (!keeps) keptRoom().pixels.initWithSurface(nullptr);
}

std::optional<BakedRoom> RoomBaker::bake(const std::string& levelName, std::span<const PictureEntry> table,
                                         std::optional<RoomGrid> grid) {
    const std::string file = levelName + ".xml";
    std::string problem;
    std::optional<BakedRoom> room;
    std::optional<ct::FileRead> read;
    if (batchRun()) read = ct::FileUtils::instance().load(file, ct::FileKind::Room);
    const bool have = read && *read;
    KeptRoom& kept = keptRoom();
    if (have && kept.matches(file, read->bytes, table, grid)) {
        // Baked by the last run of this level: its pixels again.
        room = makeRoom(file, [&](const TargetFor& targetFor) {
            ct::Texture* target = targetFor(kept.pixels.width(), kept.pixels.height());
            return target && target->replacePixels(kept.pixels);
        });
    }
    if (!room && have) {
        room = makeRoom(file, [&](const TargetFor& target) {
            return drawRoomBytes(read->bytes, file, table, grid, target, problem);
        });
        if (room) {
            if (kept.pixels.initWithSurface(
                    ct::Director::instance().renderer()->readPixels(*room->target->texture()))) {
                kept.file = file;
                kept.dataDir = ct::FileUtils::instance().dataDir();
                kept.pack = packStamp();
                kept.bytes.assign(read->bytes.begin(), read->bytes.end());
                kept.table = table.data();
                kept.tableSize = table.size();
                kept.grid = grid;
            }
        }
    }
    if (!have)
        room = makeRoom(
            file, [&](const TargetFor& target) { return drawRoom(file, table, grid, target, problem); });
    if (!room) {
        ct::noteMissingAsset("room", file, problem.empty() ? "no drawing target" : problem);
        return std::nullopt;
    }
    // After the renderer lost its memory the room is baked again from its file.
    room->target->texture()->setRedraw([file, table, grid](ct::Texture& target) {
        std::string ignored;
        drawRoom(file, table, grid, sameTarget(target), ignored);
    });
    return room;
}

std::optional<BakedRoom> RoomBaker::bakeFromBytes(std::span<const std::uint8_t> bytes,
                                                  const std::string& file,
                                                  std::span<const PictureEntry> table,
                                                  std::optional<RoomGrid> grid, std::string& problem) {
    auto room = makeRoom(file, [&](const TargetFor& target) {
        return drawRoomBytes(bytes, file, table, grid, target, problem);
    });
    if (!room) return std::nullopt;
    room->target->texture()->setRedraw([kept = std::vector<std::uint8_t>(bytes.begin(), bytes.end()), file,
                                        table, grid](ct::Texture& target) {
        std::string ignored;
        drawRoomBytes(kept, file, table, grid, sameTarget(target), ignored);
    });
    return room;
}
