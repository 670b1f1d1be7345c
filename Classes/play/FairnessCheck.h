#pragma once
// Whether a person can play a level's winning run: the run is replayed on the real game
// (headless, seeded, frame clock) as it stands and the way a person would play it, later
// strokes a little late, a reaction before each stroke, every point a little off, and each
// way must still win without a death. The perturbations are seeded, so every figure is
// the same on every machine.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Classes/play/ReplayScript.h"

// What a person's run must survive, by world.
struct FairnessRule {
    float clearance = 40;             // least distance of any cat to the visible mouse
    std::vector<int> shifts{10, 25};  // frames everything after one stroke is put off by
    int reactionMost = 20;            // frames of reaction before each later stroke and tap
    float jitterMost = 6;             // units every stroke point may be off, in x and in y
    int runs = 20;                    // runs of each random way
    int wins = 18;                    // of them, how many must win

    // The tutorial and the first world are gentler.
    static FairnessRule forWorld(int world);
};

// How one run went.
struct RunFigures {
    bool won = false;
    int deaths = 0;
    bool allCheese = false;
    std::uint64_t frames = 0;  // the frame the level was won (or the run stopped) at
    int secondsLeft = 0;
    float closest = -1;            // closest approach of any cat to the visible mouse; -1: no cat
    int sightings = 0;             // times a cat started chasing the mouse
    float mouseX = 0, mouseY = 0;  // where the mouse was when the run stopped
    const char* death = "";        // what killed it, when something did
    bool ok() const { return won && deaths == 0; }
};

struct FairnessReport {
    RunFigures shipped;
    int strokes = 0;  // strokes and tube taps of the run
    // Everything after stroke k put off by each of the rule's shifts, for every k.
    int shiftRuns = 0;
    std::vector<std::string> shiftFailures;  // "after 3 +25" (k counted from 1)
    // The largest of the rule's shifts that every stroke survives (0: not even the least).
    int largestDelay = 0;
    int reactionWins = 0, reactionRuns = 0;
    int jitterWins = 0, jitterRuns = 0;
    int plannedRuns = 20;  // runs each random way was to have (fewer when stopped early)
    FairnessRule rule;

    bool clearanceOk() const { return shipped.closest < 0 || shipped.closest >= rule.clearance; }
    bool shiftsOk() const { return shiftFailures.empty(); }
    bool reactionOk() const { return reactionWins >= needed(plannedRuns); }
    bool jitterOk() const { return jitterWins >= needed(plannedRuns); }
    bool fair() const { return shipped.ok() && clearanceOk() && shiftsOk() && reactionOk() && jitterOk(); }
    // Wins needed out of `runs`: the rule's wins for the whole set. A reduced set is a prefix
    // of the same seeds, so it fails only where the whole set must: when it already holds
    // more losses than the rule allows.
    int needed(int runs) const { return std::max(0, runs - (rule.runs - rule.wins)); }
    // How hard the run is for a person, by its puzzle more than its precision: strokes, cats
    // that saw the mouse, the share of the time it takes, how near the cats came, how little
    // lateness it bears.
    float difficulty() const;
    // One line: the figures and, when unfair, which leg fails.
    std::string summary() const;
};

class FairnessCheck {
  public:
    FairnessCheck(int world, int level);

    // How much of the check to run: everything by default; a reduced set keeps every
    // `shiftEvery`-th stroke and `runs` runs of each random way (same seeds, a prefix).
    struct Scope {
        int shiftEvery = 1;
        int runs = -1;           // -1: the rule's
        bool stopEarly = false;  // stop a leg as soon as its verdict is known
    };

    // Checks `script` (a replay of the level from its start). False, with `error`, when the
    // script does not parse or the level does not start.
    bool check(const std::string& script, FairnessReport& into, std::string& error) const;
    bool check(const std::string& script, const Scope& scope, FairnessReport& into, std::string& error) const;
    bool check(const std::vector<ReplayEvent>& events, const Scope& scope, FairnessReport& into,
               std::string& error) const;

    // One run of `events` from the level's start, measured.
    // `stopAt` (when not 0): the run stops at that frame, won or not; its figures say
    // whether the mouse lived so far.
    RunFigures play(const std::vector<ReplayEvent>& events, std::uint64_t stopAt = 0) const;

    // The perturbed ways (exposed for the tests): everything of stroke `from` (counted from
    // 0) on put off by `frames`; a reaction of 0..reactionMost frames before each later
    // stroke, adding up; every stroke point moved by up to jitterMost.
    std::vector<ReplayEvent> shifted(const std::vector<ReplayEvent>& events, int from, int frames) const;
    std::vector<ReplayEvent> reacted(const std::vector<ReplayEvent>& events, std::uint64_t seed) const;
    std::vector<ReplayEvent> jittered(const std::vector<ReplayEvent>& events, std::uint64_t seed) const;
    // Which stroke each event belongs to (-1 before the first).
    static std::vector<int> strokeOf(const std::vector<ReplayEvent>& events);

    const FairnessRule& rule() const { return rule_; }

  private:
    // With CRUMBTRAIL_FAIRNESS_TRACE=DIR, a perturbed run that loses is written to DIR as a
    // replay, with its figures, to be watched.
    void traceLoss(const char* way, int run, const std::vector<ReplayEvent>& events,
                   const RunFigures& f) const;

    int world_;
    int level_;
    FairnessRule rule_;
};
