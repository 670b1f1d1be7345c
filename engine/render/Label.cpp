#include "engine/render/Label.h"

#include <SDL.h>
#include <SDL_ttf.h>
#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <unordered_map>

#include "engine/core/AssetStats.h"
#include "engine/core/Log.h"
#include "engine/files/FileUtils.h"
#include "engine/render/BidiText.h"

namespace ct {
namespace {

// Every font opened for labels, by path and size, and the files they are read from: a
// font is read once through the file reader (regular files only, size-limited) and opened
// from its bytes, which stay for as long as any size of it is open.
struct OpenFonts {
    // A null pointer records a font that could not be opened, so it is not tried again at that
    // size.
    std::map<std::pair<std::string, int>, TTF_Font*> fonts;
    std::map<std::string, FileRead, std::less<>> files;
};

OpenFonts& openFonts() {
    static OpenFonts open;
    return open;
}

TTF_Font* openFont(const std::string& path, int size) {
    OpenFonts& open = openFonts();
    // SDL_ttf counts its initialisations, so it is started only when not running; the single
    // TTF_Quit in closeFonts() then matches.
    if (!TTF_WasInit() && TTF_Init() != 0) return nullptr;
    auto key = std::make_pair(path, size);
    auto it = open.fonts.find(key);
    if (it != open.fonts.end()) return it->second;
    auto file = open.files.find(path);
    if (file == open.files.end()) {
        // A failed read is kept too: asking for a missing font at sizes 24 and 32 reads and
        // reports it once.
        file = open.files.emplace(path, FileUtils::readFile(path, FileKind::Font)).first;
        if (!file->second) {
            logf("font '%s' %s", path.c_str(), file->second.error.c_str());
            noteMissingAsset("font", path, file->second.error);
        }
    }
    TTF_Font* font = nullptr;
    if (const FileRead& read = file->second) {
        // SDL reads straight from this memory without copying it, so the bytes must neither move
        // nor go while the font is open. Map entries stay in place when others are added.
        SDL_RWops* rw = SDL_RWFromConstMem(read.bytes.data(), static_cast<int>(read.bytes.size()));
        // The 1 hands the stream to SDL_ttf, which closes it, also when opening fails.
        font = rw ? TTF_OpenFontRW(rw, 1, size) : nullptr;
        if (!font) logf("font '%s' could not be opened: %s", path.c_str(), TTF_GetError());
    }
    open.fonts.emplace(key, font);
    return font;
}

// Decodes one UTF-8 code point; advances `i`. Malformed bytes count as one unknown point.
char32_t nextCodePoint(const std::string& s, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    // The number of bytes that follow the lead byte, or -1 when this byte cannot begin a sequence.
    const int lead = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    const auto extra = static_cast<std::size_t>(lead);
    // Also catches a sequence cut off by the end of the text: a two-byte lead at index 4 of 5
    // bytes gives 5 >= 5. A single byte gets one more of room, so the last character passes.
    if (lead < 0 || i + extra >= s.size() + (extra == 0 ? 1 : 0)) {
        ++i;
        return 0xFFFD;
    }
    char32_t cp = extra == 0 ? c : c & (0x3Fu >> extra);
    for (std::size_t k = 1; k <= extra; ++k) {
        // Only the lead byte is skipped, so decoding resumes at the byte that broke the sequence.
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        // Each following byte adds six bits: D8 A7 gives 0x18, then 0x600 | 0x27 = 0x627, an
        // Arabic letter.
        cp = (cp << 6) | (byte(i + k) & 0x3Fu);
    }
    i += extra + 1;
    return cp;
}

struct Script {
    const char* tag;
    bool rightToLeft;
};

// The script of the first letter that has a strong one; Latin otherwise.
Script scriptOf(const std::string& text) {
    // Digits, spaces and signs are passed over, so "12" before an Arabic word still gives Arabic.
    // The first match decides for the whole text, even if other scripts follow.
    for (std::size_t i = 0; i < text.size();) {
        const char32_t cp = nextCodePoint(text, i);
        if ((cp >= 0x0600 && cp <= 0x06FF) || (cp >= 0x0750 && cp <= 0x077F) ||
            (cp >= 0xFB50 && cp <= 0xFDFF) || (cp >= 0xFE70 && cp <= 0xFEFF)) {
            return {"Arab", true};
        }
        if (cp >= 0x0900 && cp <= 0x097F) return {"Deva", false};
        if (cp >= 0x0E00 && cp <= 0x0E7F) return {"Thai", false};
        if (cp >= 0x0400 && cp <= 0x04FF) return {"Cyrl", false};
        if ((cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z')) return {"Latn", false};
    }
    return {"Latn", false};
}

}  // namespace

// The fonts go first, then the bytes they read from, then the library. Labels keep no font
// pointer, only the path, so they are not left with a closed one.
void closeFonts() {
    OpenFonts& open = openFonts();
    for (auto& [key, font] : open.fonts) {
        if (font) TTF_CloseFont(font);
    }
    open.fonts.clear();
    open.files.clear();  // only once no font reads from them
    if (TTF_WasInit()) TTF_Quit();
}

std::string findSystemFont(const std::string& fileName) {
    static std::unordered_map<std::string, std::string> found;
    if (auto it = found.find(fileName); it != found.end()) return it->second;
    std::string result;
#ifdef __EMSCRIPTEN__
    // A web page sees no installed fonts: every font it draws with is in the game's data.
#else
    if (FcInit()) {
        FcPattern* pattern = FcPatternCreate();
        FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
        if (FcFontSet* set = FcFontList(nullptr, pattern, objects)) {
            for (int i = 0; i < set->nfont && result.empty(); ++i) {
                FcChar8* file = nullptr;
                if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch &&
                    std::filesystem::path(reinterpret_cast<const char*>(file)).filename() == fileName) {
                    result = reinterpret_cast<const char*>(file);
                }
            }
            FcFontSetDestroy(set);
        }
        FcObjectSetDestroy(objects);
        FcPatternDestroy(pattern);
    }
#endif
    found.emplace(fileName, result);
    return result;
}

namespace {

// The most text one label lays out: far more than a screen shows (the longest real text is
// some 300 bytes and a few lines), little enough that wrapping stays fast and the picture
// small whatever a text file holds.
constexpr std::size_t kMaxLabelBytes = 1024;
constexpr int kMaxLabelLines = 32;

// How much of the text a label lays out, cut at a character boundary.
std::size_t fittingLength(const std::string& text) {
    std::size_t cut = std::min(text.size(), kMaxLabelBytes);
    while (cut < text.size() && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80) --cut;
    int lines = 1;
    for (std::size_t i = 0; i < cut; ++i) {
        if (text[i] == '\n' && ++lines > kMaxLabelLines) return i;
    }
    return cut;
}

// The text cut to what a label lays out; the cut is logged.
std::string fitForScreen(const std::string& text) {
    const std::size_t cut = fittingLength(text);
    if (cut == text.size()) return text;
    logf(
        "label: a text of %zu bytes is cut to %zu (a label shows at most %zu bytes and %d lines): "
        "\"%.40s...\"",
        text.size(), cut, kMaxLabelBytes, kMaxLabelLines,
        text.substr(0, std::min<std::size_t>(cut, 40)).c_str());
    return text.substr(0, cut);
}

}  // namespace

RefPtr<Label> Label::createWithTTF(const std::string& text, const std::string& fontFile, float size, Size box,
                                   TextHAlignment h, TextVAlignment v) {
    RefPtr<Label> label(new Label());
    label->fontPath_ = FileUtils::instance().fullPath(fontFile);
    if (label->fontPath_.empty()) {
        logf("font '%s' not found", fontFile.c_str());
        noteMissingAsset("font", fontFile);
    }
    label->fontSize_ = size;
    label->box_ = box;
    label->hAlign_ = h;
    label->vAlign_ = v;
    label->text_ = fitForScreen(text);
    label->render();
    return label;
}

RefPtr<Label> Label::createWithSystemFont(const std::string& text, const std::string& fontName, float size,
                                          Size box, TextHAlignment h, TextVAlignment v) {
    // The game's own file of that name comes first: it is the one made to draw every text of
    // the game (a system copy may lack characters, parentheses in an Arabic font for one).
    if (!FileUtils::instance().fullPath(fontName).empty()) {
        RefPtr<Label> label = createWithTTF(text, fontName, size, box, h, v);
        label->systemFont_ = true;
        return label;
    }
    const std::string system = findSystemFont(fontName);
    RefPtr<Label> label = createWithTTF(text, system.empty() ? fontName : system, size, box, h, v);
    label->systemFont_ = !system.empty();
    return label;
}

void Label::setString(const std::string& text) {
    // The same long text again is the text already shown (and its cut already logged).
    if (text == text_ || (text.size() > text_.size() && fittingLength(text) == text_.size() &&
                          text.compare(0, text_.size(), text_) == 0))
        return;
    text_ = fitForScreen(text);
    if (const auto kept = kept_.find(text_); kept != kept_.end()) {
        setSpriteFrame(kept->second.get());
        return;
    }
    render();
}

void Label::keepRenderings(const std::vector<std::string>& texts) {
    const std::string shown = text_;
    const RefPtr<SpriteFrame> shownFrame(spriteFrame());
    for (const std::string& text : texts) {
        text_ = fitForScreen(text);
        if (kept_.count(text_)) continue;
        render();
        kept_[text_] = RefPtr<SpriteFrame>(spriteFrame());
    }
    text_ = shown;
    setSpriteFrame(shownFrame.get());
}

void Label::setDimensions(Size box) {
    if (box == box_) return;
    box_ = box;
    kept_.clear();
    render();
}

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    if (h == hAlign_ && v == vAlign_) return;
    hAlign_ = h;
    vAlign_ = v;
    kept_.clear();
    render();
}

void Label::render() {
    TTF_Font* font =
        fontPath_.empty() ? nullptr : openFont(fontPath_, std::max(1, int(std::lround(fontSize_))));
    if (!font || text_.empty()) {
        setSpriteFrame(nullptr);
        setContentSize(box_);
        return;
    }
    const Script script = scriptOf(text_);
    // The font is shared with other labels of the same path and size, so script, direction and
    // alignment must be set before each drawing.
    TTF_SetFontScriptName(font, script.tag);
    TTF_SetFontDirection(font, script.rightToLeft ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
    TTF_SetFontWrappedAlign(font, hAlign_ == TextHAlignment::Center  ? TTF_WRAPPED_ALIGN_CENTER
                                  : hAlign_ == TextHAlignment::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                     : TTF_WRAPPED_ALIGN_LEFT);
    const SDL_Color white{255, 255, 255, 255};
    // Zero means no wrapping, only breaks at line feeds.
    const int wrapWidth = box_.width > 0 ? int(box_.width) : 0;
    SDL_Surface* text = script.rightToLeft
                            ? renderRightToLeftText(font, text_, wrapWidth, hAlign_)
                            : TTF_RenderUTF8_Blended_Wrapped(font, text_.c_str(), white, Uint32(wrapWidth));
    if (!text) {
        setSpriteFrame(nullptr);
        setContentSize(box_);
        return;
    }
    SDL_Surface* canvas = text;
    // A side of zero takes the text's own measure: a box of 200 by 0 is 200 wide and as high as
    // the text.
    if (box_.width > 0 || box_.height > 0) {
        // Place the text in the box by the alignments; what does not fit is cut off.
        const int w = box_.width > 0 ? int(box_.width) : text->w;
        const int h = box_.height > 0 ? int(box_.height) : text->h;
        canvas = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (canvas) {
            SDL_FillRect(canvas, nullptr, SDL_MapRGBA(canvas->format, 255, 255, 255, 0));
            SDL_Rect dst{0, 0, text->w, text->h};
            // Offsets go negative when the text is too big: 50 high, centred in 30, gives -10,
            // which cuts ten rows off the top and ten off the bottom.
            if (hAlign_ == TextHAlignment::Center) dst.x = (w - text->w) / 2;
            if (hAlign_ == TextHAlignment::Right) dst.x = w - text->w;
            if (vAlign_ == TextVAlignment::Center) dst.y = (h - text->h) / 2;
            if (vAlign_ == TextVAlignment::Bottom) dst.y = h - text->h;
            SDL_SetSurfaceBlendMode(text, SDL_BLENDMODE_NONE);
            SDL_BlitSurface(text, nullptr, canvas, &dst);
        }
        SDL_FreeSurface(text);
        if (!canvas) return;
    }
    Image image;
    image.initWithSurface(canvas);
    RefPtr<Texture> texture = Texture::createWithImage(image);
    if (texture) {
        setSpriteFrame(SpriteFrame::create(texture.get()).get());
    } else {
        // Without this the label would go on showing its previous text.
        setSpriteFrame(nullptr);
    }
}

}  // namespace ct
