#include "Classes/level/RoomBaker.h"

#include <pugixml.hpp>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "Classes/level/PartialData.h"
#include "Classes/level/Utils.h"
#include "engine/app/Director.h"
#include "engine/core/Log.h"
#include "engine/files/FileUtils.h"
#include "engine/render/Renderer.h"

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

std::optional<BakedRoom> RoomBaker::bake(const std::string& levelName, std::span<const PictureEntry> table) {
    const std::string file = levelName + ".xml";
    const auto bytes = ct::FileUtils::instance().readAll(file);
    if (!bytes) {
        ct::logf("VELL room '%s': file not found", file.c_str());
        return std::nullopt;
    }
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(bytes->data(), bytes->size());
    if (!parsed) {
        ct::logf("VELL room '%s': XML error at byte %td: %s", file.c_str(), parsed.offset,
                 parsed.description());
        return std::nullopt;
    }
    const pugi::xml_node root = doc.child("root");
    const int width = toInt(root.attribute("width").value());
    const int height = toInt(root.attribute("height").value());
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        ct::logf("VELL room '%s': root size %d x %d is not a room", file.c_str(), width, height);
        return std::nullopt;
    }
    ct::Director& director = ct::Director::instance();
    ct::Renderer* renderer = director.renderer();
    BakedRoom room;
    room.width = width;
    room.height = height;
    room.target = ct::RenderTexture::create(width, height);
    if (!renderer || !room.target) {
        ct::logf("VELL room '%s': no drawing target of %d x %d", file.c_str(), width, height);
        return std::nullopt;
    }

    // The room is drawn in its own size; whatever resolution was set before comes back after.
    const ct::Size previousDesign = director.designResolution();
    room.target->begin(float(height));
    director.setDesignResolution(float(width), float(height));
    const std::string packPath = ct::FileUtils::instance().fullPath(kPack);
    {
        const PackFileSession pack(packPath);  // the pack is opened once for the whole room
        Utils* utils = Utils::sharedUtils();
        for (pugi::xml_node layer : root.child("layers").children("layer")) {
            for (pugi::xml_node record : layer.children("sprite")) {
                const int x = toInt(record.attribute("x").value());
                const int y = toInt(record.attribute("y").value());
                const bool flipX = toInt(record.attribute("flipX").value()) == 1;
                const bool flipY = toInt(record.attribute("flipY").value()) == 1;
                const bool rot90 = toInt(record.attribute("rot90").value()) == 1;
                const bool rot180 = toInt(record.attribute("rot180").value()) == 1;
                const bool rot270 = toInt(record.attribute("rot270").value()) == 1;
                const std::string path = std::string(record.attribute("atlas").value()) +
                                         record.attribute("sprite").value() + ".png";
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
                ct::RefPtr<ct::Sprite> picture =
                    utils->getData(packPath, toInt(row->start), toInt(row->end), row->path);
                if (!picture) continue;
                const ct::Size size = picture->contentSize();
                picture->setPosition(float(x), float(height - y));
                picture->setAnchorPoint({centreAnchor(int(size.width)), centreAnchor(int(size.height))});
                float rotation = 0;
                if (rot90) rotation = 90;
                if (rot180) rotation = 180;
                if (rot270) rotation = 270;
                picture->setRotation(rotation);
                picture->setFlippedX(flipX);
                picture->setFlippedY(flipY != (rot90 != rot270));
                picture->visit(*renderer);
            }
        }
    }
    room.target->end();
    director.setDesignResolution(previousDesign.width, previousDesign.height);

    // Our render textures keep their rows top-down, so the room sprite needs no mirror to
    // show the room upright with its bottom-left corner at the sprite's position.
    room.sprite = room.target->sprite();
    return room;
}
