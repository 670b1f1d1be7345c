/*
 * Turns property-list sheet descriptions into named frames and hands them out by name. The public
 * loaders differ only in where the bytes and the picture's name come from; they meet in
 * parseBytes, which reads the XML, loads the picture and checks every frame before it stores the
 * first one. A refused sheet therefore adds no frames and is not marked as loaded, so a later call
 * tries it again. Lookups share the same map, and a name that is not found is reported once until
 * removeAll.
 */
#include "engine/render/SpriteFrameCache.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/core/AssetStats.h"
#include "engine/core/Log.h"
#include "engine/files/FileUtils.h"
#include "engine/render/TextureCache.h"

namespace ct {
namespace {

// Reads "{a,b}" or "{{a,b},{c,d}}" into exactly `count` finite numbers; false on anything else.
bool parseNumbers(const char* text, float* out, int count) {
    // Braces, commas and spaces are only skipped, so the count is what tells a point from a
    // rectangle: "{{2,4},{30,50}}" gives 2, 4, 30, 50 and passes for a count of 4, not for 2.
    int found = 0;
    const char* p = text;
    while (*p) {
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '.' || *p == '+') {
            char* end = nullptr;
            const float value = std::strtof(p, &end);
            // Testing the count before the write keeps a text with too many numbers from running
            // past the end of `out`.
            if (end == p || !std::isfinite(value) || found == count) return false;
            out[found++] = value;
            p = end;
        } else if (*p == '{' || *p == '}' || *p == ',' || *p == ' ') {
            ++p;
        } else {
            return false;
        }
    }
    // Too few numbers fail here, which also covers a missing key, whose text is empty.
    return found == count;
}

// A <dict>'s entries: each <key> is followed by its value element.
pugi::xml_node valueOf(const pugi::xml_node& dict, const char* key) {
    for (pugi::xml_node k = dict.child("key"); k; k = k.next_sibling("key")) {
        // Steps from key to key, so nested dictionaries are not searched. A key with nothing after
        // it gives a null node, as a missing key does.
        if (std::string_view(k.child_value()) == key) return k.next_sibling();
    }
    return {};
}

// A plain number element (<integer> or <real>) holding nothing but a finite number.
bool numberValue(const pugi::xml_node& node, float& out) {
    const std::string_view name = node.name();
    if (name != "integer" && name != "real") return false;
    const char* text = node.child_value();
    char* end = nullptr;
    out = std::strtof(text, &end);
    // The whole text must be used up: "12" passes, "12px" and an empty element do not. `out` may
    // have been written even when this is false.
    return end != text && *end == '\0' && std::isfinite(out);
}

// Largest side or offset a frame may have; real sheets are 2048 wide.
constexpr float kMaxFrameUnits = 16384;

}  // namespace

// Allocated once and never deleted, so the frames and the textures they hold are not released by
// static destruction at exit.
SpriteFrameCache& SpriteFrameCache::instance() {
    static auto* cache = new SpriteFrameCache();
    return *cache;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    std::string texture = plist;
    // "ui/menu.plist" becomes "ui/menu.png", but only as a fallback: with `false` passed below, a
    // picture named in the sheet's metadata takes precedence.
    if (const auto dot = texture.rfind('.'); dot != std::string::npos) texture.erase(dot);
    return parse(plist, texture + ".png", false);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
    // `true` makes the caller's picture final; the metadata's own name is then not looked at.
    return parse(plist, textureFile, true);
}

namespace {

// Logs why a sheet is refused and notes it, by the sheet's name, for --strict-assets.
bool refuseSheet(const std::string& plist, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Returns false in every case, so a caller can log and fail in one return statement. Text beyond
// the buffer is cut off, not overrun.
bool refuseSheet(const std::string& plist, const char* format, ...) {
    char why[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(why, sizeof why, format, args);
    va_end(args);
    logf("sheet '%s': %s", plist.c_str(), why);
    noteMissingAsset("sheet", plist, why);
    return false;
}

}  // namespace

bool SpriteFrameCache::addSpriteFramesWithData(std::span<const std::uint8_t> bytes, const std::string& plist,
                                               const std::string& textureFile) {
    // `plist` is only the sheet's identity here: when that name is already loaded, the bytes are
    // not read and the call still succeeds.
    if (isLoaded(plist)) return true;
    return parseBytes(bytes, plist, textureFile, true);
}

bool SpriteFrameCache::parse(const std::string& plist, const std::string& textureFile, bool textureGiven) {
    // Checked before the file is read, so asking for a loaded sheet again costs no file access.
    if (isLoaded(plist)) return true;
    const FileRead read = FileUtils::instance().load(plist, FileKind::Plist);
    if (!read) {
        logf("sheet '%s': %s", plist.c_str(), read.error.c_str());
        noteMissingAsset("sheet", plist, read.error);
        return false;
    }
    return parseBytes(read.bytes, plist, textureFile, textureGiven);
}

// Works in three steps: the document and its format, then the picture, then the frames. The
// picture has to come before the frames because each region is checked against its size.
bool SpriteFrameCache::parseBytes(std::span<const std::uint8_t> bytes, const std::string& plist,
                                  const std::string& textureFile, bool textureGiven) {
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(bytes.data(), bytes.size());
    if (!parsed) {
        return refuseSheet(plist, "XML error at byte %td: %s", parsed.offset, parsed.description());
    }
    // pugixml lets a null node be queried and answers with null nodes, so the chain needs no test
    // at each step; the check below catches a break anywhere in it.
    const pugi::xml_node root = doc.child("plist").child("dict");
    const pugi::xml_node frames = valueOf(root, "frames");
    if (!root || std::string_view(frames.name()) != "dict") {
        return refuseSheet(plist, "no frames dictionary");
    }
    const pugi::xml_node metadata = valueOf(root, "metadata");
    // Without a format the sheet is of the common format 2; any other value than the four
    // known ones would read every frame wrongly.
    int format = 2;
    // Exactly one digit is accepted, so "03" or " 3" is refused rather than guessed at.
    if (const pugi::xml_node given = valueOf(metadata, "format")) {
        const std::string_view text = given.child_value();
        if (std::string_view(given.name()) != "integer" || text.size() != 1 || text[0] < '0' ||
            text[0] > '3') {
            return refuseSheet(plist, "key 'format' is <%s>%.32s</%s>, not the integer 0, 1, 2 or 3",
                               given.name(), given.child_value(), given.name());
        }
        format = text[0] - '0';
    }

    std::string picture = textureFile;
    if (!textureGiven) {
        if (const char* named = valueOf(metadata, "textureFileName").child_value(); *named) {
            // The picture sits beside its description.
            const auto slash = plist.rfind('/');
            // A sheet "art/hero.plist" that names "hero.png" loads "art/hero.png"; one without a
            // slash in its path uses the name as it is.
            picture = (slash == std::string::npos ? "" : plist.substr(0, slash + 1)) + named;
        }
    }
    Texture* texture = TextureCache::instance().addImage(picture);
    if (!texture) {
        return refuseSheet(plist, "picture '%s' could not be loaded", picture.c_str());
    }

    struct Parsed {
        std::string name;
        RefPtr<SpriteFrame> frame;
    };
    // Frames wait here until the whole sheet has passed, so a bad last frame cannot leave the
    // earlier ones in the cache.
    std::vector<Parsed> loaded;
    for (pugi::xml_node key = frames.child("key"); key; key = key.next_sibling("key")) {
        const pugi::xml_node dict = key.next_sibling();
        const std::string name = key.child_value();
        float rect[4], offset[2] = {0, 0}, source[2];
        bool rotated = false;
        const char* badKey = nullptr;  // the first key whose value is missing or malformed
        // An optional field that is absent leaves `out` at the default set before the call; one
        // that is present must still be a valid number. Once badKey is set the helpers keep it, so
        // the log names the first bad key.
        auto number = [&](const char* field, float& out, bool required) {
            const pugi::xml_node value = valueOf(dict, field);
            if (!value && !required) return;
            if (!badKey && !numberValue(value, out)) badKey = field;
        };
        auto numbers = [&](const char* field, float* out, int count) {
            if (!badKey && !parseNumbers(valueOf(dict, field).child_value(), out, count)) badKey = field;
        };
        // An absent flag means false.
        auto flag = [&](const char* field) {
            const pugi::xml_node value = valueOf(dict, field);
            const std::string_view kind = value.name();
            if (!value || kind == "false") return false;
            if (kind == "true") return true;
            if (!badKey) badKey = field;  // "true" written as a string or a number is not a flag
            return false;
        };
        if (format == 0) {
            number("x", rect[0], true);
            number("y", rect[1], true);
            number("width", rect[2], true);
            number("height", rect[3], true);
            number("offsetX", offset[0], false);
            number("offsetY", offset[1], false);
            // The untrimmed size starts as the region's size, so a frame 40 wide without
            // "originalWidth" counts as 40 wide untrimmed.
            source[0] = rect[2];
            source[1] = rect[3];
            number("originalWidth", source[0], false);
            number("originalHeight", source[1], false);
        } else if (format == 3) {
            numbers("textureRect", rect, 4);
            numbers("spriteOffset", offset, 2);
            numbers("spriteSourceSize", source, 2);
            rotated = flag("textureRotated");
        } else {
            // Formats 1 and 2 are read alike.
            numbers("frame", rect, 4);
            numbers("offset", offset, 2);
            numbers("sourceSize", source, 2);
            rotated = flag("rotated");
        }
        if (!badKey) {
            // Runs before the swap for rotated frames, so region, source size and offset are all
            // still measured as shown and can be compared axis by axis.
            if (rect[2] < 0 || rect[3] < 0 || rect[2] > kMaxFrameUnits || rect[3] > kMaxFrameUnits) {
                badKey = format == 0 ? "width" : format == 3 ? "textureRect" : "frame";
            } else if (source[0] < 0 || source[1] < 0 || source[0] > kMaxFrameUnits ||
                       source[1] > kMaxFrameUnits) {
                badKey = format == 0 ? "originalWidth" : format == 3 ? "spriteSourceSize" : "sourceSize";
            } else if (std::fabs(offset[0]) > std::max(source[0], rect[2]) ||
                       std::fabs(offset[1]) > std::max(source[1], rect[3])) {
                // An offset beyond the frame's own size puts the picture outside it.
                badKey = format == 0 ? "offsetX" : format == 3 ? "spriteOffset" : "offset";
            }
        }
        if (badKey) {
            // One bad frame refuses the whole sheet.
            return refuseSheet(plist, "frame '%s': key '%s' is missing or malformed", name.c_str(), badKey);
        }
        // The stored region of a rotated frame is its shown size turned a quarter.
        if (rotated) std::swap(rect[2], rect[3]);
        // Uses the stored size, after the swap: a rotated frame shown 30 x 50 at (100, 200) must
        // have x 100 to 150 and y 200 to 230 within the picture. Touching the far edge is allowed.
        const bool inside = rect[0] >= 0 && rect[1] >= 0 && rect[0] + rect[2] <= float(texture->width()) &&
                            rect[1] + rect[3] <= float(texture->height());
        if (name.empty() || !inside) {
            return refuseSheet(plist, "frame '%s' is %s", name.c_str(),
                               name.empty() ? "without a name" : "outside the picture");
        }
        loaded.push_back({name, SpriteFrame::create(texture, {rect[0], rect[1], rect[2], rect[3]}, rotated,
                                                    {offset[0], offset[1]}, {source[0], source[1]})});
    }
    // Nothing can fail from here on. The region passed to wantUpright is the stored one, the same
    // that SpriteFrame::uprightTexture later asks for. A name already in the cache gets the new
    // frame, and of two equal names in one sheet the later wins.
    for (auto& entry : loaded) {
        // Turned frames are shown from upright copies, made with the sheet's decoding.
        if (entry.frame->rotated()) texture->wantUpright(entry.frame->rect());
        frames_[entry.name] = entry.frame;
    }
    loadedSheets_.insert(plist);
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    // Replaces a frame already under this name. A null frame leaves an entry that lookups treat as
    // not found.
    frames_[name].reset(frame);
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) {
    if (SpriteFrame* frame = findSpriteFrame(name)) return frame;
    // The insert succeeds only the first time, so a sprite asking for a missing name every frame
    // logs it once. The name is still looked up each time and is found if a sheet adds it later.
    if (reportedMissing_.insert(name).second) {
        logf("sprite frame '%s' not found", name.c_str());
        noteMissingAsset("frame", name);
    }
    return nullptr;
}

// The quiet lookup: a missing name gives null without a log. The cache keeps its own reference, so
// a caller that holds on to the frame needs one too.
SpriteFrame* SpriteFrameCache::findSpriteFrame(const std::string& name) const {
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second.get();
}

void SpriteFrameCache::removeAll() {
    frames_.clear();
    // Must go together with the frames: a sheet still marked as loaded would be skipped by the
    // next load and its frames would stay missing.
    loadedSheets_.clear();
    reportedMissing_.clear();
}

}  // namespace ct
