// The stroke capture: thinning by distance and time, the grid line that keeps points out of
// walls, snapping onto items and ending the stroke on the door, a tube or a hiding place, and
// the millisecond clock with its wrap. The mouse is a recording stand-in, so every case shows
// exactly which points reached the route.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Classes/route/VellSplinePath.h"
#include "character_fixture.h"
#include "engine/core/Clock.h"
#include "support/TestSheet.h"

namespace {

using ct::Vec2;

// What the walker was told in one AddWayPoint call. The defaulted comparison lets a whole route be
// checked with one EXPECT_EQ, in order and with the cut flags.
struct Added {
    Vec2 point;
    bool cut = false;
    bool operator==(const Added&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print a route that differs,
// instead of raw bytes.
void PrintTo(const Added& a, std::ostream* os) {
    *os << "(" << a.point.x << ", " << a.point.y << (a.cut ? ", cut)" : ")");
}

// The mouse as the capture sees it.
class RecordingWalker : public RouteWalker {
  public:
    // Starts on tile (1, 1) with a body radius of 10 and no hiding place (-1). Tests change the
    // fields they need before they call start.
    RouteWalkerState state{{1, 1}, 10, false, -1, false};
    std::vector<Added> added;
    int stops = 0;
    int ends = 0;

    RouteWalkerState walkerState() const override { return state; }
    void StopRoute() override { ++stops; }
    // The node is ignored; the point and the flag are all that the cases compare.
    void AddWayPoint(Vec2 point, ct::Node*, bool endsAtItem) override {
        added.push_back({point, endsAtItem});
    }
    void onEndTouch() override { ++ends; }
};

// One stroke position offered at a clock time (ms after the stroke began).
struct Offer {
    Vec2 point;
    int at = 20;
};

// An object to place before the stroke. The row counts from the bottom, so row 1 lies at y = 64,
// and id is the number that hidingItem refers to, as in the vase case where both are 5.
struct Item {
    int kind;
    int column, row;
    int id;
    const char* picture;
};

struct StrokeCase {
    const char* name;
    std::vector<std::string> rows;  // top first, '#' blocked
    Vec2 from;                      // the mouse, where the stroke starts
    std::vector<Offer> offers;
    std::vector<Added> expected;
    // The value of path.stopped after the last offer and before onEnd is called.
    bool stoppedAfter = false;
    std::vector<Item> items = {};
    bool exitOpen = false;
    int hidingItem = -1;
};

const std::vector<std::string> kOpen = {"......", "......", "......", "......"};

class VellSplinePathTest : public ct::test::CharacterTest {
  protected:
    // The clock source holds a pointer to this fixture, so it has to be taken out before the
    // fixture goes away.
    void TearDown() override {
        ct::setClockSource({});
        CharacterTest::TearDown();
    }
    // Time stands still between calls: the source returns now_ as it is when asked, and each test
    // moves it by hand.
    void setClock(std::int64_t millis) {
        now_ = millis;
        ct::setClockSource([this] { return now_; });
    }
    std::int64_t now_ = 0;
};

TEST_F(VellSplinePathTest, StrokeCasesGiveTheirRoutePoints) {
    // Both thresholds are strict, so a point must be more than 20 units and more than 10 ms from
    // the last one. In the vase case the mouse hides in vase 5 at (64, 64), so the points at 85
    // and 110 are kept as drawn. The offer at 185 is 7 units from vase 6, moves onto its centre at
    // 192 and ends the stroke, and the offer at 250 is ignored.
    const StrokeCase cases[] = {
        {"exactly 20 units apart is one point, 20.01 is two",
         kOpen,
         {100, 100},
         {{{120, 100}, 20}, {{120.01f, 100}, 40}},
         {{{120.01f, 100}}}},
        {"10 ms after the last point is too soon, 11 ms is not",
         kOpen,
         {100, 100},
         {{{130, 100}, 10}, {{140, 100}, 11}},
         {{{140, 100}}}},
        {"after a snap onto cheese the next point must be more than 24 away",
         kOpen,
         {100, 64},
         {{{110, 64}, 20}, {{125, 64}, 40}, {{148, 64}, 60}, {{149.5f, 64}, 80}},
         {{{128, 64}}, {{149.5f, 64}}},
         false,
         {{Items::kCheese, 2, 1, 0, "cheese.png"}}},
        {"a closed door does nothing",
         kOpen,
         {150, 64},
         {{{180, 64}, 20}, {{230, 64}, 40}},
         {{{180, 64}}, {{230, 64}}},
         false,
         {{Items::kDoor, 3, 1, 9, "Door_Dw.png"}}},
        {"the open door takes the point and ends the stroke",
         kOpen,
         {150, 64},
         {{{180, 64}, 20}, {{230, 64}, 40}},
         {{{192, 64}, true}},
         true,
         {{Items::kDoor, 3, 1, 9, "Door_Dw.png"}},
         true},
        {"leaving the vase the mouse hides in goes on; passing another ends the stroke",
         kOpen,
         {64, 64},
         {{{85, 64}, 20}, {{110, 64}, 40}, {{185, 64}, 60}, {{250, 64}, 80}},
         {{{85, 64}}, {{110, 64}}, {{192, 64}, true}},
         true,
         {{Items::kVase, 1, 1, 5, "vase.png"}, {Items::kVase, 3, 1, 6, "vase.png"}},
         false,
         5},
        {"a tube ends the stroke",
         kOpen,
         {64, 64},
         {{{180, 64}, 20}},
         {{{192, 64}, true}},
         true,
         {{Items::kGreenTube, 3, 1, 2, "TubeGreen_Dw.png"}}},
        {"traps and oil do not bend the stroke",
         kOpen,
         {64, 64},
         {{{185, 64}, 20}},
         {{{185, 64}}},
         false,
         {{Items::kOil, 3, 1, Items::kNotNumbered, "oil.png"}, {Items::kSnapTrap, 3, 1, 3, "trap.png"}}},
        {"a point outside the room is dropped",
         kOpen,
         {40, 64},
         {{{-70, 64}, 20}, {{1e30f, 64}, 30}, {{40, std::nanf("")}, 35}, {{40, 200}, 40}},
         {{{40, 200}}}},
    };
    for (const StrokeCase& c : cases) {
        SCOPED_TRACE(c.name);
        loadMap(c.rows);
        items_.clear();
        for (const Item& i : c.items) addItem(i.kind, i.column, i.row, i.id, i.picture);
        // Declared before the path, which holds its address, so it is destroyed after it. A new
        // walker for each case keeps the recorded points apart.
        RecordingWalker walker;
        walker.state.tile = {float(int(c.from.x / kTile)), float(int(c.from.y / kTile))};
        walker.state.exitOpen = c.exitOpen;
        walker.state.hidingItem = c.hidingItem;
        VellSplinePath path(&walker, map_.get(), layer_.get());
        path.setItems(itemList());
        // Set before start, because the wait for the first point counts from there: in the second
        // case an offer at 10 ms is dropped and one at 11 ms is kept.
        setClock(5'000'000);
        path.start(c.from, c.from);
        EXPECT_EQ(walker.stops, 1);
        for (const Offer& offer : c.offers) {
            setClock(5'000'000 + offer.at);
            path.onMove(offer.point);
        }
        // Compared before onEnd, which can add the lift point to the route.
        EXPECT_EQ(walker.added, c.expected);
        EXPECT_EQ(path.stopped, c.stoppedAfter);
        path.onEnd(c.offers.empty() ? c.from : c.offers.back().point);
        // The walker hears of the lift once, also when an item had already ended the stroke.
        EXPECT_EQ(walker.ends, 1);
    }
}

// ---- strokes as a finger draws them ------------------------------------------------------------

// The tile a room point is drawn in, as the player sees the room: the nearest tile centre.
TiledMap::Cell drawnTile(Vec2 p) {
    // Worked out here and not through the map, so the expected tiles do not depend on the code
    // under test. Height 39 gives 39 / 64 + 0.5 = 1.1, row 1. The floor matters below zero: -34
    // gives -0.03, which a plain cast would turn into 0 instead of -1.
    return {int(std::floor(p.x / 64 + 0.5f)), int(std::floor(p.y / 64 + 0.5f))};
}

// The centre of a cell, which is also where an item on that cell stands: at(3, 1) is (192, 64).
Vec2 at(int column, int row) {
    return {float(column * 64), float(row * 64)};
}

// Routes are compared as text, so a failure prints both lists of tiles in readable form.
std::string show(const std::vector<TiledMap::Cell>& cells) {
    std::string out;
    for (const TiledMap::Cell c : cells)
        out += "(" + std::to_string(c.column) + "," + std::to_string(c.row) + ")";
    return out;
}

struct FingerCase {
    const char* name;
    // Top row first: '#' wall, c cheese, g green tube, V vase, D door; items are listed in
    // reading order.
    std::vector<std::string> rows;
    // The finger's way: it goes down on the first point (where the mouse stands) and moves
    // along the rest, a touch position every 10 units, 20 ms apart.
    std::vector<Vec2> way;
    std::vector<TiledMap::Cell> cells;  // tiles of the route points in order, repeats merged
    // Left empty where the tiles alone settle the case, as for the stroke drawn over furniture.
    std::optional<Vec2> reaches = {};   // a route point there must be (the last one, for a cut)
    bool cut = false;                   // the stroke ended on the door, a tube or a vase
    bool doorOpen = true;
};

// A room with a pillar at (3, 2).
const std::vector<std::string> kRoom = {
    "#######", "#.....#", "#.....#", "#..#..#", "#.....#", "#######",
};

class FingerStrokeTest : public VellSplinePathTest {
  protected:
    // The base set-up comes first because the sheet is written into the fixture's data directory.
    // The sheet must be on disk before the frame cache is asked to load it by name.
    void SetUp() override {
        VellSplinePathTest::SetUp();
        // Door, tube and vase at the game's own picture sizes, which set their reach.
        ASSERT_TRUE(
            ct::test::writeSheet(data_.path().string(), "stroke_items.plist", "stroke_items.png",
                                 {{"door96.png", 96, 96}, {"tube96.png", 96, 96}, {"vase64.png", 64, 86}},
                                 [](std::size_t, int, int) {
                                     // One plain opaque colour will do, since the cases depend on
                                     // the sizes of the pictures.
                                     return ct::Color4B{200, 200, 200, 255};
                                 }));
        ASSERT_TRUE(ct::SpriteFrameCache::instance().addSpriteFramesWithFile("stroke_items.plist"));
    }

    void placeItems(const std::vector<std::string>& rows) {
        items_.clear();
        // Ids count up over the items found, in reading order; floor and wall characters use none.
        int id = 0;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // The rows are written top first and the room counts from the bottom. In a room of 6
            // rows, the cheese in the fifth string (i = 4) is on row 1.
            const int row = int(rows.size() - 1 - i);
            for (std::size_t column = 0; column < rows[i].size(); ++column) {
                const int c = int(column);
                switch (rows[i][column]) {
                    case 'c':
                        addItem(Items::kCheese, c, row, id++, "cheese.png");
                        break;
                    case 'g':
                        addItem(Items::kGreenTube, c, row, id++, "tube96.png");
                        break;
                    case 'V':
                        addItem(Items::kVase, c, row, id++, "vase64.png");
                        break;
                    case 'D':
                        addItem(Items::kDoor, c, row, id++, "door96.png");
                        break;
                    default:
                        break;
                }
            }
        }
    }

    // The body of radius r at p keeps clear of every blocked tile as drawn.
    bool clearOfWalls(Vec2 p, float r) const {
        // Starts with the tile under the centre: a point inside a wall fails at once, whatever the
        // radius.
        const TiledMap::Cell t = drawnTile(p);
        if (map_->blocked(t)) return false;
        // The eight tiles around are enough. The point is at most 32 from its own tile's centre,
        // and a tile two steps away begins 96 from that centre, so it is at least 64 away, far
        // more than the radius of 10. Cells off the grid count as blocked, so the room's edge acts
        // as a wall.
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                if (!map_->blocked(t.column + dx, t.row + dy)) continue;
                const Vec2 c = at(t.column + dx, t.row + dy);
                // The gap to the tile's square along each axis, or 0 where the point lies within
                // its span. A point at (320, 39) above the wall tile centred on (320, 0) has ox =
                // 0 and oy = 7, too near for radius 10; at y = 42 the gap is exactly 10.
                const float ox = std::max(0.0f, std::fabs(p.x - c.x) - 32);
                const float oy = std::max(0.0f, std::fabs(p.y - c.y) - 32);
                // Compares squares, which avoids a root. The small allowance lets a body that just
                // touches the wall pass despite rounding.
                if (ox * ox + oy * oy < r * r - 1e-3f) return false;
            }
        }
        return true;
    }
};

TEST_F(FingerStrokeTest, TheMouseWalksTheTilesTheFingerDrewAndReachesWhatItDrewOnto) {
    // Expected points beside a wall are its face plus the radius: the left wall ends at 32, so x
    // is 42, and the right wall begins at 352, so x is 342. The pillar's left face is at 160,
    // which gives 150. A finger at y = 46 in the corridor is already clear and isn't moved. In the
    // case of door and tube the finger at x = 159 is 31 from the tube's column and 33 from the
    // door's, yet the door must win.
    const FingerCase cases[] = {
        {"open floor: a stroke across the room",
         kRoom,
         {at(1, 3), at(5, 3)},
         {{1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}}},
        {"along the bottom wall, the finger close to it: the row is kept",
         kRoom,
         {at(1, 1), {100, 39}, {320, 39}},
         {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}},
         Vec2{320, 42}},
        {"along the top wall",
         kRoom,
         {at(5, 4), {280, 281}, {64, 281}},
         {{5, 4}, {4, 4}, {3, 4}, {2, 4}, {1, 4}},
         Vec2{64, 278}},
        {"along the left wall",
         kRoom,
         {at(1, 1), {39, 100}, {39, 256}},
         {{1, 1}, {1, 2}, {1, 3}, {1, 4}},
         Vec2{42, 256}},
        {"along the right wall",
         kRoom,
         {at(5, 4), {345, 220}, {345, 64}},
         {{5, 4}, {5, 3}, {5, 2}, {5, 1}},
         Vec2{342, 64}},
        {"into a corner: the last tile, clear of both walls",
         kRoom,
         {at(3, 1), at(1, 1), {0, 0}},
         {{3, 1}, {2, 1}, {1, 1}},
         Vec2{42, 42}},
        {"into a wall: the last open tile before it, even past the wall",
         kRoom,
         {at(1, 2), {240, 128}},
         {{1, 2}, {2, 2}},
         Vec2{150, 128}},
        {"a one-tile corridor drawn below its middle",
         {"#######", "#.....#", "#######"},
         {at(1, 1), {100, 46}, {320, 46}},
         {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}},
         Vec2{320, 46}},
        {"onto a cheese beside a wall",
         {"#######", "#.....#", "#.....#", "#..#..#", "#...c.#", "#######"},
         {at(1, 1), at(4, 1)},
         {{1, 1}, {2, 1}, {3, 1}, {4, 1}},
         at(4, 1)},
        {"onto a tube beside a wall",
         {"#######", "#.....#", "#....g#", "#..#..#", "#.....#", "#######"},
         {at(1, 3), at(5, 3)},
         {{1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}},
         at(5, 3),
         true},
        {"onto a vase in a corner",
         {"#######", "#V....#", "#.....#", "#..#..#", "#.....#", "#######"},
         {at(4, 4), at(1, 4)},
         {{4, 4}, {3, 4}, {2, 4}, {1, 4}},
         at(1, 4),
         true},
        {"onto the open door beside a wall",
         {"#######", "#...D.#", "#.....#", "#..#..#", "#.....#", "#######"},
         {at(4, 1), at(4, 4)},
         {{4, 1}, {4, 2}, {4, 3}, {4, 4}},
         at(4, 4),
         true},
        {"the open door and a nearer tube both in reach: the door",
         {"######", "#.gD.#", "#....#", "#....#", "######"},
         {at(2, 1), {159, 100}, {159, 200}},
         {{2, 1}, {2, 2}, {3, 3}},
         at(3, 3),
         true},
        {"drawn over furniture onto a cheese beyond it: the mouse stays this side",
         {"#######", "#.....#", "#.###.#", "#..c..#", "#######"},
         {at(3, 3), at(3, 1)},
         {{3, 3}}},
        {"the closed door is walked over",
         {"######", "#..D.#", "#....#", "#....#", "######"},
         {at(1, 3), at(4, 3)},
         {{1, 3}, {2, 3}, {3, 3}, {4, 3}},
         at(4, 3),
         false,
         false},
    };
    for (const FingerCase& c : cases) {
        SCOPED_TRACE(c.name);
        loadMap(c.rows);
        placeItems(c.rows);
        RecordingWalker walker;
        const Vec2 from = c.way.front();
        const TiledMap::Cell start = drawnTile(from);
        walker.state.tile = {float(start.column), float(start.row)};
        walker.state.exitOpen = c.doorOpen;
        VellSplinePath path(&walker, map_.get(), layer_.get());
        path.setItems(itemList());
        // Each touch comes 20 ms after the one before, longer than the 10 ms wait, so time drops
        // none of them.
        std::int64_t clock = 5'000'000;
        setClock(clock);
        path.start(from, from);
        for (std::size_t i = 1; i < c.way.size(); ++i) {
            const Vec2 a = c.way[i - 1], b = c.way[i];
            // Rounds to steps of about 10 units and takes at least one. From at(1, 3) to at(5, 3)
            // is 256 units, so 26 steps of 9.85.
            const int steps = std::max(1, int(std::lround(a.distance(b) / 10)));
            for (int k = 1; k <= steps; ++k) {
                setClock(clock += 20);
                path.onMove(a + (b - a) * (float(k) / float(steps)));
            }
        }
        path.onEnd(c.way.back());
        // Stops the test here if the route is empty, since back() is called on it below.
        ASSERT_FALSE(walker.added.empty());
        std::vector<TiledMap::Cell> cells;
        for (const Added& a : walker.added) {
            const TiledMap::Cell t = drawnTile(a.point);
            // Merges only neighbouring repeats, so a route that leaves a tile and comes back shows
            // that tile twice.
            if (cells.empty() || !(cells.back() == t)) cells.push_back(t);
            // Checked for every point on the way, as a route can pass through the right tiles and
            // still brush a wall.
            EXPECT_TRUE(clearOfWalls(a.point, walker.state.radius)) << a.point.x << ", " << a.point.y;
        }
        EXPECT_EQ(show(cells), show(c.cells));
        if (c.reaches) {
            // The point may come anywhere in the route, because a cheese does not end the stroke.
            // After a cut it must also be the last one.
            const auto found = std::find_if(walker.added.begin(), walker.added.end(),
                                            [&](const Added& a) { return a.point == *c.reaches; });
            EXPECT_TRUE(found != walker.added.end())
                << "no route point at " << c.reaches->x << ", " << c.reaches->y;
            if (c.cut) {
                EXPECT_EQ(walker.added.back().point, *c.reaches);
            }
        }
        // Uncut cases are checked too: the closed door must leave the last point without the flag
        // and the path not stopped.
        EXPECT_EQ(walker.added.back().cut, c.cut);
        EXPECT_EQ(path.stopped, c.cut);
    }
}

// Where the finger lifts the stroke ends, however near the last kept point; and a finger
// that wobbles a few units on every point gives the mouse about as long a walk as a steady
// one (points taken every few units would zigzag it a tenth longer).
TEST_F(VellSplinePathTest, TheLiftPointEndsTheStrokeAndAWobbleDoesNotLengthenTheWalk) {
    loadMap({"............", "............", "............", "............"});
    RecordingWalker walker;
    walker.state.tile = {1, 1};
    std::int64_t clock = 5'000'000;
    setClock(clock);
    VellSplinePath path(&walker, map_.get(), layer_.get());
    path.start({64, 64}, {64, 64});
    setClock(clock += 20);
    path.onMove({104, 64});
    setClock(clock += 20);
    path.onEnd({110, 64});
    // The lift at 110 is only 6 units past the point kept at 104, well under the 20 that a move
    // needs, and is still added.
    EXPECT_EQ(walker.added, (std::vector<Added>{{{104, 64}}, {{110, 64}}}));

    // A second walker and path, so the short stroke above adds nothing to the length measured
    // here.
    RecordingWalker wobbly;
    wobbly.state.tile = {1, 1};
    VellSplinePath stroke(&wobbly, map_.get(), layer_.get());
    stroke.start({64, 64}, {64, 64});
    // A fixed seed and unsigned arithmetic, which wraps by definition, give the same wobble on
    // every run and platform.
    std::uint32_t seed = 12345;
    auto wobble = [&] {
        seed = seed * 1664525u + 1013904223u;
        // The upper 24 bits divided by 2^24 lie in 0 up to 1, which is stretched to -1 up to 1 and
        // then to 6 units either way.
        return (float(seed >> 8) / float(1u << 24) * 2 - 1) * 6;
    };
    const Vec2 from{64, 64}, to{640, 64};
    // 54 touches over 576 units, about 10.7 units and 17 ms apart.
    for (int k = 1; k <= 54; ++k) {
        setClock(clock += 17);
        const Vec2 on = from + (to - from) * (float(k) / 54);
        // Values in a braced list are evaluated from left to right, so x always takes the first
        // number of the sequence and y the second.
        stroke.onMove({on.x + wobble(), on.y + wobble()});
    }
    stroke.onEnd(to);
    float walked = 0;
    // Adds up the legs from the start through every kept point. The straight way is 576 units, so
    // the walk must stay below about 593.
    Vec2 at = from;
    for (const Added& a : wobbly.added) {
        walked += at.distance(a.point);
        at = a.point;
    }
    EXPECT_LT(walked, 1.03f * from.distance(to));
}

TEST_F(VellSplinePathTest, AStartOnABlockedCellChangesNothingAndAMouseThatKeepsItsRouteKeepsIt) {
    loadMap({"......", "......", ".#....", "......"});
    RecordingWalker walker;
    VellSplinePath path(&walker, map_.get(), layer_.get());
    setClock(1'000'000);

    walker.state.tile = {1, 1};  // the wall
    // Values that start would overwrite. Finding them unchanged shows that a start on a blocked
    // cell returns before it touches anything.
    path.stopped = true;
    path.lastPoint = {3, 4};
    path.start({70, 70}, {70, 70});
    EXPECT_EQ(walker.stops, 0);
    EXPECT_TRUE(path.stopped);
    EXPECT_EQ(path.lastPoint, Vec2(3, 4));

    // On an open tile the stroke does begin: stopped is cleared and lastPoint moves. The count of
    // stops stays at 0 because the mouse keeps the route it has.
    walker.state.tile = {2, 1};
    walker.state.keepsRoute = true;  // caught, out of play, sliding or dying
    path.start({140, 70}, {140, 70});
    EXPECT_EQ(walker.stops, 0);
    EXPECT_FALSE(path.stopped);
    EXPECT_EQ(path.lastPoint, Vec2(140, 70));
}

TEST_F(VellSplinePathTest, RaytraceWalksFourConnectedAndReportsTheLastOpenCell) {
    // The third string from the bottom puts a wall at (3, 2) and the last one a wall at (0, 0).
    loadMap({"......", "...#..", "......", "#....."});
    // The trace needs only the map, so there is no walker and no layer here.
    VellSplinePath path(nullptr, map_.get(), nullptr);
    struct Case {
        int x0, y0, x1, y1;
        Vec2 expected;
    } const cases[] = {
        {0, 1, 5, 1, VellSplinePath::kClear},    // row 1 is open
        {0, 2, 5, 2, {2, 2}},                    // (3, 2) is the wall
        {1, 1, 4, 3, {2, 2}},                    // a slanting line meets (3, 2)
        {2, 1, 3, 2, {2, 2}},                    // on a tie it steps in y first
        {0, 0, 2, 0, {0, 0}},                    // the start itself is blocked
        {0, 1, 6, 1, VellSplinePath::kOutside},  // past the last column
        {-1, 1, 2, 1, VellSplinePath::kOutside},
        {2, 1, 2, 4, VellSplinePath::kOutside},
    };
    // The tie case tells the two orders apart: from (2, 1) to (3, 2), a step in y first passes (2,
    // 2), while a step in x first would pass (3, 1). A blocked start gives itself back, and a line
    // with either end off the 6 x 4 grid gives kOutside, so callers must tell three kinds of
    // answer apart.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1);
        EXPECT_EQ(path.raytrace(c.x0, c.y0, c.x1, c.y1), c.expected);
    }
}

TEST_F(VellSplinePathTest, TheMillisecondClockWrapsAndTheSpanStaysTrue) {
    // The last millisecond before the 2^20-second wrap, then 20 ms later.
    const std::int64_t beforeWrap = std::int64_t(VellSplinePath::kClockWrapSeconds) * 1000 * 7 - 5;
    // Five milliseconds before the end of the seventh turn, so the clock must also take off the
    // whole turns that have passed.
    setClock(beforeWrap);
    EXPECT_EQ(VellSplinePath::millisecondNow(), VellSplinePath::kClockWrapMillis - 5);
    const int then = VellSplinePath::millisecondNow();
    setClock(beforeWrap + 20);
    EXPECT_EQ(VellSplinePath::millisecondNow(), 15);
    // The reading went from kClockWrapMillis - 5 to 15, so plain subtraction would give a large
    // negative number. The span has to count across the wrap: 5 ms before it and 15 after.
    EXPECT_EQ(VellSplinePath::GetMilliSpan(then), 20);

    // Through the capture: 5 ms after the wrap is too soon, 20 ms is not.
    loadMap(kOpen);
    RecordingWalker walker;
    VellSplinePath path(&walker, map_.get(), layer_.get());
    setClock(beforeWrap);
    // The start is stamped just below the wrap, so the offers that follow carry smaller readings
    // than the start.
    path.start({100, 100}, {100, 100});
    setClock(beforeWrap + 10);
    path.onMove({120, 100});
    setClock(beforeWrap + 20);
    // 20 ms after the start by the true span. If the readings were simply subtracted, the wait
    // would seem never to end and this point would be lost.
    path.onMove({130, 100});
    ASSERT_EQ(walker.added.size(), 1u);
    EXPECT_EQ(walker.added[0].point, Vec2(130, 100));
}

// A sixtieth of a second is 16.67 ms, so the fraction has to be carried from frame to frame.
// Adding a rounded 17 would give 1020 after 60 frames, and 16 would give 960. The second check,
// after 600 frames in all, shows that no error builds up.
TEST_F(VellSplinePathTest, HeadlessFramesAdvanceTheClockBySixtiethsOfASecond) {
    const std::int64_t first = ct::nowMillis();
    frames(60);
    EXPECT_EQ(ct::nowMillis() - first, 1000);
    frames(540);
    EXPECT_EQ(ct::nowMillis() - first, 10000);
}

}  // namespace
