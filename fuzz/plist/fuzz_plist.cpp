// libFuzzer target for sprite-sheet descriptions: any bytes are either refused, adding no
// frame, or give frames that lie inside the sheet's picture, and every one of them draws.
#include <pugixml.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "fuzz/FuzzSupport.h"

namespace {

// The frame names a description lists, read independently of the loader.
std::vector<std::string> frameNames(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> names;
    pugi::xml_document doc;
    if (!doc.load_buffer(data, size)) return names;
    const pugi::xml_node root = doc.child("plist").child("dict");
    for (pugi::xml_node key = root.child("key"); key; key = key.next_sibling("key")) {
        if (std::string_view(key.child_value()) != "frames") continue;
        for (pugi::xml_node name = key.next_sibling().child("key"); name; name = name.next_sibling("key"))
            names.emplace_back(name.child_value());
        break;
    }
    return names;
}

ct::Texture* sheetPicture() {
    static ct::Texture* texture = [] {
        fuzz::quietLog();
        fuzz::startHeadless();
        // As large as the largest real sheet, so that the real descriptions fit it.
        ct::RefPtr<ct::RenderTexture> target = ct::RenderTexture::create(2048, 2064);
        target->begin();
        target->clear({90, 160, 220, 255});
        target->end();
        ct::Image image;
        fuzz::require(target->readPixels(image));
        ct::RefPtr<ct::Texture> made = ct::Texture::createWithImage(std::move(image));
        fuzz::require(made != nullptr);
        return ct::TextureCache::instance().addTexture("fuzz.png", made.get());
    }();
    return texture;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ct::Texture* texture = sheetPicture();
    ct::SpriteFrameCache& cache = ct::SpriteFrameCache::instance();
    cache.removeAll();
    const bool loaded = cache.addSpriteFramesWithData({data, size}, "fuzz.plist", "fuzz.png");
    ct::Renderer* renderer = ct::Director::instance().renderer();
    for (const std::string& name : frameNames(data, size)) {
        ct::SpriteFrame* frame = cache.findSpriteFrame(name);
        if (!loaded) {
            fuzz::require(frame == nullptr);
            continue;
        }
        if (!frame) continue;  // a later entry of the same name replaced it, or it has no name
        const ct::Rect rect = frame->rect();
        fuzz::require(rect.origin.x >= 0 && rect.origin.y >= 0 && rect.size.width >= 0 &&
                      rect.size.height >= 0);
        fuzz::require(rect.origin.x + rect.size.width <= float(texture->width()) &&
                      rect.origin.y + rect.size.height <= float(texture->height()));
        ct::RefPtr<ct::Sprite> sprite = ct::Sprite::createWithSpriteFrame(frame);
        fuzz::require(sprite != nullptr);
        sprite->setPosition(480, 320);
        sprite->visit(*renderer);
    }
    cache.removeAll();
    return 0;
}
