// Text look-up by key, the language number and the packaged text files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "Classes/text/Language.h"
#include "Classes/text/LocalizedString.h"
#include "Classes/text/LocalizedText.h"
#include "engine/core/Log.h"
#include "engine/files/FileUtils.h"
#include "engine/system/Locale.h"

namespace fs = std::filesystem;

namespace {

// Points the file look-up at a fresh folder and the language at English; restores both.
class TextLookup : public ::testing::Test {
  protected:
    // Order matters here: the old data folder is read before it is replaced, and the text cache is
    // emptied last, so the first look-up of the test has to load from the new folder.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps test programs running at the same time apart, and suite plus test
        // name keep the tests of one program apart, so no test finds a text file another one
        // wrote.
        dir_ = fs::temp_directory_path() /
               ("ct_text_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
        fs::create_directories(dir_);
        previousDataDir_ = ct::FileUtils::instance().dataDir();
        ct::FileUtils::instance().setDataDir(dir_.string());
        ct::setLanguageOverride("en");
        PurgeLocalizedStringCache();
    }

    // Runs after a failed assertion too. The purge keeps texts of this folder out of the next
    // test, since the loaded table outlives the fixture.
    void TearDown() override {
        PurgeLocalizedStringCache();
        ct::setLanguageOverride("");
        ct::FileUtils::instance().setDataDir(previousDataDir_);
        // With an error code the removal reports failure instead of throwing, so a folder that
        // cannot be deleted does not fail the test.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // Binary mode keeps line feeds, carriage returns and NUL bytes exactly as given. The stream is
    // a temporary that closes at the end of the statement, so the bytes are on disk before the
    // next look-up. An existing file of that name is replaced.
    void writeFile(const std::string& name, const std::string& bytes) {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
    }

    fs::path dir_;
    std::string previousDataDir_;
};

struct ParseCase {
    const char* what;
    // A string with its own length, not a character pointer, because one case contains a NUL byte.
    std::string file;
    const char* key;
    std::string expected;
};

TEST_F(TextLookup, ReadsEntriesByTheFileRules) {
    // Where the expected text equals the key, the look-up found nothing usable and fell back to
    // the key. Two rows show how much the line end matters: in "Hi" ; the blank after the closing
    // quote keeps that quote from being trimmed, giving Hi" and a blank, while 0100=Level complete
    // without a final newline loses its last letter. The garbage row passes the length 9
    // explicitly, as its leading NUL would otherwise end the string at once.
    const std::vector<ParseCase> cases = {
        {"quoted, blanks around =, semicolon", "\"0100\" = \"Level complete\";\n", "0100", "Level complete"},
        {"no quotes, blanks or semicolon", "0100=Level complete\n", "0100", "Level complete"},
        {"backslash-n between words", "\"0100\" = \"Level\\ncomplete\";\n", "0100", "Level\ncomplete"},
        {"line starting with //", "//\"0100\" = \"Level complete\";\n", "0100", "0100"},
        {"// inside the text (web address)", "\"0100\" = \"see http://example.org\";\n", "0100", "0100"},
        {"/* anywhere", "\"0100\" = \"a /* b\";\n", "0100", "0100"},
        {"first of two entries wins", "\"0100\" = \"first\";\n\"0100\" = \"second\";\n", "0100", "first"},
        {"an empty first entry still wins", "\"0100\" = \"\";\n\"0100\" = \"second\";\n", "0100", "0100"},
        {"empty text shows the key", "\"0100\" = \"\";\n", "0100", "0100"},
        {"missing key shows the key", "\"0101\" = \"Time:\";\n", "0100", "0100"},
        {"blank before ; keeps the quote", "\"0100\" = \"Hi\" ;\n", "0100", "Hi\" "},
        {"last byte never read", "0100=Level complete", "0100", "Level complet"},
        {"no final newline, last byte is ;", "\"0100\" = \"Level complete\";", "0100", "Level complete"},
        {"tabs trimmed", "\t\"0101\"\t=\t\"Time:\";\t\n", "0101", "Time:"},
        {"blanks inside the quotes kept", "\"0013\" = \" You have \";\n", "0013", " You have "},
        {"= inside the text", "\"0100\" = \"a = b\";\n", "0100", "a = b"},
        {"quotes inside the text kept", "\"0100\" = \"say \"hi\" now\";\n", "0100", "say \"hi\" now"},
        {"several quotes around the key", "\"\"0100\"\" = x\n", "0100", "x"},
        {"line without = skipped", "\"0100\" \"broken\"\n\"0101\" = \"Time:\";\n", "0101", "Time:"},
        {"Windows line ends", "\"0100\" = \"Hi\";\r\n\"0101\" = \"Time:\";\r\n", "0100", "Hi"},
        {"a byte-order mark is no part of the first key", "\xEF\xBB\xBF\"0100\" = \"Hi\";\n", "0100", "Hi"},
        {"empty file", "", "0100", "0100"},
        {"file of one line feed", "\n", "0100", "0100"},
        {"binary garbage before a good line",
         std::string("\0\xff\xfe==;;\"\n", 9) + "\"0101\" = \"Time:\";\n", "0101", "Time:"},
    };
    for (const ParseCase& c : cases) {
        writeFile("Localized_en", c.file);
        // Every case reuses one file name, so without this purge the table of the first case would
        // answer for all the later ones.
        PurgeLocalizedStringCache();
        EXPECT_EQ(LocalizedString(c.key), c.expected) << c.what;
    }
}

TEST_F(TextLookup, InvalidUtf8IsReplacedAndReported) {
    // E9 announces a three-byte character, but the next byte is a plain exclamation mark, so only
    // E9 is bad. It becomes the replacement character EF BF BD and the mark survives.
    writeFile("Localized_en", "\"0101\" = \"Time:\";\n\"0100\" = \"caf\xE9!\";\n");
    // The capture has to exist before the first look-up, because that look-up loads the file and
    // writes the report.
    ct::LogCapture log;
    EXPECT_EQ(LocalizedString("0100"), "caf\xEF\xBF\xBD!");
    EXPECT_EQ(LocalizedString("0101"), "Time:");
    EXPECT_TRUE(log.contains("Localized_en has invalid UTF-8 on 1 line(s), first on line 2"));
}

TEST(Utf8Repair, ReplacesEveryBadByteAndKeepsGoodText) {
    // Replacement goes byte by byte, not once per broken sequence: the cut-short E2 82 yields two
    // replacement characters, and the four bytes past the Unicode range yield four.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain", "plain"},
        {"\xE2\x82\xAC \xD8\xB9 \xF0\x9F\x98\x80",
         "\xE2\x82\xAC \xD8\xB9 \xF0\x9F\x98\x80"},                                // valid 2-4 bytes
        {"a\xC0\xAF", "a\xEF\xBF\xBD\xEF\xBF\xBD"},                                // overlong
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},                  // surrogate
        {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // past U+10FFFF
        {"ok\xE2\x82", "ok\xEF\xBF\xBD\xEF\xBF\xBD"},                              // cut short
        {"\x80x", "\xEF\xBF\xBDx"},                                                // stray continuation
    };
    for (const auto& [input, expected] : cases) {
        // The repair edits its argument in place and returns whether it changed anything, so it
        // works on a copy and the input stays available for comparison.
        std::string text = input;
        EXPECT_EQ(repairUtf8(text), input != expected);
        EXPECT_EQ(text, expected);
    }
}

TEST_F(TextLookup, MissingFileShowsKeysAndIsTriedAgain) {
    ct::LogCapture log;
    EXPECT_EQ(LocalizedString("0100"), "0100");
    EXPECT_EQ(LocalizedString("0100"), "0100");
    // Two look-ups fail but only one report is expected: the file is tried again each time, while
    // the message is not repeated.
    int reports = 0;
    for (const std::string& line : log.lines())
        reports += line.find("Localized_en not found") != std::string::npos;
    EXPECT_EQ(reports, 1);

    // The file appears only after the failures. Had the failed load been kept as an empty table,
    // the key would still come back here.
    writeFile("Localized_en", "\"0100\" = \"Level complete!\";\n");
    EXPECT_EQ(LocalizedString("0100"), "Level complete!");  // no purge needed
}

TEST_F(TextLookup, TableStaysUntilPurgedWhateverTheLanguage) {
    writeFile("Localized_en", "\"0010\" = \"Play\";\n");
    writeFile("Localized_fr", "\"0010\" = \"Jouer\";\n");
    EXPECT_EQ(LocalizedString("0010"), "Play");
    // Changing the language alone does not reload anything. Code that switches language must purge
    // as well, or the old texts stay on screen.
    ct::setLanguageOverride("fr");
    EXPECT_EQ(LocalizedString("0010"), "Play");
    PurgeLocalizedStringCache();
    EXPECT_EQ(LocalizedString("0010"), "Jouer");
}

TEST(Language, NumbersEveryCodeOfTheTable) {
    // Numbers are not unique: "in" and "id" share 16, and 0 stands for English as well as for
    // unknown or empty codes.
    const std::vector<std::pair<const char*, int>> codes = {
        {"en", 0},  {"zh", 1},  {"fr", 2},  {"it", 3},  {"de", 4},  {"es", 5},  {"nl", 6},  {"ru", 7},
        {"ko", 8},  {"ja", 9},  {"hu", 10}, {"pt", 11}, {"ar", 12}, {"nb", 13}, {"af", 14}, {"hi", 15},
        {"in", 16}, {"id", 16}, {"sw", 17}, {"th", 18}, {"vi", 19}, {"pl", 20}, {"sv", 0},  {"", 0},
    };
    for (const auto& [code, number] : codes) EXPECT_EQ(languageNumberForCode(code), number) << code;
}

TEST(Language, AsksTheHostAndLogsTheCodeEveryCall) {
    // A trace line: written while tracing is asked for (CRUMBTRAIL_TRACE).
    const bool tracing = ct::tracing();
    // Tracing must be on before the language is asked for, or the lines checked below would not be
    // written.
    ct::setTracing(true);
    ct::LogCapture log;
    ct::setLanguageOverride("de");
    EXPECT_EQ(currentLanguage(), kLanguageGerman);
    ct::setLanguageOverride("ar");
    EXPECT_EQ(currentLanguage(), kLanguageArabic);
    ct::setLanguageOverride("");
    EXPECT_TRUE(log.contains("VELL Application1 de"));
    EXPECT_TRUE(log.contains("VELL Application1 ar"));
    // The EXPECT checks above do not leave the test when they fail, so the earlier tracing state
    // is still put back.
    ct::setTracing(tracing);
}

TEST(Language, TextFileAndFontOfADeviceLanguage) {
    struct Expect {
        const char* code;
        const char* text;
        const char* font;
    };
    // Having a language number does not imply having a text file: zh, ko and ja are numbered 1, 8
    // and 9 yet read the English texts. File names may also differ from the code, as with es and
    // Localized_sp.
    const std::vector<Expect> table = {
        {"sv", "Localized_en", "Font.ttf"},  // not in the table
        {"zh", "Localized_en", "Font.ttf"},
        {"ko", "Localized_en", "Font.ttf"},
        {"ja", "Localized_en", "Font.ttf"},
        {"es", "Localized_sp", "Font.ttf"},
        {"in", "Localized_id", "Font.ttf"},
        {"ru", "Localized_ru", "SuplexmentaryComicNC.ttf"},
        {"ar", "Localized_ar", "NotoNaskhArabic-Regular.ttf"},
        {"hi", "Localized_hi", "NotoSansDevanagari-Regular.ttf"},
        {"th", "Localized_th", "NotoSansThai-Regular.ttf"},
        {"vi", "Localized_vi", "NotoSans-Regular.ttf"},
    };
    for (const Expect& e : table) {
        ct::setLanguageOverride(e.code);
        const int language = currentLanguage();
        EXPECT_STREQ(textFileForLanguage(language), e.text) << e.code;
        EXPECT_STREQ(fontFileForLanguage(language), e.font) << e.code;
    }
    ct::setLanguageOverride("");
    // The nearest values outside the range on either side; both must give the English defaults.
    for (int outside : {-1, kLanguageCount}) {
        EXPECT_STREQ(textFileForLanguage(outside), "Localized_en");
        EXPECT_STREQ(fontFileForLanguage(outside), "Font.ttf");
    }
}

// --- The packaged files -------------------------------------------------------------

const char* const kTextFiles[] = {"Localized_en", "Localized_fr", "Localized_it", "Localized_de",
                                  "Localized_sp", "Localized_ru", "Localized_pt", "Localized_ar",
                                  "Localized_af", "Localized_hi", "Localized_id", "Localized_sw",
                                  "Localized_th", "Localized_vi"};

// Every key some screen of the game looks up, built the way the callers build them.
std::vector<std::string> keysTheGameAsksFor() {
    std::vector<std::string> keys = {"0001L", "0010", "0011", "0012", "0013", "0013a", "0013b", "0013c",
                                     "0013d", "0015", "0016", "0100", "0101", "0210",  "0211",  "0309"};
    // The number is appended without padding, so world 1 gives 0001LP and world 11 gives the
    // longer 00011LP.
    for (int world = 1; world <= 11; ++world) keys.push_back("000" + std::to_string(world) + "LP");
    for (int level = 0; level <= 9; ++level) keys.push_back("020" + std::to_string(level));
    for (int page = 0; page <= 7; ++page) keys.push_back("030" + std::to_string(page));
    return keys;
}

// First-entry-wins table of a packaged file, as the game will read it.
std::map<std::string, std::string> packagedTexts(const std::string& name) {
    std::map<std::string, std::string> texts;
    const std::string path = std::string(CRUMBTRAIL_ASSET_DIR) + "/" + name;
    const auto bytes = ct::FileUtils::instance().readText(path);
    if (!bytes) {
        // ASSERT macros cannot be used in a function that returns a value, so the failure is
        // recorded and an empty table goes back to the caller.
        ADD_FAILURE() << path << " cannot be read";
        return texts;
    }
    // try_emplace leaves an existing key alone, which gives the first entry precedence even when
    // its text is empty.
    for (LocalizedEntry& entry : parseLocalizedText(*bytes)) texts.try_emplace(entry.key, entry.text);
    return texts;
}

TEST(PackagedTexts, EnglishHasEveryKeyTheGameAsksFor) {
    const auto english = packagedTexts("Localized_en");
    for (const std::string& key : keysTheGameAsksFor()) {
        const auto found = english.find(key);
        // Must be an ASSERT, since the iterator is dereferenced on the next line. The test
        // therefore stops at the first missing key.
        ASSERT_NE(found, english.end()) << key;
        EXPECT_FALSE(found->second.empty()) << key;
    }
}

TEST(PackagedTexts, EveryLanguageHasEveryEnglishKeyWithAText) {
    const auto english = packagedTexts("Localized_en");
    // With no English keys the loops below would check nothing and the test would pass.
    ASSERT_FALSE(english.empty());
    for (const char* name : kTextFiles) {
        const auto texts = packagedTexts(name);
        for (const auto& [key, unused] : english) {
            const auto found = texts.find(key);
            if (found == texts.end()) {
                // Recorded without stopping, so one run lists every gap in every file. Keys that
                // exist only in a translation are not reported.
                ADD_FAILURE() << name << " lacks " << key;
            } else {
                EXPECT_FALSE(found->second.empty()) << name << " has an empty text for " << key;
            }
        }
    }
}

TEST(PackagedTexts, EachDeviceLanguageReadsItsFile) {
    // This test has no fixture, so it saves and restores the data folder itself.
    const std::string previous = ct::FileUtils::instance().dataDir();
    ct::FileUtils::instance().setDataDir(CRUMBTRAIL_ASSET_DIR);
    const std::vector<std::pair<const char*, const char*>> languages = {
        {"en", "Play"},   {"fr", "Jouer"}, {"it", "Gioca"}, {"de", "Spielen"}, {"es", "Jugar"},
        {"ru", "Играть"}, {"pt", "Jogar"}, {"ar", "العب"},  {"af", "Speel"},   {"hi", "खेलो"},
        {"in", "Main"},   {"sw", "Cheza"}, {"th", "เล่น"},   {"vi", "Chơi"},    {"sv", "Play"},
        {"zh", "Play"},   {"ko", "Play"},  {"ja", "Play"},
    };
    for (const auto& [code, play] : languages) {
        ct::setLanguageOverride(code);
        // Needed in every round, because the table loaded for the previous language would
        // otherwise answer.
        PurgeLocalizedStringCache();
        EXPECT_EQ(LocalizedString("0010"), play) << code;
    }
    ct::setLanguageOverride("");
    // Drops the last packaged table, so a later test does not read it in place of its own file.
    PurgeLocalizedStringCache();
    ct::FileUtils::instance().setDataDir(previous);
}

}  // namespace
