#pragma once
// The rules a readable map must also meet to be a playable level: one mouse start and
// one door, the door and the cheeses reachable, tubes that lead somewhere, routes on
// walkable floor, nothing standing on a blocked cell.
#include <string>
#include <vector>

class TiledMap;

// One line per problem, "FILE: cell (column, row) [Tiled column, row]: rule" or
// "FILE: rule"; empty when the level is fine. Rows count from the bottom; Tiled's from the top.
std::vector<std::string> checkLevelRules(const TiledMap& map, const std::string& file);

// A short name of an object kind for messages ("cheese", "green tube"), or "" when the
// game gives the kind no meaning.
std::string objectName(int kind);
