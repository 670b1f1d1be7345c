#pragma once
// Sheet frames by picture name, loaded from sheet descriptions (property-list XML: a
// "frames" dictionary of name -> frame, rotation, trimming offset and source size).
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/render/SpriteFrame.h"

namespace ct {

class SpriteFrameCache {
  public:
    static SpriteFrameCache& instance();

    // Loads every frame of the sheet; the picture is the description's texture file
    // name, or the description's name with ".png". False (logged, nothing added) when
    // the description or its picture cannot be read, or when its format (0 to 3) or any
    // frame's value (rectangle, rotation flag, offset, source size) is malformed, naming the
    // frame and key. Loading a sheet twice is a no-op.
    bool addSpriteFramesWithFile(const std::string& plist);
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    // The same from the bytes of a description named `plist`, with its picture given.
    bool addSpriteFramesWithData(std::span<const std::uint8_t> bytes, const std::string& plist,
                                 const std::string& textureFile);
    bool isLoaded(const std::string& plist) const { return loadedSheets_.count(plist) != 0; }

    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // Null (logged once per name, counted as a missing asset) when there is no such frame.
    SpriteFrame* getSpriteFrameByName(const std::string& name);
    // Null without logging.
    SpriteFrame* findSpriteFrame(const std::string& name) const;
    void removeAll();

  private:
    [[nodiscard]] bool parse(const std::string& plist, const std::string& textureFile, bool textureGiven);
    [[nodiscard]] bool parseBytes(std::span<const std::uint8_t> bytes, const std::string& plist,
                                  const std::string& textureFile, bool textureGiven);

    std::unordered_map<std::string, RefPtr<SpriteFrame>> frames_;
    std::unordered_set<std::string> loadedSheets_;
    std::unordered_set<std::string> reportedMissing_;
};

}  // namespace ct
