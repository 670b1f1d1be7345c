#include "Classes/play/LevelSolver.h"

#include "Classes/play/HeadlessLevel.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <queue>
#include <regex>
#include <sstream>
#include <vector>

#include "Classes/level/AstarNode.h"
#include "Classes/level/GameConstants.h"
#include "Classes/level/TiledMap.h"
#include "Classes/level/Utils.h"
#include "Classes/play/FairnessCheck.h"
#include "Classes/play/GameScene.h"
#include "Classes/play/ReplayPlayer.h"
#include "Classes/play/ReplayScript.h"
#include "Classes/play/RunLog.h"
#include "Classes/play/SolverStroke.h"
#include "Classes/play/Tutorial.h"
#include "Classes/progress/Progress.h"
#include "engine/app/Director.h"
#include "engine/core/Clock.h"
#include "engine/core/Frame.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/files/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"

namespace {

// Column and row in the map's grid. Floor stores cells column by column, so c and r must not be
// swapped when indexing.
struct Cell {
    int c = 0, r = 0;
    bool operator==(const Cell&) const = default;
};

// One level run, driven frame by frame; replay lines can be added while it runs.
class Run {
  public:
    Run(int world, int level) : level_(world, level) {}
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    GameScene* game() const { return level_.game(); }
    std::uint64_t frame() const { return level_.frame(); }
    bool ended() const { return level_.ended(); }

    // Replay lines from the current frame on; false on a line the parser refuses.
    bool add(const std::string& lines) {
        std::string error;
        auto parsed = ReplayScript::parse(lines, "solver", error);
        if (!parsed) {
            std::fprintf(stderr, "crumbtrail: solver line refused: %s\n", error.c_str());
            return false;
        }
        level_.add(std::move(parsed->events));
        text_ += lines;
        return true;
    }
    const std::string& text() const { return text_; }

    void step() {
        if (level_.ended()) return;
        level_.step();
        if (!level_.ended()) watch();
    }

    // The closest any cat (asleep, stunned or crouching too) came to the visible mouse since
    // the last reset; -1: none came into view.
    float closest() const { return closest_; }
    // Cats that started chasing the mouse since the last reset.
    int sightings() const { return sightings_; }
    void resetClosest() {
        closest_ = -1;
        sightings_ = 0;
    }

  private:
    void watch() {
        GameScene* game = level_.game();
        if (!game) return;
        const bool chasing = anyChasing(*game);
        if (chasing && !wasChasing_) ++sightings_;
        wasChasing_ = chasing;
        if (!game->mouse() || game->mouse()->hidden || game->mouse()->inTube) return;
        const ct::Vec2 m = game->mouse()->getPosition();
        auto look = [&](const Cat& cat) {
            const float d = cat.getPosition().distance(m);
            if (closest_ < 0 || d < closest_) closest_ = d;
        };
        for (auto& cat : game->cats()) look(*cat);
        for (auto& cat : game->secondCats()) look(*cat);
        if (game->heroCat()) look(*game->heroCat());
    }

    static bool anyChasing(GameScene& game) {
        for (auto& cat : game.cats())
            if (cat->chasing()) return true;
        for (auto& cat : game.secondCats())
            if (cat->chasing()) return true;
        return false;
    }

    HeadlessLevel level_;
    std::string text_;
    float closest_ = -1;
    int sightings_ = 0;
    bool wasChasing_ = false;
};

// CRUMBTRAIL_SOLVER_TRACE=1 prints why each leg was taken back.
bool tracing() {
    // Read once per process. The variable's presence is what counts, so setting it to 0 also turns
    // tracing on.
    static const bool on = std::getenv("CRUMBTRAIL_SOLVER_TRACE") != nullptr;
    return on;
}

// Coordinates go into the script with two decimals, so 96.126 becomes 96.13. The search plays this
// same rounded text, so rounding cannot make the final replay differ.
std::string number(float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", double(v));
    return buffer;
}

// What the search knows of a level's floor: walls, hazards and the items by cell.
struct Floor {
    int width = 0, height = 0, tile = 64;
    // The search treats 1 as a wall and charges double for 3; other values cost the normal amount.
    std::vector<int> kind;  // cell kind
    // 0 is free, 1 is not entered by findPath, and 2 is entered at six times the cost.
    std::vector<char> hazard;
    // Borrowed from the scene, so a Floor must not be used after its run has been destroyed.
    std::vector<Items*> item;  // the item on the cell (the last made), or null
    const TiledMap* map = nullptr;

    int at(Cell p) const { return p.c * height + p.r; }
    bool inside(Cell p) const { return p.c >= 0 && p.r >= 0 && p.c < width && p.r < height; }
    bool blocked(Cell p) const { return map->blocked(p.c, p.r); }
    Items* itemAt(Cell p) const { return inside(p) ? item[std::size_t(at(p))] : nullptr; }
    ct::Vec2 centre(Cell p) const { return {float(p.c * tile), float(p.r * tile)}; }
    Cell cellOf(ct::Vec2 v) const {
        const TiledMap::Cell c = map->cellOf(v);
        return {c.column, c.row};
    }

    explicit Floor(const GameScene& game) {
        map = &game.map();
        width = map->width;
        height = map->height;
        tile = map->tileSize;
        kind.assign(std::size_t(width * height), 1);
        hazard.assign(kind.size(), 0);
        item.assign(kind.size(), nullptr);
        for (int c = 0; c < width; ++c) {
            for (int r = 0; r < height; ++r) {
                if (std::size_t(c) < map->grid.size() && std::size_t(r) < map->grid[std::size_t(c)].size() &&
                    map->grid[std::size_t(c)][std::size_t(r)]) {
                    kind[std::size_t(at({c, r}))] = map->grid[std::size_t(c)][std::size_t(r)]->kind;
                }
            }
        }
        for (Items* it : game.items()) {
            const Cell p = cellOf(it->position);
            if (!inside(p)) continue;
            switch (it->kind) {
                case Items::kSnapTrap:
                case Items::kHole:
                case Items::kOil:
                    hazard[std::size_t(at(p))] = 1;
                    break;
                case Items::kSpikesRising:
                case Items::kSpikesSinking:
                    // Safe while down: crossed when the timing (the leg's wait) is right.
                    hazard[std::size_t(at(p))] = 2;
                    break;
                default:
                    break;
            }
            if (!game::isArrowKind(it->kind) && it->kind != Items::kOil) item[std::size_t(at(p))] = it;
        }
    }

    // Where a ride ends when the mouse leaves by tube `t` (as the tube lets it out).
    std::optional<Cell> tubeExit(const Items& t) const {
        // A tube with walls on both sides lets out three cells along its open direction. With
        // walls at (4, 5) and (6, 5) and (5, 4) open, the tube at (5, 5) gives (5, 2). The
        // left-right pair is tested first, and without a walled pair there is no exit. The cell
        // returned may itself be a wall, which findPath checks.
        const Cell p = cellOf(t.position);
        auto shut = [&](int c, int r) { return blocked({c, r}); };
        if (shut(p.c - 1, p.r) && shut(p.c + 1, p.r))
            return Cell{p.c, shut(p.c, p.r - 1) ? p.r + 3 : p.r - 3};
        if (shut(p.c, p.r - 1) && shut(p.c, p.r + 1))
            return Cell{shut(p.c - 1, p.r) ? p.c + 3 : p.c - 3, p.r};
        return std::nullopt;
    }
};

// One step of a path: walk onto `cell`; `ride` names the tube tapped to leave by when the
// cell is a tube entered on the way.
struct Step {
    Cell cell;
    // Set on the step after the tube, whose cell is where the ride lets the mouse out. The tube's
    // own step keeps null, and play() looks one step ahead for it.
    Items* ride = nullptr;
};

// Shortest way from `from` to `goal` over open, safe cells, through tubes. Items the mouse
// would stop at (hiding places, tubes, the door) are stepped on only as the goal or, for a
// tube, as a ride.
std::vector<Step> findPath(const Floor& floor, const GameScene& game, Cell from, Cell goal,
                           bool diagonal = false) {
    const int n = floor.width * floor.height;
    std::vector<int> cost(std::size_t(n), std::numeric_limits<int>::max());
    std::vector<int> previous(std::size_t(n), -1);
    std::vector<Items*> rideOf(std::size_t(n), nullptr);
    using Entry = std::pair<int, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    if (!floor.inside(from) || !floor.inside(goal)) return {};
    cost[std::size_t(floor.at(from))] = 0;
    open.push({0, floor.at(from)});
    auto cellOfIndex = [&](int i) { return Cell{i / floor.height, i % floor.height}; };
    while (!open.empty()) {
        const int d = open.top().first, i = open.top().second;  // named: the lambda below uses them
        open.pop();
        if (d > cost[std::size_t(i)]) continue;
        const Cell p = cellOfIndex(i);
        if (p == goal) break;
        auto relax = [&](Cell q, int step, Items* ride) {
            const int j = floor.at(q);
            if (d + step < cost[std::size_t(j)]) {
                cost[std::size_t(j)] = d + step;
                previous[std::size_t(j)] = i;
                rideOf[std::size_t(j)] = ride;
                open.push({d + step, j});
            }
        };
        Items* here = floor.itemAt(p);
        if (here && game::isTubeKind(here->kind) && !(p == from)) {
            // Entered on the way: the ride goes on from the other tubes of its colour.
            for (Items* other : game.items()) {
                if (other == here || other->kind != here->kind) continue;
                const auto out = floor.tubeExit(*other);
                if (!out || floor.blocked(*out) || floor.hazard[std::size_t(floor.at(*out))] == 1) continue;
                relax(*out, 40, other);
            }
            continue;
        }
        static constexpr int kDirs[8][2] = {{1, 0}, {-1, 0}, {0, 1},  {0, -1},
                                            {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
        for (int dir8 = 0; dir8 < (diagonal ? 8 : 4); ++dir8) {
            const int* dir = kDirs[dir8];
            const Cell q{p.c + dir[0], p.r + dir[1]};
            if (!floor.inside(q)) continue;
            // A diagonal step passes between two cells: neither may be a wall.
            if (dir8 >= 4 && (floor.blocked({p.c + dir[0], p.r}) || floor.blocked({p.c, p.r + dir[1]})))
                continue;
            const bool isGoal = q == goal;
            if (floor.blocked(q) && !isGoal) continue;
            const char danger = floor.hazard[std::size_t(floor.at(q))];
            if (danger == 1) continue;
            Items* thing = floor.itemAt(q);
            if (thing && !isGoal && thing->kind == Items::kDoor) continue;
            // A hiding place on the way ends the stroke there; the next one leaves it.
            const bool hide = thing && (thing->kind == Items::kVase || thing->kind == Items::kPlant);
            const int length = (dir8 >= 4 ? 14 : 10) + (hide && !isGoal ? 50 : 0);
            const int step = danger == 2                                 ? 6 * length
                             : floor.kind[std::size_t(floor.at(q))] == 3 ? 2 * length
                                                                         : length;
            relax(q, step, nullptr);
        }
    }
    if (cost[std::size_t(floor.at(goal))] == std::numeric_limits<int>::max()) return {};
    std::vector<Step> steps;
    for (int i = floor.at(goal); i != floor.at(from); i = previous[std::size_t(i)]) {
        steps.push_back({cellOfIndex(i), nullptr});
        if (rideOf[std::size_t(i)]) {
            // The exit cell is reached by the ride from the tube cell before it.
            steps.back().ride = rideOf[std::size_t(i)];
        }
        if (previous[std::size_t(i)] < 0) return {};
    }
    std::reverse(steps.begin(), steps.end());
    return steps;
}

bool anyCatChasing(GameScene& game) {
    bool chased = false;
    for (auto& cat : game.cats()) chased = chased || cat->chasing() || cat->pouncing();
    for (auto& cat : game.secondCats()) chased = chased || cat->chasing() || cat->pouncing();
    return chased;
}

float closestCatNow(GameScene& game) {
    float best = -1;
    const Mouse& m = *game.mouse();
    if (m.hidden || m.inTube) return best;
    auto look = [&](const Cat& cat) {
        const float d = Actor::getDistance(cat.getPosition(), m.getPosition());
        if (best < 0 || d < best) best = d;
    };
    for (auto& cat : game.cats()) look(*cat);
    for (auto& cat : game.secondCats()) look(*cat);
    return best;
}

// What one leg of the run aims at.
struct Leg {
    enum class Kind { Walk, Eat, Hide, Tube, Door };
    Kind kind = Kind::Walk;
    Cell goal;
    std::vector<Cell> via;         // Eat: cheeses eaten on the way to `goal`, in order, one stroke
    int waitBefore = 0;            // frames standing still before the stroke
    int hold = 0;                  // frames standing (or hiding) after arriving
    std::optional<Cell> tubeExit;  // Tube: the cell the ride must let the mouse out at
};

// After Failed the run is spent, as the mouse has moved or died; another attempt needs a replayed
// one. Won can come from a leg of another kind too, if the level ends on the way.
enum class LegEnd { Done, Failed, Won };

// Frames a person takes to see the mouse hide before drawing on: a stroke drawn as it
// arrives, when it arrives a little later, would start before it hides, and the hiding
// place would take what was drawn.
constexpr int kSeenHiding = 30;

// The most tiles one stroke crosses: about six route points a tile, and the mouse queues 300.
constexpr std::size_t kStrokeCells = 40;

class Player {
  public:
    // `diagonal`: ways may step diagonally between two open cells, as a finger cuts across.
    Player(Run& run, bool tutorial, bool diagonal = true)
        : run_(run), tutorial_(tutorial), diagonal_(diagonal) {}

    bool failedNow() {
        GameScene& g = *run_.game();
        if (g.deaths() > 0 || g.mouse()->dying || g.mouse()->isCaught) return true;
        // A stroke that passes close by the open door ends there: a win without every cheese.
        if (g.levelWon() && g.mouse()->crumbCount < int(g.map().cheeses.size())) return true;
        return g.gui()->secondsLeft < 2 && g.gui()->secondsElapsed > 5;
    }

    // One frame, closing the second tutorial hint when it is up.
    void frame() {
        GameScene& g = *run_.game();
        if (tutorial_ && g.tutorial().menu2() && g.tutorial().menu2()->isEnabled() &&
            g.tutorial().balloon2() && g.tutorial().balloon2()->isVisible() && !hintTapped_) {
            run_.add(std::to_string(run_.frame()) + " tap button hint2\n");
            hintTapped_ = true;
        }
        run_.step();
    }

    // Frames until the level takes input and moves (door show and hints over).
    bool settle(int limit = 600) {
        for (int i = 0; i < limit; ++i) {
            GameScene& g = *run_.game();
            // A touch before the start spotlight is up would be lost when it comes up.
            if (!g.frozen() && !g.paused() && !g.gui()->paused && !g.tutorialShown() && !g.spotlightPending())
                return true;
            frame();
            if (failedNow()) return false;
        }
        return false;
    }

    bool wait(int frames) {
        for (int i = 0; i < frames; ++i) {
            frame();
            if (failedNow()) return false;
            if (run_.game()->levelWon()) return true;
        }
        return true;
    }

    LegEnd fail(int where) {
        if (tracing()) {
            GameScene& g = *run_.game();
            std::fprintf(stderr, "  leg failed (%d) at frame %llu: mouse (%.0f, %.0f) deaths %d chased %d\n",
                         where, static_cast<unsigned long long>(run_.frame()),
                         double(g.mouse()->getPosition().x), double(g.mouse()->getPosition().y), g.deaths(),
                         int(anyCatChasing(g)));
        }
        return LegEnd::Failed;
    }

    LegEnd play(const Floor& floor, const Leg& leg) {
        GameScene& g = *run_.game();
        if (!settle()) return fail(1);
        if (!wait(leg.waitBefore)) return fail(2);
        if (!settle()) return fail(3);
        const Cell from = floor.cellOf(g.mouse()->getPosition());
        auto wayTo = [&](Cell a, Cell b) {
            std::vector<Step> p = findPath(floor, g, a, b, diagonal_);
            // Past a trap in a corridor only a diagonal step goes.
            if (p.empty()) p = findPath(floor, g, a, b, true);
            return p;
        };
        std::vector<Step> path;
        Cell at = from;
        for (const Cell& stop : leg.via) {
            const std::vector<Step> part = wayTo(at, stop);
            if (part.empty()) return fail(4);
            path.insert(path.end(), part.begin(), part.end());
            at = stop;
        }
        {
            const std::vector<Step> part = wayTo(at, leg.goal);
            path.insert(path.end(), part.begin(), part.end());
        }
        int replans = 0;
        if (path.empty() && !(from == leg.goal)) {
            if (tracing())
                std::fprintf(stderr, "  no way from (%d, %d) to (%d, %d)\n", from.c, from.r, leg.goal.c,
                             leg.goal.r);
            return fail(4);
        }
        // Walk the path stroke by stroke: a stroke ends where a tube is entered.
        std::size_t i = 0;
        while (i < path.size()) {
            if (!settle()) return fail(5);
            std::size_t end = i;
            auto hidesAt = [&](std::size_t k) {
                const Items* thing = floor.itemAt(path[k].cell);
                return thing && (thing->kind == Items::kVase || thing->kind == Items::kPlant);
            };
            // A stroke is kept short enough for the mouse's route queue to hold all of it.
            while (end + 1 < path.size() && !path[end + 1].ride && !hidesAt(end) &&
                   end - i + 1 < kStrokeCells)
                ++end;
            // path[i..end] walked; path[end + 1] (if any) is reached by riding from path[end].
            std::vector<ct::Vec2> way{g.mouse()->getPosition()};
            for (std::size_t k = i; k <= end; ++k) way.push_back(floor.centre(path[k].cell));
            std::uint64_t f = run_.frame();
            const std::string stroke = solverstroke::draw(f, way);
            if (tracing())
                std::fprintf(stderr, "  stroke to (%d, %d):\n%s", leg.goal.c, leg.goal.r, stroke.c_str());
            if (!run_.add(stroke)) return fail(6);
            const Cell stop = path[end].cell;
            Items* stopItem = floor.itemAt(stop);
            const bool intoTube = stopItem && game::isTubeKind(stopItem->kind) && end + 1 < path.size();
            const int budget = int(end - i + 1) * 80 + 240;
            bool arrived = false;
            ct::Vec2 before = g.mouse()->getPosition();
            int standing = 0;
            for (int k = 0; k < budget; ++k) {
                frame();
                if (failedNow()) return fail(7);
                if (g.levelWon()) return LegEnd::Won;
                // The whole stroke goes in before anything else is drawn or tapped, so that the
                // run's lines stay in frame order.
                if (run_.frame() < f) continue;
                if (intoTube) {
                    if (g.mouse()->inTube) {
                        arrived = true;
                        break;
                    }
                    continue;
                }
                // A route's segments end on their last dot, a little short of the drawn point:
                // the walk is over when the mouse stands still.
                const ct::Vec2 now = g.mouse()->getPosition();
                standing = now.distance(before) < 0.01f && !g.frozen() && !g.paused() ? standing + 1 : 0;
                before = now;
                const bool still = (!g.mouse()->walking && g.mouse()->pathMarkers.empty()) || standing >= 3;
                if (still || g.mouse()->hidden || g.mouse()->inTube) {
                    arrived = now.distance(floor.centre(stop)) < float(floor.tile) * 0.6f;
                    break;
                }
            }
            if (!arrived) {
                // The capture kept fewer points than drawn (a full route queue, a snap): draw
                // again from where the mouse stands.
                if (++replans > 3 || g.mouse()->hidden || g.mouse()->inTube) return fail(8);
                const Cell here = floor.cellOf(g.mouse()->getPosition());
                path = findPath(floor, g, here, leg.goal, diagonal_);
                if (path.empty()) path = findPath(floor, g, here, leg.goal, true);
                if (path.empty()) return fail(18);
                i = 0;
                continue;
            }
            if (intoTube) {
                if (!settle()) return fail(9);
                Items* exit = path[end + 1].ride;
                run_.add(std::to_string(run_.frame()) + " tap room " + number(exit->position.x) + " " +
                         number(exit->position.y) + "\n");
                bool out2 = false;
                for (int k = 0; k < 120; ++k) {
                    frame();
                    if (failedNow()) return fail(10);
                    if (!g.mouse()->inTube) {
                        out2 = true;
                        break;
                    }
                }
                if (!out2) return fail(11);
                i = end + 2;
            } else {
                i = end + 1;
                // Passing through a hiding place: seen hidden before the way on is drawn.
                if (i < path.size() && g.mouse()->hidden && !wait(kSeenHiding)) return fail(19);
            }
        }
        if (leg.kind == Leg::Kind::Tube && g.mouse()->inTube) {
            // A ride the leg names: out by the tube whose exit is the leg's.
            Items* exit = nullptr;
            Items* entered = floor.itemAt(leg.goal);
            for (Items* it : g.items()) {
                if (!entered || it == entered || it->kind != entered->kind) continue;
                const auto out = floor.tubeExit(*it);
                if (out && (!leg.tubeExit || *out == *leg.tubeExit)) exit = it;
            }
            if (!exit || !settle()) return fail(12);
            run_.add(std::to_string(run_.frame()) + " tap room " + number(exit->position.x) + " " +
                     number(exit->position.y) + "\n");
            bool left = false;
            for (int k = 0; k < 120 && !left; ++k) {
                frame();
                if (failedNow()) return fail(13);
                left = !g.mouse()->inTube;
            }
            if (!left) return fail(14);
        }
        if (leg.kind == Leg::Kind::Door) {
            for (int k = 0; k < 240 && !g.levelWon(); ++k) {
                frame();
                if (failedNow()) return fail(15);
            }
            return g.levelWon() ? LegEnd::Won : fail(99);
        }
        if (leg.kind == Leg::Kind::Hide && !g.mouse()->hidden) return fail(16);
        const int hold = leg.kind == Leg::Kind::Hide ? std::max(leg.hold, kSeenHiding) : leg.hold;
        if (!wait(hold)) return fail(17);
        return g.levelWon() ? LegEnd::Won : LegEnd::Done;
    }

  private:
    Run& run_;
    bool tutorial_;
    bool diagonal_;
    bool hintTapped_ = false;
};

// The level generator's note of the way it found, as legs.
std::vector<Leg> routeLegs(const std::string& mapFile, int height) {
    // Read as every data file is: regular files only, size-limited, never blocking.
    const ct::FileRead read = ct::FileUtils::readFile(mapFile, ct::FileKind::LevelSource);
    if (!read) {
        if (!read.missing)
            ct::logf("solver: %s %s; searching without its route note", mapFile.c_str(), read.error.c_str());
        return {};
    }
    const std::string all(read.bytes.begin(), read.bytes.end());
    const std::regex property(R"(<property name="route" value="([^"]*)\")");
    std::smatch m;
    if (!std::regex_search(all, m, property)) return {};
    std::vector<Leg> legs;
    const std::string route = m[1];
    std::stringstream steps(route);
    std::string step;
    const std::regex cell(R"((\d+),(\d+))");
    const std::regex seconds(R"(([\d.]+) s)");
    while (std::getline(steps, step, ';')) {
        // The first step names the start before its goal: "from the start 1,18: cheese 5,13".
        if (const auto colon = step.find(':'); step.find("from the start") != std::string::npos) {
            if (colon == std::string::npos) continue;
            step = step.substr(colon + 1);
        }
        std::smatch c;
        if (!std::regex_search(step, c, cell)) continue;
        Leg leg;
        leg.goal = {std::stoi(c[1]), height - 1 - std::stoi(c[2])};
        std::smatch s;
        const bool timed = std::regex_search(step, s, seconds);
        const int frames = timed ? int(std::lround(std::stod(s[1]) * 60)) : 0;
        if (step.find("wait") != std::string::npos) {
            leg.kind = Leg::Kind::Walk;
            leg.hold = frames;
        } else if (step.find("hide in") != std::string::npos) {
            leg.kind = Leg::Kind::Hide;
            leg.hold = frames;
        } else if (step.find("tube") != std::string::npos) {
            leg.kind = Leg::Kind::Tube;
            const std::string rest = step.substr(step.find("out at"));
            std::smatch o;
            if (std::regex_search(rest, o, cell))
                leg.tubeExit = Cell{std::stoi(o[1]), height - 1 - std::stoi(o[2])};
        } else if (step.find("door") != std::string::npos) {
            leg.kind = Leg::Kind::Door;
        } else {
            leg.kind = Leg::Kind::Eat;
        }
        legs.push_back(leg);
    }
    return legs;
}

}  // namespace

// sourceMap is the file read for the noted route; if it yields none, the search still runs.
LevelSolver::LevelSolver(int world, int level, std::string sourceMap)
    : world_(world), level_(level), sourceMap_(std::move(sourceMap)) {}

namespace {

struct Search {
    int world, level;
    int maxRuns;
    int triesPerLeg;
    // Ways may step diagonally between two open cells (else along rows and columns only).
    bool diagonal = true;
    int runs = 0;
    std::string solution;

    // A fair search keeps a leg only when no cat came closer than `clearance` to the visible
    // mouse and the same leg started `slack` frames later also goes through; it judges each
    // winning run with the fairness check (at most `checksLeft` of them) and goes on looking
    // until one is fair, keeping the best judged so far.
    float clearance = 0;
    bool unseen = false;     // a leg a cat starts chasing in is taken back too
    bool perturbed = false;  // each leg is also played late, with reactions and points off
    std::vector<int> slack;
    int checksLeft = 0;
    std::string best;
    int bestScore = -1;
    bool fairFound = false;

    bool fairSearch() const { return checksLeft > 0 || clearance > 0; }

    // How near a judged run came to fair: every perturbed run that won, and far more for
    // each leg of the rule that holds.
    static int scoreOf(const FairnessReport& r) {
        const int won = r.shiftRuns - int(r.shiftFailures.size()) + r.reactionWins + r.jitterWins;
        return won +
               100 * (int(r.clearanceOk()) + int(r.shiftsOk()) + int(r.reactionOk()) + int(r.jitterOk()));
    }

    // Judges a winning run; true when it is fair (it is then the solution).
    bool judge(const std::string& text) {
        --checksLeft;
        FairnessReport report;
        std::string error;
        FairnessCheck::Scope scope;
        scope.stopEarly = true;  // a run that fails one leg need not play the others
        if (!FairnessCheck(world, level).check(text, scope, report, error)) return false;
        runs += 1 + report.shiftRuns + report.reactionRuns + report.jitterRuns;
        const int score = scoreOf(report);
        if (tracing()) std::fprintf(stderr, "  judged: %s\n", report.summary().c_str());
        if (score > bestScore) {
            bestScore = score;
            best = text;
        }
        if (!report.fair()) return false;
        solution = text;
        fairFound = true;
        return true;
    }

    // Whether `leg`, played from the end of `prefix` (frame `at`) each of the slack's frames
    // later, still ends without a death; and as late as a person's reactions before the
    // strokes so far add up to: 0 to 20 frames each, so about 10 a stroke, give or take
    // twice their spread.
    bool survivesLate(const std::string& prefix, std::uint64_t at, const Leg& leg) {
        std::vector<int> lateness = slack;
        const int strokes = strokesIn(prefix) + 1;
        const float mean = 10.0f * float(strokes);
        const float spread = 2 * 6.06f * std::sqrt(float(strokes));  // two standard deviations
        for (const float d : {mean - spread, mean, mean + spread}) {
            const int drift = std::min(int(std::lround(d)), 600);
            if (drift > 0 && std::find(lateness.begin(), lateness.end(), drift) == lateness.end())
                lateness.push_back(drift);
        }
        for (int late : lateness) {
            if (runs >= maxRuns) return false;
            auto run = replay(prefix, at);
            if (!run) return false;
            Player player(*run, world == game::kTutorialWorld, diagonal);
            Leg later = leg;
            later.waitBefore += late;
            const Floor here(*run->game());
            if (player.play(here, later) == LegEnd::Failed) {
                if (tracing()) std::fprintf(stderr, "  leg fails %d frames late\n", late);
                return false;
            }
        }
        return true;
    }

    // Whether the run so far (`text`, ending at frame `now`), played the ways the fairness
    // check plays it, lives on to where it ends: everything from the leg's first stroke on
    // put off by the slack's frames, and a few runs with a person's reactions before every
    // stroke and with every point a little off (seeds of its own, not the check's).
    bool survivesAsAPerson(const std::string& text, std::uint64_t now, int firstStroke) {
        std::string error;
        const auto parsed = ReplayScript::parse(text, "solver", error);
        if (!parsed) return false;
        const std::vector<ReplayEvent>& events = parsed->events;
        const FairnessCheck check(world, level);
        const int strokes = strokesIn(text);
        auto lives = [&](const std::vector<ReplayEvent>& e, std::uint64_t until) {
            ++runs;
            const RunFigures f = check.play(e, until);
            return f.deaths == 0;
        };
        if (firstStroke > 0) {
            for (const int late : check.rule().shifts) {
                if (!lives(check.shifted(events, firstStroke, late), now + std::uint64_t(late))) return false;
            }
        }
        constexpr int kProbes = 4;
        const std::uint64_t reacting = now + std::uint64_t(10 * strokes + 60);
        for (int r = 0; r < kProbes; ++r) {
            const std::uint64_t seed = 0x5EED0000u + std::uint64_t(world * 1000 + level * 10 + r);
            if (!lives(check.reacted(events, seed), reacting)) return false;
            if (!lives(check.jittered(events, seed ^ 0xABCDu), now + 30)) return false;
        }
        return true;
    }

    // Strokes and exit-tube taps in a run's text: what a person reacts before.
    static int strokesIn(const std::string& text) {
        int n = 0;
        std::size_t line = 0;
        while (line < text.size()) {
            std::size_t end = text.find('\n', line);
            if (end == std::string::npos) end = text.size();
            const std::string_view l(text.data() + line, end - line);
            const std::size_t space = l.find(' ');
            if (space != std::string_view::npos) {
                const std::string_view verb = l.substr(space + 1);
                if (verb.starts_with("down ") || verb.starts_with("tap room")) ++n;
            }
            line = end + 1;
        }
        return n;
    }

    std::string opening() const { return Tutorial::opensWithHint(world, level) ? "0 tap button hint\n" : ""; }

    // The way the level's maker noted in `sourceMap` first, then the depth-first search.
    // The run found (empty: none).
    std::string find(const std::string& sourceMap);

    // A run replaying `prefix` to frame `at`.
    std::unique_ptr<Run> replay(const std::string& prefix, std::uint64_t at) {
        ++runs;
        auto run = std::make_unique<Run>(world, level);
        if (!run->game()) return nullptr;
        run->add(prefix);
        while (run->frame() < at && !run->ended()) run->step();
        if (tracing()) {
            GameScene& g = *run->game();
            std::fprintf(stderr, "  replayed to %llu: mouse (%.1f, %.1f) deaths %d\n",
                         static_cast<unsigned long long>(at), double(g.mouse()->getPosition().x),
                         double(g.mouse()->getPosition().y), g.deaths());
        }
        return run;
    }

    // The items still to eat, nearest first by path.
    static std::vector<Items*> remaining(GameScene& g, const Floor& floor) {
        std::vector<std::pair<std::size_t, Items*>> left;
        const Cell from = floor.cellOf(g.mouse()->getPosition());
        for (Items* it : g.items()) {
            if ((it->kind != Items::kCheese && it->kind != Items::kBigCheese) || !it->node->isVisible())
                continue;
            const auto path = findPath(floor, g, from, floor.cellOf(it->position));
            left.push_back({path.empty() ? 100000 : path.size(), it});
        }
        std::sort(left.begin(), left.end(), [](auto& a, auto& b) { return a.first < b.first; });
        std::vector<Items*> out;
        for (auto& [d, it] : left) out.push_back(it);
        return out;
    }

    // Depth-first over the legs: `run` stands at the end of `prefix` (frame `at`).
    bool dfs(std::unique_ptr<Run> run, const std::string& prefix, std::uint64_t at, int depth) {
        if (runs >= maxRuns || depth > 60) return false;
        GameScene& g = *run->game();
        const Floor floor(g);
        std::vector<Leg> candidates;
        const auto left = remaining(g, floor);
        static constexpr int kWaits[] = {0, 40, 90, 160, 260};
        // Hiding places near the mouse, to let a cat go by: in a fair search they come early,
        // between the waits, since waiting in the open is what lets a cat come near.
        std::vector<std::pair<float, Items*>> hides;
        for (Items* it : g.items()) {
            if (it->kind != Items::kVase && it->kind != Items::kPlant) continue;
            if (it->id == g.mouse()->hidingItem) continue;
            hides.push_back({it->position.distance(g.mouse()->getPosition()), it});
        }
        std::sort(hides.begin(), hides.end(), [](auto& a, auto& b) { return a.first < b.first; });
        std::vector<Leg> hiding;
        for (std::size_t k = 0; k < std::min<std::size_t>(2, hides.size()); ++k) {
            for (int hold : {120, 300}) {
                Leg leg;
                leg.kind = Leg::Kind::Hide;
                leg.goal = floor.cellOf(hides[k].second->position);
                leg.hold = hold;
                hiding.push_back(leg);
            }
        }
        std::size_t nextHide = 0;
        if (left.empty()) {
            for (int w : kWaits) {
                Leg leg;
                leg.kind = Leg::Kind::Door;
                leg.goal = floor.cellOf(g.door()->position);
                leg.waitBefore = w;
                candidates.push_back(leg);
            }
        } else {
            // One stroke on through the next nearest cheeses: a person draws on rather than
            // stopping at each, and every stroke less is a reaction less to be late by.
            std::vector<std::vector<Cell>> chains;
            if (fairSearch() && left.size() >= 2) {
                std::vector<Cell> chain{floor.cellOf(left[0]->position)};
                std::vector<Items*> rest(left.begin() + 1, left.end());
                while (chain.size() < 3 && !rest.empty()) {
                    std::size_t nearest = 0, length = std::numeric_limits<std::size_t>::max();
                    for (std::size_t k = 0; k < rest.size(); ++k) {
                        const auto p = findPath(floor, g, chain.back(), floor.cellOf(rest[k]->position));
                        if (!p.empty() && p.size() < length) {
                            nearest = k;
                            length = p.size();
                        }
                    }
                    if (length == std::numeric_limits<std::size_t>::max()) break;
                    chain.push_back(floor.cellOf(rest[nearest]->position));
                    rest.erase(rest.begin() + std::ptrdiff_t(nearest));
                    chains.push_back(chain);
                }
                std::reverse(chains.begin(), chains.end());  // the longest first
            }
            for (int w : kWaits) {
                for (const auto& chain : chains) {
                    Leg leg;
                    leg.kind = Leg::Kind::Eat;
                    leg.via.assign(chain.begin(), chain.end() - 1);
                    leg.goal = chain.back();
                    leg.waitBefore = w;
                    candidates.push_back(leg);
                }
                for (std::size_t k = 0; k < std::min<std::size_t>(3, left.size()); ++k) {
                    Leg leg;
                    leg.kind = Leg::Kind::Eat;
                    leg.goal = floor.cellOf(left[k]->position);
                    leg.waitBefore = w;
                    candidates.push_back(leg);
                }
                if (fairSearch() && nextHide < hiding.size()) candidates.push_back(hiding[nextHide++]);
            }
        }
        for (; nextHide < hiding.size(); ++nextHide) candidates.push_back(hiding[nextHide]);
        bool fresh = true;
        int tried = 0;
        for (const Leg& leg : candidates) {
            if (runs >= maxRuns) return false;
            // A few tries per leg, so that a bad early choice is taken back in time.
            if (++tried > triesPerLeg) return false;
            if (!fresh) {
                run.reset();  // one level runs at a time
                run = replay(prefix, at);
                if (!run) return false;
            }
            fresh = false;
            Player player(*run, world == game::kTutorialWorld, diagonal);
            const Floor here(*run->game());
            run->resetClosest();
            const LegEnd end = player.play(here, leg);
            if (end == LegEnd::Failed) continue;
            if (clearance > 0 && run->closest() >= 0 && run->closest() < clearance) {
                if (tracing()) std::fprintf(stderr, "  leg passes a cat at %.0f\n", double(run->closest()));
                continue;
            }
            if (unseen && run->sightings() > 0) {
                if (tracing()) std::fprintf(stderr, "  leg is seen\n");
                continue;
            }
            const std::string text = run->text();
            const std::uint64_t now = run->frame();
            if (!slack.empty()) {
                run.reset();
                if (!survivesLate(prefix, at, leg)) continue;
                if (perturbed && !survivesAsAPerson(text, now, strokesIn(prefix))) continue;
                if (end != LegEnd::Won) {
                    run = replay(text, now);
                    if (!run) return false;
                }
            }
            if (end == LegEnd::Won) {
                if (!fairSearch()) {
                    solution = text;
                    return true;
                }
                run.reset();
                if (judge(text)) return true;
                if (checksLeft <= 0) {
                    solution = best;
                    return true;
                }
                continue;
            }
            if (tracing()) {
                GameScene& g2 = *run->game();
                std::fprintf(stderr, "  leg done at %llu: mouse (%.1f, %.1f) deaths %d\n",
                             static_cast<unsigned long long>(now), double(g2.mouse()->getPosition().x),
                             double(g2.mouse()->getPosition().y), g2.deaths());
            }
            if (dfs(std::move(run), text, now, depth + 1)) return true;
        }
        return false;
    }
};

std::string Search::find(const std::string& sourceMap) {
    {
        ++runs;
        auto run = std::make_unique<Run>(world, level);
        if (!run->game()) return {};
        const std::vector<Leg> legs = routeLegs(sourceMap, run->game()->map().height);
        if (!legs.empty()) {
            run->add(opening());
            Player player(*run, world == game::kTutorialWorld, diagonal);
            const Floor floor(*run->game());
            LegEnd end = LegEnd::Done;
            for (const Leg& leg : legs) {
                end = player.play(floor, leg);
                if (end != LegEnd::Done) break;
            }
            if (end == LegEnd::Won) {
                const std::string script = run->text();
                run.reset();
                if (!fairSearch() || judge(script)) return script;
            }
        }
    }
    auto run = replay(opening(), 0);
    if (run && dfs(std::move(run), opening(), 0, 0)) return solution;
    return {};
}

}  // namespace

SolverResult LevelSolver::solve(int maxSimulations) {
    SolverResult result;
    // CRUMBTRAIL_SOLVER_TRIES: the candidates tried for one leg before the one before it is
    // taken back (default 10).
    const char* tries = std::getenv("CRUMBTRAIL_SOLVER_TRIES");
    const int triesPerLeg = tries ? std::max(1, std::atoi(tries)) : 10;
    // CRUMBTRAIL_SOLVER_FAIR=0: the first winning run, as a machine plays it, is enough.
    const char* fairOnly = std::getenv("CRUMBTRAIL_SOLVER_FAIR");
    const bool lookForFair = !(fairOnly && std::string(fairOnly) == "0");
    {
        Run probe(world_, level_);
        if (!probe.game()) {
            result.reason = "the level does not start";
            return result;
        }
    }
    auto newSearch = [&](int legTries) {
        Search search;
        search.world = world_;
        search.level = level_;
        search.maxRuns = maxSimulations;
        search.triesPerLeg = legTries;
        return search;
    };
    std::string found;
    int runs = 0;
    bool budgetSpent = false;
    if (lookForFair) {
        // A fair run first: clearance and late starts checked leg by leg, then the whole run
        // judged as a person would play it; else the nearest to fair of those judged. The
        // first search keeps twice the clearance and no cat's notice, so that a run a little
        // late or a little off still passes; the second the rule's clearance.
        const FairnessRule rule = FairnessRule::forWorld(world_);
        // CRUMBTRAIL_SOLVER_CHECKS: winning runs judged before the nearest to fair is kept.
        const char* checks = std::getenv("CRUMBTRAIL_SOLVER_CHECKS");
        std::string nearest;
        int nearestScore = -1;
        for (const bool strict : {true, false}) {
            Search search = newSearch(triesPerLeg + 4);
            search.clearance = strict ? 2 * rule.clearance : rule.clearance;
            search.unseen = strict;
            search.perturbed = true;
            if (!rule.shifts.empty()) search.slack = {rule.shifts.front(), rule.shifts.back()};
            search.checksLeft = checks ? std::max(1, std::atoi(checks)) : 8;
            const std::string run = search.find(sourceMap_);
            runs += search.runs;
            budgetSpent = search.runs >= maxSimulations;
            if (search.bestScore > nearestScore) {
                nearestScore = search.bestScore;
                nearest = search.best;
            }
            if (search.fairFound) {
                found = run;
                break;
            }
        }
        if (found.empty()) found = nearest;
    }
    // Any winning run, as the search took them before: with diagonal steps, then without.
    for (const bool diagonal : {true, false}) {
        if (!found.empty()) break;
        Search search = newSearch(triesPerLeg);
        search.diagonal = diagonal;
        found = search.find(sourceMap_);
        runs += search.runs;
        budgetSpent = budgetSpent || search.runs >= maxSimulations;
    }
    result.simulations = runs;
    std::string why;
    if (found.empty()) {
        result.reason = budgetSpent ? "no winning run within the search's budget"
                                    : "no winning run exists along grid paths";
        return result;
    }
    if (!measure(found, result, why)) {
        result.reason = "the run found did not replay the same: " + why;
        result.solved = false;
        if (tracing()) {
            std::ofstream("/tmp/solver-unreplayed-" + std::to_string(world_) + "-" + std::to_string(level_) +
                          ".txt")
                << found;
        }
        return result;
    }
    result.simulations = runs + 1;
    std::string error;
    if (FairnessCheck(world_, level_).check(result.script, result.fairness, error)) {
        // The figures a person's play gives, under the header's two lines.
        const std::size_t second = result.script.find('\n', result.script.find('\n') + 1);
        if (second != std::string::npos)
            result.script.insert(second + 1, "# As a person plays it: " + result.fairness.summary() + ".\n");
    }
    return result;
}

bool LevelSolver::measure(const std::string& script, SolverResult& into, std::string& why) const {
    std::string body = script;
    // Replays to the win, then ends a little after it.
    Run run(world_, level_);
    if (!run.game()) {
        why = "the level does not start";
        return false;
    }
    // Drop an old end line: the measured run ends half a second after the win.
    std::string kept;
    std::stringstream lines(body);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.find(" end") != std::string::npos && line.find("end") == line.size() - 3) continue;
        kept += line + "\n";
    }
    if (!run.add(kept)) {
        why = "the script does not parse";
        return false;
    }
    GameScene& g = *run.game();
    float closest = -1;
    const std::uint64_t limit = 60 * 60 * 6;
    while (!g.levelWon() && run.frame() < limit && !run.ended()) {
        run.step();
        const float d = closestCatNow(g);
        if (d >= 0 && (closest < 0 || d < closest)) {
            closest = d;
            if (tracing()) {
                std::fprintf(stderr,
                             "  closest %.1f at frame %llu: mouse (%.0f, %.0f) hidden %d touchEnded %d\n",
                             double(d), static_cast<unsigned long long>(run.frame()),
                             double(g.mouse()->getPosition().x), double(g.mouse()->getPosition().y),
                             int(g.mouse()->hidden), int(g.mouse()->touchJustEnded));
            }
        }
    }
    if (!g.levelWon()) {
        why = "the level is not won";
        return false;
    }
    const int total = int(g.map().cheeses.size());
    const bool all = g.mouse()->crumbCount == total;
    if (!all || g.deaths() != 0) {
        why = "won with " + std::to_string(g.mouse()->crumbCount) + "/" + std::to_string(total) +
              " small cheese and " + std::to_string(g.deaths()) + " deaths";
        return false;
    }
    into.solved = true;
    into.frames = run.frame();
    into.secondsLeft = g.gui()->secondsLeft;
    into.closestCat = closest;
    char header[256];
    std::snprintf(header, sizeof header,
                  "# A winning run of world %d, level %d: every cheese, no death (found by crumbtrail "
                  "--solve %d-%d).\n# Won at frame %llu with %d s left; closest cat %.0f units.\n",
                  world_, level_, world_, level_, static_cast<unsigned long long>(into.frames),
                  into.secondsLeft, double(closest));
    into.script = header + kept + std::to_string(into.frames + 30) + " end\n";
    return true;
}

bool LevelSolver::greedyWins(std::string& how) const {
    Run run(world_, level_);
    if (!run.game()) {
        how = "the level does not start";
        return false;
    }
    const bool tutorial = world_ == game::kTutorialWorld;
    run.add(Tutorial::opensWithHint(world_, level_) ? "0 tap button hint\n" : "");
    Player player(run, tutorial);
    GameScene& g = *run.game();
    const int total = int(g.map().cheeses.size());
    for (std::size_t legs = 0; legs <= g.items().size(); ++legs) {
        const Floor floor(g);
        const auto left = Search::remaining(g, floor);
        Leg leg;
        leg.kind = left.empty() ? Leg::Kind::Door : Leg::Kind::Eat;
        leg.goal = floor.cellOf(left.empty() ? g.door()->position : left.front()->position);
        const LegEnd end = player.play(floor, leg);
        if (end == LegEnd::Failed) {
            how = "lost on the way (" + std::to_string(g.mouse()->crumbCount) + "/" + std::to_string(total) +
                  " cheese, " + std::to_string(g.deaths()) + " deaths)";
            return false;
        }
        if (end == LegEnd::Won || g.levelWon()) {
            const int stars = LevelRules::starsFor(g.mouse()->crumbCount, total);
            how = "won with " + std::to_string(stars) + " stars, " + std::to_string(g.deaths()) + " deaths";
            return stars == 3 && g.deaths() == 0;
        }
    }
    how = "never reached the door";
    return false;
}
