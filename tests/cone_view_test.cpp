// The cats' view: the cone's edges and its edge rule, and the line of sight walked over the
// grid (doorways, wall corners, the diagonal tie, the grid's border).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Classes/characters/ConeView.h"
#include "Classes/level/TiledMap.h"
#include "tests/map_file_fixture.h"

namespace {

// Scene points are cells times this size, so cell (4, 2) is the point (256, 128). isInsideView and
// canActorSeeIt are given points, raytrace is given cells.
constexpr int kTile = 64;

// Needs at least one row, since the first one sets the grid's width. The load is checked with
// EXPECT because gtest's ASSERT macros can't be used in a function that returns a value, so a
// failed load still hands back the map.
std::unique_ptr<TiledMap> loadMap(const std::vector<std::string>& rows) {
    MapFileFixture fixture(std::int32_t(rows.front().size()), std::int32_t(rows.size()), kTile);
    fixture.draw(rows);
    auto map = std::make_unique<TiledMap>();
    const auto bytes = fixture.bytes();
    EXPECT_TRUE(map->loadFromBytes(bytes, "fixture.kqproj"));
    return map;
}

// The point at distance d and angle degrees clockwise from up, seen from apex.
ct::Vec2 polar(ct::Vec2 apex, float degrees, float d) {
    // Sine goes to x and cosine to y because the angle runs clockwise from up: 90 degrees gives
    // (d, 0), to the right, and 180 gives (0, -d).
    const double a = double(degrees) * 3.14159265358979323846 / 180.0;
    return {apex.x + float(std::sin(a) * double(d)), apex.y + float(std::cos(a) * double(d))};
}

struct ConeCase {
    const char* what;
    float facing;
    // The degrees named in the cases are atan(x / y) of this offset: (150, 100) is about 56 and
    // (200, 100) about 63, on either side of the 60 degree limit.
    ct::Vec2 offset;  // from the apex
    bool inside;
};

TEST(ConeView, PointsInsideAndOutsideTheCone) {
    const ct::Vec2 apex{640, 640};
    const ConeCase cases[] = {
        {"straight ahead", 0, {0, 100}, true},
        {"56 degrees right", 0, {150, 100}, true},
        {"63 degrees right", 0, {200, 100}, false},
        {"behind", 0, {0, -100}, false},
        {"beside, facing right", 90, {0, 100}, false},
        {"ahead, facing right", 90, {100, 0}, true},
        {"ahead, facing down-left", 225, {-100, -100}, true},
        {"square to the side, facing down-left", 225, {-100, 100}, false},
        {"on the far edge", 0, {0, 750}, false},
        {"just short of the far edge", 0, {0, 749}, true},
        {"the apex itself", 0, {0, 0}, false},
    };
    for (const ConeCase& c : cases) {
        // A fresh cone for each case, so no facing carries over from the case before.
        ConeView cone(nullptr);
        cone.angleIsChanged(c.facing);
        EXPECT_EQ(cone.PointInTriangle(apex, apex + c.offset), c.inside) << c.what;
    }
}

TEST(ConeView, SixtyDegreesEachSideOfTheFacing) {
    const ct::Vec2 apex{640, 640};
    for (float facing : {0.0f, 45.0f, 90.0f, 135.0f, 180.0f, 225.0f, 270.0f, 315.0f}) {
        ConeView cone(nullptr);
        cone.angleIsChanged(facing);
        for (float side : {-1.0f, 1.0f}) {
            // One degree short of the limit and one past it, so rounding in the sines can't flip
            // the result. At distance 100 the far edge, 750 ahead, plays no part.
            EXPECT_TRUE(cone.PointInTriangle(apex, polar(apex, facing + side * 59, 100)))
                << "facing " << facing << " at 59 degrees, side " << side;
            EXPECT_FALSE(cone.PointInTriangle(apex, polar(apex, facing + side * 61, 100)))
                << "facing " << facing << " at 61 degrees, side " << side;
        }
    }
}

TEST(ConeView, ANewConeSeesNothing) {
    const auto map = loadMap({"....", "....", "....", "...."});
    ConeView cone(nullptr);
    const ct::Vec2 apex{64, 64};
    for (ct::Vec2 p : {ct::Vec2{64, 128}, ct::Vec2{128, 64}, ct::Vec2{0, 0}, ct::Vec2{64, 64}}) {
        EXPECT_FALSE(cone.PointInTriangle(apex, p)) << p.x << "," << p.y;
        EXPECT_FALSE(cone.isInsideView(apex, p, map.get())) << p.x << "," << p.y;
    }
    // The control: the same point and map give true once a facing is set, so the misses above come
    // from the cone having no facing yet, not from a blocked line.
    cone.angleIsChanged(0);
    EXPECT_TRUE(cone.isInsideView(apex, {64, 128}, map.get()));
}

TEST(ConeView, SignIsTwiceTheSignedArea) {
    // This triangle's area is one half, hence 1. Swapping the last two points turns the winding
    // round and flips only the sign.
    EXPECT_FLOAT_EQ(ConeView::sign({0, 0}, {1, 0}, {0, 1}), 1.0f);   // counter-clockwise
    EXPECT_FLOAT_EQ(ConeView::sign({0, 0}, {0, 1}, {1, 0}), -1.0f);  // clockwise
    EXPECT_FLOAT_EQ(ConeView::sign({0, 0}, {2, 2}, {5, 5}), 0.0f);   // in a line
}

struct SightCase {
    const char* what;
    int x0, y0, x1, y1;
    // What raytrace should return: true means the line is cut, not that the target is seen. A
    // blocked cell at either end counts too.
    bool blocked;
};

// Two rooms joined by a doorway in column 4; rows are drawn top first, so grid row 0 is the
// bottom line of the drawing.
const std::vector<std::string> kRooms = {
    "#########",  // row 6
    "#.......#",  // row 5
    "#.......#",  // row 4
    "####.####",  // row 3
    "#.......#",  // row 2
    "#...#...#",  // row 1
    "#########",  // row 0
};

TEST(ConeView, LineOfSightOverTheGrid) {
    const auto map = loadMap(kRooms);
    // The slanting pair differ in how they meet row 3. From (3, 1) to (5, 5) the line crosses it
    // at column 4, the doorway. From (3, 2) to (5, 4) it is an exact diagonal, and the walk must
    // step through a frame cell beside the doorway.
    const SightCase cases[] = {
        {"straight through the doorway", 4, 1, 4, 5, true},  // (4, 1) is the pillar
        {"through the doorway from beside the pillar", 4, 2, 4, 5, false},
        {"slanting through the doorway", 3, 1, 5, 5, false},
        {"slanting into the door frame", 3, 2, 5, 4, true},
        {"into the wall beside the doorway", 1, 2, 1, 5, true},
        {"past the wall corner, too far round", 2, 2, 6, 5, true},
        {"same cell", 2, 2, 2, 2, false},
        {"blocked cell under the target", 2, 2, 0, 2, true},
        {"blocked cell under the watcher", 4, 1, 6, 1, true},
        {"along a row of the room", 1, 2, 7, 2, false},
    };
    for (const SightCase& c : cases) {
        EXPECT_EQ(ConeView::raytrace(c.x0, c.y0, c.x1, c.y1, map.get()), c.blocked) << c.what;
        // Sight has to be the same from both ends, so each case also runs with its ends swapped.
        EXPECT_EQ(ConeView::raytrace(c.x1, c.y1, c.x0, c.y0, map.get()), c.blocked) << c.what << ", reversed";
    }
}

TEST(ConeView, NothingIsSeenBeyondTheGrid) {
    const auto map = loadMap({"...", "...", "..."});
    // The grid is 3 x 3, so columns and rows run from 0 to 2; row 3 and column -1 are the first
    // cells outside. Swapped, these walks start outside the grid, and that must count as blocked
    // as well.
    const SightCase cases[] = {
        {"inside", 0, 0, 2, 2, false},
        {"one cell beyond the top", 1, 1, 1, 3, true},
        {"left of column 0", 1, 1, -1, 1, true},
        {"far beyond", 1, 1, 400, 1, true},
    };
    for (const SightCase& c : cases) {
        EXPECT_EQ(ConeView::raytrace(c.x0, c.y0, c.x1, c.y1, map.get()), c.blocked) << c.what;
        EXPECT_EQ(ConeView::raytrace(c.x1, c.y1, c.x0, c.y0, map.get()), c.blocked) << c.what << ", reversed";
    }
    EXPECT_TRUE(ConeView::raytrace(0, 0, 1, 1, nullptr)) << "no map";
}

TEST(ConeView, DiagonalTieStepsInYFirst) {
    // From (0, 0) to (1, 1) the walk passes (0, 1), never (1, 0): a blocked cell above the
    // start hides the target, one beside it does not; two of them meeting at the corner do.
    const SightCase cases[] = {
        {"blocked beside", 0, 0, 1, 1, false},
        {"blocked above", 0, 0, 1, 1, true},
        {"blocked at the meeting corner", 0, 0, 1, 1, true},
    };
    // Paired with the cases by index, so the two lists must keep the same order.
    const std::vector<std::vector<std::string>> maps = {
        {"...", "...", ".#."},  // (1, 0)
        {"...", "#..", "..."},  // (0, 1)
        {"...", "#..", ".#."},  // both
    };
    for (std::size_t i = 0; i < maps.size(); ++i) {
        const auto map = loadMap(maps[i]);
        const SightCase& c = cases[i];
        // Checked one way only: a walk from (1, 1) that steps in y first passes (1, 0) instead, so
        // the first two cases need not hold in reverse.
        EXPECT_EQ(ConeView::raytrace(c.x0, c.y0, c.x1, c.y1, map.get()), c.blocked) << c.what;
    }
}

TEST(ConeView, IsInsideViewNeedsTheConeAndAClearLine) {
    const auto map = loadMap(kRooms);
    ConeView cone(nullptr);
    cone.angleIsChanged(0);
    const ct::Vec2 cat{4 * kTile, 2 * kTile};
    EXPECT_TRUE(cone.isInsideView(cat, {4 * kTile, 5 * kTile}, map.get())) << "through the doorway";
    // The offset is (-128, 192), about 34 degrees left of the facing, so the cone accepts it and
    // only the wall in row 3 hides it.
    EXPECT_FALSE(cone.isInsideView(cat, {2 * kTile, 5 * kTile}, map.get())) << "in the cone, behind the wall";
    EXPECT_FALSE(cone.isInsideView(cat, {7 * kTile, 2 * kTile}, map.get()))
        << "in plain view, outside the cone";
    EXPECT_TRUE(ConeView::canActorSeeIt(cat, {2 * kTile, 5 * kTile}, map.get()))
        << "blocked, the name reads backwards";
    // A column of 1e30 / 64 doesn't fit in an int, so such a point has to come out as blocked
    // rather than be turned into a cell.
    EXPECT_TRUE(ConeView::canActorSeeIt(cat, {1e30f, 5 * kTile}, map.get())) << "a point beyond any cell";
    TiledMap empty;
    // The same cat and target as in the first check, so only the map without cells can make the
    // difference.
    EXPECT_FALSE(cone.isInsideView(cat, {4 * kTile, 5 * kTile}, &empty)) << "a map without cells";
}

}  // namespace
