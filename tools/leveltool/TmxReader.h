#pragma once
// Reads a level made in Tiled (.tmx with CSV tile layers and .tsx tilesets) into a
// LevelSource, following the conventions of levels/README.md.
#include <string>
#include <vector>

#include "LevelSource.h"

struct TmxResult {
    LevelSource level;
    std::vector<std::string> errors;  // each "FILE: what"; the level is unusable unless empty
};

TmxResult readTmx(const std::string& path);
