#pragma once
// Text drawn from a TrueType font, laid out in an optional box (wrapped at its width)
// with horizontal and vertical alignment. Shaped text: Arabic runs right to left with
// joined letters; Devanagari and Thai get their clusters. The texture is redrawn only
// when the text, font, size, box or alignment change.
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/Sprite.h"

namespace ct {

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

class Label : public Sprite {
  public:
    // `fontFile` is a packaged font (resolved through the data directory). A zero box
    // makes one line as wide as needed (line feeds still break lines).
    static RefPtr<Label> createWithTTF(const std::string& text, const std::string& fontFile, float size,
                                       Size box = {}, TextHAlignment h = TextHAlignment::Left,
                                       TextVAlignment v = TextVAlignment::Top);
    // A font drawn the way the system draws its script, by file name: the packaged file of
    // that name when the game has one, else the one installed on the system.
    static RefPtr<Label> createWithSystemFont(const std::string& text, const std::string& fontName,
                                              float size, Size box = {},
                                              TextHAlignment h = TextHAlignment::Left,
                                              TextVAlignment v = TextVAlignment::Top);

    void setString(const std::string& text);
    const std::string& string() const { return text_; }
    void setDimensions(Size box);
    Size dimensions() const { return box_; }
    void setAlignment(TextHAlignment h, TextVAlignment v);
    // Full path of the font in use; empty when it could not be found.
    const std::string& fontPath() const { return fontPath_; }
    bool usesSystemFont() const { return systemFont_; }
    // Draws each of `texts` now and keeps the pictures, so that showing one of them later
    // draws and allocates nothing (a countdown's every second). Forgotten when the size, box
    // or alignment change.
    void keepRenderings(const std::vector<std::string>& texts);

  private:
    Label() = default;
    void render();

    std::string text_;
    std::string fontPath_;
    float fontSize_ = 0;
    Size box_;
    TextHAlignment hAlign_ = TextHAlignment::Left;
    TextVAlignment vAlign_ = TextVAlignment::Top;
    bool systemFont_ = false;
    std::unordered_map<std::string, RefPtr<SpriteFrame>> kept_;
};

// Closes every font opened for labels (the director's shutdown does this).
void closeFonts();

// Full path of an installed font file with this file name (via fontconfig), or "".
std::string findSystemFont(const std::string& fileName);

}  // namespace ct
