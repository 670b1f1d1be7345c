#pragma once
// Scenario tests' helpers: small levels drawn from rows of characters, a finger stroke
// through room points as replay lines, and cell centres.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "map_file_fixture.h"

namespace ct::test {

// M mouse, c cheese, B big cheese, D door, X snap trap, S spikes (rising first), V vase,
// g/b green/blue tube, k black cat, T clock; '#' wall, '~' slow floor.
inline const std::vector<std::pair<char, std::int32_t>> kLevelLegend = {
    {'M', 200}, {'c', 101}, {'B', 102}, {'D', 103}, {'X', 138}, {'S', 141},
    {'V', 136}, {'g', 104}, {'b', 105}, {'k', 202}, {'T', 130},
};

// A level drawn by rows (top row first) with the legend above.
inline MapFileFixture drawn(const std::vector<std::string>& rows, int tile = 64) {
    MapFileFixture map(std::int32_t(rows[0].size()), std::int32_t(rows.size()), tile);
    map.draw(rows, kLevelLegend);
    return map;
}

// One stroke through room points, one move per frame at most `step` apart; `frame` is where
// it starts and, on return, the first frame after the lift.
inline std::string stroke(std::uint64_t& frame, const std::vector<Vec2>& points, float step = 12) {
    std::ostringstream out;
    out << frame << " down room " << points[0].x << " " << points[0].y << "\n";
    ++frame;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const Vec2 a = points[i - 1], b = points[i];
        const float length = std::hypot(b.x - a.x, b.y - a.y);
        const int n = std::max(1, int(std::ceil(length / step)));
        for (int k = 1; k <= n; ++k) {
            const float t = float(k) / float(n);
            out << frame++ << " move room " << a.x + (b.x - a.x) * t << " " << a.y + (b.y - a.y) * t << "\n";
        }
    }
    out << frame++ << " up room " << points.back().x << " " << points.back().y << "\n";
    return out.str();
}

// The centre of cell (column, row).
inline Vec2 cell(int column, int row, int tile = 64) {
    return {float(column * tile), float(row * tile)};
}

}  // namespace ct::test
