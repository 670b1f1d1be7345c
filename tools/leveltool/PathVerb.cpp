// leveltool path FILE.kqproj COL,ROW COL,ROW: the way a cat would take, as the game's
// search finds it.
#include <charconv>
#include <cstdio>
#include <string>

#include "Classes/level/TiledMap.h"
#include "Classes/search/PathSearch.h"
#include "LevelFiles.h"
#include "Verbs.h"

namespace {

// "12,3" -> (12, 3); false on anything else.
bool parseCell(const std::string& text, CellPath::Cell& cell) {
    // The first comma splits the text. In "1,2,3" the row part is "2,3", which the end test below
    // rejects.
    const auto comma = text.find(',');
    if (comma == std::string::npos) return false;
    const char* begin = text.data();
    const char* end = begin + text.size();
    // from_chars takes no leading space or plus sign but does accept a minus, so "-1,3" parses
    // here and is left for the search to judge as a position.
    auto [afterColumn, e1] = std::from_chars(begin, begin + comma, cell.column);
    auto [afterRow, e2] = std::from_chars(begin + comma + 1, end, cell.row);
    // Success alone is not enough, because from_chars stops quietly at the first foreign
    // character: "12x,3" reads 12. Each number has to fill its half completely.
    return e1 == std::errc() && e2 == std::errc() && afterColumn == begin + comma && afterRow == end;
}

// Reads three arguments by index without counting them, so the caller must supply at least three.
int path(const std::vector<std::string>& arguments) {
    CellPath::Cell cat{}, target{};
    // Both cells are parsed before the level is loaded, so a mistyped cell ends as a usage error
    // without touching the file.
    if (!parseCell(arguments[1], cat) || !parseCell(arguments[2], target)) {
        std::fprintf(stderr, "leveltool path: cells are COL,ROW (got '%s' and '%s')\n", arguments[1].c_str(),
                     arguments[2].c_str());
        return kExitUsage;
    }
    TiledMap map;
    const std::vector<std::string> problems = loadLevel(arguments[0], map);
    for (const std::string& problem : problems) std::fprintf(stderr, "%s\n", problem.c_str());
    // All the problems are printed first, and the search never runs on a level that has any.
    if (!problems.empty()) return kExitInvalid;
    const auto found = findCellPath(map, cat, target);
    // An empty optional means a cell off the grid, which is an error. A result with no cells means
    // there is no way through; that is a normal answer, printed as an empty list with the success
    // code.
    if (!found) {
        std::fprintf(stderr, "leveltool path: %s: cell %d,%d or %d,%d lies outside the %dx%d grid\n",
                     arguments[0].c_str(), cat.column, cat.row, target.column, target.row, map.width,
                     map.height);
        return kExitInvalid;
    }
    // The JSON line is built in full and written at once, for example {"path": [[1,2],[1,3]],
    // "expanded": 5}. Messages go to stderr, so stdout holds only the result.
    std::string out = "{\"path\": [";
    for (std::size_t i = 0; i < found->cells.size(); ++i) {
        out += (i ? "," : "") + std::string("[") + std::to_string(found->cells[i].column) + "," +
               std::to_string(found->cells[i].row) + "]";
    }
    out += "], \"expanded\": " + std::to_string(found->expanded) + "}\n";
    std::fputs(out.c_str(), stdout);
    return kExitOk;
}

}  // namespace

Verb pathVerb() {
    return {"path",
            "FILE.kqproj COL,ROW COL,ROW: the path a cat at the first cell takes to the second",
            "usage: leveltool path FILE.kqproj COL,ROW COL,ROW\n\n"
            "Runs the game's cat path search from the cat's cell (first) to the target's cell\n"
            "(second), in grid rows with 0 at the bottom, and prints on stdout\n"
            "{\"path\": [[col,row], ...], \"expanded\": N}: the cells from the cat's to the\n"
            "target's, and how many cells the search expanded. An empty path means there is none.\n"
            "A cell outside the grid, or a broken file, exits 1. A .tmx is compiled first.\n",
            3,
            3,
            path};
}
