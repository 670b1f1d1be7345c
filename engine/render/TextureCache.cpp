#include "engine/render/TextureCache.h"

#include "engine/core/AssetStats.h"
#include "engine/core/Log.h"
#include "engine/files/FileUtils.h"

namespace ct {

TextureCache& TextureCache::instance() {
    static auto* cache = new TextureCache();  // outlives every static that refers to textures
    return *cache;
}

Texture* TextureCache::addImage(const std::string& name) {
    if (Texture* cached = getTextureForKey(name)) return cached;
    const std::string path = FileUtils::instance().fullPath(name);
    RefPtr<Texture> texture = path.empty() ? nullptr : Texture::createWithFile(path);
    if (!path.empty()) ++fileLoads_;
    if (!texture) {
        logf("picture '%s' %s", name.c_str(), path.empty() ? "not found" : "could not be decoded");
        noteMissingAsset("picture", name);
        return nullptr;
    }
    return addTexture(name, texture.get());
}

Texture* TextureCache::getTextureForKey(const std::string& name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second.get();
}

Texture* TextureCache::addTexture(const std::string& name, Texture* texture) {
    auto [it, inserted] = textures_.try_emplace(name, texture);
    return it->second.get();
}

void TextureCache::removeAllTextures() {
    textures_.clear();
}

void TextureCache::registerForRestore(Texture* texture) {
    // Entries that only this list still holds belong to nothing on screen: let them go, so
    // that a room baked at every level start does not stay for the whole run.
    std::erase_if(restorable_, [](const auto& entry) { return entry.second->referenceCount() == 1; });
    if (texture) restorable_.try_emplace(texture, texture);
}

void TextureCache::restoreAll() {
    for (auto& [name, texture] : textures_) texture->restore();
    for (auto& [raw, texture] : restorable_) {
        if (texture->referenceCount() > 1) texture->restore();
    }
}

}  // namespace ct
