// The level map reader against hand-written map files: grid layout, object lists,
// waypoint graph, neighbour order, and refusal of every kind of broken file.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

#include "Classes/level/TiledMap.h"
#include "engine/core/Log.h"
#include "engine/files/FileUtils.h"
#include "map_file_fixture.h"

namespace {

using Cells = std::vector<std::pair<int, int>>;

// Turns each node's float tile into a pair of ints, in list order, so the checks below pin the
// order of a list as well as its contents.
Cells tilesOf(const std::vector<AstarNode*>& nodes) {
    Cells out;
    for (const AstarNode* node : nodes) out.emplace_back(int(node->tile.x), int(node->tile.y));
    return out;
}

// Keeps the order of the links, so an expected list such as {0, 2, 3, 4} also fixes the order in
// which links were added.
std::vector<int> linkIds(const Waypoint* waypoint) {
    std::vector<int> ids;
    for (const Waypoint* link : waypoint->links) ids.push_back(link->id);
    return ids;
}

// The second argument is the name that log lines quote; the refusal test below finds its own name
// there in the same way.
bool load(TiledMap& map, const MapFileFixture& fixture) {
    return map.loadFromBytes(fixture.bytes(), "test.kqproj");
}

// In a file of 10 rows, file row 0 becomes grid row 9 and file row 9 becomes grid row 0. The same
// turn applies to route points, so the point at file (3, 9) with 48-unit tiles lands at (144, 0).
TEST(TiledMapRead, FileRowsCountFromTheTop) {
    MapFileFixture fixture(4, 10, 48);
    // The arguments are column, file row, cell kind and, where given, object type. The two cells
    // sit in the first and last file rows, so a reader that forgot to turn the rows would swap
    // them.
    fixture.set(1, 0, 1).set(2, 9, 3, 101);
    fixture.addRoute({{3, 9, {}}});
    TiledMap map;
    ASSERT_TRUE(load(map, fixture));
    EXPECT_EQ(map.width, 4);
    EXPECT_EQ(map.height, 10);
    EXPECT_EQ(map.tileSize, 48);
    ASSERT_EQ(map.grid.size(), 4u);
    ASSERT_EQ(map.grid[0].size(), 10u);
    EXPECT_EQ(map.grid[1][9]->kind, 1);
    EXPECT_EQ(map.grid[2][0]->kind, 3);
    EXPECT_EQ(map.grid[2][0]->objectType, 101);
    // Each node must carry its own column and row, also for cells that the fixture left at their
    // defaults.
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 10; ++r) EXPECT_EQ(map.grid[c][r]->tile, ct::Vec2(float(c), float(r)));
    }
    ASSERT_EQ(map.waypoints.size(), 1u);
    EXPECT_EQ(map.waypoints[0]->position, ct::Vec2(3 * 48, 0));
    EXPECT_TRUE(map.waypoints[0]->links.empty());  // a point with no links still makes its waypoint
}

TEST(TiledMapRead, ObjectsGoToTheirListsInRecordOrder) {
    MapFileFixture fixture(8, 4);
    // Row 0 holds every listed kind once; the singles appear twice, the later one wins.
    const std::vector<int> kinds = {101, 102, 103, 104, 105, 106, 107, 130, 131, 132, 133, 134, 135, 136,
                                    137, 138, 139, 140, 141, 142, 153, 154, 155, 156, 200, 201, 202, 204};
    // Fills the grid in reading order, eight to a row: kinds[16], which is 139, goes to column 0
    // of file row 2, and the 28 kinds end at column 3 of file row 3.
    for (std::size_t i = 0; i < kinds.size(); ++i) fixture.set(int(i % 8), int(i / 8), 0, kinds[i]);
    // The last four cells of file row 3 hold a second door, mouse and hero cat, then a kind that
    // belongs to no list. These come after the first ones, which were placed at indices 2, 24 and
    // 25.
    fixture.set(4, 3, 0, 103).set(5, 3, 0, 200).set(6, 3, 0, 201).set(7, 3, 0, 143);
    TiledMap map;
    ASSERT_TRUE(load(map, fixture));
    // Grid row = 3 - file row.
    auto at = [](int i) { return std::make_pair(i % 8, 3 - i / 8); };
    EXPECT_EQ(tilesOf(map.cheeses), Cells{at(0)});
    EXPECT_EQ(tilesOf(map.bigCheeses), Cells{at(1)});
    EXPECT_EQ(tilesOf(map.greenTubes), Cells{at(3)});
    EXPECT_EQ(tilesOf(map.blueTubes), Cells{at(4)});
    EXPECT_EQ(tilesOf(map.redTubes), Cells{at(5)});
    EXPECT_EQ(tilesOf(map.yellowTubes), Cells{at(6)});
    // Pickups are the six kinds 130 to 135, which sit at indices 7 to 12 of the table above.
    EXPECT_EQ(tilesOf(map.pickups), (Cells{at(7), at(8), at(9), at(10), at(11), at(12)}));
    EXPECT_EQ(tilesOf(map.hidingPlaces), (Cells{at(13), at(14)}));
    // The gap at index 16 is kind 139, oil, which has a list of its own and must not be counted
    // among the traps.
    EXPECT_EQ(tilesOf(map.traps), (Cells{at(15), at(17), at(18), at(19), at(20), at(21), at(22), at(23)}));
    EXPECT_EQ(tilesOf(map.oilSpills), Cells{at(16)});
    EXPECT_EQ(tilesOf(map.blackCatStarts), Cells{at(26)});
    EXPECT_EQ(tilesOf(map.robotCatStarts), Cells{at(27)});
    // Grid row 0 is file row 3, where the later records were put. The first door, at index 2,
    // would be grid[2][3].
    EXPECT_EQ(map.door, map.grid[4][0]);
    EXPECT_EQ(map.mouseStart, map.grid[5][0]);
    EXPECT_EQ(map.heroCatStart, map.grid[6][0]);
    EXPECT_EQ(map.grid[7][0]->objectType, 143);  // kinds outside the table stay in the grid only
}

TEST(TiledMapRead, NoSingleObjectsLeavesThemNull) {
    TiledMap map;
    ASSERT_TRUE(load(map, MapFileFixture(2, 2)));
    EXPECT_EQ(map.door, nullptr);
    EXPECT_EQ(map.mouseStart, nullptr);
    EXPECT_EQ(map.heroCatStart, nullptr);
    EXPECT_TRUE(map.waypoints.empty());  // no routes at all
}

// An inner cell lists the column to its left, then the column to its right, each as same row, row
// below, row above, and last its own column below and above. Cells beyond an edge are left out and
// the rest keep their order, as the corner and edge cases show.
TEST(TiledMapRead, NeighboursInTheFixedOrder) {
    TiledMap map;
    ASSERT_TRUE(load(map, MapFileFixture(3, 3)));
    struct Case {
        int column, row;
        Cells expected;
    };
    const std::vector<Case> cases = {
        {0, 0, {{1, 0}, {1, 1}, {0, 1}}},
        {2, 2, {{1, 2}, {1, 1}, {2, 1}}},
        {0, 1, {{1, 1}, {1, 0}, {1, 2}, {0, 0}, {0, 2}}},
        {1, 0, {{0, 0}, {0, 1}, {2, 0}, {2, 1}, {1, 1}}},
        {1, 1, {{0, 1}, {0, 0}, {0, 2}, {2, 1}, {2, 0}, {2, 2}, {1, 0}, {1, 2}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tilesOf(map.grid[c.column][c.row]->neighbours), c.expected) << c.column << "," << c.row;
    }
}

// Ids follow first appearance over all routes. The first chain gives 0, 1 and 2; in the second,
// (5, 5) becomes 3, (1, 0) is found again as 1, and (1, 3) becomes 4, so five waypoints come from
// six points.
TEST(TiledMapRead, RoutesShareWaypointsAndNumberAcrossRoutes) {
    MapFileFixture fixture(6, 6);
    fixture.addChain({{0, 0}, {1, 0}, {2, 0}});
    fixture.addChain({{5, 5}, {1, 0}, {1, 3}});
    TiledMap map;
    ASSERT_TRUE(load(map, fixture));
    ASSERT_EQ(map.waypoints.size(), 5u);
    // Heights are turned as for cells: file row 0 of 6 is grid row 5, so y is 5 * 64 = 320, and
    // file row 3 gives y = 128.
    const std::vector<ct::Vec2> positions = {{0, 320}, {64, 320}, {128, 320}, {320, 0}, {64, 128}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(map.waypoints[i]->id, i);
        EXPECT_EQ(map.waypoints[i]->position, positions[i]);
    }
    // The shared waypoint gathers the neighbours from both chains, while the ends of the second
    // chain link to it alone.
    EXPECT_EQ(linkIds(map.waypoints[1]), (std::vector<int>{0, 2, 3, 4}));
    EXPECT_EQ(linkIds(map.waypoints[3]), (std::vector<int>{1}));
    EXPECT_EQ(linkIds(map.waypoints[4]), (std::vector<int>{1}));
}

// Point C at (2, 2) lists no links itself, yet it must end up linked to B because B names C. A
// names B twice and B names A once, and that still leaves one link on each side.
TEST(TiledMapRead, LinksAreSymmetricWithoutDuplicates) {
    MapFileFixture fixture(4, 4);
    // The link from A to B is listed twice from A and once more from B.
    fixture.addRoute({{0, 0, {{1, 1}, {1, 1}}}, {1, 1, {{0, 0}, {2, 2}}}, {2, 2, {}}});
    TiledMap map;
    ASSERT_TRUE(load(map, fixture));
    ASSERT_EQ(map.waypoints.size(), 3u);
    EXPECT_EQ(linkIds(map.waypoints[0]), (std::vector<int>{1}));
    EXPECT_EQ(linkIds(map.waypoints[1]), (std::vector<int>{0, 2}));
    EXPECT_EQ(linkIds(map.waypoints[2]), (std::vector<int>{1}));
}

TEST(TiledMapRead, CreateExampleMapReadsThroughTheDataDirectory) {
    namespace fs = std::filesystem;
    // The process id in the directory name keeps test processes that run at the same time out of
    // each other's files.
    const fs::path dir = fs::temp_directory_path() / ("tiledmap_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const auto bytes = MapFileFixture(5, 3).set(2, 1, 0, 200).bytes();
    // The stream is a temporary, so it is flushed and closed at the end of this statement. The
    // file is therefore complete before createExampleMap opens it.
    std::ofstream(dir / "lev9-9.kqproj", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    auto& files = ct::FileUtils::instance();
    // FileUtils is one shared instance, so the old directory is kept and put back at the end.
    // Otherwise later tests would look for their files in a directory that has been removed.
    const std::string oldDir = files.dataDir();
    files.setDataDir(dir.string());
    ct::setLogToStderr(false);
    ct::LogCapture log;
    TiledMap map;
    EXPECT_TRUE(map.createExampleMap("lev9-9"));
    EXPECT_EQ(map.mouseStart, map.grid[2][1]);
    // A second map is used, so the failed read can't touch the one checked above.
    TiledMap missing;
    EXPECT_FALSE(missing.createExampleMap("lev9-8"));
    EXPECT_TRUE(log.contains("VELL TiledMap: lev9-8.kqproj: cannot read the file"));
    ct::setLogToStderr(true);
    files.setDataDir(oldDir);
    fs::remove_all(dir);
}

// A 3 x 2 map with one route of two points; the offsets in the table below refer to it:
// cells 24..191, route count 192, name 196, point count 452, point 0 at 456 (one link at
// 468), point 1 at 476 (one link at 488), 496 bytes in all.
MapFileFixture brokenBase() {
    // The second point links to (2, 1), which is no route point of its own. That gives the cases a
    // link whose row can be broken, at byte 492.
    MapFileFixture fixture(3, 2);
    fixture.addRoute({{0, 0, {{1, 0}}}, {1, 0, {{2, 1}}}});
    return fixture;
}

// One way to break the base file. The make function builds its bytes when the case runs, and
// message is the part of the log line after the file name.
struct BrokenFile {
    const char* name;
    std::function<std::vector<std::uint8_t>()> make;
    const char* message;
};

// Overwrites one 32-bit field and leaves the length alone, so the reader meets a wrong value in a
// file of the right size.
std::vector<std::uint8_t> poked(std::size_t offset, std::int32_t value) {
    auto bytes = brokenBase().bytes();
    MapFileFixture::poke(bytes, offset, value);
    return bytes;
}

// Keeps the first size bytes. The cases ask for at most 470 of the 496, so this shortens the file
// and never pads it.
std::vector<std::uint8_t> cut(std::size_t size) {
    auto bytes = brokenBase().bytes();
    bytes.resize(size);
    return bytes;
}

// Changes the cell list before the bytes are made, so the cell count in the header follows the
// list: dropping one cell writes a count of 5, not 6.
std::vector<std::uint8_t> withCells(const std::function<void(std::vector<MapFileFixture::Cell>&)>& change) {
    MapFileFixture fixture = brokenBase();
    change(fixture.cells());
    return fixture.bytes();
}

TEST(TiledMapRead, BrokenFilesAreRefusedWithTheirFault) {
    using Cell = MapFileFixture::Cell;
    // A message gives the byte of the field or record at fault. Cell records are 28 bytes long
    // from byte 24, so record 2 starts at 80 and the row of record 4 lies at 24 + 4 * 28 + 4 =
    // 140. Limits are tested before the remaining length: 0x7fffffff links are refused as more
    // than 256, whereas 200 links pass the limit and are refused because the file ends.
    const std::vector<BrokenFile> cases = {
        {"empty", [] { return cut(0); }, "byte 0: file ends before the 24-byte header (file is 0 bytes)"},
        {"header cut", [] { return cut(20); },
         "byte 20: file ends before the 24-byte header (file is 20 bytes)"},
        {"zero width", [] { return poked(8, 0); }, "byte 8: width 0 is not in 1..1024"},
        {"huge width", [] { return poked(8, 1 << 30); }, "byte 8: width 1073741824 is not in 1..1024"},
        {"negative height", [] { return poked(12, -2); }, "byte 12: height -2 is not in 1..1024"},
        {"zero tile size", [] { return poked(16, 0); }, "byte 16: tile size 0 is not in 16..256"},
        {"negative cell count", [] { return poked(20, -1); }, "byte 20: cell count -1 is negative"},
        {"missing cell", [] { return withCells([](auto& cells) { cells.pop_back(); }); },
         "byte 20: cell count 5 does not match the 3 x 2 grid (6 cells)"},
        {"cell described twice", [] { return withCells([](auto& cells) {
                                          // Replaces the last record with a repeat of cell (0, 0).
                                          // The count still matches the grid, so only the check
                                          // for duplicates can catch it.
                                          cells[5] = Cell{0, 0, 1, 0};
                                      }); },
         "byte 164: cell record 5: cell (0, 0) is already described by record 0"},
        {"cell column off the grid", [] { return withCells([](auto& cells) { cells[2].column = 3; }); },
         "byte 80: cell record 2: column 3 outside 0..2"},
        {"cell row off the grid", [] { return withCells([](auto& cells) { cells[4].fileRow = -1; }); },
         "byte 140: cell record 4: row -1 outside 0..1"},
        {"cut in the cells", [] { return cut(100); },
         "byte 80: file ends before the end of cell record 2 (file is 100 bytes)"},
        {"cut before the route count", [] { return cut(192); },
         "byte 192: file ends before the route count (file is 192 bytes)"},
        {"negative route count", [] { return poked(192, -3); }, "byte 192: route count -3 is negative"},
        {"cut in a route name", [] { return cut(300); },
         "byte 196: file ends before the point count of route 0 (file is 300 bytes)"},
        {"absurd route count", [] { return poked(192, 1000000); },
         "byte 192: route count 1000000 is more than 4096"},
        {"route count past the file", [] { return poked(192, 2); },
         "byte 496: file ends before the point count of route 1 (file is 496 bytes)"},
        {"absurd point count", [] { return poked(452, 300000); },
         "byte 452: route 0: point count 300000 is more than 262144"},
        {"negative point count", [] { return poked(452, -1); },
         "byte 452: route 0: point count -1 is negative"},
        {"cut in a point", [] { return cut(460); },
         "byte 456: file ends before the end of route 0 point 0 (file is 460 bytes)"},
        {"cut in the links", [] { return cut(470); },
         "byte 468: file ends before the 1 links of route 0 point 0 (file is 470 bytes)"},
        {"point column off the grid", [] { return poked(456, 3); },
         "byte 456: route 0 point 0: column 3 outside 0..2"},
        {"point row off the grid", [] { return poked(480, 2); },
         "byte 480: route 0 point 1: row 2 outside 0..1"},
        {"negative link count", [] { return poked(464, -1); },
         "byte 464: route 0 point 0: link count -1 is negative"},
        {"absurd link count", [] { return poked(484, 0x7fffffff); },
         "byte 484: route 0 point 1: link count 2147483647 is more than 256"},
        {"link count past the file", [] { return poked(484, 200); },
         "byte 488: file ends before the 200 links of route 0 point 1 (file is 496 bytes)"},
        {"link off the grid", [] { return poked(492, 5); },
         "byte 492: route 0 point 1 link 0: row 5 outside 0..1"},
    };
    // The faults are expected, so they are kept off the test output; LogCapture still collects
    // them.
    ct::setLogToStderr(false);
    for (const BrokenFile& c : cases) {
        SCOPED_TRACE(c.name);
        TiledMap map;
        ASSERT_TRUE(load(map, brokenBase()));  // a full map first: a refusal must empty it
        // Created after the good load, so the lines it counts come from the refusal alone.
        ct::LogCapture log;
        EXPECT_FALSE(map.loadFromBytes(c.make(), "lev3-4.kqproj"));
        // A broken file gives one line, for the first fault found, without follow-up messages.
        // This is an ASSERT because the next check reads lines()[0].
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0], std::string("VELL TiledMap: lev3-4.kqproj: ") + c.message);
        EXPECT_EQ(map.width, 0);
        EXPECT_EQ(map.height, 0);
        EXPECT_TRUE(map.grid.empty());
        EXPECT_TRUE(map.waypoints.empty());
        EXPECT_EQ(map.mouseStart, nullptr);
    }
    ct::setLogToStderr(true);
}

// The base has to load, or the cases above would not show that their one change is what gets a
// file refused.
TEST(TiledMapRead, TheIntactBaseAndTrailingBytesAreAccepted) {
    auto bytes = brokenBase().bytes();
    TiledMap map;
    EXPECT_TRUE(map.loadFromBytes(bytes, "base"));
    bytes.push_back(0xAB);  // whatever an editor leaves after the routes is not read
    TiledMap trailing;
    EXPECT_TRUE(trailing.loadFromBytes(bytes, "trailing"));
    // Three waypoints from two route points: (2, 1) is named only as the target of a link, and
    // that is enough to create it.
    EXPECT_EQ(trailing.waypoints.size(), 3u);
}

}  // namespace

// The one answer to "which cell is this point on" and "is that cell blocked": the tile whose
// centre is nearest, as the room is drawn (tile c spans c * 64 - 32 up to c * 64 + 32).
TEST(TiledMapCells, APointLiesInTheTileWhoseCentreIsNearest) {
    MapFileFixture fixture(5, 4, 64);
    TiledMap map;
    ASSERT_TRUE(load(map, fixture));
    // Each border of tile 0 (the room's first, reaching below the origin) and of tile 3, from
    // both sides; the last two are the far edge of the 5-column room.
    const struct {
        float v;
        int cell;
    } cases[] = {
        {0, 0},       {31.99f, 0},  {32.01f, 1},  {-31.99f, 0}, {-32.01f, -1}, {-100, -2},   {192, 3},
        {223.99f, 3}, {224.01f, 4}, {160.01f, 3}, {159.99f, 2}, {287.99f, 4},  {288.01f, 5},
    };
    // Every value is tried as x and as y, so both axes must round alike. For example 159.99 / 64 +
    // 0.5 is just under 3 and gives cell 2, while 160.01 gives cell 3. Values off the room still
    // give a number, such as -2 or 5, because cellOf does not clamp.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(map.cellOf({c.v, 100}), (TiledMap::Cell{c.cell, 2}));  // 100 is in row 2
        EXPECT_EQ(map.cellOf({100, c.v}), (TiledMap::Cell{2, c.cell}));
    }
    // The far corner of the room: the last column ends at 4 * 64 + 32 = 288 and the last row at 3
    // * 64 + 32 = 224.
    EXPECT_TRUE(map.contains(map.cellOf({287.99f, 223.99f})));
    EXPECT_FALSE(map.contains(map.cellOf({288.01f, 100})));
    EXPECT_FALSE(map.contains(map.cellOf({100, 224.01f})));
    EXPECT_FALSE(map.contains(map.cellOf({-32.01f, 100})));
}

TEST(TiledMapCells, FarOrBrokenPointsHaveNoCellAndTheOutsideIsBlocked) {
    MapFileFixture fixture(3, 2, 64);
    fixture.set(1, 0, 1);  // file row 0: grid row 1
    TiledMap map;
    ASSERT_TRUE(load(map, fixture));
    // Converting such a float straight to int is undefined in C++, so cellOf needs an answer for
    // them that contains refuses and blocked treats as a wall.
    for (const float v : {1e30f, -1e30f, std::nanf(""), std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(v);
        EXPECT_FALSE(map.contains(map.cellOf({v, 10})));
        EXPECT_FALSE(map.contains(map.cellOf({10, v})));
        EXPECT_TRUE(map.blocked(map.cellOf({v, v})));
    }
    EXPECT_TRUE(map.blocked(1, 1));
    EXPECT_FALSE(map.blocked(1, 0));
    // One step past each of the four sides of the 3 x 2 grid. Callers may ask about any cell
    // without a bounds check: it counts as blocked and has no node.
    for (const TiledMap::Cell off : {TiledMap::Cell{-1, 0}, {3, 0}, {0, -1}, {0, 2}}) {
        EXPECT_TRUE(map.blocked(off)) << off.column << "," << off.row;
        EXPECT_EQ(map.nodeAt(off), nullptr);
    }
    EXPECT_EQ(map.centreOf(2, 1), ct::Vec2(128, 64));
    EXPECT_EQ(TiledMap::cellIndex(100, 0), TiledMap::kFarOutside);  // no tile size, no cell
}
