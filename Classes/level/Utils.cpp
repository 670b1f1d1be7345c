/*
 * Provides one shared helper object that makes sprites from pictures inside a pack file and labels
 * suited to the current language. A picture is looked up in the texture cache by name; on a miss
 * its byte range is read from the pack, decoded and added to the cache.
 */
#include "Classes/level/Utils.h"

#include "Classes/level/PartialData.h"
#include "Classes/text/Language.h"
#include "Classes/text/LocalizedString.h"
#include "engine/core/AssetStats.h"
#include "engine/core/Log.h"
#include "engine/render/TextureCache.h"

namespace {
Utils* instance = nullptr;
}

Utils* Utils::sharedUtils() {
    if (!instance) instance = new Utils();
    return instance;
}

// Pointers from sharedUtils dangle after this; the next call there creates a new object.
void Utils::purgeUtils() {
    delete instance;
    instance = nullptr;
}

// Returns null only for an empty pack path; a picture that cannot be loaded still gives a sprite,
// without a texture. The name alone is the cache key, so two pictures must not share one.
ct::RefPtr<ct::Sprite> Utils::getData(const std::string& packPath, long long start, long long end,
                                      const std::string& name) {
    if (packPath.empty()) return nullptr;
    ct::TextureCache& cache = ct::TextureCache::instance();
    ct::Texture* texture = cache.getTextureForKey(name);
    if (!texture) {
        ct::Image image;
        {
            const std::vector<std::uint8_t> bytes = getPartialData(packPath, start, end, name);
            // An empty read skips the decoder and this message.
            if (!bytes.empty() && !image.initWithBytes(bytes) &&
                ct::noteMissingAsset("picture", name, image.error())) {
                // The decoder's own message names no file; this line does.
                ct::logf("VELL picture '%s' (bytes %lld..%lld of %s) %s; it draws nothing", name.c_str(),
                         start, end, packPath.c_str(), image.error().c_str());
            }
            if (!image.warning().empty()) {
                ct::logf("VELL picture '%s' (bytes %lld..%lld of %s) decoded with a warning: %s",
                         name.c_str(), start, end, packPath.c_str(), image.warning().c_str());
            }
        }  // the read buffer is released here
        // After a loss the picture is read and decoded again from the pack.
        auto source = [packPath, start, end, name](ct::Image& again) {
            // Runs after getData has returned, which is why the path, range and name are captured
            // by copy.
            const std::vector<std::uint8_t> bytes = getPartialData(packPath, start, end, name);
            return !bytes.empty() && again.initWithBytes(bytes);
        };
        if (ct::RefPtr<ct::Texture> made = ct::Texture::createWithImage(std::move(image), source)) {
            // The local reference ends with this block, so the code below uses the pointer the
            // cache returns.
            texture = cache.addTexture(name, made.get());
        }
    }
    ct::RefPtr<ct::Sprite> sprite = ct::Sprite::create();
    if (texture) sprite->initWithTexture(texture, {0, 0, float(texture->width()), float(texture->height())});
    return sprite;
}

std::string Utils::getCustomFont() const {
    return fontFileForLanguage(currentLanguage());
}

ct::RefPtr<ct::Label> Utils::createWithTTF(const std::string& text, const std::string& font, float size,
                                           ct::Size box, ct::TextHAlignment h, ct::TextVAlignment v) const {
    // Arabic text is drawn through the system's font rendering, with the same arguments.
    if (currentLanguage() == kLanguageArabic)
        return ct::Label::createWithSystemFont(text, font, size, box, h, v);
    return ct::Label::createWithTTF(text, font, size, box, h, v);
}

ct::RefPtr<ct::Label> Utils::createWithTTF(const std::string& text, const std::string& font,
                                           float size) const {
    return createWithTTF(text, font, size, {}, ct::TextHAlignment::Left, ct::TextVAlignment::Top);
}
