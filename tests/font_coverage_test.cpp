// The packaged fonts draw every character of the texts that use them: each language's text
// file (when it is in the asset folder) and a sample sentence per language, so a font change
// that loses accents or a script is caught even before the texts exist.
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The folder is fixed by the build, so the tests find the fonts from any working directory.
const std::string kAssetDir = CRUMBTRAIL_ASSET_DIR;

struct LanguageFont {
    const char* textFile;
    const char* font;
    const char* sample;  // a sentence with the language's special letters and punctuation
};

// Each row becomes one run of both parameterised tests. The file name also supplies the test's
// name, so it needs the prefix "Localized_" and an ending that no other row has.
const LanguageFont kLanguages[] = {
    {"Localized_en", "Font.ttf", "Level complete! Eat all the cheese: 1234567890 “OK” it’s… – (x) & 100%"},
    {"Localized_fr", "Font.ttf",
     "Niveau terminé ! « Ça » où, à, â, ê, î, ô, û, ë, ï, ü, ÿ, œuvre, æ, É, È, À"},
    {"Localized_it", "Font.ttf", "Livello completato! Perché è così? Più, dà, ò, È"},
    {"Localized_de", "Font.ttf", "Level geschafft! Äpfel, Öl, Übung, Käse, größer, über „ja“"},
    {"Localized_sp", "Font.ttf", "¡Nivel completado! ¿Cómo? año, á, é, í, ó, ú, ü, Ñ"},
    {"Localized_pt", "Font.ttf", "Nível concluído! Ações, não, à, â, ê, ô, é, ú, õ, Ç"},
    {"Localized_af", "Font.ttf", "Vlak voltooi! Sê, wêreld, geëet, né, ï, ô, û, î, ŉ muis"},
    {"Localized_id", "Font.ttf", "Level selesai! Makan semua keju, lalu lari ke pintu."},
    {"Localized_sw", "Font.ttf", "Kiwango kimekamilika! Kula jibini yote, kisha kimbia mlangoni."},
    {"Localized_ru", "SuplexmentaryComicNC.ttf",
     "Уровень пройден! Съешь весь сыр. Ёж, щука, эхо, Юля, «да» — хорошо"},
    {"Localized_ar", "NotoNaskhArabic-Regular.ttf", "اكتمل المستوى! كل الجبن، ثم اركض إلى الباب؟ ١٢٣"},
    {"Localized_hi", "NotoSansDevanagari-Regular.ttf", "स्तर पूरा हुआ! सारा पनीर खाओ, फिर दरवाज़े तक दौड़ो। १२३"},
    {"Localized_th", "NotoSansThai-Regular.ttf", "ผ่านด่านแล้ว! กินชีสให้หมด แล้ววิ่งไปที่ประตู"},
    {"Localized_vi", "NotoSans-Regular.ttf", "Hoàn thành màn chơi! Ăn hết phô mai. Được rồi, ứ, ỷ, ậ, Đ"},
};

// GoogleTest finds this through the argument's type, so it must stay in the namespace of
// LanguageFont. Without it a failing test would print the struct as raw bytes.
void PrintTo(const LanguageFont& language, std::ostream* out) {
    *out << language.textFile << " in " << language.font;
}

// Decodes UTF-8; false (with the byte offset) on a malformed sequence.
bool decodeUtf8(const std::string& text, std::vector<uint32_t>& out, size_t& badOffset) {
    out.clear();
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int extra = 0;
        uint32_t cp = 0;
        // The high bits of the first byte tell how many bytes follow, and the mask keeps its share
        // of the value. For "é", bytes C3 A9, one byte follows and 0xC3 & 0x1f leaves 3.
        if (lead < 0x80) {
            cp = lead;
        } else if ((lead & 0xe0) == 0xc0) {
            extra = 1;
            cp = lead & 0x1f;
        } else if ((lead & 0xf0) == 0xe0) {
            extra = 2;
            cp = lead & 0x0f;
        } else if ((lead & 0xf8) == 0xf0) {
            extra = 3;
            cp = lead & 0x07;
        } else {
            // Reached by a continuation byte with no lead before it and by bytes from 0xF8 up.
            badOffset = i;
            return false;
        }
        // i + extra is the index of the sequence's last byte, and this check must come before the
        // loop reads it. A three-byte lead at index 3 of a 5-byte text needs index 5 and is
        // refused.
        if (i + extra >= text.size() && extra > 0) {
            badOffset = i;
            return false;
        }
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xc0) != 0x80) {
                // The offset reported is that of the lead byte, where the broken sequence starts.
                badOffset = i;
                return false;
            }
            // Each following byte adds six bits: for "é", (3 << 6) | 0x29 is 0xE9.
            cp = (cp << 6) | (next & 0x3f);
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return true;
}

// The texts of a localized file as the game shows them: the part after the first '=' of each
// entry line, without its quotes, blanks and closing semicolon, "\n" read as a line break.
// Comment lines (holding "//" or "/*") are never shown.
std::vector<std::pair<int, std::string>> shownTexts(const std::string& path) {
    // Binary mode keeps the "\r" of Windows line ends on each system, so it is trimmed below. A
    // file that cannot be opened gives an empty list.
    std::ifstream file(path, std::ios::binary);
    std::vector<std::pair<int, std::string>> texts;
    int number = 0;
    for (std::string line; std::getline(file, line);) {
        // Counted before any line is skipped, so the number matches the one an editor shows.
        ++number;
        if (line.find("//") != std::string::npos || line.find("/*") != std::string::npos) continue;
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        std::string text = line.substr(equals + 1);
        const size_t first = text.find_first_not_of(" \t");
        const size_t last = text.find_last_not_of(" \t\r");
        // A value of blanks alone has no first character, and substr would throw on npos.
        // Otherwise the semicolon has to go before the closing quotes, as it stands after them:
        // "Go"; becomes Go.
        text = first == std::string::npos ? "" : text.substr(first, last - first + 1);
        while (!text.empty() && text.front() == '"') text.erase(0, 1);
        while (!text.empty() && text.back() == ';') text.pop_back();
        while (!text.empty() && text.back() == '"') text.pop_back();
        // Each pass removes one backslash and puts none back, so searching from the start again
        // comes to an end.
        for (size_t at; (at = text.find("\\n")) != std::string::npos;) text.replace(at, 2, "\n");
        texts.emplace_back(number, text);
    }
    return texts;
}

class FontCoverage : public ::testing::TestWithParam<LanguageFont> {
  protected:
    // SDL_ttf must be running before a font is opened, so it is started once for the suite and
    // stopped after the last test has closed its font.
    static void SetUpTestSuite() { ASSERT_EQ(TTF_Init(), 0) << TTF_GetError(); }
    static void TearDownTestSuite() { TTF_Quit(); }

    void SetUp() override {
        const std::string path = kAssetDir + "/" + GetParam().font;
        font_ = TTF_OpenFont(path.c_str(), 32);
        ASSERT_NE(font_, nullptr) << path << ": " << TTF_GetError();
    }
    void TearDown() override {
        // TearDown also runs when SetUp failed to open the font, and font_ is then still null.
        if (font_) TTF_CloseFont(font_);
    }

    // Lists every character of text that the font lacks.
    std::string missingGlyphs(const std::string& text, const std::string& where) {
        std::vector<uint32_t> codepoints;
        size_t bad = 0;
        // Nothing is looked up in a text that does not decode; its first bad byte is reported in
        // place of missing characters.
        if (!decodeUtf8(text, codepoints, bad))
            return where + ": not UTF-8 at byte " + std::to_string(bad) + "\n";
        std::ostringstream missing;
        for (uint32_t cp : codepoints) {
            if (cp < 0x20 || cp == 0xfeff) continue;  // line ends and a byte-order mark are not drawn
            if (!TTF_GlyphIsProvided32(font_, cp)) {
                char code[16];
                // Four digits at least, so "é" reads U+00E9. The longest code the decoder can give
                // has six digits and fits the buffer.
                std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp));
                missing << where << ": " << GetParam().font << " has no " << code << "\n";
            }
        }
        // Empty when the font has everything, which is what both tests compare with. A character
        // that is missing twice is listed twice.
        return missing.str();
    }

    TTF_Font* font_ = nullptr;
};

TEST_P(FontCoverage, DrawsTheSampleSentence) {
    EXPECT_EQ(missingGlyphs(GetParam().sample, std::string("sample for ") + GetParam().textFile), "");
}

TEST_P(FontCoverage, DrawsEveryCharacterOfTheTextFile) {
    const std::string path = kAssetDir + "/" + GetParam().textFile;
    // An absent text file skips the test, while one that is there but yields no entries fails
    // below. Otherwise a change of format would pass without a single character being checked.
    if (!fs::exists(path)) GTEST_SKIP() << path << " is not in the asset folder";
    const auto texts = shownTexts(path);
    ASSERT_FALSE(texts.empty()) << path << " has no entries";
    std::string missing;
    for (const auto& [line, text] : texts)
        missing += missingGlyphs(text, std::string(GetParam().textFile) + ":" + std::to_string(line));
    // Compared once after all lines, so a single failure lists each missing character with its
    // file and line.
    EXPECT_EQ(missing, "");
}

INSTANTIATE_TEST_SUITE_P(Fonts, FontCoverage, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<LanguageFont>& info) {
                             // Cuts off the 10 characters of "Localized_". GoogleTest wants unique
                             // names made of letters, digits and underscores; a file name shorter
                             // than 10 would make substr throw.
                             return std::string(info.param.textFile).substr(10);  // "en", "fr", ...
                         });

TEST(Fonts, EachFontHasItsLicenceBesideIt) {
    for (const char* font :
         {"Font.ttf", "SuplexmentaryComicNC.ttf", "NotoNaskhArabic-Regular.ttf",
          "NotoSansDevanagari-Regular.ttf", "NotoSansThai-Regular.ttf", "NotoSans-Regular.ttf"}) {
        // The ending is added to the whole file name, as in Font.ttf.LICENSE.
        const std::string licence = kAssetDir + "/" + font + ".LICENSE";
        ASSERT_TRUE(fs::exists(licence)) << licence;
        std::ifstream file(licence);
        const std::string text((std::istreambuf_iterator<char>(file)), {});
        // Looks only for the word, which catches an empty or wrong file but does not tell which
        // licence it is.
        EXPECT_TRUE(text.find("License") != std::string::npos || text.find("LICENSE") != std::string::npos)
            << licence << " does not read like a licence";
    }
}

}  // namespace
