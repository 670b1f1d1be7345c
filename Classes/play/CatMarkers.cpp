#include "Classes/play/CatMarkers.h"

#include <algorithm>

void CatMarkers::place(std::span<Marker> markers, ct::Size window, ct::Size size) {
    for (auto& edge : edges_) edge.clear();
    const float w = window.width, h = window.height;
    for (std::size_t i = 0; i < markers.size(); ++i) {
        Marker& m = markers[i];
        const ct::Rect& r = m.cat;
        m.shown = !(r.maxX() > 0 && r.origin.x < w && r.maxY() > 0 && r.origin.y < h);
        if (!m.shown) continue;
        const ct::Vec2 c{r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2};
        if (r.maxX() <= 0) {
            edges_[kLeft].push_back({c.y, i});
        } else if (r.origin.x >= w) {
            edges_[kRight].push_back({c.y, i});
        } else if (r.maxY() <= 0) {
            edges_[kBottom].push_back({c.x, i});
        } else {
            edges_[kTop].push_back({c.x, i});
        }
    }
    const float hw = size.width / 2, hh = size.height / 2;
    // Each edge: the line its markers' centres stand on and the stretch of it they may use.
    // The top row and the bottom-left corner belong to the HUD; the window's corners belong
    // to the side edges, so markers of two edges never meet there.
    struct Line {
        bool vertical;
        float at, low, high, step;
    };
    const Line lines[4] = {
        {true, kMargin + hw, kPauseCorner + hh, h - kHudRow - hh, size.height},
        {true, w - kMargin - hw, kMargin + hh, h - kHudRow - hh, size.height},
        {false, kMargin + hh, kPauseCorner + hw, w - kMargin - size.width - hw, size.width},
        {false, h - kHudRow - hh, kMargin + size.width + hw, w - kMargin - size.width - hw, size.width},
    };
    for (int e = 0; e < 4; ++e) {
        std::vector<OnEdge>& on = edges_[e];
        if (on.empty()) continue;
        const Line& line = lines[e];
        std::sort(on.begin(), on.end(), [](const OnEdge& a, const OnEdge& b) { return a.along < b.along; });
        // Toward each cat, then pushed apart along the edge: forward, and back from its end.
        for (std::size_t k = 0; k < on.size(); ++k) {
            on[k].along = std::clamp(on[k].along, line.low, std::max(line.low, line.high));
            if (k > 0) on[k].along = std::max(on[k].along, on[k - 1].along + line.step);
        }
        for (std::size_t k = on.size(); k-- > 0;) {
            if (k + 1 < on.size()) on[k].along = std::min(on[k].along, on[k + 1].along - line.step);
            on[k].along = std::min(on[k].along, line.high);
        }
        if (on.front().along < line.low) {
            // More markers than the edge holds: spread evenly over it.
            const float span = std::max(0.0f, line.high - line.low);
            for (std::size_t k = 0; k < on.size(); ++k)
                on[k].along = line.low + span * float(k) / float(std::max<std::size_t>(1, on.size() - 1));
        }
        for (const OnEdge& o : on) {
            markers[o.index].centre = line.vertical ? ct::Vec2{line.at, o.along} : ct::Vec2{o.along, line.at};
        }
    }
}
