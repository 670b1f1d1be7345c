/*
 * Finds the text and font files of a language number and answers key look-ups from one table
 * filled on demand. LocalizedString loads the current language's file while the table is empty and
 * then searches it; after a failed load the table is still empty, so the next look-up tries the
 * file again. The table is shared by the whole program and has no lock, so look-ups and purges
 * must not run at the same time.
 */
#include "Classes/text/LocalizedString.h"

#include <array>
#include <map>

#include "Classes/text/Language.h"
#include "Classes/text/LocalizedText.h"
#include "engine/core/AssetStats.h"
#include "engine/core/Log.h"
#include "engine/files/FileUtils.h"

namespace {

struct LanguageFiles {
    const char* text;
    const char* font;
};

// Rows are found by position, so they keep the order of the numbers in Language.cpp. A row too few
// would still compile and leave null names at the end.
constexpr std::array<LanguageFiles, kLanguageCount> kLanguageFiles = {{
    {"Localized_en", "Font.ttf"},                        // 0 en
    {"Localized_en", "Font.ttf"},                        // 1 zh
    {"Localized_fr", "Font.ttf"},                        // 2 fr
    {"Localized_it", "Font.ttf"},                        // 3 it
    {"Localized_de", "Font.ttf"},                        // 4 de
    {"Localized_sp", "Font.ttf"},                        // 5 es
    {"Localized_en", "Font.ttf"},                        // 6 nl
    {"Localized_ru", "SuplexmentaryComicNC.ttf"},        // 7 ru
    {"Localized_en", "Font.ttf"},                        // 8 ko
    {"Localized_en", "Font.ttf"},                        // 9 ja
    {"Localized_en", "Font.ttf"},                        // 10 hu
    {"Localized_pt", "Font.ttf"},                        // 11 pt
    {"Localized_ar", "NotoNaskhArabic-Regular.ttf"},     // 12 ar, a system font
    {"Localized_en", "Font.ttf"},                        // 13 nb
    {"Localized_af", "Font.ttf"},                        // 14 af
    {"Localized_hi", "NotoSansDevanagari-Regular.ttf"},  // 15 hi
    {"Localized_id", "Font.ttf"},                        // 16 in / id
    {"Localized_sw", "Font.ttf"},                        // 17 sw
    {"Localized_th", "NotoSansThai-Regular.ttf"},        // 18 th
    {"Localized_vi", "NotoSans-Regular.ttf"},            // 19 vi
    {"Localized_en", "Font.ttf"},                        // 20 pl
}};

const LanguageFiles& filesOf(int language) {
    // Tested before the cast, which would turn -1 into a huge index.
    if (language < 0 || language >= kLanguageCount) return kLanguageFiles[kLanguageEnglish];
    return kLanguageFiles[static_cast<std::size_t>(language)];
}

struct TextTable {
    // std::less<> lets find take a string_view as it is, without building a string for each
    // look-up.
    std::map<std::string, std::string, std::less<>> texts;
    // The file last found unreadable or empty, so that the retry at every look-up logs once.
    std::string failedFile;
};

TextTable& textTable() {
    static TextTable table;
    return table;
}

void reportOnce(TextTable& table, const char* fileName, const char* problem) {
    if (table.failedFile == fileName) return;
    table.failedFile = fileName;
    ct::logf("VELL LocalizedString: %s %s; texts show their keys", fileName, problem);
    ct::noteMissingAsset("text", fileName, problem);
}

void loadTable(TextTable& table, const char* fileName) {
    const ct::FileRead read = ct::FileUtils::instance().load(fileName, ct::FileKind::Text);
    if (!read) {
        reportOnce(table, fileName, read.error.c_str());
        return;
    }
    // bytes looks into read, which has to live until the parse is done; the entries own their
    // strings.
    const std::string_view bytes(reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size());
    if (const auto problem = localizedTextProblem(bytes)) {
        reportOnce(table, fileName, problem->c_str());
        return;
    }
    int repairedLines = 0;
    int firstRepairedLine = 0;
    for (LocalizedEntry& entry : parseLocalizedText(bytes)) {
        if (entry.repaired && repairedLines++ == 0) firstRepairedLine = entry.line;
        table.texts.try_emplace(std::move(entry.key), std::move(entry.text));  // first entry wins
    }
    if (repairedLines > 0) {
        ct::logf(
            "VELL LocalizedString: %s has invalid UTF-8 on %d line(s), first on line %d; shown as "
            "replacement marks",
            fileName, repairedLines, firstRepairedLine);
    }
    if (table.texts.empty()) {
        reportOnce(table, fileName, "holds no entries");
    } else {
        // A file that loads forgets the old failure, so a later one is logged again.
        table.failedFile.clear();
    }
}

}  // namespace

std::string LocalizedString(std::string_view key) {
    TextTable& table = textTable();
    const char* fileName = textFileForLanguage(currentLanguage());
    if (table.texts.empty()) loadTable(table, fileName);
    const auto found = table.texts.find(key);
    if (found != table.texts.end() && !found->second.empty()) return found->second;
    return std::string(key);
}

void PurgeLocalizedStringCache() {
    TextTable& table = textTable();
    table.texts.clear();
    // Cleared too, so that a file that is still bad is reported once more after a purge.
    table.failedFile.clear();
}

const char* textFileForLanguage(int language) {
    return filesOf(language).text;
}

const char* fontFileForLanguage(int language) {
    return filesOf(language).font;
}
