/*
 * Packs named pictures into one sheet and describes the result as a property list. packSheet sorts
 * by name, trims each picture, pads the boxes and orders them by size, then tries several sheet
 * widths, searching the height for each with tryPack, which fills a fresh MaxRects. The best
 * placement is then used to copy pixels and fill the frames. Boxes are in packing order while
 * pictures, trims and frames are in name order; Box::index links the two. plistText only formats a
 * finished Sheet.
 */
#include "SheetPacker.h"

#include <algorithm>
#include <climits>
#include <sstream>
#include <tuple>

namespace sheetpacker {
namespace {

// Right and bottom are exclusive, so rectangles that merely share an edge do not intersect. Equal
// rectangles contain each other.
struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    int right() const { return x + w; }
    int bottom() const { return y + h; }
    bool contains(const Rect& o) const {
        return o.x >= x && o.y >= y && o.right() <= right() && o.bottom() <= bottom();
    }
    bool intersects(const Rect& o) const {
        return o.x < right() && o.right() > x && o.y < bottom() && o.bottom() > y;
    }
};

// Maximal-rectangles bin packing with the best-short-side-fit rule: each box goes where it
// leaves the smallest leftover on its tighter side.
class MaxRects {
  public:
    // Free space starts as the whole sheet. Later the free rectangles may overlap one another;
    // together they cover exactly what is unused.
    MaxRects(int width, int height) { free_.push_back({0, 0, width, height}); }

    // Places a w x h box (or h x w when rotation is allowed and fits better).
    bool insert(int w, int h, bool allowRotation, Rect& placed, bool& rotated) {
        // Lower scores win: tighter side, looser side, then topmost, leftmost and unturned, so
        // ties are settled the same way each time. A 30 x 10 box in a 32 x 40 space leaves 2 on
        // its tighter side, turned it leaves 10, so it stays upright.
        auto best = std::make_tuple(INT_MAX, INT_MAX, INT_MAX, INT_MAX, 1);
        bool found = false;
        for (const Rect& f : free_) {
            for (int turn = 0; turn < (allowRotation ? 2 : 1); ++turn) {
                const int bw = turn ? h : w;
                const int bh = turn ? w : h;
                if (bw > f.w || bh > f.h) continue;
                const int dw = f.w - bw, dh = f.h - bh;
                auto score = std::make_tuple(std::min(dw, dh), std::max(dw, dh), f.y, f.x, turn);
                if (score < best) {
                    best = score;
                    placed = {f.x, f.y, bw, bh};
                    rotated = turn == 1;
                    found = true;
                }
            }
        }
        // When nothing fits, placed and rotated keep their old values and the free list is
        // unchanged.
        if (found) place(placed);
        return found;
    }

  private:
    // Each free rectangle that the box touches is replaced by up to four full-length strips around
    // it. A 30 x 20 box in the corner of a 100 x 100 space leaves 70 x 100 on the right and 100 x
    // 80 below, which overlap.
    void place(const Rect& used) {
        std::vector<Rect> added;
        for (std::size_t i = 0; i < free_.size();) {
            const Rect f = free_[i];
            if (!f.intersects(used)) {
                ++i;
                continue;
            }
            if (used.x > f.x) added.push_back({f.x, f.y, used.x - f.x, f.h});
            if (used.right() < f.right()) added.push_back({used.right(), f.y, f.right() - used.right(), f.h});
            if (used.y > f.y) added.push_back({f.x, f.y, f.w, used.y - f.y});
            if (used.bottom() < f.bottom())
                added.push_back({f.x, used.bottom(), f.w, f.bottom() - used.bottom()});
            // The last entry moves into the gap, so i stays put and that entry is examined next.
            free_[i] = free_.back();
            free_.pop_back();
        }
        // Keep only maximal rectangles: drop new ones inside others, and old ones inside new ones.
        std::vector<Rect> kept;
        for (std::size_t i = 0; i < added.size(); ++i) {
            bool inside = false;
            // Of several equal strips the first is kept; without the j < i test they would all
            // drop each other and free space would be lost.
            for (std::size_t j = 0; j < added.size() && !inside; ++j)
                inside = j != i && added[j].contains(added[i]) && (!added[i].contains(added[j]) || j < i);
            for (const Rect& f : free_)
                if (!inside) inside = f.contains(added[i]);
            if (!inside) kept.push_back(added[i]);
        }
        free_.erase(std::remove_if(free_.begin(), free_.end(),
                                   [&](const Rect& f) {
                                       return std::any_of(kept.begin(), kept.end(),
                                                          [&](const Rect& k) { return k.contains(f); });
                                   }),
                    free_.end());
        free_.insert(free_.end(), kept.begin(), kept.end());
    }

    std::vector<Rect> free_;
};

struct Box {
    int index = 0;     // into the trimmed list
    int w = 0, h = 0;  // with padding
};

struct Placement {
    Rect rect;  // padded, as placed
    bool rotated = false;
};

// Tries to place every box into a width x height sheet.
bool tryPack(const std::vector<Box>& boxes, int width, int height, bool allowRotation,
             std::vector<Placement>& out) {
    MaxRects bins(width, height);
    // Entry i of out belongs to boxes[i]. On failure only the boxes before the one that did not
    // fit are filled in.
    out.assign(boxes.size(), {});
    for (std::size_t i = 0; i < boxes.size(); ++i)
        if (!bins.insert(boxes[i].w, boxes[i].h, allowRotation, out[i].rect, out[i].rotated)) return false;
    return true;
}

// 13 becomes 16, while 16 stays. Meant for values that are not negative.
int roundUp4(int v) {
    return (v + 3) / 4 * 4;
}

int powerOfTwoAtLeast(int v) {
    int p = 1;
    while (p < v) p *= 2;
    return p;
}

}  // namespace

// Finds the box around all pixels with alpha above zero, then widens it by at most one column and
// one row so that its parity matches the source. packSheet relies on that for whole-number
// offsets.
TrimRect trimTransparent(const Image& image) {
    // The limits start inside out, so maxX is still -1 if no visible pixel turns up.
    int minX = image.width, minY = image.height, maxX = -1, maxY = -1;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.at(x, y).a != 0) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    TrimRect r;
    if (maxX < 0) {
        // Nothing visible: keep a tiny centred block of the right parity.
        r.w = std::min(image.width, image.width % 2 ? 1 : 2);
        // A height of 7 keeps 1 row at y = 3, and a height of 8 keeps 2 rows at y = 3, both
        // centred. The min covers a height of 0.
        r.h = std::min(image.height, image.height % 2 ? 1 : 2);
        r.x = (image.width - r.w) / 2;
        r.y = (image.height - r.h) / 2;
        return r;
    }
    r = {minX, minY, maxX - minX + 1, maxY - minY + 1};
    // Same parity as the source keeps the offset whole; grow into transparent space.
    if ((image.width - r.w) % 2) {
        // An odd difference means at least one spare column, so if the right side has none, the
        // left does. In a picture 10 wide with columns 7 to 9 visible, x = 7 and w = 3 become x =
        // 6 and w = 4.
        if (r.x + r.w < image.width)
            ++r.w;
        else {
            --r.x;
            ++r.w;
        }
    }
    if ((image.height - r.h) % 2) {
        if (r.y + r.h < image.height)
            ++r.h;
        else {
            --r.y;
            ++r.h;
        }
    }
    return r;
}

std::optional<Sheet> packSheet(std::vector<SourcePicture> pictures, const PackOptions& options,
                               std::string& error) {
    if (pictures.empty()) {
        error = "no pictures to pack";
        return std::nullopt;
    }
    // Puts equal names next to each other for the check below and makes the result independent of
    // the input order.
    std::sort(pictures.begin(), pictures.end(),
              [](const SourcePicture& a, const SourcePicture& b) { return a.name < b.name; });
    for (std::size_t i = 1; i < pictures.size(); ++i)
        if (pictures[i].name == pictures[i - 1].name) {
            error = "two pictures named " + pictures[i].name;
            return std::nullopt;
        }

    const int pad = std::max(0, options.padding);
    std::vector<TrimRect> trims(pictures.size());
    std::vector<Box> boxes(pictures.size());
    long long area = 0;
    int minSide = 0;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        trims[i] = trimTransparent(pictures[i].image);
        // Padding goes on every side, so neighbouring pictures end up at least 2 * pad apart.
        boxes[i] = {static_cast<int>(i), trims[i].w + 2 * pad, trims[i].h + 2 * pad};
        area += static_cast<long long>(boxes[i].w) * boxes[i].h;
        // The smallest sheet side this box could need: a 100 x 20 box needs 100, or only 20 when
        // it may be turned. It is a lower bound that skips hopeless sizes; tryPack decides.
        const int need =
            options.allowRotation ? std::min(boxes[i].w, boxes[i].h) : std::max(boxes[i].w, boxes[i].h);
        minSide = std::max(minSide, need);
    }
    // Big boxes first; names break ties so the order never depends on the input order.
    std::stable_sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) {
        // Compares the longer side first, then the area. The stable sort leaves full ties in name
        // order.
        const int sa = std::max(a.w, a.h), sb = std::max(b.w, b.h);
        if (sa != sb) return sa > sb;
        return a.w * a.h > b.w * b.h;
    });

    // For each candidate width, the lowest height that fits (searched in steps of 4); the sheet
    // whose longer side needs the smallest power-of-two texture wins, then the smallest.
    std::vector<int> widths;
    // Tries powers of two and the steps halfway between, then the limit itself. With maxSize 1000
    // the widths are 64, 128, 192, 256, 384, 512, 768 and 1000.
    for (int w = 64; w <= options.maxSize; w *= 2) {
        widths.push_back(w);
        if (w + w / 2 <= options.maxSize && w >= 128) widths.push_back(w + w / 2);
    }
    if (widths.empty() || widths.back() != options.maxSize) widths.push_back(options.maxSize);
    std::sort(widths.begin(), widths.end());
    widths.erase(std::unique(widths.begin(), widths.end()), widths.end());

    long long bestArea = LLONG_MAX;
    int bestLimit = INT_MAX;
    int bestW = 0, bestH = 0;
    std::vector<Placement> best, trial;
    for (int w : widths) {
        if (w < minSide) continue;
        // No sheet can be lower than the total box area divided by its width, rounded up, so the
        // search starts there.
        int lo = std::max(minSide, static_cast<int>((area + w - 1) / w));
        lo = (lo + 3) / 4 * 4;
        int hi = options.maxSize;
        // The full height is tried first: a width that fails even there is dropped, and otherwise
        // the search has a working placement to fall back on.
        if (lo > hi || !tryPack(boxes, w, hi, options.allowRotation, trial)) continue;
        std::vector<Placement> found = trial;
        int foundH = hi;
        while (lo < hi) {
            // Rounding down keeps mid below hi, so each round shrinks the range. With lo = 100 and
            // hi = 512, the middle 306 becomes 304.
            int mid = (lo + hi) / 2 / 4 * 4;
            if (mid < lo) mid = lo;
            if (tryPack(boxes, w, mid, options.allowRotation, trial)) {
                // found and foundH always describe a packing that succeeded, whereas trial may
                // hold a failed attempt.
                found = trial;
                foundH = mid;
                hi = mid;
            } else {
                lo = mid + 4;
            }
        }
        // The content may end short of the searched size; the sheet ends where it does.
        int usedW = 0, usedH = 0;
        for (const Placement& p : found) {
            usedW = std::max(usedW, p.rect.right());
            usedH = std::max(usedH, p.rect.bottom());
        }
        // The cap matters when the limit is not a multiple of 4, where rounding up could exceed
        // it.
        const int sheetW = std::min(w, roundUp4(usedW));
        const int sheetH = std::min(foundH, roundUp4(usedH));
        // Fitting the smallest power-of-two texture limit comes first, then the smaller sheet.
        const long long a = static_cast<long long>(sheetW) * sheetH;
        const int limit = powerOfTwoAtLeast(std::max(sheetW, sheetH));
        // A 300 x 200 sheet needs a 512 texture and beats a 520 x 100 one, which needs 1024,
        // although the latter has less area. On a full tie the narrower candidate width stays.
        if (limit < bestLimit || (limit == bestLimit && a < bestArea)) {
            bestLimit = limit;
            bestArea = a;
            bestW = sheetW;
            bestH = sheetH;
            best = found;
        }
    }
    // There is at least one picture, so an empty placement means that no width worked.
    if (best.empty()) {
        error = "pictures do not fit into " + std::to_string(options.maxSize) + " x " +
                std::to_string(options.maxSize);
        return std::nullopt;
    }

    Sheet sheet;
    sheet.image = Image(bestW, bestH);
    sheet.frames.resize(pictures.size());
    for (std::size_t b = 0; b < boxes.size(); ++b) {
        const std::size_t i = static_cast<std::size_t>(boxes[b].index);
        const Image& src = pictures[i].image;
        const TrimRect& t = trims[i];
        PackedFrame& f = sheet.frames[i];
        f.name = pictures[i].name;
        f.sourceWidth = src.width;
        f.sourceHeight = src.height;
        f.trim = t;
        f.rotated = best[b].rotated;
        // The placement includes the padding; the frame position is that of the picture itself.
        f.x = best[b].rect.x + pad;
        f.y = best[b].rect.y + pad;
        // Distance from the source's centre to the trimmed part's centre, with y counted upwards.
        // For a source 10 wide and a trim at x = 6 with w = 4 it is (12 + 4 - 10) / 2 = 3.
        // Matching parity makes the halving exact.
        f.offsetX = (2 * t.x + t.w - src.width) / 2;
        f.offsetY = (src.height - 2 * t.y - t.h) / 2;
        const int storedW = f.rotated ? t.h : t.w;
        const int storedH = f.rotated ? t.w : t.h;
        // The stored pixel (sx, sy), 0 <= sx < storedW, 0 <= sy < storedH, seen in the source.
        auto sourcePixel = [&](int sx, int sy) -> const Rgba& {
            if (!f.rotated) return src.at(t.x + sx, t.y + sy);
            // A turned picture is stored a quarter turn clockwise: stored (0, 0) is the
            // bottom-left source pixel, and moving right in the sheet moves up in the source.
            return src.at(t.x + sy, t.y + (t.h - 1 - sx));
        };
        // The loop runs into the padding and the clamp repeats the nearest edge pixel there, so
        // filtered sampling at a frame's border blends with the picture's own colours.
        for (int sy = -pad; sy < storedH + pad; ++sy)
            for (int sx = -pad; sx < storedW + pad; ++sx)
                sheet.image.at(f.x + sx, f.y + sy) =
                    sourcePixel(std::clamp(sx, 0, storedW - 1), std::clamp(sy, 0, storedH - 1));
    }
    return sheet;
}

namespace {

// Names go into element text, where a bare & or < would break the XML.
std::string xmlEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace

std::string plistText(const Sheet& sheet, const std::string& textureFileName) {
    std::ostringstream o;
    o << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">\n"
         "    <dict>\n"
         "        <key>frames</key>\n"
         "        <dict>\n";
    // Frames come in name order, so the same sheet gives the same text.
    for (const PackedFrame& f : sheet.frames) {
        // The frame size is written upright even when the frame is turned: a 30 x 10 trim stored
        // as 10 x 30 still reads {30,10}, and the rotated flag tells the reader to swap the sides.
        o << "            <key>" << xmlEscape(f.name) << "</key>\n"
          << "            <dict>\n"
          << "                <key>frame</key>\n"
          << "                <string>{{" << f.x << ',' << f.y << "},{" << f.trim.w << ',' << f.trim.h
          << "}}</string>\n"
          << "                <key>offset</key>\n"
          << "                <string>{" << f.offsetX << ',' << f.offsetY << "}</string>\n"
          << "                <key>rotated</key>\n"
          << "                " << (f.rotated ? "<true/>" : "<false/>") << "\n"
          << "                <key>sourceColorRect</key>\n"
          << "                <string>{{" << f.trim.x << ',' << f.trim.y << "},{" << f.trim.w << ','
          << f.trim.h << "}}</string>\n"
          << "                <key>sourceSize</key>\n"
          << "                <string>{" << f.sourceWidth << ',' << f.sourceHeight << "}</string>\n"
          << "            </dict>\n";
    }
    o << "        </dict>\n"
         "        <key>metadata</key>\n"
         "        <dict>\n"
         "            <key>format</key>\n"
         "            <integer>2</integer>\n"
         "            <key>realTextureFileName</key>\n"
         "            <string>"
      << xmlEscape(textureFileName)
      << "</string>\n"
         "            <key>size</key>\n"
         "            <string>{"
      << sheet.image.width << ',' << sheet.image.height
      << "}</string>\n"
         "            <key>textureFileName</key>\n"
         "            <string>"
      << xmlEscape(textureFileName)
      << "</string>\n"
         "        </dict>\n"
         "    </dict>\n"
         "</plist>\n";
    return o.str();
}

}  // namespace sheetpacker
