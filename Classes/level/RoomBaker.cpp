#include "Classes/level/RoomBaker.h"

#include <pugixml.hpp>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <functional>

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

namespace {

// Reads the room file and draws every picture it lists, in file order, onto the target that
// `targetFor` gives for the room's size (null: nothing is drawn). False (logged) when the file
// cannot be read or is no room.
bool drawRoom(const std::string& file, std::span<const PictureEntry> table,
              const std::function<ct::Texture*(int, int)>& targetFor) {
    const auto bytes = ct::FileUtils::instance().readAll(file);
    if (!bytes) {
        ct::logf("VELL room '%s': file not found", file.c_str());
        return false;
    }
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(bytes->data(), bytes->size());
    if (!parsed) {
        ct::logf("VELL room '%s': XML error at byte %td: %s", file.c_str(), parsed.offset,
                 parsed.description());
        return false;
    }
    const pugi::xml_node root = doc.child("root");
    const int width = RoomBaker::toInt(root.attribute("width").value());
    const int height = RoomBaker::toInt(root.attribute("height").value());
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        ct::logf("VELL room '%s': root size %d x %d is not a room", file.c_str(), width, height);
        return false;
    }
    ct::Texture* target = targetFor(width, height);
    if (!target) return false;
    ct::Director& director = ct::Director::instance();
    ct::Renderer* renderer = director.renderer();
    if (!renderer || target->width() != width || target->height() != height) return false;

    // The room is drawn in its own size; whatever resolution was set before comes back after.
    const ct::Size design = director.designResolution();
    renderer->pushTarget(target, float(height));
    director.setDesignResolution(float(width), float(height));
    const std::string packPath = ct::FileUtils::instance().fullPath(kPack);
    {
        const PackFileSession pack(packPath);  // the pack is opened once for the whole room
        Utils* utils = Utils::sharedUtils();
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
                ct::RefPtr<ct::Sprite> picture = utils->getData(packPath, RoomBaker::toInt(row->start),
                                                                RoomBaker::toInt(row->end), row->path);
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
    renderer->popTarget();
    director.setDesignResolution(design.width, design.height);
    return true;
}

}  // namespace

std::optional<BakedRoom> RoomBaker::bake(const std::string& levelName, std::span<const PictureEntry> table) {
    const std::string file = levelName + ".xml";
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
    if (!drawRoom(file, table, makeTarget)) return std::nullopt;
    // After the renderer lost its memory the room is baked again from its file.
    room.target->texture()->setRedraw([file, table](ct::Texture& target) {
        drawRoom(file, table, [&target](int width, int height) {
            return width == target.width() && height == target.height() ? &target : nullptr;
        });
    });

    // Our render textures keep their rows top-down, so the room sprite needs no mirror to
    // show the room upright with its bottom-left corner at the sprite's position.
    room.sprite = room.target->sprite();
    return room;
}
