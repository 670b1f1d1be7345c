#pragma once
// Finds a winning run of a level by playing it. The level runs in-process exactly as a
// headless replay runs it (seeded random source, frame clock, nothing drawn), and the
// solver feeds it strokes as replay lines: grid paths between the cheeses, around walls,
// traps, holes, spikes and oil, into tubes (tapping the exit tube) and hiding places, with
// waits to let cats pass. Every candidate is checked by the game itself; a leg that dies,
// is chased or runs out of time is taken back and the next order, wait or hiding place is
// tried. The map's `route` note (written by the level generator), when the source map is
// found, is played first.
#include <cstdint>
#include <string>

#include "Classes/play/FairnessCheck.h"

struct SolverResult {
    bool solved = false;
    std::string script;        // the solution as replay text, ending with an `end` line
    std::uint64_t frames = 0;  // the frame the level was won at
    int secondsLeft = 0;
    float closestCat = -1;    // closest approach of any cat to the visible mouse; -1: no cat
    int simulations = 0;      // level runs the search took
    std::string reason;       // why it failed, when it did
    FairnessReport fairness;  // the run as a person would play it
};

class LevelSolver {
  public:
    // `sourceMap`: the level's Tiled map, read for its `route` note (empty or missing: none).
    LevelSolver(int world, int level, std::string sourceMap = {});

    // Searches for a run that wins with every cheese and no death, within `maxSimulations`
    // level runs (for each of its two searches): first one fair to a person (cats kept at a
    // distance, strokes that may come late), else the nearest to fair it judged, else the
    // first winning run.
    SolverResult solve(int maxSimulations = 400);

    // Replays `script` on the level from its start and measures it: won, stars, deaths and
    // the figures of SolverResult. True when it won with three stars and no death.
    bool measure(const std::string& script, SolverResult& into, std::string& why) const;

    // The player who ignores the cats: the nearest cheese by the shortest way each time, no
    // waiting, then the door. True when that wins with three stars and no death; `how`
    // says how far it got.
    bool greedyWins(std::string& how) const;

  private:
    int world_;
    int level_;
    std::string sourceMap_;
};
