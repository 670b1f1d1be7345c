#pragma once
// Writes a LevelSource as the game's two level files: the binary map (.kqproj) and the
// room picture file (.xml). Both are byte-for-byte the same for the same source.
#include <cstdint>
#include <string>
#include <vector>

#include "LevelSource.h"

std::vector<std::uint8_t> writeMapFile(const LevelSource& level);
std::string writeRoomFile(const LevelSource& level);
