// leveltool check FILE...: the game's validity checks plus the rules of a playable level.
#include <cstdio>

#include "Classes/level/TiledMap.h"
#include "LevelFiles.h"
#include "LevelRules.h"
#include "Verbs.h"

namespace {

// Goes through every file even after a bad one, so a single run lists all the problems; the exit
// code sums them up.
int check(const std::vector<std::string>& arguments) {
    bool clean = true;
    for (const std::string& file : arguments) {
        // A new map for each file, so nothing from the level before can leak into this one's
        // checks.
        TiledMap map;
        std::vector<std::string> problems = loadLevel(file, map);
        // The playability rules walk a loaded map, so they run only when the reader accepted the
        // file. A refused file reports just the reader's problems.
        if (problems.empty()) problems = checkLevelRules(map, file);
        for (const std::string& problem : problems) std::printf("%s\n", problem.c_str());
        // Once false this stays false: a bad level followed by a good one still ends in
        // kExitInvalid.
        clean = clean && problems.empty();
    }
    return clean ? kExitOk : kExitInvalid;
}

}  // namespace

// The numbers before the function are the fewest and most arguments, with -1 setting no upper
// limit.
Verb checkVerb() {
    return {"check",
            "FILE.kqproj|IN.tmx ...: report every problem that keeps a level from playing",
            "usage: leveltool check FILE.kqproj|IN.tmx ...\n\n"
            "Reads each level (a .tmx is compiled in memory) with the game's reader, then checks:\n"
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
