#pragma once
// File access shared by the verbs: reading a level from a .tmx or a .kqproj with the
// game's reader, and writing outputs so that a failure never leaves half a file.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/files/FileUtils.h"

class TiledMap;

// A level map file, read as the game reads one (regular files only, size-limited).
ct::FileRead readFileBytes(const std::string& path);

// Writes through a temporary file renamed into place; returns "" or what went wrong.
std::string writeFileAtomically(const std::string& path, const std::string& bytes);

// Fills map from a level map file, or from a Tiled map compiled in memory when the path
// ends in ".tmx". Returns the problems (compile errors or the reader's refusal), one per line.
std::vector<std::string> loadLevel(const std::string& path, TiledMap& map);

bool endsWith(const std::string& text, const std::string& suffix);
