// The stroke capture: thinning by distance and time, the grid line that keeps points out of
// walls, snapping onto items and ending the stroke on the door, a tube or a hiding place, and
// the millisecond clock with its wrap. The mouse is a recording stand-in, so every case shows
// exactly which points reached the route.
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "Classes/route/VellSplinePath.h"
#include "character_fixture.h"
#include "engine/core/Clock.h"

namespace {

using ct::Vec2;

// One AddWayPoint call as recorded: the point and whether the route ends there. The defaulted
// comparison is exact on the floats, so an expected point must be the very value the capture
// passes on, not a near one.
struct Added {
    Vec2 point;
    bool cut = false;
    bool operator==(const Added&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Added's namespace;
// without it a failed comparison prints raw bytes.
void PrintTo(const Added& a, std::ostream* os) {
    *os << "(" << a.point.x << ", " << a.point.y << (a.cut ? ", cut)" : ")");
}

// The mouse as the capture sees it.
class RecordingWalker : public RouteWalker {
  public:
    // Filled by position, so the order must follow RouteWalkerState. walkerState returns a copy on
    // each call, so a test changes the mouse by editing this field between strokes.
    RouteWalkerState state{{1, 1}, 10, false, -1, false};
    std::vector<Added> added;
    int stops = 0;
    int ends = 0;

    RouteWalkerState walkerState() const override { return state; }
    void StopRoute() override { ++stops; }
    void AddWayPoint(Vec2 point, ct::Node*, bool endsAtItem) override {
        added.push_back({point, endsAtItem});
    }
    void onEndTouch() override { ++ends; }
};

// One stroke position offered at a clock time (ms after the stroke began).
struct Offer {
    Vec2 point;
    // Counted from the start of the stroke, not from the offer before: 20 then 40 leaves a gap of
    // 20 ms.
    int at = 20;
};

struct Item {
    int kind;
    int column, row;
    int id;
    const char* picture;
};

struct StrokeCase {
    const char* name;
    // The last string is row 0, so in a four-row map the string at index 1 is row 2.
    std::vector<std::string> rows;  // top first, '#' blocked
    Vec2 from;                      // the mouse, where the stroke starts
    std::vector<Offer> offers;
    std::vector<Added> expected;
    bool stoppedAfter = false;
    std::vector<Item> items = {};
    bool exitOpen = false;
    int hidingItem = -1;
};

const std::vector<std::string> kOpen = {"......", "......", "......", "......"};

class VellSplinePathTest : public ct::test::CharacterTest {
  protected:
    // The clock source captures this fixture, so it is taken out before the fixture is destroyed.
    void TearDown() override {
        ct::setClockSource({});
        CharacterTest::TearDown();
    }
    void setClock(std::int64_t millis) {
        now_ = millis;
        ct::setClockSource([this] { return now_; });
    }
    std::int64_t now_ = 0;
};

TEST_F(VellSplinePathTest, StrokeCasesGiveTheirRoutePoints) {
    // Tiles are 64 units, so an item at column 3, row 1 draws the point to (192, 64). In the
    // cheese case the touch at 110 is recorded as 128, yet the next distance runs from 110: 125 is
    // 15 away and dropped, 126.5 is 16.5 away and kept. The wall above (80, 75) lowers it by 64 to
    // 11. In the last case the accepted offer comes 5 ms after a dropped one, so a dropped point
    // must not restart the time limit.
    const StrokeCase cases[] = {
        {"exactly 8 units apart is one point, 8.01 is two",
         kOpen,
         {100, 100},
         {{{108, 100}, 20}, {{108.01f, 100}, 40}},
         {{{108.01f, 100}}}},
        {"10 ms after the last point is too soon, 11 ms is not",
         kOpen,
         {100, 100},
         {{{120, 100}, 10}, {{130, 100}, 11}},
         {{{130, 100}}}},
        {"after a snap onto cheese the next point must be more than 16 away",
         kOpen,
         {100, 64},
         {{{110, 64}, 20}, {{125, 64}, 40}, {{126.5f, 64}, 60}},
         {{{128, 64}}, {{126.5f, 64}}},
         false,
         {{Items::kCheese, 2, 1, 0, "cheese.png"}}},
        {"a stroke into a wall stops on the open side of the last open cell",
         {"......", "..#...", "..#...", "......"},
         {70, 80},
         {{{150, 80}, 20}},
         {{{64, 80}}}},
        {"a wall straight above moves the point one tile down",
         {"......", ".#....", "......", "......"},
         {70, 70},
         {{{80, 75}, 20}},
         {{{80, 11}}}},
        {"walls above and below cancel out",
         {"......", "......", ".#....", "......", ".#...."},
         {70, 70},
         {{{80, 75}, 20}},
         {{{80, 75}}}},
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
         {{{75, 64}, 20}, {{100, 64}, 40}, {{185, 64}, 60}, {{250, 64}, 80}},
         {{{75, 64}}, {{100, 64}}, {{192, 64}, true}},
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
        // The item list belongs to the fixture and outlives a case; left uncleared, one case's
        // door or cheese would bend the strokes of the next.
        items_.clear();
        for (const Item& i : c.items) addItem(i.kind, i.column, i.row, i.id, i.picture);
        RecordingWalker walker;
        // Dividing and truncating gives the cell under the starting point, (70, 80) becoming (1,
        // 1). This holds only for starts with no negative coordinate.
        walker.state.tile = {float(int(c.from.x / kTile)), float(int(c.from.y / kTile))};
        walker.state.exitOpen = c.exitOpen;
        walker.state.hidingItem = c.hidingItem;
        VellSplinePath path(&walker, map_.get(), layer_.get());
        path.setItems(itemList());
        // Set before start, because the first offer's 10 ms limit is measured from there. 5,000
        // seconds is far below the 2^20-second wrap, so no case crosses it.
        setClock(5'000'000);
        path.start(c.from, c.from);
        EXPECT_EQ(walker.stops, 1);
        for (const Offer& offer : c.offers) {
            setClock(5'000'000 + offer.at);
            path.onMove(offer.point);
        }
        // Compared after the last offer, so a point wrongly added once an item has ended the
        // stroke, such as 230 behind the open door, would show up here.
        EXPECT_EQ(walker.added, c.expected);
        EXPECT_EQ(path.stopped, c.stoppedAfter);
        path.onEnd({});
        // This holds for strokes an item cut short as well: cutting does not report the end by
        // itself, and lifting the finger still reports it once.
        EXPECT_EQ(walker.ends, 1);
    }
}

TEST_F(VellSplinePathTest, AStartOnABlockedCellChangesNothingAndAMouseThatKeepsItsRouteKeepsIt) {
    loadMap({"......", "......", ".#....", "......"});
    RecordingWalker walker;
    VellSplinePath path(&walker, map_.get(), layer_.get());
    setClock(1'000'000);

    walker.state.tile = {1, 1};  // the wall
    // Marker values that a start taking effect would overwrite, as the second half of the test
    // shows. Finding them untouched proves that the refused start changed nothing.
    path.stopped = true;
    path.lastPoint = {3, 4};
    path.start({70, 70}, {70, 70});
    EXPECT_EQ(walker.stops, 0);
    EXPECT_TRUE(path.stopped);
    EXPECT_EQ(path.lastPoint, Vec2(3, 4));

    walker.state.tile = {2, 1};
    walker.state.keepsRoute = true;  // caught, out of play, sliding or dying
    path.start({140, 70}, {140, 70});
    // Only StopRoute is held back for such a mouse; the stroke itself begins, with stopped cleared
    // and lastPoint at the touch.
    EXPECT_EQ(walker.stops, 0);
    EXPECT_FALSE(path.stopped);
    EXPECT_EQ(path.lastPoint, Vec2(140, 70));
}

TEST_F(VellSplinePathTest, RaytraceWalksFourConnectedAndReportsTheLastOpenCell) {
    loadMap({"......", "...#..", "......", "#....."});
    // Neither a walker nor a layer is given, since tracing needs the map alone.
    VellSplinePath path(nullptr, map_.get(), nullptr);
    // For the tie from (2, 1) to (3, 2), stepping in y first passes (2, 2) and then meets the
    // wall, so (2, 2) is the answer; x first would have given (3, 1). The map is 6 by 4, which
    // makes column 6 and row 4 the first ones outside.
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
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1);
        EXPECT_EQ(path.raytrace(c.x0, c.y0, c.x1, c.y1), c.expected);
    }
}

TEST_F(VellSplinePathTest, TheMillisecondClockWrapsAndTheSpanStaysTrue) {
    // The last millisecond before the 2^20-second wrap, then 20 ms later.
    const std::int64_t beforeWrap = std::int64_t(VellSplinePath::kClockWrapSeconds) * 1000 * 7 - 5;
    // Five milliseconds short of the seventh wrap, which shows that the clock is reduced modulo
    // the wrap and not merely cut off at the first one.
    setClock(beforeWrap);
    EXPECT_EQ(VellSplinePath::millisecondNow(), VellSplinePath::kClockWrapMillis - 5);
    const int then = VellSplinePath::millisecondNow();
    setClock(beforeWrap + 20);
    EXPECT_EQ(VellSplinePath::millisecondNow(), 15);
    // A plain subtraction would give 15 - (kClockWrapMillis - 5), a large negative number; the
    // span has to add one wrap to arrive at 20.
    EXPECT_EQ(VellSplinePath::GetMilliSpan(then), 20);

    // Through the capture: 5 ms after the wrap is too soon, 20 ms is not.
    loadMap(kOpen);
    RecordingWalker walker;
    VellSplinePath path(&walker, map_.get(), layer_.get());
    setClock(beforeWrap);
    path.start({100, 100}, {100, 100});
    setClock(beforeWrap + 10);
    path.onMove({120, 100});
    setClock(beforeWrap + 20);
    path.onMove({130, 100});
    // Fatal on failure because the next line reads element 0.
    ASSERT_EQ(walker.added.size(), 1u);
    EXPECT_EQ(walker.added[0].point, Vec2(130, 100));
}

// One frame is 16.67 ms, so the fractions must not be lost: whole steps of 16 ms would reach only
// 960 after 60 frames and 9600 after 600.
TEST_F(VellSplinePathTest, HeadlessFramesAdvanceTheClockBySixtiethsOfASecond) {
    const std::int64_t first = ct::nowMillis();
    frames(60);
    EXPECT_EQ(ct::nowMillis() - first, 1000);
    frames(540);
    EXPECT_EQ(ct::nowMillis() - first, 10000);
}

}  // namespace
