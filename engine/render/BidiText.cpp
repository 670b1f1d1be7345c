/*
 * Lays out and draws text whose paragraphs run from right to left, using FriBidi for the order and
 * SDL_ttf for the shaping. renderRightToLeftText() splits the text at newlines, wrap() breaks each
 * paragraph while it is still in logical order, and renderLine() draws each line from the pieces
 * visualRuns() puts in left-to-right screen order. Wrapping has to come before reordering, since
 * the visual order depends on which words share a line. Direction and script are state on the
 * shared font, so they are set again before each measuring or drawing.
 */
#include "engine/render/BidiText.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fribidi.h>

#include <algorithm>
#include <vector>

#include "engine/render/Label.h"

namespace ct {
namespace {

struct Run {
    int start, end;  // logical code-point range
    FriBidiLevel level;
};

std::string toUtf8(const FriBidiChar* text, int length) {
    // A code point takes at most 4 bytes in UTF-8, and the extra byte is for the terminating NUL
    // FriBidi writes.
    std::string out(std::size_t(length) * 4 + 1, '\0');
    const FriBidiStrIndex bytes = fribidi_unicode_to_charset(FRIBIDI_CHAR_SET_UTF8, text, length, out.data());
    out.resize(std::size_t(bytes));
    return out;
}

std::vector<FriBidiChar> toUtf32(const std::string& text) {
    // UTF-8 never has more code points than bytes, so the byte count is room enough; the surplus
    // is cut off below.
    std::vector<FriBidiChar> out(text.size() + 1);
    const FriBidiStrIndex length = fribidi_charset_to_unicode(FRIBIDI_CHAR_SET_UTF8, text.data(),
                                                              FriBidiStrIndex(text.size()), out.data());
    out.resize(std::size_t(length));
    return out;
}

void setDirection(TTF_Font* font, bool rightToLeft) {
    TTF_SetFontDirection(font, rightToLeft ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
    TTF_SetFontScriptName(font, rightToLeft ? "Arab" : "Latn");
}

// Measures the whole text as one right-to-left piece, while renderLine() shapes each run in its
// own direction; the width serves only to choose line breaks.
int measure(TTF_Font* font, const std::string& text) {
    int w = 0, h = 0;
    setDirection(font, true);
    TTF_SizeUTF8(font, text.c_str(), &w, &h);
    return w;
}

}  // namespace

std::vector<VisualRun> visualRuns(const std::string& line) {
    const std::vector<FriBidiChar> text = toUtf32(line);
    const int length = int(text.size());
    if (length == 0) return {};
    std::vector<FriBidiCharType> types(static_cast<std::size_t>(length));
    std::vector<FriBidiBracketType> brackets(static_cast<std::size_t>(length));
    std::vector<FriBidiLevel> levels(static_cast<std::size_t>(length));
    fribidi_get_bidi_types(text.data(), length, types.data());
    fribidi_get_bracket_types(text.data(), length, types.data(), brackets.data());
    // The base direction is fixed, not guessed from the first letter, so a line that starts with a
    // Latin word is still laid out from the right. Right-to-left text gets odd levels, and Latin
    // words and numbers inside it even ones.
    FriBidiParType base = FRIBIDI_PAR_RTL;
    if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &base, levels.data())) {
        // If FriBidi fails, the whole line becomes a single right-to-left run.
        std::fill(levels.begin(), levels.end(), FriBidiLevel(1));
    }
    std::vector<Run> runs;
    for (int i = 0; i < length; ++i) {
        if (runs.empty() || runs.back().level != levels[std::size_t(i)]) {
            runs.push_back({i, i + 1, levels[std::size_t(i)]});
        } else {
            runs.back().end = i + 1;
        }
    }
    // Reverse every stretch of runs at or above each level, from the highest down to the
    // lowest odd one.
    int highest = 0, lowestOdd = 127;
    for (const Run& r : runs) {
        highest = std::max(highest, int(r.level));
        if (r.level % 2 == 1) lowestOdd = std::min(lowestOdd, int(r.level));
    }
    // Runs A, B, C with levels 1, 2, 1 (Arabic, Latin, Arabic): level 2 reverses B alone, which
    // changes nothing, and level 1 reverses all three into C, B, A, so the first run in reading
    // order ends up rightmost. With no odd level, lowestOdd stays 127 and the order is kept.
    for (int level = highest; level >= lowestOdd && level > 0; --level) {
        for (std::size_t i = 0; i < runs.size();) {
            if (runs[i].level < level) {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < runs.size() && runs[j].level >= level) ++j;
            std::reverse(runs.begin() + std::ptrdiff_t(i), runs.begin() + std::ptrdiff_t(j));
            i = j;
        }
    }
    std::vector<VisualRun> visual;
    visual.reserve(runs.size());
    // Only the runs have been reordered. The text inside each stays in logical order, and the flag
    // tells the shaper which way to lay it out.
    for (const Run& r : runs)
        visual.push_back({toUtf8(text.data() + r.start, r.end - r.start), r.level % 2 == 1});
    return visual;
}

namespace {

// One line in visual order: runs of equal embedding level, each shaped in its direction.
SDL_Surface* renderLine(TTF_Font* font, const std::string& line) {
    const int height = TTF_FontHeight(font);
    std::vector<SDL_Surface*> pieces;
    int width = 0;
    const SDL_Color white{255, 255, 255, 255};
    for (const VisualRun& run : visualRuns(line)) {
        setDirection(font, run.rightToLeft);
        SDL_Surface* s = TTF_RenderUTF8_Blended(font, run.text.c_str(), white);
        // A run that gives no picture is left out, and the rest of the line is still drawn.
        if (!s) continue;
        pieces.push_back(s);
        width += s->w;
    }
    // At least 1 pixel wide, so that an empty line still gives a surface of full font height and
    // keeps its row.
    SDL_Surface* out =
        SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width), height, 32, SDL_PIXELFORMAT_ARGB8888);
    int x = 0;
    for (SDL_Surface* s : pieces) {
        if (out) {
            // Copies the pixels with their alpha as they are; blending onto the transparent
            // surface is not needed, since the runs lie side by side.
            SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
            SDL_Rect dst{x, 0, s->w, s->h};
            SDL_BlitSurface(s, nullptr, out, &dst);
        }
        x += s->w;
        // Freed even when out could not be created; the caller owns only the returned surface,
        // which may be null.
        SDL_FreeSurface(s);
    }
    return out;
}

// Greedy wrapping at spaces, in logical order; a word wider than the line stands alone.
std::vector<std::string> wrap(TTF_Font* font, const std::string& paragraph, int wrapWidth) {
    if (wrapWidth <= 0) return {paragraph};
    std::vector<std::string> lines;
    std::string line;
    std::size_t start = 0;
    // The <= lets an empty paragraph, or one ending in a space, yield a last empty word, so at
    // least one line comes back.
    while (start <= paragraph.size()) {
        std::size_t space = paragraph.find(' ', start);
        if (space == std::string::npos) space = paragraph.size();
        const std::string word = paragraph.substr(start, space - start);
        std::string candidate = line;
        if (!candidate.empty()) candidate += ' ';
        candidate += word;
        // With a width of 100, a line of 70 that would grow to 110 with the next word is stored,
        // and that word starts a new line. An empty line takes its word unmeasured, so an overlong
        // word cannot stall the loop.
        if (!line.empty() && measure(font, candidate) > wrapWidth) {
            lines.push_back(line);
            line = word;
        } else {
            line = candidate;
        }
        start = space + 1;
    }
    lines.push_back(line);
    return lines;
}

}  // namespace

SDL_Surface* renderRightToLeftText(TTF_Font* font, const std::string& text, int wrapWidth,
                                   TextHAlignment align) {
    std::vector<SDL_Surface*> lines;
    std::size_t start = 0;
    // A newline at the very end leaves start equal to the size, which adds one more, blank, line.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        for (const std::string& line : wrap(font, text.substr(start, end - start), wrapWidth)) {
            if (SDL_Surface* s = renderLine(font, line)) lines.push_back(s);
        }
        start = end + 1;
    }
    if (lines.empty()) return nullptr;
    int width = 1;
    for (SDL_Surface* s : lines) width = std::max(width, s->w);
    const int skip = TTF_FontLineSkip(font);
    // Rows are one line skip apart and the last needs its full height: three lines with a skip of
    // 20 and a height of 18 take 2 * 20 + 18 = 58.
    const int height = skip * int(lines.size() - 1) + lines.back()->h;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SDL_Surface* s = lines[i];
        if (out) {
            SDL_Rect dst{0, int(i) * skip, s->w, s->h};
            // In a width of 100, a line of 60 starts at 20 when centered and at 40 when
            // right-aligned; otherwise it stays at 0.
            if (align == TextHAlignment::Center) dst.x = (width - s->w) / 2;
            if (align == TextHAlignment::Right) dst.x = width - s->w;
            // Blended, unlike the runs in renderLine(): where the line skip is smaller than the
            // line height, rows overlap, and a plain copy would wipe out the bottom of the row
            // above.
            SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
            SDL_BlitSurface(s, nullptr, out, &dst);
        }
        SDL_FreeSurface(s);
    }
    return out;
}

}  // namespace ct
