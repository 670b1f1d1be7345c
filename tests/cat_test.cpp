// The cats: their kinds and pictures, the patrol over the waypoint graph, the look-around,
// the chase and its searches, the robot kitten's short sight, the pounce, the wall and dog
// stuns and the catch, frame by frame on small maps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Classes/level/Waypoint.h"
#include "engine/render/SpriteFrame.h"
#include "tests/cat_fixture.h"

namespace {

// ---- kinds ------------------------------------------------------------------------------------

std::vector<std::string> frameNames(const Cat& cat, int index) {
    std::vector<std::string> names;
    const auto found = cat.animations.find(index);
    if (found == cat.animations.end()) return names;
    auto& cache = ct::SpriteFrameCache::instance();
    for (const auto& frame : found->second->frames()) {
        // The cache holds each frame once: find its name by identity.
        std::string name = "?";
        for (const char* prefix :
             {"B_Walk_", "B_Idle_", "R_Crush_", "P_Crush_", "Black_Crush_", "RobotKitten_Front",
              "KittenRobot_StunnedLeft_", "R_Jump_Down_", "B_Jump_"}) {
            for (int n = 0; n < 40; ++n) {
                const std::string candidate =
                    std::string(prefix) + (n < 10 ? "0" : "") + std::to_string(n) + ".png";
                if (cache.findSpriteFrame(candidate) == frame.get()) name = candidate;
            }
        }
        names.push_back(name);
    }
    return names;
}

std::vector<std::string> numbered(const std::string& prefix, int first, int end) {
    std::vector<std::string> out;
    for (int n = first; n < end; ++n)
        out.push_back(prefix + (n < 10 ? "0" : "") + std::to_string(n) + ".png");
    return out;
}

TEST_F(CatTest, EachKindHasItsPicturesSpeedsAndEveryFrameIsInTheSheet) {
    load({"...", "...", "..."});
    struct Expected {
        int kind;
        float patrol, chase;
        bool shadow;
        std::vector<int> indices;  // every animation the kind can play
    };
    std::vector<int> eightDirections;
    for (int i = 0; i <= 36; ++i) {
        if (i != 27 && i != 28) eightDirections.push_back(i);
    }
    std::vector<int> robot;
    for (int i = 0; i <= 26; ++i) {
        if (i < 16 || i >= 24) robot.push_back(i);
    }
    const Expected kinds[] = {
        {Cat::kHero, 40, 200, true, eightDirections},
        {Cat::kBlack, 40, 200, true, eightDirections},
        {Cat::kRobot, 80, 80, false, robot},
    };
    for (const Expected& e : kinds) {
        Cat& cat = addCat(e.kind, {1, 1});
        EXPECT_EQ(cat.radius, 8.0f) << e.kind;
        EXPECT_EQ(cat.patrolSpeed, e.patrol) << e.kind;
        EXPECT_EQ(cat.chaseSpeed, e.chase) << e.kind;
        EXPECT_EQ(cat.shadow != nullptr, e.shadow) << e.kind;
        EXPECT_EQ(cat.animations.size(), e.indices.size()) << e.kind;
        for (int index : e.indices) {
            ASSERT_TRUE(cat.animations.count(index)) << "kind " << e.kind << " index " << index;
            EXPECT_FALSE(cat.animations.at(index)->frames().empty())
                << "kind " << e.kind << " index " << index;
        }
        EXPECT_EQ(cat.starSprites.size(), 10u);
        EXPECT_FALSE(cat.hitSprite->isVisible());
        EXPECT_FALSE(cat.calmIcon->contentSize().width == 0) << "icat1.png";
        EXPECT_FALSE(cat.chaseIcon->contentSize().width == 0) << "icat0.png";
    }
    for (const ct::MissingAsset& missing : ct::missingAssets())
        ADD_FAILURE() << missing.kind << " " << missing.name;

    // Sheet entry k faces (8 - k) mod 8.
    const Cat& hero = *cats_[0];
    const Cat& black = *cats_[1];
    const Cat& kitten = *cats_[2];
    EXPECT_EQ(frameNames(black, 2), numbered("B_Walk_", 24, 28)) << "walking right";
    EXPECT_EQ(frameNames(black, 10), numbered("B_Idle_", 6, 7)) << "standing right";
    EXPECT_EQ(frameNames(black, 17), numbered("B_Jump_", 7, 8)) << "take-off up-right";
    EXPECT_EQ(frameNames(hero, 24), numbered("R_Crush_", 0, 5)) << "stunned";
    EXPECT_EQ(frameNames(hero, 26), numbered("P_Crush_", 0, 8)) << "the hero cat shows the crushed mouse";
    EXPECT_EQ(frameNames(black, 26), numbered("Black_Crush_", 0, 8));
    EXPECT_EQ(frameNames(hero, 29), numbered("R_Jump_Down_", 0, 1)) << "landing up";
    EXPECT_EQ(frameNames(kitten, 4), numbered("RobotKitten_Front", 1, 5)) << "robot walking down";
    EXPECT_EQ(frameNames(kitten, 3), numbered("RobotKitten_Front", 1, 5)) << "robot walking down-right";
    EXPECT_EQ(frameNames(kitten, 24), numbered("KittenRobot_StunnedLeft_", 1, 5));
}

TEST_F(CatTest, AnUnknownKindBuildsNothingAndIsHarmless) {
    load({"...", "...", "..."}, {{{0, 0}, {2, 2}}});
    Cat& odd = addCat(5, {1, 1});
    addMouse(point({2, 1}));
    EXPECT_EQ(odd.getMainActor(), nullptr);
    EXPECT_TRUE(odd.animations.empty());
    step(30);
}

// ---- patrol -------------------------------------------------------------------------------------

// A 7 x 7 room; waypoint ids follow the order the loader meets them.
const std::vector<std::string> kOpenRoom = {
    ".......", ".......", ".......", ".......", ".......", ".......", ".......",
};

TEST_F(CatTest, NeverTurnsBackUnlessTheWayEnds) {
    struct Case {
        const char* what;
        std::vector<std::vector<Cell>> routes;
        bool shuttles;  // a dead end: back to where it came from at every arrival
    };
    const Case cases[] = {
        // A square loop (1,1) (5,1) (5,5) (1,5): two links each, so the cat goes round.
        {"square", {{{1, 1}, {5, 1}, {5, 5}, {1, 5}, {1, 1}}}, false},
        {"dead end", {{{1, 1}, {5, 1}}}, true},
    };
    for (const Case& c : cases) {
        load(kOpenRoom, c.routes);
        cats_.clear();
        Cat& cat = addCat(Cat::kBlack, {1, 1});
        addMouse(point({3, 3})).hidden = true;  // out of the game: nobody looks for it
        EXPECT_EQ(cat.searchCount, 0u) << c.what << ": a cat on a waypoint's cell needs no search";
        const std::vector<int> visited = walkRoute(cat, seconds(40));
        // 256 units a side at 40 units per second: six arrivals in 40 s.
        ASSERT_GE(visited.size(), 6u) << c.what;
        for (std::size_t i = 2; i < visited.size(); ++i) {
            EXPECT_EQ(visited[i] == visited[i - 2], c.shuttles) << c.what << " at arrival " << i;
        }
        std::set<int> seen(visited.begin(), visited.end());
        EXPECT_EQ(seen.size(), map_->waypoints.size()) << c.what << ": every point of the route is walked";
        // Patrolling between waypoints searches nothing.
        EXPECT_EQ(cat.searchCount, 0u) << c.what;
    }
}

TEST_F(CatTest, AtAForkEachOtherLinkIsEquallyLikely) {
    // 0 (3,3) joined to 1 (3,5), 2 (5,3) and 3 (1,3); the cat arrives at 0 from 1.
    load(kOpenRoom, {{{3, 5}, {3, 3}, {5, 3}}, {{3, 3}, {1, 3}}});
    Cat& cat = addCat(Cat::kBlack, {3, 3});
    Waypoint* fork = cat.currentWaypoint;
    ASSERT_EQ(fork->links.size(), 3u);
    std::map<int, int> picks;
    for (int i = 0; i < 600; ++i) {
        cat.currentWaypoint = fork;
        cat.previousWaypoint = map_->waypoints[0];  // (3, 5)
        cat.path.clear();
        cat.putInState(Cat::State::Patrol);
        ASSERT_TRUE(cat.arrivalStep());
        ++picks[cat.currentWaypoint->id];
        ASSERT_EQ(*cat.target, cat.currentWaypoint->position);
    }
    EXPECT_EQ(picks.count(0), 0u) << "never back where it came from";
    EXPECT_EQ(picks[2] + picks[3], 600);
    EXPECT_NEAR(picks[2], 300, 60);
}

TEST_F(CatTest, TheNearestWaypointIsTheFirstWithAShortPathInStraightLineOrder) {
    // A wall down column 10 with one gap; the cat at (8, 2). Waypoint A (12, 2) lies 4 cells
    // away across the wall, B (8, 8) 6 cells away on the cat's side. A's way round through a
    // gap at row 11 is under 36 cells and wins; through a gap at row 20 it is longer and B wins.
    struct Case {
        int gapRow;
        int winner;  // 0 = A, 1 = B
    };
    for (const Case c : {Case{11, 0}, Case{20, 1}}) {
        std::vector<std::string> rows(22, std::string(20, '.'));
        for (int r = 0; r < 22; ++r) {
            if (r != c.gapRow) rows[std::size_t(21 - r)][10] = '#';
        }
        load(rows, {{{12, 2}}, {{8, 8}}});
        cats_.clear();
        Cat& cat = addCat(Cat::kBlack, {8, 2});
        const Waypoint* a = map_->waypoints[0];
        const Waypoint* b = map_->waypoints[1];
        EXPECT_EQ(cat.currentWaypoint, c.winner == 0 ? a : b) << "gap at row " << c.gapRow;
        // The cat's first steps lead to the winner along the searched path.
        // The path leads to the winner's cell; round the wall it is 19 cells or more.
        ASSERT_FALSE(cat.path.empty());
        EXPECT_EQ(cat.path.back()->tile * float(kTile), cat.currentWaypoint->position);
        EXPECT_EQ(cat.path.size() + 1 >= 19, c.winner == 0) << "gap at row " << c.gapRow;
    }
}

TEST_F(CatTest, CatchingBreathThenLookingLeftAndRightThenBackToTheRouteBySearch) {
    load(kOpenRoom, {{{1, 1}, {5, 1}}});
    Cat& cat = addCat(Cat::kBlack, {4, 4});
    addMouse(point({0, 6})).hidden = true;
    step(30);
    ASSERT_TRUE(cat.target);
    cat.facingAngle = 90;  // facing right
    const std::uint64_t searches = cat.searchCount;
    cat.Rebreath();
    const ct::Vec2 restingAt = cat.getPosition();
    EXPECT_EQ(cat.state(), Cat::State::Breath);

    step(seconds(1.95f));
    EXPECT_EQ(cat.state(), Cat::State::Breath) << "2 s of breath";
    EXPECT_EQ(cat.getPosition(), restingAt);
    step(seconds(0.1f));
    EXPECT_EQ(cat.state(), Cat::State::LookAround) << "then the look to the left";
    EXPECT_NE(cat.state(), Cat::State::Breath);
    ASSERT_TRUE(cat.cone);
    ConeView probe(nullptr);
    probe.angleIsChanged(0);  // facing 90 - 90: up
    EXPECT_EQ(cat.cone->leftEdge, probe.leftEdge);

    // Each look shows a 4-frame walk once (0.4 s) and waits 2 s.
    step(seconds(2.3f));
    EXPECT_EQ(cat.cone->leftEdge, probe.leftEdge) << "still the left look";
    step(seconds(0.1f));
    probe.angleIsChanged(180);  // facing 90 + 90: down
    EXPECT_EQ(cat.cone->leftEdge, probe.leftEdge) << "the right look";
    EXPECT_EQ(cat.searchCount, searches);
    EXPECT_EQ(cat.getPosition(), restingAt);

    step(seconds(2.4f));
    EXPECT_NE(cat.state(), Cat::State::LookAround) << "about 6.8 s of stillness in all";
    EXPECT_GT(cat.searchCount, searches) << "the way back is searched";
    step(10);
    EXPECT_NE(cat.getPosition(), restingAt) << "walking back to the route";
    EXPECT_EQ(cat.state(), Cat::State::Patrol);
}

// ---- chase --------------------------------------------------------------------------------------

// A corridor 14 long; the cat patrols from (1, 2) to the right.
const std::vector<std::string> kCorridor = {
    "##############", "#............#", "#............#", "#............#", "##############",
};

TEST_F(CatTest, AChaseSearchesAgainOnlyWhenTheMouseChangesCellAndEndsWhenItHides) {
    load(kCorridor, {{{1, 2}, {12, 2}}});
    Cat& cat = addCat(Cat::kBlack, {1, 2});
    cat.chaseSpeed = 20;  // slow, so the mouse stays out of pouncing reach
    Mouse& mouse = addMouse(point({10, 2}) + ct::Vec2{5, 5});
    ASSERT_GT(stepUntil([&] { return cat.chasing(); }, 30), 0) << "the cat sees the mouse down the corridor";
    EXPECT_EQ(played("alarm.wav"), 1);
    EXPECT_EQ(mouse.chaser(), cat.id());
    const std::uint64_t first = cat.searchCount;

    // The mouse moves about inside its cell: no new search.
    for (int i = 0; i < 34; ++i) {
        putMouse(point({10, 2}) + ct::Vec2{float(i % 7) * 8 - 24, float(i % 5) * 10 - 20});
        step();
    }
    EXPECT_EQ(cat.searchCount, first);
    // A new cell every 35 frames: one search each.
    const Cell cells[] = {{10, 1}, {11, 1}, {11, 2}, {10, 3}};
    for (const Cell& cell : cells) {
        for (int i = 0; i < 35; ++i) {
            putMouse(point(cell) + ct::Vec2{float(i % 3) * 10, 20});
            step();
        }
    }
    EXPECT_EQ(cat.searchCount, first + 4);
    EXPECT_EQ(played("alarm.wav"), 1) << "the alarm sounds when the chase starts, not at every sighting";
    EXPECT_TRUE(cat.chasing());

    mouse.hidden = true;
    step();
    EXPECT_FALSE(cat.chasing()) << "a hidden mouse ends the chase";
    EXPECT_EQ(cat.state(), Cat::State::Breath);
    EXPECT_EQ(mouse.chaser(), 0u);
}

TEST_F(CatTest, AMouseOutOfSightIsChasedToTheLastCellSearchedThenTheCatRests) {
    load(kCorridor, {{{1, 2}, {12, 2}}});
    Cat& cat = addCat(Cat::kBlack, {1, 2});
    Mouse& mouse = addMouse(point({8, 2}));
    ASSERT_GT(stepUntil([&] { return cat.chasing(); }, 30), 0);
    putMouse(point({1, 1}));  // behind the cat, out of its cone
    const std::uint64_t searches = cat.searchCount;
    const int rested = stepUntil([&] { return cat.state() == Cat::State::Breath; }, seconds(5));
    ASSERT_GT(rested, 0) << "the chase ends where the path does";
    EXPECT_EQ(cat.getPosition(), point({8, 2})) << "at the mouse's last searched cell";
    EXPECT_EQ(cat.searchCount, searches) << "no search for a mouse it cannot see";
    EXPECT_FALSE(cat.chasing());
    EXPECT_EQ(mouse.chaser(), 0u);
}

TEST_F(CatTest, TheMouseIsNotSeenWhenHiddenInATubeImmortalOrChasedByAnother) {
    struct Case {
        const char* what;
        void (*set)(Mouse& mouse, Cat& other);
        bool seen;
    };
    const Case cases[] = {
        {"plain view", [](Mouse&, Cat&) {}, true},
        {"hidden", [](Mouse& m, Cat&) { m.hidden = true; }, false},
        {"in a tube", [](Mouse& m, Cat&) { m.inTube = m.inRedTube = true; }, false},
        {"immortal", [](Mouse& m, Cat&) { m.immortal = true; }, false},
        {"chased by another cat", [](Mouse& m, Cat& other) { m.chase->cat = other.id(); }, false},
    };
    for (const Case& c : cases) {
        load(kCorridor, {{{1, 2}, {12, 2}}});
        cats_.clear();
        Cat& cat = addCat(Cat::kBlack, {1, 2});
        Cat& other = addCat(Cat::kRobot, {12, 3});
        other.setRoute({});
        Mouse& mouse = addMouse(point({8, 2}));
        c.set(mouse, other);
        step(10);
        EXPECT_EQ(cat.chasing(), c.seen) << c.what;
        EXPECT_EQ(played("alarm.wav"), c.seen ? 1 : 0) << c.what;
        ct::Audio::instance().clearEvents();
    }
}

TEST_F(CatTest, TheFirstCatToSeeTheMouseChasesItAndTheOtherIgnoresIt) {
    load(kCorridor, {{{1, 2}, {12, 2}}});
    Cat& first = addCat(Cat::kBlack, {1, 2});
    Cat& second = addCat(Cat::kBlack, {1, 2});
    addMouse(point({8, 2}));
    step(5);
    EXPECT_TRUE(first.chasing());
    EXPECT_FALSE(second.chasing());
    EXPECT_EQ(mouse_->chaser(), first.id());
}

TEST_F(CatTest, TheRobotKittenNoticesAtSeventyFourButNotSeventySixUnits) {
    struct Case {
        const char* what;
        bool chasingBefore;
        ct::Vec2 offset;  // mouse from the robot, which faces up
        bool follows;
    };
    const Case cases[] = {
        {"74 ahead", false, {0, 74}, true},
        {"76 ahead", false, {0, 76}, false},
        {"100 ahead", false, {0, 100}, false},
        {"chasing, 140 ahead", true, {0, 140}, true},
        {"chasing, 160 ahead", true, {0, 160}, false},
        {"chasing, 70 behind", true, {0, -70}, true},
        {"chasing, 100 behind", true, {0, -100}, false},
    };
    for (const Case& c : cases) {
        load(kOpenRoom);
        cats_.clear();
        Cat& robot = addCat(Cat::kRobot, {3, 3});
        robot.turnCone(0);
        robot.putInState(c.chasingBefore ? Cat::State::Chase : Cat::State::Patrol);
        addMouse(robot.getPosition() + c.offset);
        step();
        const ct::Vec2 aim = robot.getPosition() + c.offset + ct::Vec2{0.5f, 0.5f};
        EXPECT_EQ(robot.chaseTargetTile.has_value(), c.follows) << c.what;
        if (c.follows) {
            EXPECT_EQ(*robot.chaseTargetTile,
                      (ct::Vec2{std::floor(aim.x / kTile + 0.5f), std::floor(aim.y / kTile + 0.5f)}))
                << c.what << ": aims at the mouse's cell half a unit on";
            EXPECT_FALSE(robot.pouncing()) << c.what << ": a robot never pounces";
        }
        EXPECT_EQ(played("alarm.wav"), c.follows && !c.chasingBefore ? 1 : 0) << c.what;
        ct::Audio::instance().clearEvents();
    }
}

TEST_F(CatTest, ASightingDuringTheLookAroundIsChasedToTheEnd) {
    // The look-around runs on the sprite; a chase in the direction the cat last walked plays
    // no new animation, and the look would otherwise send the cat back to its route in the
    // middle of the chase.
    load(kCorridor, {{{5, 2}, {12, 2}}});
    Cat& cat = addCat(Cat::kBlack, {3, 2});
    cat.chaseSpeed = 20;
    Mouse& mouse = addMouse(point({1, 1}));
    mouse.hidden = true;
    cat.currentAnimation = 2;  // walking right
    cat.facingAngle = 180;     // the left look faces right, down the corridor
    cat.Rebreath();
    step(seconds(2.1f));
    ASSERT_EQ(cat.state(), Cat::State::LookAround);
    mouse.hidden = false;
    putMouse(point({11, 2}));
    step();
    ASSERT_TRUE(cat.chasing());
    step(seconds(5));
    EXPECT_TRUE(cat.chasing()) << "still after the mouse when the look would have ended";
    EXPECT_NE(cat.state(), Cat::State::LookAround);
}

// ---- pounce, stun, catch --------------------------------------------------------------------------

// A room with a wall line at row 3, two cells above the cat's cell (2, 1).
const std::vector<std::string> kWallAhead = {
    "#######", "#.....#", "#.....#", "#######", "#.....#", "#.....#", "#######",
};

TEST_F(CatTest, APounceThatEndsOnAWallStunsWithTenStarsUntilItsTimeIsUp) {
    load(kWallAhead);
    Cat& cat = addCat(Cat::kBlack, {2, 1});
    cat.turnCone(0);
    const ct::Vec2 start = cat.getPosition();
    Mouse& mouse = addMouse(start + ct::Vec2{0, 70});
    step();
    ASSERT_TRUE(cat.pouncing()) << "the mouse 70 ahead: a pounce";
    EXPECT_TRUE(cat.crouching());
    EXPECT_EQ(*cat.target, (start + ct::Vec2{0, 140}));
    putMouse(point({5, 1}));  // the mouse steps aside; the leap goes on to its point
    const int wait = stepUntil([&] { return !cat.crouching(); }, 60);
    EXPECT_NEAR(wait, seconds(0.2f), 2) << "a little more than 0.2 s of waiting";
    EXPECT_TRUE(cat.shadow->isVisible());

    const int flight = stepUntil([&] { return cat.state() == Cat::State::Stunned; }, 60);
    ASSERT_GT(flight, 0) << "the leap meets the wall";
    EXPECT_EQ(played("fall_bounce_1.mp3"), 1);
    EXPECT_EQ(cat.stunTile, (ct::Vec2{2, 2})) << "the cell before the wall, on the side it came from";
    EXPECT_EQ(cat.getPosition(), point({2, 2}));
    EXPECT_FALSE(cat.sprite->isVisible());
    EXPECT_TRUE(cat.hitSprite->isVisible());
    EXPECT_FALSE(cat.shadow->isVisible());
    EXPECT_EQ(mouse.chaser(), 0u);
    step(3);
    int flying = 0;
    for (const auto& star : cat.starSprites)
        flying += star->numberOfRunningActions() > 0 && star->opacity() > 0;
    EXPECT_EQ(flying, 10) << "the ten stars burst out";

    step(seconds(0.5f));
    EXPECT_TRUE(cat.sprite->isVisible()) << "after the hit, the stunned animation";
    EXPECT_FALSE(cat.hitSprite->isVisible());
    EXPECT_FALSE(cat.underSprite->isVisible());
    EXPECT_EQ(cat.state(), Cat::State::Stunned);
    step(seconds(9.8f));
    EXPECT_EQ(cat.state(), Cat::State::Stunned) << "10 s of stun after the 0.5 s hit";
    step(seconds(0.3f));
    EXPECT_NE(cat.state(), Cat::State::Stunned);
    EXPECT_EQ(cat.state(), Cat::State::LookAround) << "then the look-around";
}

TEST_F(CatTest, ALeapNeverLeavesTheGrid) {
    // An open room with no walls round it: the point beyond the mouse lies past the top row.
    load(kOpenRoom);
    Cat& cat = addCat(Cat::kBlack, {3, 5});
    cat.turnCone(0);
    addMouse(cat.getPosition() + ct::Vec2{20, 70});
    step();
    ASSERT_TRUE(cat.pouncing());
    EXPECT_EQ(*cat.target, (ct::Vec2{cat.getPosition().x + 40, 6 * kTile})) << "held to the last row";
    putMouse(point({0, 0}));
    step(seconds(2));
    EXPECT_LE(cat.getPosition().y, float(6 * kTile));
    EXPECT_EQ(cat.state(), Cat::State::Breath) << "the leap ends on its point";
}

TEST_F(CatTest, WallContactRules) {
    load(kWallAhead);
    Cat& cat = addCat(Cat::kBlack, {2, 1});
    cat.setRoute({});
    addMouse(point({5, 5}));
    struct Case {
        const char* what;
        ct::Vec2 at;
        bool pouncing;
        std::optional<ct::Vec2> stunPosition;
        bool stuns;
    };
    const ct::Vec2 nearWall{128, 184};  // the wall cell's square reaches down to 160
    const Case cases[] = {
        {"pouncing into the wall", nearWall, true, std::nullopt, true},
        {"walking into the wall", nearWall, false, std::nullopt, false},
        {"pouncing, clear of the wall", {128, 120}, true, std::nullopt, false},
        {"pouncing, within 64 of the last stun", nearWall, true, ct::Vec2{128, 130}, false},
        {"pouncing, 64 beyond the last stun", nearWall, true, ct::Vec2{128, 100}, true},
    };
    for (const Case& c : cases) {
        cat.getMainActor()->setPosition(c.at);
        cat.putInState(c.pouncing ? Cat::State::Pounce : Cat::State::Patrol);
        cat.stunPosition = c.stunPosition;
        cat.pounceTile = {2, 1};
        EXPECT_EQ(cat.wallTest(), c.stuns) << c.what;
        EXPECT_EQ(cat.state() == Cat::State::Stunned, c.stuns) << c.what;
    }
    // The contact square: inside either band of the cell, not at its corners.
    struct Touch {
        ct::Vec2 c;
        bool touches;
    };
    for (const Touch t : {Touch{{0, 39}, true}, Touch{{0, 41}, false}, Touch{{39, 0}, true},
                          Touch{{33, 33}, false}, Touch{{32, 39}, true}}) {
        EXPECT_EQ(Cat::intersects(t.c, 8, {0, 0}, 64), t.touches) << t.c.x << "," << t.c.y;
    }
    // Cells near the grid's edge are read only inside it.
    std::vector<ct::Vec2> cells;
    cat.getAllTileInRadius(-500, -500, 8, cells);
    EXPECT_TRUE(cells.empty());
    cat.getAllTileInRadius(1e9f, 1e9f, 8, cells);
    EXPECT_TRUE(cells.empty());
    cat.getAllTileInRadius(2, 2, 8, cells);
    EXPECT_EQ(cells, (std::vector<ct::Vec2>{{0, 0}}));
}

TEST_F(CatTest, TheDogStunsForFifteenSecondsOnTheCatsOwnCell) {
    load(kOpenRoom, {{{1, 1}, {5, 1}}});
    Cat& cat = addCat(Cat::kRobot, {1, 1});
    addMouse(point({6, 6})).hidden = true;
    step(100);
    const ct::Vec2 cell{std::trunc(cat.getPosition().x / kTile), std::trunc(cat.getPosition().y / kTile)};
    cat.stunByDog();
    EXPECT_EQ(cat.getPosition(), cell * float(kTile));
    EXPECT_EQ(cat.state(), Cat::State::Stunned);
    step(seconds(15.4f));
    EXPECT_EQ(cat.state(), Cat::State::Stunned);
    step(seconds(0.2f));
    EXPECT_NE(cat.state(), Cat::State::Stunned);

    // Again, and once more in the middle: each stun runs its whole course from its start.
    cat.stunByDog();
    step(seconds(5));
    EXPECT_EQ(cat.state(), Cat::State::Stunned);
    cat.stunByDog();
    step(3);
    int flying = 0;
    for (const auto& star : cat.starSprites)
        flying += star->numberOfRunningActions() > 0 && star->opacity() > 0;
    EXPECT_EQ(flying, 10) << "a new burst of stars";
    EXPECT_TRUE(cat.underSprite->isVisible());
    EXPECT_GT(cat.underSprite->opacity(), 0) << "the ring shows again";
    step(seconds(15.3f));
    EXPECT_EQ(cat.state(), Cat::State::Stunned) << "15.5 s from the second stun, not the first";
    step(seconds(0.2f));
    EXPECT_NE(cat.state(), Cat::State::Stunned);
    EXPECT_EQ(cat.state(), Cat::State::LookAround);
}

TEST_F(CatTest, APouncingCatFallsIntoAHoleOnceWithinSixtyFourUnits) {
    load(kOpenRoom);
    Cat& cat = addCat(Cat::kBlack, {3, 3});
    addMouse(point({6, 6})).hidden = true;
    EXPECT_FALSE(cat.fallIntoHole()) << "walking over a hole is safe";
    cat.putInState(Cat::State::Pounce);
    EXPECT_TRUE(cat.fallIntoHole());
    EXPECT_EQ(cat.state(), Cat::State::Stunned);
    cat.putInState(Cat::State::Pounce);
    EXPECT_FALSE(cat.fallIntoHole()) << "not again at the same spot";
}

TEST_F(CatTest, ACatchCallsTheMouseCaughtOnceUnlessItIsHiddenImmortalOrInATube) {
    struct Case {
        const char* what;
        void (*set)(Mouse& mouse);
        bool caught;
    };
    const Case cases[] = {
        {"plain", [](Mouse&) {}, true},
        {"hidden", [](Mouse& m) { m.hidden = true; }, false},
        {"immortal", [](Mouse& m) { m.immortal = true; }, false},
        {"in a tube", [](Mouse& m) { m.inTube = m.inBlueTube = true; }, false},
    };
    for (const Case& c : cases) {
        load(kCorridor, {{{1, 2}, {12, 2}}});
        cats_.clear();
        Cat& cat = addCat(Cat::kBlack, {2, 2});
        // Beside the cat, which walks toward it before its cone has ever turned: no sighting,
        // no pounce, just the contact.
        Mouse& mouse = addMouse(cat.getPosition() + ct::Vec2{-12, 0});
        c.set(mouse);
        step(seconds(1));
        EXPECT_EQ(mouse.isCaught, c.caught) << c.what;
        EXPECT_EQ(cat.state() == Cat::State::Caught, c.caught) << c.what;
        EXPECT_EQ(played("fight.wav"), c.caught ? 1 : 0) << c.what;
        if (c.caught) {
            EXPECT_FALSE(mouse.getMainActor()->isVisible());
            step(seconds(6));
            EXPECT_EQ(played("fight.wav"), 1) << "one catch";
            EXPECT_EQ(cat.currentAnimation, 12) << "the catcher stands facing down after 4 s";
            EXPECT_TRUE(mouse.dying);
        }
        ct::Audio::instance().clearEvents();
    }
}

// ---- the whole sequence ---------------------------------------------------------------------------

TEST_F(CatTest, SpotChasePounceCatchDeathAndRestart) {
    load(kCorridor, {{{1, 2}, {12, 2}}});
    Cat& cat = addCat(Cat::kHero, {1, 2});
    Mouse& mouse = addMouse(point({9, 2}));
    const ct::Vec2 mouseAt = mouse.getPosition();

    const int spotted = stepUntil([&] { return cat.chasing(); }, 60);
    ASSERT_GT(spotted, 0);
    EXPECT_EQ(played("alarm.wav"), 1);
    EXPECT_GT(cat.searchCount, 0u);
    const int pounced = stepUntil([&] { return cat.pouncing(); }, seconds(5));
    ASSERT_GT(pounced, 0) << "the chase closes in";
    EXPECT_LT(cat.getPosition().distance(mouseAt), 75.0f);
    EXPECT_EQ(cat.state(), Cat::State::Pounce);
    const int caughtAfter = stepUntil([&] { return mouse.isCaught; }, seconds(2));
    ASSERT_GT(caughtAfter, 0) << "the leap lands on the mouse";
    EXPECT_EQ(cat.state(), Cat::State::Caught);
    EXPECT_EQ(played("fight.wav"), 1);
    EXPECT_FALSE(cat.shadow->isVisible());

    const int death = stepUntil([&] { return mouse.dying; }, seconds(5));
    EXPECT_NEAR(death, seconds(4), 2) << "4 s after the catch the mouse dies";
    EXPECT_EQ(cat.currentAnimation, 12);
    const int out = stepUntil([&] { return mouse.outOfPlay; }, seconds(6));
    EXPECT_NEAR(out, seconds(4.5f), 2) << "and floats up for 4.5 s";

    // The level restarts: the cat is back on its start cell, patrolling with a fresh cone.
    mouse.refresh();
    putMouse(point({9, 3}));
    mouse.hidden = true;
    cat.restart({1, 2});
    EXPECT_EQ(cat.getPosition(), point({1, 2}));
    EXPECT_EQ(cat.state(), Cat::State::Patrol);
    EXPECT_TRUE(cat.patrols);
    EXPECT_EQ(cat.cone->leftEdge, ct::Vec2{});
    EXPECT_EQ(cat.getMainActor()->numberOfRunningActions(), 0);
    step(seconds(2));
    EXPECT_GT(cat.getPosition().x, point({1, 2}).x) << "patrolling again";
}

TEST_F(CatTest, ARestartCancelsAStunStillRunning) {
    load(kOpenRoom, {{{1, 1}, {5, 1}}});
    Cat& cat = addCat(Cat::kBlack, {1, 1});
    addMouse(point({6, 6})).hidden = true;
    step(30);
    cat.stunByDog();
    step(seconds(1));
    cat.restart({1, 1});
    step(seconds(16));
    EXPECT_NE(cat.state(), Cat::State::LookAround) << "the old stun's look-around does not come";
    EXPECT_FALSE(cat.hitSprite->isVisible());
    EXPECT_TRUE(cat.sprite->isVisible());
    EXPECT_EQ(cat.state(), Cat::State::Patrol);
}

// ---- routes that go nowhere -----------------------------------------------------------------------

TEST_F(CatTest, RoutesThatGoNowhereLeaveTheCatStandingOrWalkingSafely) {
    // No waypoints at all: the cat stands, and its look-around ends standing too.
    load(kOpenRoom);
    Cat& still = addCat(Cat::kBlack, {3, 3});
    addMouse(point({6, 6})).hidden = true;
    EXPECT_FALSE(still.target);
    EXPECT_EQ(still.currentWaypoint, nullptr);
    still.Rebreath();
    step(seconds(8));
    EXPECT_EQ(still.getPosition(), point({3, 3}));
    EXPECT_EQ(still.state(), Cat::State::Patrol);

    // An isolated waypoint: reached, the cat stays on it.
    load(kOpenRoom, {{{5, 5}}});
    cats_.clear();
    Cat& lonely = addCat(Cat::kBlack, {3, 3});
    addMouse(point({0, 6})).hidden = true;
    step(seconds(10));
    EXPECT_EQ(lonely.getPosition(), point({5, 5}));
    EXPECT_EQ(lonely.currentWaypoint, map_->waypoints[0]);

    // The cat shut in a box with the route outside: it walks straight to the nearest point.
    load({".......", ".###...", ".#.#...", ".###...", "......."}, {{{5, 0}, {5, 4}}, {{0, 4}}});
    cats_.clear();
    Cat& boxed = addCat(Cat::kBlack, {2, 2});
    addMouse(point({6, 4})).hidden = true;
    EXPECT_TRUE(boxed.path.empty());
    ASSERT_TRUE(boxed.target);
    boxed.Rebreath();
    step(seconds(7));  // breath and looks, then ComeBackToRoute without a path
    ASSERT_TRUE(boxed.nextTile);
    ASSERT_NE(boxed.currentWaypoint, nullptr);
    EXPECT_EQ(boxed.currentWaypoint->position, *boxed.nextTile * float(kTile))
        << "it patrols on from the point it walks to";
}

TEST_F(CatTest, AChaseWithoutAPathEndsInBreathNotInACrash) {
    // The cat heads for a point inside a closed box (as a straight patrol line through a wall
    // may): the chase search from there finds nothing, and the chase ends at that point.
    load({"#########", "#.......#", "#.###...#", "#.#.#...#", "#.###...#", "#.......#", "#########"});
    Cat& cat = addCat(Cat::kBlack, {6, 3});
    cat.setRoute({});
    cat.turnCone(0);
    Mouse& mouse = addMouse(point({6, 5}));  // in plain view above, out of pouncing reach
    cat.putInState(Cat::State::Chase);
    mouse.chase->cat = cat.id();
    cat.target = point({3, 3});  // inside the box
    cat.walking = true;
    step();
    EXPECT_TRUE(cat.path.empty());
    const int ended = stepUntil([&] { return cat.state() == Cat::State::Breath; }, seconds(10));
    EXPECT_GT(ended, 0);
    EXPECT_FALSE(cat.chasing());
    EXPECT_EQ(mouse.chaser(), 0u);
}

// ---- many random rooms ----------------------------------------------------------------------------

TEST_F(CatTest, RandomRoomsKeepEveryCatOnTheFloorAndItsStateWhole) {
    // Rooms with scattered furniture, a few waypoint chains (some cut off by furniture, some
    // points isolated), cats of every kind and a mouse that jumps about, hides and comes back:
    // nothing may leave the grid or leave the flags at odds with each other.
    std::mt19937 random(2024);
    int chaseFrames = 0, pounceFrames = 0, catches = 0;
    for (int room = 0; room < 12; ++room) {
        const int w = 6 + int(random() % 10), h = 5 + int(random() % 8);
        std::vector<std::string> rows(std::size_t(h), std::string(std::size_t(w), '.'));
        for (int i = 0; i < w * h / 5; ++i) rows[random() % std::size_t(h)][random() % std::size_t(w)] = '#';
        std::vector<std::vector<Cell>> chains;
        for (int c = 0, n = int(random() % 4); c < n; ++c) {
            std::vector<Cell> chain;
            for (int k = 0, len = 1 + int(random() % 4); k < len; ++k)
                chain.push_back({int(random() % unsigned(w)), int(random() % unsigned(h))});
            chains.push_back(chain);
        }
        load(rows, chains);
        cats_.clear();
        for (int kind : {Cat::kHero, Cat::kBlack, Cat::kRobot, Cat::kBlack}) {
            addCat(kind, {int(random() % unsigned(w)), int(random() % unsigned(h))});
        }
        Mouse& mouse = addMouse(point({0, 0}));
        const float right = float((w - 1) * kTile), top = float((h - 1) * kTile);
        for (int frame = 0; frame < 1500; ++frame) {
            if (frame % 35 == 0) putMouse(point({int(random() % unsigned(w)), int(random() % unsigned(h))}));
            if (frame % 400 == 390) mouse.hidden = !mouse.hidden;
            if (mouse.outOfPlay) {
                ++catches;
                mouse.refresh();
                for (auto& cat : cats_) cat->restart(cat->getPositionTile());
            }
            if (frame == 700) {
                for (auto& cat : cats_) cat->stunByDog();
            }
            step();
            for (const auto& cat : cats_) {
                const ct::Vec2 p = cat->getPosition();
                ASSERT_TRUE(p.x >= -1 && p.x <= right + 1 && p.y >= -1 && p.y <= top + 1)
                    << "room " << room << " frame " << frame << " at " << p.x << "," << p.y;
                chaseFrames += cat->chasing();
                pounceFrames += cat->pouncing();
            }
            if (mouse.chaser() != 0) {
                const auto held = std::find_if(cats_.begin(), cats_.end(),
                                               [&](const auto& cat) { return cat->id() == mouse.chaser(); });
                ASSERT_NE(held, cats_.end()) << "room " << room << ": the mouse is claimed by no cat";
                const Cat* chaser = held->get();
                ASSERT_TRUE(chaser->chasing() || chaser->state() == Cat::State::Caught || mouse.isCaught)
                    << "room " << room << " frame " << frame
                    << ": the mouse is claimed by a cat that lost it";
            }
        }
    }
}

}  // namespace
