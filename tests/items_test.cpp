// Items: creation from a level map (order, ids, pictures, sides, floor tags, sizes), the
// pulse, and the per-frame contact circle.
#include <map>
#include <memory>

#include "Classes/items/Items.h"
#include "Classes/level/AstarNode.h"
#include "Classes/level/TiledMap.h"
#include "engine/core/AssetStats.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/SpriteFrameCache.h"
#include "support/Headless.h"
#include "support/TestSheet.h"

namespace {

using ct::test::SheetFrame;

// A map whose cells the test owns: every cell open unless made a wall.
struct TestMap {
    TiledMap map;
    // Owns the nodes that the map's grid refers to by raw pointer. Each node has its own
    // allocation, so growing this vector moves only the owners and the addresses already stored in
    // the grid stay valid.
    std::vector<std::unique_ptr<AstarNode>> cells;

    TestMap(int width, int height, int tileSize = 64) {
        map.width = width;
        map.height = height;
        map.tileSize = tileSize;
        // The grid is indexed column first, then row: grid[c][r]. It gets its full size here
        // because the loop below assigns by index and never appends.
        map.grid.assign(std::size_t(width), std::vector<AstarNode*>(std::size_t(height), nullptr));
        for (int c = 0; c < width; ++c) {
            for (int r = 0; r < height; ++r) {
                cells.push_back(std::make_unique<AstarNode>());
                // The node carries its own column and row as well as its place in the grid, and
                // the two must agree. The tests expect an item's position to be this pair times
                // the tile size, so column 2, row 1 at 64 gives (128, 64).
                cells.back()->tile = {float(c), float(r)};
                map.grid[std::size_t(c)][std::size_t(r)] = cells.back().get();
            }
        }
    }
    AstarNode* at(int c, int r) { return map.grid[std::size_t(c)][std::size_t(r)]; }
    // Kind 1 is what closes a cell here. A cell left at its default kind counts as open when a
    // side is chosen.
    void wall(int c, int r) { at(c, r)->kind = 1; }
    // Marks the cell with the object kind and appends it to one of the map's lists. Order within a
    // list is the order of the calls, which decides the ids inside that group. The kind is stored
    // unchecked, so a test can also plant a kind that does not fit the list.
    AstarNode* put(std::vector<AstarNode*>& list, int c, int r, int kind) {
        at(c, r)->objectType = kind;
        list.push_back(at(c, r));
        return at(c, r);
    }
};

// Every picture the items ask for; most 30 x 30, a few with sizes the tests check.
std::vector<SheetFrame> itemFrames() {
    // The odd sizes feed the size and contact tests: 60 x 40 at scale 0.66 becomes 39.6 x 26.4, 64
    // x 64 at 0.5 becomes 32 x 32, and 50 x 50 at 0.66 becomes 33 x 33.
    std::vector<SheetFrame> frames = {{"bigcheese.png", 60, 40}, {"oil.png", 64, 64}, {"cheese.png", 50, 50}};
    for (const char* name : {"time.png",
                             "pepper.png",
                             "heart.png",
                             "cake.png",
                             "dog.png",
                             "hat.png",
                             "vase.png",
                             "plant.png",
                             "trap.png",
                             "hole.png",
                             "spikes1.png",
                             "OpenFX.png",
                             "Arrow_Up_Off.png",
                             "Arrow_Right_Off.png",
                             "Arrow_Left_Off.png",
                             "Arrow_Down_Off.png",
                             "Arrow_Up.png",
                             "Arrow_Right.png",
                             "Arrow_Left.png",
                             "Arrow_Down.png"}) {
        frames.push_back({name, 30, 30});
    }
    // Tubes and doors have one picture per side, and each comes as a pair: a tube adds "_OFF" and
    // a door "_OPEN". That gives 32 tube frames and 8 door frames, named for example
    // "TubeGreen_Left_OFF.png" and "Door_Left_OPEN.png".
    for (const char* side : {"Dw", "Right", "Left", "Up"}) {
        for (const char* colour : {"Green", "Blue", "Yellow", "Red"}) {
            const std::string base = std::string("Tube") + colour + "_" + side;
            frames.push_back({base + ".png", 30, 30});
            frames.push_back({base + "_OFF.png", 30, 30});
        }
        frames.push_back({std::string("Door_") + side + ".png", 30, 30});
        frames.push_back({std::string("Door_") + side + "_OPEN.png", 30, 30});
    }
    return frames;
}

// Gives each test a freshly written picture sheet, loaded into the shared frame cache, and an
// empty layer in the scene to hold the items. The sheet has to be on disk before the cache reads
// it, and both must be done before a test creates items, since sprites look their frames up by
// name.
class ItemsTest : public ct::test::HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // A fatal failure here ends SetUp and keeps the test body from running, so no test goes on
        // without its pictures. One flat colour is enough because the tests compare frames and
        // sizes, not pixels.
        ASSERT_TRUE(ct::test::writeSheet(data_.path().string(), Items::kSheet, Items::kSheetPicture,
                                         itemFrames(), [](std::size_t, int, int) {
                                             return ct::Color4B{250, 200, 60, 255};
                                         }));
        ASSERT_TRUE(ct::SpriteFrameCache::instance().addSpriteFramesWithFile(Items::kSheet));
        layer_ = ct::Node::create();
        scene()->addChild(layer_);
    }

    // Looks a frame up in the same cache the items use, so comparing it with a sprite's frame
    // checks that both are the same cached object.
    static ct::SpriteFrame* frame(const std::string& name) {
        return ct::SpriteFrameCache::instance().findSpriteFrame(name);
    }

    ct::RefPtr<ct::Node> layer_;
};

TEST_F(ItemsTest, OneOfEachKindIsMadeInTheLevelsOrderWithItsPicturesAndIds) {
    TestMap t(26, 3);
    // Row 1 holds the items; row 0 is all wall and row 2 open, except where a side is chosen.
    for (int c = 0; c < 26; ++c) t.wall(c, 0);
    TiledMap& m = t.map;
    t.put(m.traps, 0, 1, Items::kSnapTrap);  // lists filled out of order: the list order rules
    t.put(m.cheeses, 1, 1, Items::kCheese);
    t.put(m.bigCheeses, 2, 1, Items::kBigCheese);
    t.put(m.greenTubes, 3, 1, Items::kGreenTube);
    t.put(m.blueTubes, 4, 1, Items::kBlueTube);
    t.put(m.yellowTubes, 5, 1, Items::kYellowTube);
    t.put(m.redTubes, 6, 1, Items::kRedTube);
    // Relies on the pickup kinds being consecutive values from kClock to kHat. The offset from
    // kClock picks the column, so the clock lands in column 7 and the hat in column 12.
    for (int k = Items::kClock; k <= Items::kHat; ++k) t.put(m.pickups, 7 + k - Items::kClock, 1, k);
    t.put(m.hidingPlaces, 13, 1, Items::kVase);
    t.put(m.hidingPlaces, 14, 1, Items::kPlant);
    for (int k : {Items::kHole, Items::kSpikesRising, Items::kSpikesSinking, Items::kArrowUp,
                  Items::kArrowRight, Items::kArrowLeft, Items::kArrowDown}) {
        // The column follows from the list's size before this call. The snap trap is already in
        // the list, so the hole sees size 1 and goes to column 15, and the last arrow sees size 7
        // and goes to column 21.
        t.put(m.traps, 15 + int(m.traps.size()) - 1, 1, k);
    }
    t.put(m.oilSpills, 22, 1, Items::kOil);
    // The door is a single pointer in the map and not a list, so put() cannot be used and its
    // object kind is set by hand.
    m.door = t.at(24, 1);
    m.door->objectType = Items::kDoor;
    t.wall(23, 1);  // door: left is a wall, right (25, 1) open, below a wall -> "Left"

    const LevelItems level = Items::createForLevel(m, layer_.get());

    // One row per item, in the order the items must come out: big cheeses, cheeses, tubes by
    // colour, pickups, hiding places, traps, oil and last the door. This order is fixed by group,
    // whatever order the lists were filled in.
    struct Expected {
        int kind, id, column;
        const char* picture;
        const char* second;  // "" when none
    };
    // Every tube sits in the open row with open cells left and right, wall below: "Left".
    const Expected expected[] = {
        {Items::kBigCheese, 0, 2, "bigcheese.png", ""},
        {Items::kCheese, 1, 1, "cheese.png", ""},
        {Items::kGreenTube, 2, 3, "TubeGreen_Left.png", "TubeGreen_Left_OFF.png"},
        {Items::kBlueTube, 3, 4, "TubeBlue_Left.png", "TubeBlue_Left_OFF.png"},
        {Items::kYellowTube, 4, 5, "TubeYellow_Left.png", "TubeYellow_Left_OFF.png"},
        {Items::kRedTube, 5, 6, "TubeRed_Left.png", "TubeRed_Left_OFF.png"},
        {Items::kClock, 6, 7, "time.png", ""},
        {Items::kPepper, 7, 8, "pepper.png", ""},
        {Items::kHeart, 8, 9, "heart.png", ""},
        {Items::kCake, 9, 10, "cake.png", ""},
        {Items::kDog, 10, 11, "dog.png", ""},
        {Items::kHat, 11, 12, "hat.png", ""},
        {Items::kVase, 12, 13, "vase.png", ""},
        {Items::kPlant, 13, 14, "plant.png", ""},
        {Items::kSnapTrap, 14, 0, "trap.png", ""},
        {Items::kHole, 15, 15, "hole.png", ""},
        {Items::kSpikesRising, 16, 16, "spikes1.png", ""},
        {Items::kSpikesSinking, 17, 17, "spikes1.png", ""},
        {Items::kArrowUp, 18, 18, "Arrow_Up_Off.png", "Arrow_Up.png"},
        {Items::kArrowRight, 19, 19, "Arrow_Right_Off.png", "Arrow_Right.png"},
        {Items::kArrowLeft, 20, 20, "Arrow_Left_Off.png", "Arrow_Left.png"},
        {Items::kArrowDown, 21, 21, "Arrow_Down_Off.png", "Arrow_Down.png"},
        {Items::kOil, Items::kNotNumbered, 22, "oil.png", ""},
        {Items::kDoor, 22, 24, "Door_Left.png", "Door_Left_OPEN.png"},  // next id, not used up
    };
    // Must be fatal, because the loop below indexes level.items with the positions of the expected
    // table.
    ASSERT_EQ(level.items.size(), std::size(expected));
    EXPECT_EQ(level.bigCheeseTotal, 1);
    EXPECT_EQ(level.door, level.items.back().get());
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const Expected& e = expected[i];
        const Items& item = *level.items[i];
        SCOPED_TRACE(e.picture);
        EXPECT_EQ(item.kind, e.kind);
        EXPECT_EQ(item.id, e.id);
        EXPECT_EQ(item.tileSize, 64);
        // All items stand in row 1, so y is one tile, 64, and only x changes with the column. The
        // next check turns that position back into column and row.
        EXPECT_EQ(item.getPosition(), ct::Vec2(64.0f * float(e.column), 64));
        EXPECT_EQ(item.getPositionTile(), ct::Vec2(float(e.column), 1));
        EXPECT_EQ(item.node->parent(), layer_.get());
        EXPECT_EQ(item.node->tag(), Items::isFloorKind(e.kind) ? Items::kFloorTag : -1);
        EXPECT_EQ(item.sprite->spriteFrame(), frame(e.picture));
        EXPECT_EQ(item.sprite->parent(), item.node.get());
        EXPECT_FLOAT_EQ(item.sprite->scaleX(), e.kind == Items::kOil ? 0.5f : 0.66f);
        EXPECT_TRUE(item.sprite->isVisible());
        EXPECT_TRUE(item.showingMain);
        EXPECT_EQ(item.blinkLevel, 255);
        EXPECT_FALSE(item.touchedByPath || item.tubeActive);
        // A launcher starts its firing cycle at once, and that cycle raises the flag.
        EXPECT_EQ(item.spikesUp, game::isArrowKind(e.kind));
        if (*e.second) {
            ASSERT_TRUE(item.secondSprite);
            EXPECT_EQ(item.secondSprite->spriteFrame(), frame(e.second));
            EXPECT_FALSE(item.secondSprite->isVisible());
        } else {
            EXPECT_FALSE(item.secondSprite);
        }
    }
    // Arrow projectiles wait, hidden, on the launcher in the game layer itself.
    for (const auto& item : level.items) {
        // The range test needs the four arrow kinds to be consecutive, with kArrowUp the lowest
        // and kArrowDown the highest.
        if (item->kind < Items::kArrowUp || item->kind > Items::kArrowDown) continue;
        // Unlike the main sprite, which hangs under the item's own node, the projectile is a child
        // of the layer. Its position is therefore in layer coordinates and must equal the item's
        // position, not zero.
        EXPECT_EQ(item->secondSprite->parent(), layer_.get());
        EXPECT_EQ(item->secondSprite->position(), item->position);
    }
    // The direction numbers do not follow the order of the kinds: up is 1, right 2, left 3 and
    // down 0. Index and id agree for these items because nothing unnumbered comes before them.
    EXPECT_EQ(level.items[18]->arrowDirection, 1);
    EXPECT_EQ(level.items[19]->arrowDirection, 2);
    EXPECT_EQ(level.items[20]->arrowDirection, 3);
    EXPECT_EQ(level.items[21]->arrowDirection, 0);
    // The door's glow waits behind it; the open picture replaces the closed one on a switch.
    Items& door = *level.door;
    ASSERT_TRUE(door.glowSprite);
    EXPECT_EQ(door.glowSprite->spriteFrame(), frame("OpenFX.png"));
    EXPECT_FALSE(door.glowSprite->isVisible());
    // A lower z order is drawn earlier, which puts the glow behind the closed door picture.
    EXPECT_LT(door.glowSprite->localZOrder(), door.sprite->localZOrder());
    // SwitchSprite is a toggle: the first call shows the second sprite and hides the main one, and
    // the next call restores the starting state.
    door.SwitchSprite();
    EXPECT_FALSE(door.showingMain);
    EXPECT_FALSE(door.sprite->isVisible());
    EXPECT_TRUE(door.secondSprite->isVisible());
    door.SwitchSprite();
    EXPECT_TRUE(door.sprite->isVisible());
    EXPECT_FALSE(door.secondSprite->isVisible());

    // Sizes: 0.66 of the picture, 0.5 for oil.
    EXPECT_NEAR(level.items[0]->getSize().width, 39.6f, 1e-4);
    EXPECT_NEAR(level.items[0]->getSize().height, 26.4f, 1e-4);
    // Index 22 is the oil. It has a place in the item list although it carries no number, so from
    // here on index and id differ: the door is at index 23 with id 22.
    EXPECT_EQ(level.items[22]->getSize(), ct::Size(32, 32));
}

// The side names the wall an item leans on, opposite the open neighbour: open to the left gives
// "Right". When several neighbours are open, right overrides left and below overrides both; with
// none open the result is "Dw".
TEST_F(ItemsTest, SideComesFromTheOpenNeighboursAndTheLastMatchWins) {
    struct Case {
        const char* name;
        bool leftOpen, rightOpen, belowOpen;
        const char* side;
    };
    const Case cases[] = {
        {"closed all round", false, false, false, "Dw"},
        {"open to the left", true, false, false, "Right"},
        {"open to the right", false, true, false, "Left"},
        {"corridor, wall below", true, true, false, "Left"},
        {"open below", false, false, true, "Up"},
        {"open left and below", true, false, true, "Up"},
    };
    for (const Case& c : cases) {
        // A new map for each case, so walls from the case before do not remain. The cell under
        // test is the centre, (1, 1), and its lower neighbour is (1, 0) because rows count
        // upwards.
        TestMap t(3, 3);
        if (!c.leftOpen) t.wall(0, 1);
        if (!c.rightOpen) t.wall(2, 1);
        if (!c.belowOpen) t.wall(1, 0);
        EXPECT_STREQ(Items::sideOf(t.map, *t.at(1, 1)), c.side) << c.name;
    }
    // At the edges of the grid the missing neighbours count as closed.
    TestMap edge(2, 2);
    EXPECT_STREQ(Items::sideOf(edge.map, *edge.at(0, 0)), "Left");  // only the right exists
    // The cell at (1, 1) has open neighbours to the left and below and none to the right, so the
    // lower one decides.
    EXPECT_STREQ(Items::sideOf(edge.map, *edge.at(1, 1)), "Up");
    edge.wall(0, 0);
    // The left neighbour has just been walled, and the right and lower ones lie outside the grid,
    // which leaves no open side and gives the default.
    EXPECT_STREQ(Items::sideOf(edge.map, *edge.at(1, 0)), "Dw");
}

TEST_F(ItemsTest, NumberingMatchesTheLevelSetUpExample) {
    // 2 big cheeses, 3 cheeses and 1 vase take ids 0-1, 2-4 and 5; the door takes 6.
    TestMap t(8, 2);
    TiledMap& m = t.map;
    // The vase is added first and stands in the first column, yet it must get id 5. Numbers go by
    // group, not by map position or the order of the calls.
    t.put(m.hidingPlaces, 0, 0, Items::kVase);
    for (int c = 1; c <= 3; ++c) t.put(m.cheeses, c, 0, Items::kCheese);
    t.put(m.bigCheeses, 4, 0, Items::kBigCheese);
    t.put(m.bigCheeses, 5, 0, Items::kBigCheese);
    t.put(m.oilSpills, 6, 0, Items::kOil);
    m.door = t.at(7, 1);
    const LevelItems level = Items::createForLevel(m, layer_.get());
    std::vector<int> ids;
    for (const auto& item : level.items) ids.push_back(item->id);
    // The oil keeps its place between the vase and the door but uses up no number, so the door
    // continues with 6.
    EXPECT_EQ(ids, (std::vector<int>{0, 1, 2, 3, 4, 5, Items::kNotNumbered, 6}));
    EXPECT_EQ(level.bigCheeseTotal, 2);
}

TEST_F(ItemsTest, BadMapDataIsLoggedAndTheRestOfTheLevelIsStillMade) {
    TestMap t(4, 1);
    TiledMap& m = t.map;
    // The bad kind is put ahead of the cake on purpose: it must be dropped without using an id, so
    // the cake still gets 0.
    t.put(m.pickups, 0, 0, 150);  // not a pickup kind
    t.put(m.pickups, 1, 0, Items::kCake);
    m.traps.push_back(nullptr);
    // The record of missing assets outlives a single test, so it is emptied first. Otherwise an
    // earlier entry for the cake could satisfy the check below.
    ct::clearMissingAssets();
    ct::SpriteFrameCache::instance().removeAll();  // no sheet: every picture is missing
    // The capture has to exist before the items are created, because the messages are logged
    // during that call.
    ct::LogCapture log;
    const LevelItems level = Items::createForLevel(m, layer_.get());  // and no door
    EXPECT_TRUE(log.contains("object kind 150"));
    EXPECT_TRUE(log.contains("no door"));
    EXPECT_TRUE(log.contains("cake.png"));
    EXPECT_TRUE(ct::isMissingAsset("frame", "cake.png"));
    EXPECT_EQ(level.door, nullptr);
    ASSERT_EQ(level.items.size(), 1u);
    const Items& cake = *level.items[0];
    EXPECT_EQ(cake.id, 0);
    EXPECT_EQ(cake.sprite->spriteFrame(), nullptr);  // made, draws nothing
    EXPECT_EQ(cake.getSize(), ct::Size());
    frames(2);  // drawing and pulsing a picture-less item is harmless
}

TEST_F(ItemsTest, PulseSwingsAroundTheRestingScaleForever) {
    TestMap t(3, 1);
    TiledMap& m = t.map;
    t.put(m.cheeses, 0, 0, Items::kCheese);
    t.put(m.oilSpills, 1, 0, Items::kOil);
    m.door = t.at(2, 0);
    const LevelItems level = Items::createForLevel(m, layer_.get());
    struct Swing {
        const ct::Sprite* sprite;
        float rest, low, high;
    };
    // Each row gives the sprite, its resting scale and both ends of the swing. The door's second
    // sprite is included because it pulses too while still hidden, and it rests at 0.7 where other
    // sprites rest at 0.66 or 0.5.
    const Swing swings[] = {{level.items[0]->sprite.get(), 0.66f, 0.6f, 0.75f},
                            {level.items[1]->sprite.get(), 0.5f, 0.44f, 0.6f},
                            {level.door->secondSprite.get(), 0.7f, 0.6f, 0.75f}};
    // Each quarter of the swing lasts 0.2 s (12 frames); check two full rounds.
    for (int quarter = 1; quarter <= 8; ++quarter) {
        frames(12);
        for (const Swing& s : swings) {
            // Width and height swing in opposite directions: when x is at its low end, y is at its
            // high end, and both pass through rest in between. Quarter 5 maps to index (5 - 1) % 4
            // = 0 and so repeats quarter 1.
            const float x[] = {s.low, s.rest, s.high, s.rest};
            const float y[] = {s.high, s.rest, s.low, s.rest};
            EXPECT_NEAR(s.sprite->scaleX(), x[(quarter - 1) % 4], 1e-4) << "quarter " << quarter;
            EXPECT_NEAR(s.sprite->scaleY(), y[(quarter - 1) % 4], 1e-4) << "quarter " << quarter;
        }
    }
}

// Contact holds while the distance between the centres is at most half the toucher's radius value
// plus half the smaller side of the item's scaled size. For the mouse on a cheese that is 10 / 2 +
// 33 / 2 = 21.5, and the boundary itself counts as contact.
TEST_F(ItemsTest, ContactCirclesMeetOnTheBoundaryAndNotJustOutside) {
    TestMap t(4, 2);
    TiledMap& m = t.map;
    t.put(m.bigCheeses, 1, 1, Items::kBigCheese);  // 60 x 40: half the smaller side 13.2
    t.put(m.cheeses, 2, 1, Items::kCheese);        // 50 x 50: 16.5
    t.put(m.oilSpills, 3, 1, Items::kOil);         // 64 x 64 at 0.5: 16
    m.door = t.at(0, 0);
    const LevelItems level = Items::createForLevel(m, layer_.get());
    const Items& bigCheese = *level.items[0];
    const Items& cheese = *level.items[1];
    const Items& oil = *level.items[2];

    struct Case {
        const char* name;
        const Items* item;
        ct::Vec2 offset;  // character position relative to the item
        float radius;
        bool touches;
    };
    // Each boundary case is paired with one slightly farther out. The big cheese uses 18.199 and
    // not 18.2, since 5 + 13.2 is not exact in float and could round to either side.
    const Case cases[] = {
        {"mouse on the cheese boundary", &cheese, {21.5f, 0}, 10, true},  // 5 + 16.5
        {"mouse just outside the cheese", &cheese, {21.52f, 0}, 10, false},
        {"cat on the cheese boundary, below", &cheese, {0, -20.5f}, 8, true},  // 4 + 16.5
        {"cat just outside, below", &cheese, {0, -20.52f}, 8, false},
        {"cat on the oil boundary, diagonal", &oil, {12, -16}, 8, true},  // 4 + 16 = 20 = |(12, 16)|
        {"cat just outside the oil, diagonal", &oil, {12.01f, -16.01f}, 8, false},
        {"big cheese: 18.2 apart", &bigCheese, {0, 18.199f}, 10, true},
        {"big cheese: just beyond 18.2", &bigCheese, {0, 18.21f}, 10, false},
    };
    for (const Case& c : cases) {
        // Radius 10 stands for the mouse and 8 for the cat in this table, so the third field is
        // derived from the radius. The last field, dying, stays false because only distance is
        // tested here.
        const ItemToucher who{c.item->getPosition() + c.offset, c.radius, c.radius == 10, false};
        EXPECT_EQ(c.item->touches(who), c.touches) << c.name;
    }

    // A dying mouse eats nothing, nor does a cat; a cheese is eaten once until the level
    // restarts, and eating it kills nobody.
    struct Eater : ItemEffects {
        int eaten = 0;
        void eatCheese() override { ++eaten; }
    } eater;
    Items& target = const_cast<Items&>(cheese);
    const ct::Vec2 on = target.getPosition();
    bool flag = true;
    // The toucher stands exactly on the cheese, so distance cannot be why nothing is eaten; the
    // dying state must be. A false result means that the touch kills nobody.
    EXPECT_FALSE(target.update(0, {on, 10, true, true, &eater}, &m, flag));
    EXPECT_FALSE(target.update(0, {on, 8, false, false, &eater}, &m, flag));
    EXPECT_EQ(eater.eaten, 0);
    EXPECT_TRUE(target.node->isVisible());
    EXPECT_FALSE(target.update(0, {on, 10, true, false, &eater}, &m, flag));
    EXPECT_EQ(eater.eaten, 1);
    EXPECT_FALSE(target.node->isVisible());
    // The mouse has not moved, so contact would still hold. The count stays at 1 because an eaten
    // cheese no longer reacts.
    target.update(0, {on, 10, true, false, &eater}, &m);
    EXPECT_EQ(eater.eaten, 1);
    // Makes the cheese edible again, as a level restart does, so the same touch counts a second
    // time.
    target.refresh();
    target.update(0, {on, 10, true, false, &eater}, &m);
    EXPECT_EQ(eater.eaten, 2);
    EXPECT_TRUE(flag);  // only entering a tube clears the tutorial flag
}

TEST(ItemsHelpers, RandomValueStaysInItsHalfOpenRange) {
    // A fixed seed makes the draws repeatable. With 2000 draws over only 40 possible values, both
    // ends of the range are expected to turn up.
    ct::rng().seed(7);
    // The start values lie outside 20 to 59 on the wrong sides, so the first draw replaces both.
    int low = 100, high = -100;
    for (int i = 0; i < 2000; ++i) {
        const int v = Items::randomValueBetween(20, 60);
        low = std::min(low, v);
        high = std::max(high, v);
    }
    EXPECT_EQ(low, 20);
    EXPECT_EQ(high, 59);
    EXPECT_EQ(Items::randomValueBetween(5, 5), 5);  // an empty range must not divide by zero
    // The lowest int is written as a subtraction because 2147483648 does not fit an int literal.
    // The width of this range does not fit an int either, so the helper has to compute it in a
    // wider or unsigned type.
    EXPECT_LT(Items::randomValueBetween(-2147483647 - 1, 2147483647), 2147483647);  // no overflow
}

}  // namespace
