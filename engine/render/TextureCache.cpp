/*
 * Keeps one texture per name and loads it on the first request. addImage answers from the map if
 * it can; otherwise it resolves the path and reads just the PNG header, so the stored picture
 * knows its size and is decoded later through its source. Files without a usable header are
 * decoded at once. The map holds one reference to each texture, and the removal calls compare
 * against that count.
 */
#include "engine/render/TextureCache.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/core/AssetStats.h"
#include "engine/core/Log.h"
#include "engine/files/FileUtils.h"

namespace ct {

TextureCache& TextureCache::instance() {
    static auto* cache = new TextureCache();  // outlives every static that refers to textures
    return *cache;
}

namespace {

// The size a PNG file's header gives; false when the file is no PNG or cannot be read.
bool pngSize(const std::string& path, int& width, int& height) {
    std::string error;
    const RegularFile file = RegularFile::open(path, error);  // never waits on a FIFO
    std::vector<std::uint8_t> bytes;
    // 24 bytes reach exactly to the end of the size: 8 of signature, 4 of chunk length, 4 of chunk
    // type at 12, then width at 16 and height at 20.
    if (!file.isOpen() || !file.readAt(0, 24, bytes)) return false;
    const unsigned char* head = bytes.data();
    const bool read = bytes.size() == 24;
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!read || std::memcmp(head, kSignature, 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0)
        return false;
    // PNG numbers are big-endian: bytes 00 00 01 40 give 320. Widening before the shift keeps a
    // high first byte out of a signed int's sign bit.
    auto big = [&](int at) {
        return (std::uint32_t(head[at]) << 24) | (std::uint32_t(head[at + 1]) << 16) |
               (std::uint32_t(head[at + 2]) << 8) | std::uint32_t(head[at + 3]);
    };
    const std::uint32_t w = big(16), h = big(20);
    // Checked while still unsigned, so the conversions to int below cannot overflow. A size
    // refused here sends addImage on to immediate decoding.
    if (w == 0 || h == 0 || w > 16384 || h > 16384) return false;
    width = int(w), height = int(h);
    return true;
}

}  // namespace

Texture* TextureCache::addImage(const std::string& name) {
    if (Texture* cached = getTextureForKey(name)) return cached;
    const std::string path = FileUtils::instance().fullPath(name);
    int width = 0, height = 0;
    if (!path.empty() && pngSize(path, width, height)) {
        // Decoded when first drawn: a scene may make pictures it shows only later.
        ++fileLoads_;
        // Path and name are captured by value because this runs after addImage has returned. A
        // failure then can no longer become a null result, so the source reports it itself.
        auto source = [path, name](Image& image) {
            if (image.initWithFile(path)) return true;
            logf("picture '%s' could not be decoded", name.c_str());
            noteMissingAsset("picture", name, image.error());
            return false;
        };
        if (RefPtr<Texture> deferred = Texture::createDeferred(width, height, source))
            return addTexture(name, deferred.get());
    }
    RefPtr<Texture> texture;
    std::string problem;
    if (!path.empty()) {
        ++fileLoads_;
        Image image;
        if (image.initWithFile(path)) {
            texture = Texture::createWithImage(std::move(image),
                                               [path](Image& again) { return again.initWithFile(path); });
        } else {
            problem = image.error();  // refused for its header's size, broken, ...
        }
    }
    if (!texture) {
        logf("picture '%s' %s", name.c_str(), path.empty() ? "not found" : "could not be decoded");
        noteMissingAsset("picture", name, problem);
        return nullptr;
    }
    return addTexture(name, texture.get());
}

Texture* TextureCache::getTextureForKey(const std::string& name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second.get();
}

Texture* TextureCache::addTexture(const std::string& name, Texture* texture) {
    // When the name is taken, try_emplace builds no RefPtr, so the offered texture gains no
    // reference.
    auto [it, inserted] = textures_.try_emplace(name, texture);
    return it->second.get();
}

void TextureCache::removeAllTextures() {
    textures_.clear();
}

void TextureCache::removeUnusedTextures() {
    // A count of 1 is the map's own reference. Raw pointers handed out by addImage do not count,
    // so a caller that keeps one must hold a RefPtr.
    std::erase_if(textures_, [](const auto& entry) { return entry.second->referenceCount() == 1; });
}

bool TextureCache::removeUnusedTexture(const std::string& name) {
    const auto found = textures_.find(name);
    if (found == textures_.end() || found->second->referenceCount() != 1) return false;
    textures_.erase(found);
    return true;
}

void TextureCache::restoreAll() {
    Texture::restoreAll();
}

}  // namespace ct
