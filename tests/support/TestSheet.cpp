/*
 * Lays the frames out in one row, paints them into a PNG and then describes the same rectangles in
 * a plist. Both parts use the left edges computed first, so picture and description agree. The
 * plist is not written when the picture fails.
 */
#include "support/TestSheet.h"

#include <algorithm>
#include <fstream>

#include "support/Headless.h"

namespace ct::test {

bool writeSheet(const std::string& dir, const std::string& plist, const std::string& png,
                const std::vector<SheetFrame>& frames, const SheetPixel& pixel) {
    // Starting at 1 keeps the picture valid with no frames. Widths 10 and 20 give left edges 0 and
    // 11 and a total width of 33.
    int width = 1, height = 1;
    std::vector<int> left;
    for (const SheetFrame& f : frames) {
        left.push_back(width - 1);
        width += f.width + 1;  // one clear column between frames
        height = std::max(height, f.height);
    }
    const bool pictureWritten = writePng(dir + "/" + png, width, height, [&](int x, int y) {
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const int fx = x - left[i];
            // The callback gets coordinates inside its own frame; gaps and the space below shorter
            // frames stay transparent.
            if (fx >= 0 && fx < frames[i].width && y < frames[i].height) return pixel(i, fx, y);
        }
        return Color4B{0, 0, 0, 0};
    });
    if (!pictureWritten) return false;

    std::ofstream out(dir + "/" + plist);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist "
           "version=\"1.0\"><dict>\n<key>frames</key><dict>\n";
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const SheetFrame& f = frames[i];
        // Source size equals frame size and the offset is zero, so each frame counts as untrimmed.
        out << "<key>" << f.name << "</key><dict><key>frame</key><string>{{" << left[i] << ",0},{" << f.width
            << "," << f.height << "}}</string><key>offset</key><string>{0,0}</string>"
            << "<key>rotated</key><false/><key>sourceColorRect</key><string>{{0,0},{" << f.width << ","
            << f.height << "}}</string><key>sourceSize</key><string>{" << f.width << "," << f.height
            << "}</string></dict>\n";
    }
    out << "</dict>\n<key>metadata</key><dict><key>format</key><integer>2</integer>"
        << "<key>textureFileName</key><string>" << png << "</string><key>size</key><string>{" << width << ","
        << height << "}</string></dict>\n</dict></plist>\n";
    return bool(out);
}

}  // namespace ct::test
