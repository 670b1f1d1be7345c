// The cats' sight on the floor: what is drawn is what the vision test sees, over real rooms,
// every facing and both reaches of the robot kitten; and the lit floor shows on screen where
// the area is, in the cat's mood, and not at all for a cat that sees nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "Classes/characters/ConeView.h"
#include "Classes/characters/SightArea.h"
#include "Classes/characters/SightLayer.h"
#include "engine/files/FileUtils.h"
#include "tests/cat_fixture.h"

namespace {

// Points nearer than this to a change of the vision test's answer are not judged: the
// drawn edge may stray by SightArea::kEdgeError.
constexpr float kTolerance = 3;

bool seen(const ConeView& cone, ct::Vec2 apex, ct::Vec2 p, const TiledMap& map, float reach) {
    if (reach > 0 && !(Actor::getDistance(apex, p) < reach)) return false;
    return cone.isInsideView(apex, p, &map);
}

struct Tally {
    long sampled = 0, judged = 0, seen = 0, mismatched = 0;
};

// Samples the room and the neighbourhood of the cat; every judged point must agree.
void compare(const TiledMap& map, ct::Vec2 apex, float facing, float reach, std::mt19937& random,
             Tally& tally, const std::string& what) {
    ConeView cone(nullptr);
    cone.angleIsChanged(facing);
    SightArea area(map);
    area.update(apex, cone, reach);
    const float t = float(map.tileSize);
    std::uniform_real_distribution<float> roomX(-t, float(map.width) * t), roomY(-t, float(map.height) * t);
    // Half over the room, half ahead of the cat, a little wider and farther than it sees.
    std::uniform_real_distribution<float> turn(-75, 75), distance(0, reach > 0 ? reach * 1.2f : 10 * t);
    int reported = 0;
    for (int i = 0; i < 400; ++i) {
        const float a = (facing + turn(random)) * 0.0174533f, d = distance(random);
        const ct::Vec2 p = i % 2 == 0 ? ct::Vec2{roomX(random), roomY(random)}
                                      : apex + ct::Vec2{std::sin(a), std::cos(a)} * d;
        ++tally.sampled;
        const bool truth = seen(cone, apex, p, map, reach);
        bool settled = true;
        for (int k = 0; k < 8 && settled; ++k) {
            const float a = float(k) * 0.785398f;
            settled =
                seen(cone, apex, p + ct::Vec2{std::cos(a), std::sin(a)} * kTolerance, map, reach) == truth;
        }
        if (!settled) continue;
        ++tally.judged;
        tally.seen += truth ? 1 : 0;
        if (area.contains(p) != truth) {
            ++tally.mismatched;
            if (reported++ < 3)
                ADD_FAILURE() << what << " facing " << facing << " reach " << reach << ": (" << p.x << ", "
                              << p.y << ") is " << (truth ? "seen but not drawn" : "drawn but not seen");
        }
    }
}

TEST(SightArea, DrawnAreaIsWhatTheCatSees) {
    ct::FileUtils::instance().setDataDir(CRUMBTRAIL_ASSET_DIR);
    std::mt19937 random(25);
    Tally tally;
    // A tutorial room, a small and a large room of walls and doorways, the last room.
    for (const char* level : {"lev1-8", "lev2-9", "lev7-5", "lev11-9"}) {
        TiledMap map;
        ASSERT_TRUE(map.createExampleMap(level)) << level;
        const float t = float(map.tileSize);
        // Where cats start, and open cells with the cat off their centre.
        std::vector<ct::Vec2> apexes;
        for (const AstarNode* cell : map.blackCatStarts) apexes.push_back(cell->tile * t);
        std::uniform_int_distribution<int> column(0, map.width - 1), row(0, map.height - 1);
        std::uniform_real_distribution<float> offset(-t / 2, t / 2);
        while (apexes.size() < 6) {
            const int c = column(random), r = row(random);
            if (map.cellAt(c, r)->kind == 1) continue;
            apexes.push_back({float(c) * t + offset(random), float(r) * t + offset(random)});
        }
        for (const ct::Vec2 apex : apexes) {
            for (int d = 0; d < 8; ++d) {
                compare(map, apex, float(d * 45), 0, random, tally, level);
                if (d % 2 == 0) compare(map, apex, float(d * 45), Cat::kPounceDistance, random, tally, level);
                if (d % 2 == 1)
                    compare(map, apex, float(d * 45), Cat::kRobotChaseSight, random, tally, level);
            }
        }
    }
    std::printf("sight: %ld points sampled, %ld judged (%ld of them seen), %ld mismatched\n", tally.sampled,
                tally.judged, tally.seen, tally.mismatched);
    EXPECT_EQ(tally.mismatched, 0);
    EXPECT_GT(tally.judged, tally.sampled / 2);
    EXPECT_GT(tally.seen, tally.judged / 10);
}

TEST(SightArea, TracesOncePerCellAndSeesNothingUnturned) {
    ct::FileUtils::instance().setDataDir(CRUMBTRAIL_ASSET_DIR);
    TiledMap map;
    ASSERT_TRUE(map.createExampleMap("lev2-9"));
    SightArea area(map);
    ConeView cone(nullptr);
    const ct::Vec2 start = map.blackCatStarts.front()->tile * float(map.tileSize);
    EXPECT_FALSE(area.update(start, cone, 0));
    EXPECT_TRUE(area.empty()) << "a cone that was never turned sees nothing";
    cone.angleIsChanged(90);
    EXPECT_TRUE(area.update(start, cone, 0));
    EXPECT_FALSE(area.empty());
    EXPECT_FALSE(area.update(start, cone, 0)) << "nothing moved";
    // Walking within the cell and turning cut the cone again; the line of sight stays.
    EXPECT_TRUE(area.update(start + ct::Vec2{10, 0}, cone, 0));
    cone.angleIsChanged(135);
    EXPECT_TRUE(area.update(start + ct::Vec2{10, 0}, cone, 0));
    EXPECT_EQ(area.traces(), 1u);
    EXPECT_TRUE(area.update(start + ct::Vec2{float(map.tileSize), 0}, cone, 0));
    EXPECT_EQ(area.traces(), 2u);
}

// The layer on screen: a grey room, a cat looking right along an open corridor whose far end
// is walled off.
class SightLayerTest : public CatTest {};

TEST_F(SightLayerTest, LitFloorShowsTheAreaInTheCatsMood) {
    ct::Director::instance().startAnimation();
    load({
        "###############",
        "#.............#",
        "#.............#",
        "#......#......#",
        "#.............#",
        "#.............#",
        "###############",
    });
    const std::string file = data_.file("room.png");
    ASSERT_TRUE(ct::test::writePng(file, 15 * kTile, 7 * kTile, [](int, int) {
        return ct::Color4B{100, 100, 100, 255};
    }));
    auto room = ct::Sprite::create(file);
    room->setAnchorPoint({0, 0});
    room->setPosition(-kTile / 2, -kTile / 2);
    layer_->addChild(room, -10);
    Cat& cat = addCat(Cat::kBlack, {2, 3});
    cat.cone->angleIsChanged(90);
    auto sight = SightLayer::create(*map_, room.get(), {&cat});
    ASSERT_TRUE(sight);
    layer_->addChild(sight, -9);
    layer_->setPosition(40, 100);

    ct::Image frame;
    const auto pixel = [&](ct::Vec2 p) {
        ct::Director::instance().drawFrame();
        EXPECT_TRUE(ct::Director::instance().readScreen(frame));
        return ct::test::pixelAt(frame, int(p.x + 40), 639 - int(p.y + 100));
    };
    const ct::Vec2 ahead = point({5, 3}), behindWall = point({9, 3}), behind = point({1, 3}),
                   beside = point({3, 5});  // 63 degrees off the facing
    const ct::Color4B grey{100, 100, 100, 255};
    const ct::Color4B calm = pixel(ahead);
    EXPECT_NE(calm, grey) << "the floor ahead is lit";
    EXPECT_GT(calm.r, calm.b) << "in a warm light";
    EXPECT_EQ(pixel(behindWall), grey) << "the wall hides the floor behind it";
    EXPECT_EQ(pixel(behind), grey);
    EXPECT_EQ(pixel(beside), grey);

    cat.putInState(Cat::State::LookAround);
    const ct::Color4B alarmed = pixel(ahead);
    cat.putInState(Cat::State::Chase);
    const ct::Color4B chasing = pixel(ahead);
    EXPECT_NE(alarmed, calm);
    EXPECT_GT(int(chasing.r) - int(chasing.g), int(alarmed.r) - int(alarmed.g)) << "a chase is the reddest";
    cat.putInState(Cat::State::Stunned);
    EXPECT_EQ(pixel(ahead), grey) << "a stunned cat sees nothing";
}

}  // namespace
