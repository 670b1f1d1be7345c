#pragma once
// Grids for the path-search benchmarks: street maps in the Moving AI ".map" text format and a
// made-up room the size of our largest level. Each grid owns its nodes.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Classes/level/TiledMap.h"

struct BenchGrid {
    std::string name;
    TiledMap map;
    std::vector<std::unique_ptr<AstarNode>> nodes;
};

// Where the street maps live: $CRUMBTRAIL_BENCH_MAPS when set, else the folder the build was
// configured with.
std::string benchMapsDir();

// Reads a Moving AI map: a "type", "height H", "width W", "map" header, then H lines of W
// characters, top line first ('.', 'G', 'S' passable; '@', 'O', 'T', 'W' blocked). Prints
// the fault to stderr and returns null when the file is missing or malformed.
std::unique_ptr<BenchGrid> readMovingAiMap(const std::string& path);

// A 30 x 20 room with walls around it and pieces of furniture, placed by a fixed seed.
std::unique_ptr<BenchGrid> makeFurnishedRoom();

// count start/goal cell pairs on open cells, drawn with a fixed seed.
std::vector<std::pair<AstarNode*, AstarNode*>> fixedPairs(const BenchGrid& grid, int count);
