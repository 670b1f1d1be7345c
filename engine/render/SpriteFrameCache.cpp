#include "engine/render/SpriteFrameCache.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/core/AssetStats.h"
#include "engine/core/Log.h"
#include "engine/files/FileUtils.h"
#include "engine/render/TextureCache.h"

namespace ct {
namespace {

// Reads "{a,b}" or "{{a,b},{c,d}}" into up to four numbers; false on anything else.
bool parseNumbers(const char* text, float* out, int count) {
    std::vector<float> values;
    const char* p = text;
    while (*p) {
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '.' || *p == '+') {
            char* end = nullptr;
            values.push_back(std::strtof(p, &end));
            if (end == p) return false;
            p = end;
        } else if (*p == '{' || *p == '}' || *p == ',' || *p == ' ') {
            ++p;
        } else {
            return false;
        }
    }
    if (int(values.size()) != count) return false;
    std::copy(values.begin(), values.end(), out);
    return true;
}

// A <dict>'s entries: each <key> is followed by its value element.
pugi::xml_node valueOf(const pugi::xml_node& dict, const char* key) {
    for (pugi::xml_node k = dict.child("key"); k; k = k.next_sibling("key")) {
        if (std::string_view(k.child_value()) == key) return k.next_sibling();
    }
    return {};
}

bool boolValue(const pugi::xml_node& node) {
    return std::string_view(node.name()) == "true";
}

}  // namespace

SpriteFrameCache& SpriteFrameCache::instance() {
    static auto* cache = new SpriteFrameCache();
    return *cache;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    std::string texture = plist;
    if (const auto dot = texture.rfind('.'); dot != std::string::npos) texture.erase(dot);
    return parse(plist, texture + ".png", false);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
    return parse(plist, textureFile, true);
}

bool SpriteFrameCache::parse(const std::string& plist, const std::string& textureFile, bool textureGiven) {
    if (isLoaded(plist)) return true;
    auto bytes = FileUtils::instance().readAll(plist);
    if (!bytes) {
        logf("sheet '%s': file not found", plist.c_str());
        noteMissingAsset("sheet", plist);
        return false;
    }
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(bytes->data(), bytes->size());
    if (!parsed) {
        logf("sheet '%s': XML error at byte %td: %s", plist.c_str(), parsed.offset, parsed.description());
        return false;
    }
    const pugi::xml_node root = doc.child("plist").child("dict");
    const pugi::xml_node frames = valueOf(root, "frames");
    if (!root || std::string_view(frames.name()) != "dict") {
        logf("sheet '%s': no frames dictionary", plist.c_str());
        return false;
    }
    const pugi::xml_node metadata = valueOf(root, "metadata");
    const int format = valueOf(metadata, "format").text().as_int(2);

    std::string picture = textureFile;
    if (!textureGiven) {
        if (const char* named = valueOf(metadata, "textureFileName").child_value(); *named) {
            // The picture sits beside its description.
            const auto slash = plist.rfind('/');
            picture = (slash == std::string::npos ? "" : plist.substr(0, slash + 1)) + named;
        }
    }
    Texture* texture = TextureCache::instance().addImage(picture);
    if (!texture) {
        logf("sheet '%s': picture '%s' could not be loaded", plist.c_str(), picture.c_str());
        return false;
    }

    struct Parsed {
        std::string name;
        RefPtr<SpriteFrame> frame;
    };
    std::vector<Parsed> loaded;
    for (pugi::xml_node key = frames.child("key"); key; key = key.next_sibling("key")) {
        const pugi::xml_node dict = key.next_sibling();
        const std::string name = key.child_value();
        float rect[4], offset[2] = {0, 0}, source[2];
        bool rotated = false;
        bool ok = true;
        if (format == 0) {
            rect[0] = valueOf(dict, "x").text().as_float();
            rect[1] = valueOf(dict, "y").text().as_float();
            rect[2] = valueOf(dict, "width").text().as_float();
            rect[3] = valueOf(dict, "height").text().as_float();
            offset[0] = valueOf(dict, "offsetX").text().as_float();
            offset[1] = valueOf(dict, "offsetY").text().as_float();
            source[0] = valueOf(dict, "originalWidth").text().as_float();
            source[1] = valueOf(dict, "originalHeight").text().as_float();
        } else if (format == 3) {
            ok = parseNumbers(valueOf(dict, "textureRect").child_value(), rect, 4) &&
                 parseNumbers(valueOf(dict, "spriteOffset").child_value(), offset, 2) &&
                 parseNumbers(valueOf(dict, "spriteSourceSize").child_value(), source, 2);
            rotated = boolValue(valueOf(dict, "textureRotated"));
            if (ok && rotated) std::swap(rect[2], rect[3]);
        } else {
            ok = parseNumbers(valueOf(dict, "frame").child_value(), rect, 4) &&
                 parseNumbers(valueOf(dict, "offset").child_value(), offset, 2) &&
                 parseNumbers(valueOf(dict, "sourceSize").child_value(), source, 2);
            rotated = boolValue(valueOf(dict, "rotated"));
            // The stored region of a rotated frame is its shown size turned a quarter.
            if (ok && rotated) std::swap(rect[2], rect[3]);
        }
        const bool inside = ok && rect[0] >= 0 && rect[1] >= 0 && rect[2] >= 0 && rect[3] >= 0 &&
                            rect[0] + rect[2] <= float(texture->width()) &&
                            rect[1] + rect[3] <= float(texture->height());
        if (name.empty() || !inside) {
            logf("sheet '%s': frame '%s' is malformed or outside the picture", plist.c_str(), name.c_str());
            return false;
        }
        loaded.push_back({name, SpriteFrame::create(texture, {rect[0], rect[1], rect[2], rect[3]}, rotated,
                                                    {offset[0], offset[1]}, {source[0], source[1]})});
    }
    for (auto& entry : loaded) frames_[entry.name] = entry.frame;
    loadedSheets_.insert(plist);
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    frames_[name].reset(frame);
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) {
    if (SpriteFrame* frame = findSpriteFrame(name)) return frame;
    if (reportedMissing_.insert(name).second) {
        logf("sprite frame '%s' not found", name.c_str());
        noteMissingAsset("frame", name);
    }
    return nullptr;
}

SpriteFrame* SpriteFrameCache::findSpriteFrame(const std::string& name) const {
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second.get();
}

void SpriteFrameCache::removeAll() {
    frames_.clear();
    loadedSheets_.clear();
    reportedMissing_.clear();
}

}  // namespace ct
