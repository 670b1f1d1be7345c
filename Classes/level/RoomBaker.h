#pragma once
// Bakes a level's room, described by its room picture file (levelName + ".xml"), into
// one offscreen picture: every listed pack picture drawn in file order with its position,
// turn and mirroring. During play the room is then a single sprite.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "Classes/level/PictureTable.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Sprite.h"

struct BakedRoom {
    ct::RefPtr<ct::RenderTexture> target;  // the baked pixels
    ct::RefPtr<ct::Sprite> sprite;         // shown upright; its visible bottom-left is its position
    int width = 0;
    int height = 0;
};

// The level map's grid, against which a room's declared size is checked.
struct RoomGrid {
    int columns = 0;
    int rows = 0;
    int tileSize = 0;
};

class RoomBaker {
  public:
    // Whether batch runs (headless) keep the last baked room's pixels for the next run of the
    // same level (on by default; off to measure the bake itself).
    static void setKeepsRooms(bool keeps);

    // Largest room side accepted, in pixels.
    static constexpr int kMaxSide = 16384;
    // Most sprite records a room file may hold: the fullest real room has some 420.
    static constexpr std::size_t kMaxSprites = 8192;

    // Plain decimal conversion of an attribute: leading digits count, anything else
    // (and a missing attribute) reads 0.
    static int toInt(const char* text);

    // Null (one log line with the file and the reason, noted for --strict-assets) when the
    // room file is missing, unreadable, unparsable, of no positive size or, given the
    // level's grid, larger or smaller than columns x rows tiles by more than a tile.
    // `table` is the pack's picture table.
    static std::optional<BakedRoom> bake(const std::string& levelName,
                                         std::span<const PictureEntry> table = {pngPos, kPictureCount},
                                         std::optional<RoomGrid> grid = std::nullopt);
    // The same from the bytes of a room file named `file`; `problem` gets the reason.
    static std::optional<BakedRoom> bakeFromBytes(std::span<const std::uint8_t> bytes,
                                                  const std::string& file,
                                                  std::span<const PictureEntry> table,
                                                  std::optional<RoomGrid> grid, std::string& problem);
};
