#pragma once
// Reads a level made in Tiled (.tmx with CSV tile layers and .tsx tilesets) into a
// LevelSource, following the conventions of levels/README.md.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "LevelSource.h"

struct TmxResult {
    LevelSource level;
    std::vector<std::string> errors;  // each "FILE: what"; the level is unusable unless empty
};

// Reads the file at path (a regular file of at most the Tiled-file size limit).
TmxResult readTmx(const std::string& path);
// The same from the bytes of a map file; path names it and locates its external tilesets.
TmxResult readTmxBytes(std::span<const std::uint8_t> bytes, const std::string& path);
