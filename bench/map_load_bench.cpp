// Loading a level map whose waypoint graph grows: a square grid with one route through
// every cell, each point linked to the one before (argument: the grid's side). The load is
// linear in the waypoints, so the time per waypoint (items per second) stays the same from
// 1,024 to 200,704 waypoints; before, finding a point and a link scanned every earlier one.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "Classes/level/TiledMap.h"
#include "engine/core/Log.h"
#include "tests/map_file_fixture.h"

namespace {

std::vector<std::uint8_t> chainMap(std::int32_t side) {
    MapFileFixture map(side, side);
    std::vector<std::pair<std::int32_t, std::int32_t>> cells;
    for (std::int32_t row = 0; row < side; ++row) {
        for (std::int32_t c = 0; c < side; ++c) cells.emplace_back(row % 2 ? side - 1 - c : c, row);
    }
    map.addChain(cells);
    return map.bytes();
}

void MapLoadWaypoints(benchmark::State& state) {
    const auto side = static_cast<std::int32_t>(state.range(0));
    const std::vector<std::uint8_t> bytes = chainMap(side);
    for (auto _ : state) {
        TiledMap map;
        benchmark::DoNotOptimize(map.loadFromBytes(bytes, "bench.kqproj"));
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(MapLoadWaypoints)->Arg(32)->Arg(128)->Arg(448)->Unit(benchmark::kMillisecond);

}  // namespace
