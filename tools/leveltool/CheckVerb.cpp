// leveltool check FILE...: the game's validity checks plus the rules of a playable level.
#include <cstdio>
#include <cstring>

#include "Classes/level/TiledMap.h"
#include "LevelFiles.h"
#include "LevelRules.h"
#include "LevelWriter.h"
#include "Verbs.h"

namespace {

// What the game's reader lets through but no level of ours holds: a map file that leveltool
// did not write (its first 8 bytes), and cells of a kind the game does not know.
std::vector<std::string> checkFileAndCells(const std::string& file, const TiledMap& map) {
    std::vector<std::string> problems;
    // A .tmx is compiled in memory by loadLevel, so its own first bytes are no map header and the
    // test is skipped for it.
    if (!endsWith(file, ".tmx")) {
        const ct::FileRead read = readFileBytes(file);
        // The size test stands before memcmp, so a file shorter than 8 bytes is reported without
        // reading past its end. A failed read adds no problem here.
        if (read && (read.bytes.size() < 8 || std::memcmp(read.bytes.data(), kMapFileMagic, 8) != 0)) {
            std::string head;
            for (std::size_t i = 0; i < std::min<std::size_t>(8, read.bytes.size()); ++i) {
                const char c = char(read.bytes[i]);
                // Bytes outside printable ASCII become '?', which keeps a binary header on one
                // line of output. A 3-byte file shows just its 3 characters.
                head += c >= 0x20 && c < 0x7f ? c : '?';
            }
            problems.push_back(file + ": header '" + head + "' is not '" + kMapFileMagic +
                               "': not a map written by leveltool");
        }
    }
    for (int column = 0; column < map.width; ++column) {
        for (int row = 0; row < map.height; ++row) {
            const AstarNode* node = map.cellAt(column, row);
            // Lets through the kinds the game knows, and skips a null cell before its kind is
            // read. A cell of kind 2, for example, gives one line naming its column and row.
            if (!node || node->kind == 0 || node->kind == 1 || node->kind == 3) continue;
            problems.push_back(file + ": cell (" + std::to_string(column) + ", " + std::to_string(row) +
                               "): cell kind " + std::to_string(node->kind) +
                               " means nothing to the game (0 floor, 1 blocked, 3 slow floor)");
        }
    }
    return problems;
}

// Each stage runs only when the one before found nothing, because the level rules follow grid
// pointers without testing them and need a map that loaded properly. A file with a bad header
// therefore shows no rule problems until the header is right.
int check(const std::vector<std::string>& arguments) {
    bool clean = true;
    for (const std::string& file : arguments) {
        TiledMap map;
        std::vector<std::string> problems = loadLevel(file, map);
        if (problems.empty()) problems = checkFileAndCells(file, map);
        if (problems.empty()) problems = checkLevelRules(map, file);
        for (const std::string& problem : problems) std::printf("%s\n", problem.c_str());
        // One bad file makes the exit code kExitInvalid for the whole run, yet the files after it
        // are still checked and printed.
        clean = clean && problems.empty();
    }
    return clean ? kExitOk : kExitInvalid;
}

}  // namespace

// The help text repeats by hand the kinds, object numbers and distances that checkFileAndCells and
// RuleChecker apply, so a rule changed there has to be changed here as well.
Verb checkVerb() {
    return {"check",
            "FILE.kqproj|IN.tmx ...: report every problem that keeps a level from playing",
            "usage: leveltool check FILE.kqproj|IN.tmx ...\n\n"
            "Reads each level (a .tmx is compiled in memory) with the game's reader, then checks:\n"
            "  - a map file leveltool wrote (its header) and no cell kind but 0, 1 and 3;\n"
            "  - exactly one mouse start (200) and one door (103), at most one hero cat (201);\n"
            "  - the door, every big cheese and every cheese reachable from the mouse start\n"
            "    (eight directions over walkable cells, no diagonal squeeze between two blocked\n"
            "    cells, not across snap traps or holes, riding tubes of one colour);\n"
            "  - no object on a blocked cell and no object kind the game does not know;\n"
            "  - tubes: no colour used by a single tube; each tube off the map's edge, walled on\n"
            "    two opposite sides, letting the mouse out on a walkable cell three cells away;\n"
            "  - routes: cats have a route, every route point and every straight stretch between\n"
            "    linked points on walkable cells.\n"
            "Prints one line per problem on stdout (file, cell, rule) and exits 1 when there is\n"
            "any; prints nothing and exits 0 when every level is clean.\n",
            1,
            -1,
            check};
}
