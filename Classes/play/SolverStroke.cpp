/*
 * Turns a way of room points into replay lines, advancing the caller's frame with each line; an
 * empty way gives no text and leaves frame alone.
 */
#include "Classes/play/SolverStroke.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace solverstroke {

namespace {

std::string roomPoint(ct::Vec2 p) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, " room %.2f %.2f\n", double(p.x), double(p.y));
    return buffer;
}

}  // namespace

std::string draw(std::uint64_t& frame, const std::vector<ct::Vec2>& way) {
    if (way.empty()) return {};
    std::string out = std::to_string(frame++) + " down" + roomPoint(way.front());
    for (std::size_t i = 1; i < way.size(); ++i) {
        const ct::Vec2 a = way[i - 1], b = way[i];
        const float length = a.distance(b);
        if (!(length > 0)) continue;
        // A piece of 25 units gets lround(2.5) = 3 steps of about 8.3. One of 4 units rounds to 0
        // and is raised to 1, so its end is still reached.
        const int steps = std::max(1, int(std::lround(length / kStep)));
        for (int k = 1; k <= steps; ++k) {
            const float t = float(k) / float(steps);
            out += std::to_string(frame++) + " move" + roomPoint(a + (b - a) * t);
        }
    }
    out += std::to_string(frame++) + " up" + roomPoint(way.back());
    return out;
}

}  // namespace solverstroke
