// Drawing onto an item reaches it, in every shipped level: from the mouse's start, a stroke
// drawn as a finger draws it (through the middle of the tiles of a way, a touch position about
// every 10 units, one a frame) onto each item on screen at the start, along a way that passes
// no other item, ends with the item's event: the cheese eaten, the hiding place entered, the
// tube ridden. A run in which a cat gives chase before that is left out: it shows the cat, not
// the stroke. One test per world, so that ctest can spread the worlds over the cores.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Classes/level/GameConstants.h"
#include "Classes/level/ObjectKinds.h"
#include "Classes/play/RunLog.h"
#include "support/LevelRun.h"
#include "support/Strokes.h"

namespace ct::test {
namespace {

const std::filesystem::path kLevels = std::filesystem::path(CRUMBTRAIL_SOURCE_DIR) / "levels";

std::vector<int> levelsOf(int world) {
    std::vector<int> found;
    for (int level = game::kFirstLevel; level <= game::kLastLevel; ++level) {
        const auto map = kLevels / ("world" + std::to_string(world)) /
                         ("lev" + std::to_string(world) + "-" + std::to_string(level) + ".tmx");
        if (std::filesystem::exists(map)) found.push_back(level);
    }
    return found;
}

// The event that shows the mouse got an item of this kind; null for kinds a stroke is not
// drawn onto at the start (the door is closed, traps are not goals).
const char* eventOf(int kind) {
    if (kind == game::kCheese) return "cheese";
    if (kind == game::kBigCheese) return "bigCheese";
    if (game::isPickupKind(kind)) return "pickup";
    if (kind == game::kVase || kind == game::kPlant) return "hide";
    if (game::isTubeKind(kind)) return "tubeIn";
    return nullptr;
}

// Plays the level until it takes a stroke: the first hint closed, the door show and the start
// spotlight's coming up over.
bool settle(LevelRun& run, int world) {
    // A level that opens with a hint (every tutorial level, the first visit of a few others).
    const GameScene* opening = run.game();
    if (opening && opening->tutorialShown() && !run.script("0 tap button hint\n")) return false;
    return run.runUntil(
        [&] {
            const GameScene* g = run.game();
            return g && !g->frozen() && !g->paused() && !g->tutorialShown() && !g->spotlightPending();
        },
        600);
}

// The way from `from` to `goal` over open tiles, four-connected, that holds no item but the
// goal's; empty when there is none.
std::vector<TiledMap::Cell> wayTo(const GameScene& g, TiledMap::Cell from, TiledMap::Cell goal) {
    const TiledMap& map = g.map();
    const auto index = [&](TiledMap::Cell c) {
        return std::size_t(c.column) * std::size_t(map.height) + c.row;
    };
    std::vector<char> taken(std::size_t(map.width) * std::size_t(map.height), 0);
    for (const Items* item : g.items()) {
        const TiledMap::Cell c = map.cellOf(item->position);
        if (map.contains(c) && !(c == goal)) taken[index(c)] = 1;
    }
    std::vector<int> previous(taken.size(), -1);
    std::deque<TiledMap::Cell> open{from};
    previous[index(from)] = int(index(from));
    while (!open.empty()) {
        const TiledMap::Cell c = open.front();
        open.pop_front();
        if (c == goal) break;
        for (const TiledMap::Cell step : {TiledMap::Cell{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            const TiledMap::Cell n{c.column + step.column, c.row + step.row};
            if (map.blocked(n) || taken[index(n)] || previous[index(n)] >= 0) continue;
            previous[index(n)] = int(index(c));
            open.push_back(n);
        }
    }
    if (previous[index(goal)] < 0) return {};
    std::vector<TiledMap::Cell> way;
    for (int i = int(index(goal)); i != int(index(from)); i = previous[std::size_t(i)]) {
        way.insert(way.begin(), {i / map.height, i % map.height});
    }
    return way;
}

bool catGivesChase(const GameScene& g) {
    for (const auto& cat : g.cats())
        if (cat->chasing() || cat->pouncing()) return true;
    for (const auto& cat : g.secondCats())
        if (cat->chasing() || cat->pouncing()) return true;
    return g.heroCat() && (g.heroCat()->chasing() || g.heroCat()->pouncing());
}

enum class Outcome { Reached, Missed, CatCame };

// One stroke from the start of the level onto item number `which` of its items.
Outcome drawOnto(int world, int level, std::size_t which, std::string& what) {
    LevelRun run(CRUMBTRAIL_ASSET_DIR);
    if (!run.start(world, level) || !settle(run, world)) {
        what = "does not start";
        return Outcome::Missed;
    }
    GameScene& g = *run.game();
    const Items& item = *g.items()[which];
    const TiledMap::Cell from = g.map().cellOf(g.mouse()->getPosition());
    const TiledMap::Cell goal = g.map().cellOf(item.position);
    std::vector<Vec2> points{g.mouse()->getPosition()};
    for (const TiledMap::Cell c : wayTo(g, from, goal)) points.push_back(g.map().centreOf(c));
    std::uint64_t frame = run.frame();
    if (!run.script(stroke(frame, points, 10))) {
        what = run.error;
        return Outcome::Missed;
    }
    const std::string event = eventOf(item.kind);
    int standing = 0;
    Vec2 before = g.mouse()->getPosition();
    bool cat = false;
    run.runUntil(
        [&] {
            if (run.count(event) > 0) return true;
            if (g.deaths() > 0 || catGivesChase(g)) return cat = true;
            const Vec2 now = g.mouse()->getPosition();
            standing = now.distance(before) < 0.01f ? standing + 1 : 0;
            before = now;
            return run.frame() > frame && standing > 60;
        },
        60 * 60);
    if (run.count(event) > 0) return Outcome::Reached;
    if (cat) return Outcome::CatCame;
    const Vec2 at = g.mouse()->getPosition();
    what = "the mouse stopped at (" + std::to_string(int(at.x)) + ", " + std::to_string(int(at.y)) + ")";
    return Outcome::Missed;
}

class NaturalStrokes : public ::testing::TestWithParam<int> {};

TEST_P(NaturalStrokes, AStrokeDrawnOntoAnItemOnScreenReachesIt) {
    const int world = GetParam();
    int reached = 0, catCame = 0, tried = 0;
    std::string missed;
    for (int level : levelsOf(world)) {
        // The items on screen at the start with a way to them that passes no other item.
        std::vector<std::size_t> goals;
        {
            LevelRun run(CRUMBTRAIL_ASSET_DIR);
            ASSERT_TRUE(run.start(world, level) && settle(run, world)) << world << "-" << level;
            const GameScene& g = *run.game();
            const Size screen = Director::instance().winSize();
            const TiledMap::Cell from = g.map().cellOf(g.mouse()->getPosition());
            for (std::size_t i = 0; i < g.items().size(); ++i) {
                const Items& item = *g.items()[i];
                Vec2 on;
                if (!eventOf(item.kind) || !g.roomToScreen(item.position, on)) continue;
                if (on.x < 0 || on.y < 0 || on.x > screen.width || on.y > screen.height) continue;
                if (!wayTo(g, from, g.map().cellOf(item.position)).empty()) goals.push_back(i);
            }
        }
        for (const std::size_t i : goals) {
            ++tried;
            std::string what;
            switch (drawOnto(world, level, i, what)) {
                case Outcome::Reached:
                    ++reached;
                    break;
                case Outcome::CatCame:
                    ++catCame;
                    break;
                case Outcome::Missed:
                    missed += " " + std::to_string(world) + "-" + std::to_string(level) + " item " +
                              std::to_string(i) + " (" + what + ");";
            }
        }
    }
    std::printf("world %d: %d of %d items reached by a stroke drawn onto them; %d runs met a cat\n", world,
                reached, tried - catCame, catCame);
    EXPECT_TRUE(missed.empty()) << "strokes drawn onto an item that did not reach it:" << missed;
}

INSTANTIATE_TEST_SUITE_P(Worlds, NaturalStrokes, ::testing::Range(game::kFirstWorld, game::kLastWorld + 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "World" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace ct::test
