// The level tool from the outside, as the build and designers run it: exit codes, the
// dump format, the rules of check, the compiler's refusals and its room pictures, and the
// round trip of every shipped level through compile, the game's reader and dump.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <variant>

#include <pugixml.hpp>

#include "Classes/level/ObjectKinds.h"
#include "Classes/level/TiledMap.h"
#include "engine/core/Log.h"
#include "map_file_fixture.h"

namespace {

namespace fs = std::filesystem;

// The tests start the built program from the build folder as a separate process, so the tool must
// have been built before they run; nothing of it is linked in through this path.
const std::string kTool = std::string(CRUMBTRAIL_BINARY_DIR) + "/leveltool";
const std::string kTilesets = std::string(CRUMBTRAIL_SOURCE_DIR) + "/levels/tilesets";

// Binary mode keeps the bytes as they are on disk, which the byte-for-byte comparisons of compiled
// maps rely on. A file that cannot be opened gives an empty string and no error, so callers look
// at the tool's exit code as well.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The stream is a temporary that is closed, and so flushed, at the end of the statement. The whole
// file is therefore on disk before a following runTool starts the tool on it.
void writeBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A fresh folder per test, removed afterwards.
class TempDir {
  public:
    // Make a TempDir inside a test body: current_test_info is null when no test is running. The
    // process id with the suite and test name keeps tests that run at the same time in separate
    // processes out of each other's folders, and the first remove_all clears what an earlier
    // process with the same id may have left behind.
    TempDir() {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = fs::temp_directory_path() / ("leveltool_test_" + std::to_string(::getpid()) + "_" +
                                             test->test_suite_name() + "_" + test->name());
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    // Runs also when a failed ASSERT returns early from the test, so the files of a failing case
    // are gone afterwards; what is needed to understand a failure has to be in its message.
    ~TempDir() { fs::remove_all(path_); }
    fs::path operator/(const std::string& name) const { return path_ / name; }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// What one run of the tool left behind. exitCode stays -1 when the process did not end by exiting,
// for instance when a signal killed it, so a crash cannot be taken for one of the tool's own codes
// 0, 1 and 2.
struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the tool through the shell and waits for it to end. Arguments are put in single quotes, so
// spaces pass through, but an argument must not hold a single quote itself. Both output files lie
// in the test's folder and are overwritten by the next run, which is why their text is copied into
// the result here.
ToolRun runTool(const std::vector<std::string>& arguments, const TempDir& dir) {
    std::string command = "'" + kTool + "'";
    for (const std::string& argument : arguments) command += " '" + argument + "'";
    const fs::path out = dir / "stdout.txt";
    const fs::path err = dir / "stderr.txt";
    command += " >'" + out.string() + "' 2>'" + err.string() + "'";
    // system gives back a wait status and not the exit code itself, so it has to be unpacked with
    // the WIFEXITED and WEXITSTATUS macros. It returns after the tool has ended, so the two files
    // are complete when they are read.
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readText(out), readText(err)};
}

// Pins the meaning of the exit codes that callers rely on: 0 for success and for help, 2 for a
// command line the tool cannot make sense of (no command, an unknown one, a wrong number of files,
// an unknown option), and 1 for a proper command whose file cannot be read.
TEST(LevelTool, ExitCodesAndHelp) {
    TempDir dir;
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        const char* inOut;  // expected in stdout ("" for nothing in particular)
    };
    const std::vector<Case> cases = {
        {{}, 2, ""},
        {{"--help"}, 0, "compile"},
        {{"compile", "--help"}, 0, "usage: leveltool compile IN.tmx OUTDIR"},
        {{"dump", "--help"}, 0, "usage: leveltool dump FILE.kqproj"},
        {{"check", "--help"}, 0, "usage: leveltool check"},
        {{"frobnicate"}, 2, ""},
        {{"dump"}, 2, ""},
        {{"dump", "a.kqproj", "b.kqproj"}, 2, ""},
        {{"compile", "x.tmx"}, 2, ""},
        {{"check"}, 2, ""},
        {{"check", "--bogus", "x.kqproj"}, 2, ""},
        {{"dump", (dir / "missing.kqproj").string()}, 1, ""},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const auto& a : c.arguments) line += a + " ";
        SCOPED_TRACE(line);
        const ToolRun run = runTool(c.arguments, dir);
        EXPECT_EQ(run.exitCode, c.exitCode);
        // Searching for an empty string succeeds at position 0, so cases with "" pass here
        // whatever the tool printed.
        EXPECT_NE(run.out.find(c.inOut), std::string::npos) << run.out;
        // A wrong command line must also explain itself on stderr. The missing file, with code 1,
        // is left out because its command line was correct.
        if (c.exitCode == 2) {
            EXPECT_NE(run.err.find("usage:"), std::string::npos) << run.err;
        }
    }
}

// Compares the whole text, so key order, spacing and line breaks are part of the format too. Cells
// come column by column with the row counting up from the bottom, empty lists are printed as [],
// and an absent single cell, here the hero cat's start, is null.
TEST(LevelTool, DumpPrintsTheMapAsTheGameReadsIt) {
    TempDir dir;
    MapFileFixture fixture(2, 2, 48);
    // The arguments are column, file row from the top, cell kind and object. The dump counts rows
    // from the bottom, so with a height of 2 the mouse set at (0, 1) appears as [0,0] and the door
    // set at (1, 0) as [1,1]. The blocked cell, kind 1, still turns up among its neighbours'
    // neighbours.
    fixture.set(0, 0, 1).set(1, 0, 0, 103).set(0, 1, 3, 200).set(1, 1, 0, 101);
    // Route points use file rows as well: (1, 1) is the bottom row and becomes waypoint 0 at x 48,
    // y 0, while (1, 0) becomes waypoint 1 at y 48. The links run both ways.
    fixture.addChain({{1, 1}, {1, 0}});
    writeBytes(dir / "tiny.kqproj", fixture.bytes());
    const ToolRun run = runTool({"dump", (dir / "tiny.kqproj").string()}, dir);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(
        run.out,
        "{\n"
        "\"width\": 2,\n"
        "\"height\": 2,\n"
        "\"tileSize\": 48,\n"
        "\"cells\": [\n"
        "  {\"col\": 0, \"row\": 0, \"kind\": 3, \"object\": 200, \"neighbours\": [[1,0],[1,1],[0,1]]},\n"
        "  {\"col\": 0, \"row\": 1, \"kind\": 1, \"object\": 0, \"neighbours\": [[1,1],[1,0],[0,0]]},\n"
        "  {\"col\": 1, \"row\": 0, \"kind\": 0, \"object\": 101, \"neighbours\": [[0,0],[0,1],[1,1]]},\n"
        "  {\"col\": 1, \"row\": 1, \"kind\": 0, \"object\": 103, \"neighbours\": [[0,1],[0,0],[1,0]]}\n"
        "],\n"
        "\"cheeses\": [[1,0]],\n"
        "\"bigCheeses\": [],\n"
        "\"greenTubes\": [],\n"
        "\"blueTubes\": [],\n"
        "\"yellowTubes\": [],\n"
        "\"redTubes\": [],\n"
        "\"pickups\": [],\n"
        "\"hidingPlaces\": [],\n"
        "\"traps\": [],\n"
        "\"oilSpills\": [],\n"
        "\"blackCatStarts\": [],\n"
        "\"robotCatStarts\": [],\n"
        "\"door\": [1,1],\n"
        "\"heroCatStart\": null,\n"
        "\"mouseStart\": [0,0],\n"
        "\"waypoints\": [\n"
        "  {\"id\": 0, \"x\": 48, \"y\": 0, \"links\": [1]},\n"
        "  {\"id\": 1, \"x\": 48, \"y\": 48, \"links\": [0]}\n"
        "]\n"
        "}\n");
}

TEST(LevelTool, DumpRefusesABrokenFileWithTheReadersError) {
    TempDir dir;
    auto bytes = MapFileFixture(3, 2).bytes();
    // The cell count is stored at byte 20, as the expected message says. Setting it to 5
    // contradicts the 3 x 2 grid, which needs 6, while the rest of the file stays as the fixture
    // made it, so the message must name this spot.
    MapFileFixture::poke(bytes, 20, 5);
    const std::string file = (dir / "broken.kqproj").string();
    writeBytes(file, bytes);
    const ToolRun run = runTool({"dump", file}, dir);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, file + ": byte 20: cell count 5 does not match the 3 x 2 grid (6 cells)\n");
}

// Symbols for the check fixtures: '#' blocked, objects by letter.
const std::vector<std::pair<char, std::int32_t>> kSymbols = {
    {'m', 200}, {'d', 103}, {'b', 102}, {'c', 101}, {'g', 104}, {'u', 105},
    {'x', 138}, {'q', 140}, {'2', 202}, {'?', 150}, {'D', 103}, {'C', 101},
};

// One small map and the exact report that check must give for it. Rows are listed from the top and
// must be equally long, since the width is taken from the first one. An empty list of problems
// means no output and exit code 0.
struct RuleCase {
    const char* name;
    std::vector<std::string> rows;
    // Points on the same cell share one number across routes. In the case with three routes, (1,3)
    // and (5,3) are points 0 and 1, (1,1) and (5,1) are 2 and 3, the second (5,3) is point 1
    // again, and so the lone point on the blocked cell (3,2) is number 4 and not 5.
    std::vector<std::vector<std::pair<int, int>>> routes;  // in file rows
    std::vector<std::string> problems;                     // "F" stands for the file
};

// The output has to match in full, so the order of the problems counts, and a report too many
// fails just like one that is missing.
TEST(LevelTool, CheckReportsEveryRuleItBreaks) {
    // Messages give a cell twice: by grid row, counted from the bottom, and by Tiled row, counted
    // from the top. In the four-row squeeze map the door is in Tiled row 2 and therefore in grid
    // row 4 - 1 - 2 = 1, which reads "cell (3, 1) [Tiled 3, 2]". Clean maps stand among the broken
    // ones to show that a rule does not fire too eagerly, such as the pair of tubes that carries
    // the mouse over a wall.
    const std::vector<RuleCase> cases = {
        {"clean", {"#######", "#m.c.d#", "#######"}, {}, {}},
        {"no mouse, no door",
         {"#####", "#.c.#", "#####"},
         {},
         {"F: no mouse start (200); a level has exactly one", "F: no door (103); a level has exactly one"}},
        {"two doors",
         {"######", "#md.d#", "######"},
         {},
         {"F: cell (2, 1) [Tiled 2, 1]: one of 2 cells with a door (103); a level has exactly one",
          "F: cell (4, 1) [Tiled 4, 1]: one of 2 cells with a door (103); a level has exactly one"}},
        {"walled off",
         {"#######", "#m.#bd#", "#######"},
         {},
         {"F: cell (4, 1) [Tiled 4, 1]: a big cheese (102) cannot be reached from the mouse start",
          "F: cell (5, 1) [Tiled 5, 1]: the door cannot be reached from the mouse start"}},
        {"no squeeze between two blocked cells",
         {"#####", "#m###", "##.d#", "#####"},
         {},
         {"F: cell (3, 1) [Tiled 3, 2]: the door cannot be reached from the mouse start"}},
        {"diagonal past one blocked cell", {"#####", "#m###", "#..d#", "#####"}, {}, {}},
        {"a trap and a hole close the way",
         {"########", "#m.x.cd#", "#.##q###", "########"},
         {},
         {"F: cell (5, 2) [Tiled 5, 1]: a cheese (101) cannot be reached from the mouse start, so three "
          "stars cannot "
          "be won",
          "F: cell (6, 2) [Tiled 6, 1]: the door cannot be reached from the mouse start"}},
        {"tubes carry the mouse over a wall",
         {"#########", "##g##...#", "#m..#.d.#", "#...#...#", "#...##g##", "#########"},
         {},
         {}},
        {"a lonely tube",
         {"#######", "#m#u#d#", "#.#.#.#", "#.....#", "#.....#", "#######"},
         {},
         {"F: cell (3, 4) [Tiled 3, 1]: the only blue tube (105): it leads nowhere without another of its "
          "colour"}},
        {"tube open on crossing sides",
         {"#######", "#m.g.d#", "#..g..#", "#.....#", "#.....#", "#######"},
         {},
         {"F: cell (3, 4) [Tiled 3, 1]: green tube (104) is open on crossing sides, so the mouse can never "
          "leave it",
          "F: cell (3, 3) [Tiled 3, 2]: green tube (104) is open on crossing sides, so the mouse can never "
          "leave it"}},
        {"tube exits off the map and into a wall",
         {"#######", "#m#g#d#", "#..#..#", "#.....#", "#.###.#", "#..g..#", "#######"},
         {},
         {"F: cell (3, 5) [Tiled 3, 1]: green tube (104) lets the mouse out off the map",
          "F: cell (3, 1) [Tiled 3, 5]: green tube (104) lets the mouse out on the blocked cell (0, 1) "
          "[Tiled 0, 5]"}},
        {"objects on blocked cells and unknown kinds",
         {"#######", "#m?.dC#", "#######"},
         {},
         {"F: cell (2, 1) [Tiled 2, 1]: object kind 150 means nothing to the game",
          "F: cell (5, 1) [Tiled 5, 1]: cheese (101) stands on a blocked cell"}},
        {"cats without a route",
         {"######", "#m2.d#", "######"},
         {},
         {"F: the level has cats but no patrol route"}},
        {"routes on and through blocked cells",
         {"#######", "#m...d#", "#.###.#", "#2....#", "#######"},
         {{{1, 3}, {5, 3}}, {{1, 1}, {5, 1}, {5, 3}}, {{3, 2}}},
         {"F: cell (3, 2) [Tiled 3, 2]: route point 4 lies on a blocked cell"}},
        {"route cutting a corner",
         {"#######", "#m...d#", "#.###.#", "#2....#", "#######"},
         {{{1, 3}, {4, 1}}},
         {"F: cell (2, 2) [Tiled 2, 2]: the route from point 0 to point 1 runs through this blocked cell"}},
    };
    TempDir dir;
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture needs its size before anything is drawn, so the first row sets the width and
        // the number of rows the height. The casts are there because size() is unsigned and wider
        // than the fixture's numbers.
        MapFileFixture fixture(std::int32_t(c.rows[0].size()), std::int32_t(c.rows.size()));
        fixture.draw(c.rows, kSymbols);
        // 'C' puts a cheese on a blocked cell.
        for (auto& cell : fixture.cells()) {
            // The symbol table ties a letter to an object number and has no place for a cell kind,
            // so the blocked kind is set in a second pass after draw. fileRow counts from the top
            // like the rows of the case, so no flip is needed here.
            if (c.rows[cell.fileRow][cell.column] == 'C') cell.kind = 1;
        }
        for (const auto& route : c.routes) fixture.addChain(route);
        const std::string file = (dir / "level.kqproj").string();
        writeBytes(file, fixture.bytes());
        const ToolRun run = runTool({"check", file}, dir);
        std::string expected;
        // The file's path depends on the process id and so cannot be written into the table. The ^
        // limits the replacement to the F that opens the message.
        for (const std::string& problem : c.problems)
            expected += std::regex_replace(problem, std::regex("^F"), file) + "\n";
        EXPECT_EQ(run.out, expected);
        EXPECT_EQ(run.exitCode, c.problems.empty() ? 0 : 1);
    }
}

// A small Tiled map over the real tilesets; layers and objects given as raw XML.
std::string tmxText(int width, int height, const std::string& layers, int tileSize = 64) {
    // A tile number in a layer is the tileset's firstgid plus the tile's id. With cells from 1,
    // objects from 5 and room pictures from 210, the blocked kind 1 is written as 2, the mouse 200
    // as 205, the door 103 as 108, and picture 21 as 231. Changing a firstgid here means
    // recalculating the numbers in the tests below.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<map version=\"1.10\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\"" +
           std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" tilewidth=\"" +
           std::to_string(tileSize) + "\" tileheight=\"" + std::to_string(tileSize) +
           "\" infinite=\"0\">\n"
           " <tileset firstgid=\"1\" source=\"" +
           kTilesets + "/cells.tsx\"/>\n <tileset firstgid=\"5\" source=\"" + kTilesets +
           "/objects.tsx\"/>\n <tileset firstgid=\"210\" source=\"" + kTilesets + "/room.tsx\"/>\n" + layers +
           "</map>\n";
}

// The text goes in as given, without a look at its length or numbers, so that tests can build
// layers the compiler has to refuse. The encoding is a parameter for the same reason.
std::string tileLayer(const std::string& name, const std::string& csv, int width, int height,
                      const std::string& encoding = "csv") {
    return " <layer name=\"" + name + "\" width=\"" + std::to_string(width) + "\" height=\"" +
           std::to_string(height) + "\"><data encoding=\"" + encoding + "\">" + csv + "</data></layer>\n";
}

// A 3 x 2 level: mouse, cheese and door on open floor, a blocked cell (gid 2) below.
const std::string kCells32 = "0,0,0,\n2,0,0";
const std::string kObjects32 = "205,106,108,\n0,0,0";  // 200 mouse, 101 cheese, 103 door

// A refused map must give exit code 1, a message that begins with the source path and names the
// trouble, and neither of the two output files.
TEST(LevelTool, CompileRefusesBrokenMapsAndWritesNothing) {
    struct Case {
        const char* name;
        std::string layers;
        // The part of the message after the source path and a colon. It is searched for within
        // stderr, so text around it does not matter.
        const char* error;
    };
    const std::string objects = tileLayer("objects", kObjects32, 3, 2);
    // Apart from the first, a case breaks one thing in an otherwise sound 3 x 2 map, so the
    // message can have one cause. For the route off the map, the object's corner (32, 32) plus the
    // point (200, 0) gives x 232, while three tiles of 64 end at 192. Positions follow from the
    // place in the list: 999 is the sixth number, so it is column 2, row 1.
    const std::vector<Case> cases = {
        {"no cells layer", objects, "no tile layer 'cells'"},
        {"not CSV", tileLayer("cells", "AAAA", 3, 2, "base64") + objects,
         "tile layer 'cells' must be stored as CSV"},
        {"short layer", tileLayer("cells", "0,0,0,0,0", 3, 2) + objects,
         "tile layer 'cells' does not hold 6 tile numbers"},
        {"object icon among the cells", tileLayer("cells", "0,0,106,0,0,0", 3, 2) + objects,
         "tile layer 'cells' at Tiled 2,0: a tile of tileset 'objects' where one of 'cells' belongs"},
        {"tile of no tileset",
         tileLayer("cells", kCells32, 3, 2) + tileLayer("objects", "205,106,108,0,0,999", 3, 2),
         "tile layer 'objects' at Tiled 2,1: tile number 999 is in no tileset"},
        {"route off the map",
         tileLayer("cells", kCells32, 3, 2) + objects +
             " <objectgroup name=\"routes\"><object id=\"7\" x=\"32\" y=\"32\"><polyline points=\"0,0 "
             "200,0\"/>"
             "</object></objectgroup>\n",
         "route object 7: point (232, 32) lies off the map"},
        {"route as a rectangle",
         tileLayer("cells", kCells32, 3, 2) + objects +
             " <objectgroup name=\"routes\"><object id=\"8\" x=\"0\" y=\"0\" width=\"64\" height=\"64\"/>"
             "</objectgroup>\n",
         "route object 8: routes are polylines or polygons"},
        {"scaled picture",
         tileLayer("cells", kCells32, 3, 2) + objects +
             " <objectgroup name=\"room\"><object id=\"3\" gid=\"231\" x=\"0\" y=\"128\" width=\"96\" "
             "height=\"64\"/>"
             "</objectgroup>\n",
         "room object 3: pictures are drawn at their own size; this one is scaled"},
        {"slanted picture",
         tileLayer("cells", kCells32, 3, 2) + objects +
             " <objectgroup name=\"room\"><object id=\"4\" gid=\"231\" x=\"0\" y=\"128\" rotation=\"45\"/>"
             "</objectgroup>\n",
         "room object 4: only turns by multiples of 90 degrees can be drawn"},
        {"shape in the room",
         tileLayer("cells", kCells32, 3, 2) + objects +
             " <objectgroup name=\"room\"><object id=\"5\" x=\"0\" y=\"0\" width=\"10\" height=\"10\"/>"
             "</objectgroup>\n",
         "room object 5: not a picture of the room tileset"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The output files take their name from the source file, hence the lev9-9.kqproj and
        // lev9-9.xml looked for below.
        const fs::path source = dir / "lev9-9.tmx";
        std::ofstream(source) << tmxText(3, 2, c.layers);
        const fs::path out = dir / "out";
        // Cases share one folder, so the output is cleared first; otherwise a file written in an
        // earlier case would be blamed on this one.
        fs::remove_all(out);
        const ToolRun run = runTool({"compile", source.string(), out.string()}, dir);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find(source.string() + ": " + c.error), std::string::npos) << run.err;
        // Map and room are tested separately because a fault in the room alone, such as a scaled
        // picture, must hold back the map file too, and a bad cell layer must hold back the room.
        EXPECT_FALSE(fs::exists(out / "lev9-9.kqproj"));
        EXPECT_FALSE(fs::exists(out / "lev9-9.xml"));
    }
}

TEST(LevelTool, CompilesTiledPicturesIntoRoomSprites) {
    // Sofa is pack picture 21 (gid 231), 192 x 128. Tiled places tile objects by their
    // bottom-left corner and turns them clockwise about it; the room file wants the centre
    // (y from the top) and its own flags, where a quarter turn also mirrors top-bottom.
    struct Case {
        std::string object;  // attributes after id
        // x and y are the expected centre. Unturned, it lies 96 right of and 64 above the
        // bottom-left corner, so (64, 192) gives (160, 128). A turn by 90 degrees swings that
        // offset to 64 right and 96 down, so (128, 64) gives (192, 160); a turn by -90 makes it 64
        // left and 96 up, so (100, 256) gives (36, 160).
        int x, y, flipX, flipY, rot90, rot180, rot270;
    };
    // The high bits of a tile number are Tiled's mirror flags: 0x80000000 for left-right,
    // 0x40000000 for top-bottom, and 0xC0000000 for both. Because a quarter turn brings its own
    // top-bottom mirror, the plain picture turned by 90 expects flipY 1, whereas the one mirrored
    // top-bottom and turned by -90 expects flipY 0: the two mirrors cancel out.
    const std::vector<Case> cases = {
        {"gid=\"231\" x=\"64\" y=\"192\"", 160, 128, 0, 0, 0, 0, 0},
        {"gid=\"231\" x=\"128\" y=\"64\" rotation=\"90\"", 192, 160, 0, 1, 1, 0, 0},
        {"gid=\"" + std::to_string(0x80000000u + 231) + "\" x=\"256\" y=\"0\" rotation=\"180\"", 160, 64, 1,
         0, 0, 1, 0},
        {"gid=\"" + std::to_string(0x40000000u + 231) + "\" x=\"100\" y=\"256\" rotation=\"-90\"", 36, 160, 0,
         0, 0, 0, 1},
        {"gid=\"" + std::to_string(0xC0000000u + 231) + "\" x=\"0\" y=\"128\"", 96, 64, 1, 1, 0, 0, 0},
    };
    std::string objects;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // The size is the picture's own, since the compiler refuses a scaled one. Ids count from
        // 1, leaving 9 and up for the objects written out by hand below.
        objects += "  <object id=\"" + std::to_string(i + 1) + "\" " + cases[i].object +
                   " width=\"192\" height=\"128\"/>\n";
    }
    // Two layers in a group, in map order; hidden objects and layers are left out; a
    // "topdown" layer draws by height.
    const std::string layers =
        tileLayer("cells", kCells32, 3, 2) + tileLayer("objects", kObjects32, 3, 2) +
        " <group name=\"room\">\n"
        "  <objectgroup name=\"pictures\" draworder=\"index\">\n" +
        objects +
        "   <object id=\"9\" gid=\"231\" x=\"0\" y=\"128\" visible=\"0\"/>\n"
        "  </objectgroup>\n"
        "  <objectgroup name=\"hidden\" visible=\"0\"><object id=\"10\" gid=\"231\" x=\"0\" "
        "y=\"128\"/></objectgroup>\n"
        "  <objectgroup name=\"by height\" draworder=\"topdown\">\n"
        "   <object id=\"11\" gid=\"222\" x=\"0\" y=\"128\"/>\n"  // Lamp (12), 64 x 64
        "   <object id=\"12\" gid=\"256\" x=\"0\" y=\"64\"/>\n"   // Books (46)
        "  </objectgroup>\n"
        " </group>\n";
    TempDir dir;
    const fs::path source = dir / "lev9-8.tmx";
    std::ofstream(source) << tmxText(3, 2, layers);
    const ToolRun run = runTool({"compile", source.string(), dir.path().string()}, dir);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    pugi::xml_document room;
    ASSERT_TRUE(room.load_file((dir / "lev9-8.xml").c_str()));
    const pugi::xml_node root = room.child("root");
    EXPECT_EQ(root.attribute("width").as_int(), 192);
    EXPECT_EQ(root.attribute("height").as_int(), 128);
    std::vector<pugi::xml_node> layerNodes;
    for (pugi::xml_node layer : root.child("layers").children("layer")) layerNodes.push_back(layer);
    // Two and not three: the hidden layer is dropped, and the surrounding group adds no layer of
    // its own.
    ASSERT_EQ(layerNodes.size(), 2u);
    std::size_t i = 0;
    for (pugi::xml_node sprite : layerNodes[0].children("sprite")) {
        // Stops before reading past the table if an extra sprite appears, such as the hidden
        // object 9. Too few sprites would slip through the loop, which is why the count is
        // compared once more after it.
        ASSERT_LT(i, cases.size());
        const Case& c = cases[i++];
        SCOPED_TRACE(c.object);
        EXPECT_EQ(sprite.attribute("x").as_int(), c.x);
        EXPECT_EQ(sprite.attribute("y").as_int(), c.y);
        EXPECT_EQ(sprite.attribute("flipX").as_int(), c.flipX);
        EXPECT_EQ(sprite.attribute("flipY").as_int(), c.flipY);
        EXPECT_EQ(sprite.attribute("rot90").as_int(), c.rot90);
        EXPECT_EQ(sprite.attribute("rot180").as_int(), c.rot180);
        EXPECT_EQ(sprite.attribute("rot270").as_int(), c.rot270);
        EXPECT_STREQ(sprite.attribute("atlas").value(), "items/Objs/");
        EXPECT_STREQ(sprite.attribute("sprite").value(), "Sofa");
    }
    EXPECT_EQ(i, cases.size());
    std::vector<std::string> byHeight;
    for (pugi::xml_node sprite : layerNodes[1].children("sprite"))
        byHeight.push_back(sprite.attribute("sprite").value());
    // The lamp comes first in the map, but its y is 128 and that of the books is 64. Sorting by
    // height puts the smaller y first, so the books are drawn before the lamp.
    EXPECT_EQ(byHeight, (std::vector<std::string>{"Books", "Lamp"}));
}

// Just enough JSON to read the dump back: null, numbers, strings, arrays, objects.
struct Json {
    // The order of the alternatives matters, since the accessors below pick them by position: 0
    // null, 1 number, 2 string, 3 array, 4 object.
    std::variant<std::nullptr_t, double, std::string, std::vector<Json>, std::map<std::string, Json>> value;
    // A wrong type or a missing key throws, here and in the accessors that follow, and googletest
    // reports the exception as a failure. A key that dump stops printing thus cannot pass for an
    // empty value.
    const Json& operator[](const std::string& key) const { return std::get<4>(value).at(key); }
    const Json& operator[](std::size_t index) const { return std::get<3>(value).at(index); }
    std::size_t size() const { return std::get<3>(value).size(); }
    // Cuts off a fraction. That is fine for what is read with it here: sizes, cells, ids and pixel
    // positions that the tests compare as whole numbers.
    int number() const { return int(std::get<1>(value)); }
    bool isNull() const { return value.index() == 0; }
};

// Reads by recursive descent: value looks at the next character, picks the kind of value by it,
// and calls itself for the members of arrays and objects. at_ is the one piece of state and moves
// forward only. Malformed text throws.
class JsonReader {
  public:
    explicit JsonReader(const std::string& text) : text_(text) {}
    // Text after the first complete value is an error, so a dump that printed two objects or stray
    // output would not be accepted.
    Json read() {
        Json json = value();
        skip();
        if (at_ != text_.size()) throw std::runtime_error("trailing text");
        return json;
    }

  private:
    // isspace is undefined for negative values, which a plain char may have, hence the cast.
    void skip() {
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
    }
    void expect(char c) {
        skip();
        if (at_ >= text_.size() || text_[at_] != c) throw std::runtime_error(std::string("expected ") + c);
        ++at_;
    }
    // Skips blanks but leaves the character itself unread, so the caller has to step over it, as
    // the ++at_ in value does.
    bool peek(char c) {
        skip();
        return at_ < text_.size() && text_[at_] == c;
    }
    // Ends at the next quote and knows no backslash escapes. That suffices for the dump, whose
    // strings are plain key names.
    std::string string() {
        expect('"');
        const std::size_t end = text_.find('"', at_);
        if (end == std::string::npos) throw std::runtime_error("open string");
        std::string s = text_.substr(at_, end - at_);
        at_ = end + 1;
        return s;
    }
    Json value() {
        skip();
        if (peek('{')) {
            ++at_;
            std::map<std::string, Json> object;
            // A comma is demanded before a member once there is an earlier one, so {} is accepted,
            // and a comma just before the closing brace fails because string then expects a quote.
            // Arrays work the same way.
            while (!peek('}')) {
                if (!object.empty()) expect(',');
                std::string key = string();
                expect(':');
                object[key] = value();
            }
            ++at_;
            return {std::move(object)};
        }
        if (peek('[')) {
            ++at_;
            std::vector<Json> array;
            while (!peek(']')) {
                if (!array.empty()) expect(',');
                array.push_back(value());
            }
            ++at_;
            return {std::move(array)};
        }
        if (peek('"')) return {string()};
        if (text_.compare(at_, 4, "null") == 0) {
            at_ += 4;
            return {nullptr};
        }
        std::size_t used = 0;
        // Hands stod a short piece instead of copying the rest of the text for each number; 32
        // characters are plenty for the numbers in a dump. used says how many belonged to the
        // number: for "48, " it is 2, so reading goes on at the comma. Text that is no number at
        // all makes stod throw.
        const double number = std::stod(text_.substr(at_, 32), &used);
        at_ += used;
        return {number};
    }

    // A reference and not a copy, so the text has to outlive the reader; passing a temporary to a
    // reader that is kept in a variable would leave it dangling.
    const std::string& text_;
    std::size_t at_ = 0;
};

// null in the dump must go with a null pointer in the map, which covers levels without, say, a
// hero cat. The ASSERT leaves this helper alone and not the calling test, and it keeps the lines
// after it from indexing a null.
void expectCell(const Json& json, const AstarNode* node) {
    ASSERT_EQ(json.isNull(), node == nullptr);
    if (!node) return;
    EXPECT_EQ(json[0].number(), int(node->tile.x));
    EXPECT_EQ(json[1].number(), int(node->tile.y));
}

// Order counts as well as content, since the lists are compared place by place. The size is
// settled first so that the loop cannot index past the end of the dump's list.
void expectCells(const Json& json, const std::vector<AstarNode*>& nodes) {
    ASSERT_EQ(json.size(), nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) expectCell(json[i], nodes[i]);
}

// The cell and object kinds a .tmx holds, read here without the tool: kinds by Tiled
// cell (column, row from the top), and every route point's tile.
struct TmxContent {
    int width = 0;
    int height = 0;
    // Both lists run row by row from the top, so the cell in column c and Tiled row f is at f *
    // width + c.
    std::vector<int> cells;
    std::vector<int> objects;
    std::vector<std::pair<int, int>> routePoints;
};

// Reads the source map without the compiler's code, so that a mistake there shows up as a
// difference instead of being repeated on both sides. It uses EXPECT and not ASSERT because ASSERT
// cannot be used in a function that returns a value.
TmxContent readTmxDirectly(const fs::path& file) {
    pugi::xml_document document;
    EXPECT_TRUE(document.load_file(file.c_str()));
    const pugi::xml_node map = document.child("map");
    TmxContent content;
    content.width = map.attribute("width").as_int();
    content.height = map.attribute("height").as_int();
    std::map<std::string, unsigned> firstGid;
    // Tilesets are looked up by file name without folder or extension, so ".../objects.tsx" is
    // found as "objects" wherever the map refers to it. The first number is read from the map
    // because it may differ between maps.
    for (pugi::xml_node tileset : map.children("tileset")) {
        firstGid[fs::path(tileset.attribute("source").value()).stem().string()] =
            tileset.attribute("firstgid").as_uint();
    }
    // Turns tile numbers back into kinds: 0 is an empty cell and stays 0, and otherwise the
    // tileset's first number is taken off, so 205 with a first number of 5 is kind 200. Commas
    // become blanks so that >> can split the list, line breaks included.
    auto layer = [&](const char* name, unsigned first) {
        std::vector<int> kinds;
        std::string csv = map.find_child_by_attribute("layer", "name", name).child("data").child_value();
        std::replace(csv.begin(), csv.end(), ',', ' ');
        std::istringstream in(csv);
        unsigned gid = 0;
        while (in >> gid) kinds.push_back(gid == 0 ? 0 : int(gid - first));
        return kinds;
    };
    content.cells = layer("cells", firstGid["cells"]);
    content.objects = layer("objects", firstGid["objects"]);
    // A map without a routes layer yields an empty node here, and the loop simply does not run.
    for (pugi::xml_node object :
         map.find_child_by_attribute("objectgroup", "name", "routes").children("object")) {
        pugi::xml_node line = object.child("polyline") ? object.child("polyline") : object.child("polygon");
        std::string points = line.attribute("points").value();
        std::replace(points.begin(), points.end(), ',', ' ');
        std::istringstream in(points);
        double x = 0, y = 0;
        // Points are relative to their object, so its position is added before dividing by the
        // tile size. The cast drops the fraction: an object at x 96 with a point at 64 gives 160 /
        // 64 = 2.5, which is column 2.
        while (in >> x >> y) {
            content.routePoints.emplace_back(int((object.attribute("x").as_double() + x) / 64),
                                             int((object.attribute("y").as_double() + y) / 64));
        }
    }
    return content;
}

// The designers' object tileset is the game's table of object kinds: one tile per kind (tile
// id = kind), its meaning the kind's name, its icon present.
TEST(LevelTool, ObjectTilesetHasOneTilePerKindNamedAsTheGameNamesIt) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_file((kTilesets + "/objects.tsx").c_str()));
    const pugi::xml_node tileset = document.child("tileset");
    std::map<int, std::string> meanings;
    for (pugi::xml_node tile : tileset.children("tile")) {
        const int id = tile.attribute("id").as_int();
        meanings[id] = tile.child("properties")
                           .find_child_by_attribute("property", "name", "meaning")
                           .attribute("value")
                           .value();
        const std::string icon = tile.child("image").attribute("source").value();
        // Icon paths are relative to the tileset's folder. A tile without an icon leaves the bare
        // folder path, which is no regular file, so it fails too.
        EXPECT_TRUE(fs::is_regular_file(kTilesets + "/" + icon)) << id << ": " << icon;
    }
    std::map<int, std::string> kinds;
    for (const game::ObjectKindInfo& info : game::kObjectKinds) kinds[info.kind] = std::string(info.name);
    // Comparing the two maps whole catches a kind without a tile, a tile without a kind, and a
    // name that differs.
    EXPECT_EQ(meanings, kinds);
    // tilecount is a separate number in the tileset file, so it has to be raised by hand-in-hand
    // edits when a kind is added.
    EXPECT_EQ(tileset.attribute("tilecount").as_int(), int(kinds.size()));
}

// Every picture of the pack with its size, as the room tileset lists them.
std::map<std::string, std::pair<int, int>> packPictures() {
    // The key is the picture's path in the form the room files yield: the atlas "items/Objs/" and
    // the sprite "Sofa" join to "items/Objs/Sofa.png". The test below builds its lookups that way.
    pugi::xml_document tileset;
    EXPECT_TRUE(tileset.load_file((kTilesets + "/room.tsx").c_str()));
    std::map<std::string, std::pair<int, int>> sizes;
    for (pugi::xml_node tile : tileset.child("tileset").children("tile")) {
        const std::string path = tile.child("properties")
                                     .find_child_by_attribute("property", "name", "picture")
                                     .attribute("value")
                                     .value();
        sizes[path] = {tile.child("image").attribute("width").as_int(),
                       tile.child("image").attribute("height").as_int()};
    }
    return sizes;
}

// Follows a level through the whole chain. It is compiled twice and compared with the build's
// copy, checked, loaded with the game's reader and held against the .tmx read directly; then the
// dump is held against the loaded map, and last comes the room. The loaded map is the link between
// both comparisons, so a difference tells which side went wrong.
TEST(LevelTool, EveryLevelCompilesChecksAndDumpsAsItsTiledMapSays) {
    std::vector<fs::path> levels;
    for (const auto& world : fs::directory_iterator(std::string(CRUMBTRAIL_SOURCE_DIR) + "/levels")) {
        // rfind with position 0 asks whether the name starts with "world", which leaves out
        // neighbours such as the tilesets folder.
        if (!world.is_directory() || world.path().filename().string().rfind("world", 0) != 0) continue;
        for (const auto& file : fs::directory_iterator(world.path())) {
            if (file.path().extension() == ".tmx") levels.push_back(file.path());
        }
    }
    // Directory order is unspecified; sorting makes the failures come in the same order from run
    // to run.
    std::sort(levels.begin(), levels.end());
    // Without a lower bound, a wrong path or an empty folder would let the loop below pass without
    // having looked at a level.
    ASSERT_GE(levels.size(), 20u);
    const auto pictures = packPictures();
    // Pins the size of the pack, so adding or removing a picture means changing this number as
    // well.
    ASSERT_EQ(pictures.size(), 104u);
    TempDir dir;
    ct::setLogToStderr(false);
    for (const fs::path& level : levels) {
        const std::string name = level.stem().string();
        SCOPED_TRACE(name);
        ASSERT_EQ(runTool({"compile", level.string(), (dir / "a").string()}, dir).exitCode, 0);
        // The second compile goes to its own folder so that the results can be compared byte by
        // byte. Output that depended on, say, memory addresses or the time would differ here.
        ASSERT_EQ(runTool({"compile", level.string(), (dir / "b").string()}, dir).exitCode, 0);
        const std::string map = readText(dir / "a" / (name + ".kqproj"));
        const std::string room = readText(dir / "a" / (name + ".xml"));
        EXPECT_EQ(map, readText(dir / "b" / (name + ".kqproj")));
        EXPECT_EQ(room, readText(dir / "b" / (name + ".xml")));
        // The build's own copy is the same file.
        EXPECT_EQ(map, readText(fs::path(CRUMBTRAIL_ASSET_DIR) / (name + ".kqproj")));
        EXPECT_EQ(room, readText(fs::path(CRUMBTRAIL_ASSET_DIR) / (name + ".xml")));

        const ToolRun check =
            runTool({"check", level.string(), (dir / "a" / (name + ".kqproj")).string()}, dir);
        EXPECT_EQ(check.exitCode, 0);
        EXPECT_EQ(check.out, "");

        TiledMap loaded;
        ASSERT_TRUE(loaded.loadFromBytes(std::vector<std::uint8_t>(map.begin(), map.end()), name));
        const TmxContent tmx = readTmxDirectly(level);
        ASSERT_EQ(loaded.width, tmx.width);
        ASSERT_EQ(loaded.height, tmx.height);
        EXPECT_EQ(loaded.tileSize, 64);
        for (int f = 0; f < tmx.height; ++f) {
            for (int c = 0; c < tmx.width; ++c) {
                // The grid counts rows from the bottom and the .tmx from the top, so row f becomes
                // height - 1 - f: on a map 10 cells high, Tiled row 0 is grid row 9.
                const AstarNode* node = loaded.grid[c][tmx.height - 1 - f];
                EXPECT_EQ(node->kind, tmx.cells[f * tmx.width + c]) << c << "," << f;
                EXPECT_EQ(node->objectType, tmx.objects[f * tmx.width + c]) << c << "," << f;
            }
        }
        for (const auto& [c, f] : tmx.routePoints) {
            // The same flip applies in pixels. The values are whole multiples of 64, which a float
            // holds exactly at these sizes, so comparing with == is sound.
            const ct::Vec2 position(float(c * 64), float((tmx.height - 1 - f) * 64));
            EXPECT_TRUE(std::any_of(loaded.waypoints.begin(), loaded.waypoints.end(),
                                    [&](const Waypoint* w) { return w->position == position; }))
                << "route point " << c << "," << f;
        }

        const ToolRun dump = runTool({"dump", (dir / "a" / (name + ".kqproj")).string()}, dir);
        ASSERT_EQ(dump.exitCode, 0);
        const Json json = JsonReader(dump.out).read();
        EXPECT_EQ(json["width"].number(), loaded.width);
        EXPECT_EQ(json["height"].number(), loaded.height);
        EXPECT_EQ(json["tileSize"].number(), loaded.tileSize);
        const Json& cells = json["cells"];
        ASSERT_EQ(cells.size(), std::size_t(loaded.width * loaded.height));
        std::size_t k = 0;
        for (int c = 0; c < loaded.width; ++c) {
            // k runs along with both loops because the dump lists cells column by column, rows
            // counting up, in one flat list. Swapping the loops would compare different cells.
            for (int r = 0; r < loaded.height; ++r, ++k) {
                const AstarNode* node = loaded.grid[c][r];
                EXPECT_EQ(cells[k]["col"].number(), c);
                EXPECT_EQ(cells[k]["row"].number(), r);
                EXPECT_EQ(cells[k]["kind"].number(), node->kind);
                EXPECT_EQ(cells[k]["object"].number(), node->objectType);
                expectCells(cells[k]["neighbours"], node->neighbours);
            }
        }
        expectCells(json["cheeses"], loaded.cheeses);
        expectCells(json["bigCheeses"], loaded.bigCheeses);
        expectCells(json["greenTubes"], loaded.greenTubes);
        expectCells(json["blueTubes"], loaded.blueTubes);
        expectCells(json["yellowTubes"], loaded.yellowTubes);
        expectCells(json["redTubes"], loaded.redTubes);
        expectCells(json["pickups"], loaded.pickups);
        expectCells(json["hidingPlaces"], loaded.hidingPlaces);
        expectCells(json["traps"], loaded.traps);
        expectCells(json["oilSpills"], loaded.oilSpills);
        expectCells(json["blackCatStarts"], loaded.blackCatStarts);
        expectCells(json["robotCatStarts"], loaded.robotCatStarts);
        expectCell(json["door"], loaded.door);
        expectCell(json["heroCatStart"], loaded.heroCatStart);
        expectCell(json["mouseStart"], loaded.mouseStart);
        const Json& waypoints = json["waypoints"];
        ASSERT_EQ(waypoints.size(), loaded.waypoints.size());
        for (std::size_t i = 0; i < waypoints.size(); ++i) {
            const Waypoint& waypoint = *loaded.waypoints[i];
            EXPECT_EQ(waypoints[i]["id"].number(), waypoint.id);
            EXPECT_EQ(waypoints[i]["x"].number(), int(waypoint.position.x));
            EXPECT_EQ(waypoints[i]["y"].number(), int(waypoint.position.y));
            const Json& links = waypoints[i]["links"];
            ASSERT_EQ(links.size(), waypoint.links.size());
            // The dump names links by id while the map holds pointers, so the id behind the
            // pointer is compared, in the order of the links.
            for (std::size_t l = 0; l < links.size(); ++l)
                EXPECT_EQ(links[l].number(), waypoint.links[l]->id);
        }
        // Cats start where their routes begin or pass.
        for (const auto* starts : {&loaded.blackCatStarts, &loaded.robotCatStarts}) {
            for (const AstarNode* start : *starts) {
                const ct::Vec2 position = start->tile * 64.0f;
                EXPECT_TRUE(std::any_of(loaded.waypoints.begin(), loaded.waypoints.end(),
                                        [&](const Waypoint* w) { return w->position == position; }));
            }
        }

        // The room: its size, a floor of that size first, only pictures of the pack.
        pugi::xml_document roomFile;
        ASSERT_TRUE(roomFile.load_string(room.c_str()));
        const pugi::xml_node root = roomFile.child("root");
        EXPECT_EQ(root.attribute("width").as_int(), loaded.width * 64);
        EXPECT_EQ(root.attribute("height").as_int(), loaded.height * 64);
        // child takes the first match at each step, so this is the first sprite of the first
        // layer, the one that lies beneath the others. If a step is missing, the attributes read
        // as empty and the test of the atlas fails.
        const pugi::xml_node floor = root.child("layers").child("layer").child("sprite");
        EXPECT_EQ(std::string(floor.attribute("atlas").value()).rfind("items/Room/Floors/", 0), 0u);
        // Sprites are placed by their centre, so a floor that covers the room sits at half its
        // size: width * 64 / 2 is width * 32.
        EXPECT_EQ(floor.attribute("x").as_int(), loaded.width * 32);
        EXPECT_EQ(floor.attribute("y").as_int(), loaded.height * 32);
        const std::string floorPath =
            std::string(floor.attribute("atlas").value()) + floor.attribute("sprite").value() + ".png";
        // at throws for a floor that is not in the pack, which also counts as a failure. The
        // picture must be exactly as large as the room, as floors are not scaled.
        EXPECT_EQ(pictures.at(floorPath), std::make_pair(loaded.width * 64, loaded.height * 64));
        for (pugi::xml_node layer : root.child("layers").children("layer")) {
            for (pugi::xml_node sprite : layer.children("sprite")) {
                const std::string path = std::string(sprite.attribute("atlas").value()) +
                                         sprite.attribute("sprite").value() + ".png";
                EXPECT_TRUE(pictures.count(path)) << path;
            }
        }
    }
    ct::setLogToStderr(true);
}

}  // namespace

namespace {

TEST(LevelTool, PathPrintsTheCatsWayOrRefusesCellsOffTheGrid) {
    TempDir dir;
    MapFileFixture fixture(5, 3);
    // File rows from the top; grid row 0 is the bottom file row. A wall splits the middle.
    fixture.draw({".....", ".###.", "....."});
    writeBytes(dir / "wall.kqproj", fixture.bytes());
    const std::string file = (dir / "wall.kqproj").string();

    // Both cells lie in the wall's row, at its open ends, so the way has to go round above or
    // below. The two ways are equally long; therefore just the beginning and the end of the path
    // are compared, and not the side it takes.
    const ToolRun found = runTool({"path", file, "0,1", "4,1"}, dir);
    EXPECT_EQ(found.exitCode, 0) << found.err;
    EXPECT_EQ(found.out.rfind("{\"path\": [[0,1],", 0), 0u) << found.out;
    EXPECT_NE(found.out.find("[4,1]], \"expanded\": "), std::string::npos) << found.out;

    // Start and goal on the same cell still give a path, made of that one cell, with nothing
    // expanded.
    const ToolRun same = runTool({"path", file, "2,0", "2,0"}, dir);
    EXPECT_EQ(same.out, "{\"path\": [[2,0]], \"expanded\": 0}\n");

    // Columns of a grid 5 wide run from 0 to 4, so 5 is the first one outside. A well-formed cell
    // off the grid gives code 1, while a cell that cannot be parsed or a missing one counts as
    // wrong usage and gives 2.
    const ToolRun outside = runTool({"path", file, "0,0", "5,0"}, dir);
    EXPECT_EQ(outside.exitCode, 1);
    EXPECT_NE(outside.err.find("outside the 5x3 grid"), std::string::npos) << outside.err;
    EXPECT_EQ(runTool({"path", file, "0-0", "1,1"}, dir).exitCode, 2);
    EXPECT_EQ(runTool({"path", file, "1,1"}, dir).exitCode, 2);
}

}  // namespace
