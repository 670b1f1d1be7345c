/*
 * Replays a level's recorded input on headless levels and gathers the results into a
 * FairnessReport. check first plays the events as they stand, then plays copies made by shifted,
 * reacted and jittered, counting wins and failures and the largest delay survived. play does the
 * measuring for all of them, on a new HeadlessLevel per call. strokeOf supplies the stroke numbers
 * that the timing changes work by, and seedOf ties the random changes to world, level, way and
 * run. A true result from check means only that the figures were gathered; the verdict is the
 * report's fair().
 */
#include "Classes/play/FairnessCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Classes/characters/Cat.h"
#include "Classes/characters/Mouse.h"
#include "Classes/hud/Gui.h"
#include "Classes/level/GameConstants.h"
#include "Classes/level/TiledMap.h"
#include "Classes/play/GameScene.h"
#include "Classes/play/HeadlessLevel.h"
#include "Classes/play/Tutorial.h"

namespace {

// A small generator of our own, so that the perturbations are the same with every library.
struct SplitMix {
    std::uint64_t state;
    std::uint64_t next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Both ends are included: upTo(20) gives 0 to 20. most must not be negative, or the divisor
    // can become zero.
    int upTo(int most) { return int(next() % std::uint64_t(most + 1)); }
    // The top 24 bits fit a float exactly. They map to -1 up to just under 1 before scaling, so a
    // raw value of 0 gives -most and the middle value 0.
    float within(float most) { return (float(next() >> 40) / float(1 << 24) * 2 - 1) * most; }
};

bool isStrokeStart(const ReplayEvent& e) {
    using T = ReplayEvent::Type;
    // A tap on a button starts no stroke; it counts with the stroke before it and moves in time
    // with it.
    return e.type == T::Down || (e.type == T::Tap && e.space != ReplayEvent::Space::Button);
}

bool isStrokePoint(const ReplayEvent& e) {
    using T = ReplayEvent::Type;
    return (e.type == T::Down || e.type == T::Move || e.type == T::Up) &&
           e.space != ReplayEvent::Space::Button;
}

// Seeds of this check: one stream per level, way and run.
std::uint64_t seedOf(int world, int level, int way, int run) {
    // The fields stay apart only while level and way are below 16 and run is below 256. World 1,
    // level 2, way 1, run 3 gives ((16 + 2) * 16 + 1) * 256 + 3 = 73987.
    const int index = ((world * 16 + level) * 16 + way) * 256 + run;
    const auto which = static_cast<std::uint64_t>(index);
    SplitMix mix{std::uint64_t{0xC0FFEE2400000000} ^ which};
    return mix.next();
}

}  // namespace

FairnessRule FairnessRule::forWorld(int world) {
    FairnessRule rule;
    // Gentler for the player means stricter for the level: cats must keep 60 units away instead of
    // 40, and a third, longer delay has to be survived.
    if (world <= game::kTutorialWorld + 1) {
        rule.clearance = 60;
        rule.shifts = {10, 25, 40};
    }
    return rule;
}

// Example: 5 strokes give 2, one sighting 1.5, and 1800 frames (30 s) with 30 s left 10 * 30 / 60
// = 5. A closest cat at 75 adds 3 * 0.5 = 1.5, and surviving 10 of at most 25 frames adds 2 * 15 /
// 25 = 1.2, for 11.2 in all.
float FairnessReport::difficulty() const {
    const float seconds = float(shipped.frames) / 60;
    const float total = seconds + float(std::max(0, shipped.secondsLeft));
    float d =
        0.4f * float(strokes) + 1.5f * float(shipped.sightings) + (total > 0 ? 10 * seconds / total : 0);
    // A closest of -1 means no distance was measured and adds nothing, and neither does a cat that
    // stayed 150 or more away.
    if (shipped.closest >= 0) d += 3 * std::clamp((150 - shipped.closest) / 150, 0.0f, 1.0f);
    const int most = rule.shifts.empty() ? 0 : rule.shifts.back();
    if (most > 0) d += 2 * float(most - largestDelay) / float(most);
    return std::round(d * 10) / 10;
}

std::string FairnessReport::summary() const {
    char line[512];
    // Each failed shift run leaves exactly one entry in shiftFailures, so the difference is the
    // number of wins.
    const std::size_t shiftsWon = std::size_t(shiftRuns) - shiftFailures.size();
    std::snprintf(line, sizeof line,
                  "%s: %llu frames, %d s left, closest cat %.0f (%s %.0f), %d sightings, %d strokes; "
                  "late strokes %zu/%d (largest delay %d), reaction %d/%d, off points %d/%d; difficulty %.1f",
                  fair() ? "fair" : "unfair", static_cast<unsigned long long>(shipped.frames),
                  shipped.secondsLeft, double(shipped.closest), clearanceOk() ? ">=" : "<",
                  double(rule.clearance), shipped.sightings, strokes, shiftsWon, shiftRuns, largestDelay,
                  reactionWins, reactionRuns, jitterWins, jitterRuns, double(difficulty()));
    std::string text = line;
    if (!shipped.ok()) text += "; the run itself does not win without a death";
    if (!shiftFailures.empty()) {
        text += "; late after stroke";
        for (std::size_t i = 0; i < shiftFailures.size() && i < 8; ++i) text += " " + shiftFailures[i];
        if (shiftFailures.size() > 8) text += " ...";
    }
    return text;
}

FairnessCheck::FairnessCheck(int world, int level)
    : world_(world), level_(level), rule_(FairnessRule::forWorld(world)) {}

// Numbers strokes by counting starts, and whatever follows a start belongs to it until the next.
// Down, Move, Up, a tap in the room, then a button tap give 0, 0, 0, 1, 1.
std::vector<int> FairnessCheck::strokeOf(const std::vector<ReplayEvent>& events) {
    std::vector<int> unit(events.size(), -1);
    int current = -1;
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (isStrokeStart(events[i])) ++current;
        unit[i] = current;
    }
    return unit;
}

std::vector<ReplayEvent> FairnessCheck::shifted(const std::vector<ReplayEvent>& events, int from,
                                                int frames) const {
    std::vector<ReplayEvent> out = events;
    const std::vector<int> unit = strokeOf(events);
    for (std::size_t i = 0; i < out.size(); ++i) {
        // The whole tail moves by the same amount, so the gaps inside and between the later
        // strokes stay as recorded and only the pause before stroke `from` grows.
        if (unit[i] >= from) out[i].frame += std::uint64_t(frames);
    }
    return out;
}

std::vector<ReplayEvent> FairnessCheck::reacted(const std::vector<ReplayEvent>& events,
                                                std::uint64_t seed) const {
    std::vector<ReplayEvent> out = events;
    const std::vector<int> unit = strokeOf(events);
    SplitMix random{seed};
    std::uint64_t late = 0;
    int last = 0;  // the first stroke starts when the player likes
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (unit[i] > last) {
            // The delays add up, as a person who is late once stays late. If the draws are 5 and
            // 12, stroke 1 moves by 5 frames and stroke 2 by 17.
            late += std::uint64_t(random.upTo(rule_.reactionMost));
            last = unit[i];
        }
        if (unit[i] > 0) out[i].frame += late;
    }
    return out;
}

std::vector<ReplayEvent> FairnessCheck::jittered(const std::vector<ReplayEvent>& events,
                                                 std::uint64_t seed) const {
    std::vector<ReplayEvent> out = events;
    SplitMix random{seed};
    for (ReplayEvent& e : out) {
        if (!isStrokePoint(e)) continue;
        const float dx = random.within(rule_.jitterMost), dy = random.within(rule_.jitterMost);
        // Cell events are in tiles; the others in units.
        const float scale = e.space == ReplayEvent::Space::Cell ? 1.0f / 64 : 1.0f;
        // With jitterMost at 6, a point given in tiles moves by at most 6 / 64, about 0.09 of a
        // tile, the same distance on screen as 6 units.
        e.x += dx * scale;
        e.y += dy * scale;
    }
    return out;
}

// Steps a new level until it is won, the mouse dies, the run ends or the frame limit is reached,
// feeding input as it falls due and measuring the cats after each step.
RunFigures FairnessCheck::play(const std::vector<ReplayEvent>& events, std::uint64_t stopAt) const {
    RunFigures figures;
    HeadlessLevel run(world_, level_);
    GameScene* game = run.game();
    // The default figures have won false, so a level without a game counts as a lost run.
    if (!game) return figures;
    std::uint64_t lastInput = 0;
    std::vector<ReplayEvent> input;
    for (const ReplayEvent& e : events) {
        if (e.type == ReplayEvent::Type::End) continue;  // the run ends at the win instead
        // The tutorial's second hint is closed when it shows, as a person closes it.
        if (e.type == ReplayEvent::Type::Tap && e.space == ReplayEvent::Space::Button && e.button == "hint2")
            continue;
        input.push_back(e);
        // Without stopAt, the limit below is 1800 frames past this one, but at most 21600, six
        // minutes at 60 frames a second.
        lastInput = std::max(lastInput, e.frame);
    }
    // A walk drawn last ends well within half a minute.
    std::uint64_t limit = stopAt > 0 ? stopAt : std::min<std::uint64_t>(lastInput + 60 * 30, 60 * 60 * 6);
    // The input goes in frame by frame: a person waits while a hint is up and taps the exit
    // tube once the mouse is in the tube, so a touch due before then is held (and what
    // follows with it), up to two seconds.
    std::size_t next = 0;
    // Never lowered, so a wait moves all later input too. If a tap due at frame 300 waits 40
    // frames, an event recorded for 360 goes in at 400.
    std::uint64_t held = 0;
    int holding = 0;  // frames the next tap has been held
    auto feed = [&] {
        const std::uint64_t now = run.frame();
        std::vector<ReplayEvent> due;
        // Only the front of the list is looked at, so the events have to be in frame order.
        // Several due at once go in together, in that order.
        while (next < input.size() && input[next].frame + held <= now) {
            const ReplayEvent& e = input[next];
            const bool inRoom = e.space != ReplayEvent::Space::Button;
            const bool exitTap = e.type == ReplayEvent::Type::Tap && inRoom;
            const bool wait = (inRoom && game->touchesIgnored()) || (exitTap && !game->mouse()->inTube);
            // An event waits at most 120 frames and then goes in regardless, so a condition that
            // never clears cannot stall the run. The limit grows with the wait, so that holding
            // input does not use up the time left to finish.
            if (wait && holding < 120) {
                ++held;
                ++holding;
                ++limit;
                break;
            }
            holding = 0;
            due.push_back(e);
            // The recorded frame may already be past after a wait, so the event is restamped with
            // the run's current frame.
            due.back().frame = now;
            ++next;
        }
        if (!due.empty()) run.add(std::move(due));
    };
    // One flag per cat, matched by position in the eachCat walk, so that walk has to visit the
    // cats in the same order at each step.
    std::vector<char> chasing;
    auto eachCat = [&](auto&& f) {
        for (auto& cat : game->cats()) f(*cat);
        for (auto& cat : game->secondCats()) f(*cat);
        if (game->heroCat()) f(*game->heroCat());
    };
    bool hintClosed = false;
    while (!game->levelWon() && run.frame() < limit && !run.ended()) {
        const Tutorial& tutorial = game->tutorial();
        if (!hintClosed && tutorial.menu2() && tutorial.menu2()->isEnabled() && tutorial.secondShown()) {
            run.tapButton("hint2");
            hintClosed = true;
        }
        // Input goes in before the step, so that the step for this frame can act on it.
        feed();
        run.step();
        const Mouse& mouse = *game->mouse();
        // A mouse that is dying or caught ends the run even if the game's death count has not
        // risen yet; hence the max with 1 below.
        if (game->deaths() > 0 || mouse.dying || mouse.isCaught) {
            figures.deaths = std::max(1, game->deaths());
            figures.death = mouse.isCaught ? "cat" : game->lastDeath();
            break;
        }
        std::size_t i = 0;
        eachCat([&](const Cat& cat) {
            if (chasing.size() <= i) chasing.push_back(0);
            // Only the change from not chasing to chasing counts: a long chase is one sighting,
            // and a cat that gives up and starts again makes two.
            if (cat.chasing() && !chasing[i]) ++figures.sightings;
            // The index moves on before the return below, which leaves only this cat's call, so
            // the flags stay in step while the mouse is hidden.
            chasing[i++] = cat.chasing() ? 1 : 0;
            // Hidden or riding a tube the mouse cannot be caught; anywhere else every cat
            // counts, asleep, stunned or crouching alike.
            if (mouse.hidden || mouse.inTube) return;
            const float d = cat.getPosition().distance(mouse.getPosition());
            if (figures.closest < 0 || d < figures.closest) figures.closest = d;
        });
    }
    figures.won = game->levelWon();
    figures.mouseX = game->mouse()->getPosition().x;
    figures.mouseY = game->mouse()->getPosition().y;
    figures.frames = run.frame();
    figures.secondsLeft = game->gui() ? game->gui()->secondsLeft : 0;
    figures.allCheese = game->mouse()->crumbCount == int(game->map().cheeses.size());
    return figures;
}

bool FairnessCheck::check(const std::string& script, FairnessReport& into, std::string& error) const {
    return check(script, Scope{}, into, error);
}

// Parses the text and passes the events on. The name is handed to the parser, and if parsing fails
// the result is false.
bool FairnessCheck::check(const std::string& script, const Scope& scope, FairnessReport& into,
                          std::string& error) const {
    const std::string name = "level " + std::to_string(world_) + "-" + std::to_string(level_) + " run";
    auto parsed = ReplayScript::parse(script, name, error);
    return parsed && check(parsed->events, scope, into, error);
}

bool FairnessCheck::check(const std::vector<ReplayEvent>& events, const Scope& scope, FairnessReport& into,
                          std::string& error) const {
    // Clears whatever an earlier check left in the report, since the counters below only add up.
    into = FairnessReport{};
    into.rule = rule_;
    {
        // The inner block destroys the probe level before play builds its own.
        HeadlessLevel probe(world_, level_);
        if (!probe.game()) {
            error = "level " + std::to_string(world_) + "-" + std::to_string(level_) + " does not start";
            return false;
        }
    }
    into.shipped = play(events);
    const std::vector<int> unit = strokeOf(events);
    // Strokes are numbered from 0, so the highest number plus one is the count; events without any
    // stroke start are all -1 and give 0.
    into.strokes = unit.empty() ? 0 : *std::max_element(unit.begin(), unit.end()) + 1;
    // Still true, because the check itself worked; the report is unfair through shipped.ok().
    if (!into.shipped.ok() && scope.stopEarly) return true;

    // Everything from stroke k + 1 on put off, for every k; the largest delay is the least,
    // over the strokes, of the largest shift each survives.
    into.largestDelay = rule_.shifts.empty() ? 0 : rule_.shifts.back();
    const int every = std::max(1, scope.shiftEvery);
    // Begins at 1, since putting off stroke 0 would only delay the whole run. With shiftEvery at 3
    // the strokes tried are 1, 4, 7 and so on.
    for (int from = 1; from < into.strokes; from += every) {
        int survived = 0;
        bool all = true;
        for (int frames : rule_.shifts) {
            ++into.shiftRuns;
            const auto late = shifted(events, from, frames);
            const RunFigures figures = play(late);
            // The run number joins stroke and shift: stroke 3 put off by 25 frames becomes 325.
            if (!figures.ok()) traceLoss("late", from * 100 + frames, late, figures);
            if (figures.ok()) {
                // Counts only while no smaller shift has failed, which needs the shifts in rising
                // order. If 10 wins, 25 loses and 40 wins, the stroke survives 10.
                if (all) survived = frames;
            } else {
                all = false;
                into.shiftFailures.push_back(std::to_string(from) + " +" + std::to_string(frames));
            }
        }
        into.largestDelay = std::min(into.largestDelay, survived);
        if (scope.stopEarly && !into.shiftFailures.empty()) return true;
    }
    if (into.strokes < 2) into.largestDelay = rule_.shifts.empty() ? 0 : rule_.shifts.back();

    const int runs = scope.runs < 0 ? rule_.runs : scope.runs;
    into.plannedRuns = runs;
    auto way = [&](int kind, auto&& perturb, int& wins, int& total) {
        // The number of losses allowed stays the same for a reduced set: the full 20 runs need 18
        // wins, and 5 runs need 5 - 2 = 3.
        const int need = into.needed(runs);
        for (int r = 0; r < runs; ++r) {
            ++total;
            const auto perturbed = perturb(events, seedOf(world_, level_, kind, r));
            const RunFigures figures = play(perturbed);
            if (figures.ok()) {
                ++wins;
            } else {
                traceLoss(kind == 1 ? "reaction" : "off", r, perturbed, figures);
            }
            // Stop once the verdict cannot change.
            if (scope.stopEarly && (wins >= need || (total - wins) > runs - need)) break;
        }
    };
    // The kinds 1 and 2 go into the seeds, so the two ways draw from different streams, and a
    // given run number always repeats the same changes.
    way(
        1, [&](auto& e, std::uint64_t s) { return reacted(e, s); }, into.reactionWins, into.reactionRuns);
    way(
        2, [&](auto& e, std::uint64_t s) { return jittered(e, s); }, into.jitterWins, into.jitterRuns);
    return true;
}

void FairnessCheck::traceLoss(const char* way, int run, const std::vector<ReplayEvent>& events,
                              const RunFigures& f) const {
    // Static, so the environment is read once per process; a later change to the variable has no
    // effect.
    static const char* const dir = std::getenv("CRUMBTRAIL_FAIRNESS_TRACE");
    if (!dir || !*dir) return;
    char head[256];
    std::snprintf(head, sizeof head,
                  "level %d-%d %s %d: %s, %d deaths (%s), %s, stopped at frame %llu, mouse at %.0f %.0f",
                  world_, level_, way, run, f.won ? "won" : "not won", f.deaths, f.death,
                  f.allCheese ? "every cheese" : "cheese left", static_cast<unsigned long long>(f.frames),
                  double(f.mouseX), double(f.mouseY));
    std::fprintf(stderr, "%s\n", head);
    const std::string path = std::string(dir) + "/lev" + std::to_string(world_) + "-" +
                             std::to_string(level_) + "-" + way + "-" + std::to_string(run) + ".replay";
    // The figures go in front of the events as a line starting with #. A file of the same name is
    // overwritten, and if it cannot be opened only the line on stderr remains.
    if (FILE* out = std::fopen(path.c_str(), "w")) {
        std::fprintf(out, "# %s\n%s", head, ReplayScript::text(events).c_str());
        std::fclose(out);
    }
}
