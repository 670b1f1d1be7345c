#pragma once
// Bakes a level's room, described by its room picture file (levelName + ".xml"), into
// one offscreen picture: every listed pack picture drawn in file order with its position,
// turn and mirroring. During play the room is then a single sprite.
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

class RoomBaker {
  public:
    // Plain decimal conversion of an attribute: leading digits count, anything else
    // (and a missing attribute) reads 0.
    static int toInt(const char* text);

    // Null (one log line with the file and the parse error) when the room file is missing,
    // unparsable or of no positive size. `table` is the pack's picture table.
    static std::optional<BakedRoom> bake(const std::string& levelName,
                                         std::span<const PictureEntry> table = {pngPos, kPictureCount});
};
