#pragma once
// Writes a LevelSource as the game's two level files: the binary map (.kqproj) and the
// room picture file (.xml). Both are byte-for-byte the same for the same source.
#include <cstdint>
#include <string>
#include <vector>

#include "LevelSource.h"

// The 8 bytes a map file written here starts with. The game does not read them; `check`
// refuses a map without them as one that leveltool did not write.
inline constexpr char kMapFileMagic[] = "CTLEVEL1";

std::vector<std::uint8_t> writeMapFile(const LevelSource& level);
std::string writeRoomFile(const LevelSource& level);
