// leveltool dump FILE.kqproj: the map as the game reads it, as JSON.
#include <cstdio>
#include <string>

#include "Classes/level/TiledMap.h"
#include "LevelFiles.h"
#include "Verbs.h"

namespace {

// A null node becomes JSON null, which is how a level without a door or a hero cat shows up. Tile
// coordinates are stored as floats, so they are cut to int to print [3,1] and not
// [3.000000,1.000000].
std::string cell(const AstarNode* node) {
    if (!node) return "null";
    return "[" + std::to_string(int(node->tile.x)) + "," + std::to_string(int(node->tile.y)) + "]";
}

// The comma goes before each entry except the first, so two nodes give [[1,2],[3,1]] and an empty
// list gives [].
std::string cellList(const std::vector<AstarNode*>& nodes) {
    std::string out = "[";
    for (std::size_t i = 0; i < nodes.size(); ++i) out += (i ? "," : "") + cell(nodes[i]);
    return out + "]";
}

// Nine significant digits are enough to get the same float back when the text is read: 64 prints
// as 64, 0.1f as 0.100000001. The longest result fits easily in 32 characters.
std::string number(float value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.9g", double(value));
    return buffer;
}

// Builds the text by hand in a fixed order, so the same map gives the same output and two dumps
// can be compared line by line.
std::string toJson(const TiledMap& map) {
    std::string out = "{\n";
    out += "\"width\": " + std::to_string(map.width) + ",\n";
    out += "\"height\": " + std::to_string(map.height) + ",\n";
    out += "\"tileSize\": " + std::to_string(map.tileSize) + ",\n";
    out += "\"cells\": [";
    // Shared by both loops, since neither index alone tells the very first cell: row is 0 again at
    // the top of each column.
    bool first = true;
    for (int column = 0; column < map.width; ++column) {
        for (int row = 0; row < map.height; ++row) {
            const AstarNode& node = *map.grid[column][row];
            out += first ? "\n" : ",\n";
            first = false;
            out += "  {\"col\": " + std::to_string(column) + ", \"row\": " + std::to_string(row) +
                   ", \"kind\": " + std::to_string(node.kind) +
                   ", \"object\": " + std::to_string(node.objectType) +
                   ", \"neighbours\": " + cellList(node.neighbours) + "}";
        }
    }
    out += "\n],\n";
    // Holds pointers to the map's own lists, so nothing is copied; the order here is the order of
    // the output.
    const std::pair<const char*, const std::vector<AstarNode*>*> lists[] = {
        {"cheeses", &map.cheeses},
        {"bigCheeses", &map.bigCheeses},
        {"greenTubes", &map.greenTubes},
        {"blueTubes", &map.blueTubes},
        {"yellowTubes", &map.yellowTubes},
        {"redTubes", &map.redTubes},
        {"pickups", &map.pickups},
        {"hidingPlaces", &map.hidingPlaces},
        {"traps", &map.traps},
        {"oilSpills", &map.oilSpills},
        {"blackCatStarts", &map.blackCatStarts},
        {"robotCatStarts", &map.robotCatStarts},
    };
    // Each list can end in a comma because the door entry always follows.
    for (const auto& [name, nodes] : lists)
        out += "\"" + std::string(name) + "\": " + cellList(*nodes) + ",\n";
    out += "\"door\": " + cell(map.door) + ",\n";
    out += "\"heroCatStart\": " + cell(map.heroCatStart) + ",\n";
    out += "\"mouseStart\": " + cell(map.mouseStart) + ",\n";
    out += "\"waypoints\": [";
    for (std::size_t i = 0; i < map.waypoints.size(); ++i) {
        const Waypoint& waypoint = *map.waypoints[i];
        out += i ? ",\n" : "\n";
        out += "  {\"id\": " + std::to_string(waypoint.id) + ", \"x\": " + number(waypoint.position.x) +
               ", \"y\": " + number(waypoint.position.y) + ", \"links\": [";
        for (std::size_t l = 0; l < waypoint.links.size(); ++l) {
            // A link is written as the other waypoint's id, so two waypoints that link to each
            // other need no nesting.
            out += (l ? "," : "") + std::to_string(waypoint.links[l]->id);
        }
        out += "]}";
    }
    // With no waypoints the bracket closes at once as [], otherwise on a line of its own.
    out += map.waypoints.empty() ? "]\n}\n" : "\n]\n}\n";
    return out;
}

int dump(const std::vector<std::string>& arguments) {
    TiledMap map;
    const std::vector<std::string> problems = loadLevel(arguments[0], map);
    // Problems go to stderr, so stdout carries either the complete JSON or nothing and can be
    // piped on.
    for (const std::string& problem : problems) std::fprintf(stderr, "%s\n", problem.c_str());
    if (!problems.empty()) return kExitInvalid;
    // fputs, not printf, so the text is never taken as a format string.
    std::fputs(toJson(map).c_str(), stdout);
    return kExitOk;
}

}  // namespace

// Exactly one argument, which dump reads without checking the count.
Verb dumpVerb() {
    return {"dump",
            "FILE.kqproj: print the map as the game reads it, as JSON",
            "usage: leveltool dump FILE.kqproj\n\n"
            "Reads FILE with the game's own map reader and prints on stdout a JSON object:\n"
            "width, height, tileSize; cells in grid order (column by column, row 0 at the bottom)\n"
            "with col, row, kind, object and neighbours; the object lists (cheeses, bigCheeses,\n"
            "greenTubes, blueTubes, yellowTubes, redTubes, pickups, hidingPlaces, traps, oilSpills,\n"
            "blackCatStarts, robotCatStarts) as [col,row] lists; door, heroCatStart, mouseStart as\n"
            "[col,row] or null; waypoints with id, x, y and links. A .tmx is compiled first.\n"
            "A file the game would refuse prints the reader's error on stderr and exits 1.\n",
            1,
            1,
            dump};
}
