#pragma once
// Right-to-left text (Arabic) with left-to-right pieces in it (numbers, Latin words), laid
// out in visual order line by line: each run is shaped in its own direction and the runs
// are placed by the bidirectional algorithm. Engine-internal.
#include <string>
#include <vector>

struct SDL_Surface;
// NOLINTNEXTLINE(bugprone-reserved-identifier,readability-identifier-naming): SDL_ttf's own name
typedef struct _TTF_Font TTF_Font;

namespace ct {

enum class TextHAlignment;

// One piece of a line, shaped in one direction.
struct VisualRun {
    std::string text;
    bool rightToLeft;
    bool operator==(const VisualRun&) const = default;
};

// The runs of one line of a right-to-left paragraph, from left to right as shown.
std::vector<VisualRun> visualRuns(const std::string& line);

// White text on transparent, wrapped at wrapWidth pixels (0: only at line feeds), each
// line aligned within the widest. Null when nothing could be drawn.
SDL_Surface* renderRightToLeftText(TTF_Font* font, const std::string& text, int wrapWidth,
                                   TextHAlignment align);

}  // namespace ct
