// The asset manifests (art/manifest/*.txt) against the built asset folder: every listed name
// exists, as a file or as a frame of the sheet its source column names, no name is listed
// twice, and every sheet's plist agrees with its picture.
#include <gtest/gtest.h>

#include <algorithm>

#include "Classes/level/PictureTable.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "SheetPlist.h"

namespace fs = std::filesystem;

namespace {

struct ManifestEntry {
    std::string where;  // "level.txt:12"
    std::string name;
    // A "sheet:" prefix is followed by the sheet's base name and "pack:" by the pack file. With
    // any other text the entry is a file of its own, found in the asset folder under its name.
    std::string source;
};

struct Manifests {
    std::vector<ManifestEntry> entries;
    // Collected and not reported on the spot, because three tests read the manifests and only the
    // first should report bad lines.
    std::vector<std::string> problems;  // malformed lines
};

Manifests readManifests() {
    Manifests m;
    std::vector<fs::path> files;
    // CMakeLists.txt shares the .txt extension, so it has to be left out by name.
    for (const auto& e : fs::directory_iterator(fs::path(CRUMBTRAIL_SOURCE_DIR) / "art" / "manifest"))
        if (e.path().extension() == ".txt" && e.path().filename() != "CMakeLists.txt")
            files.push_back(e.path());
    // Directory order is unspecified; sorting makes the reports, and which of two duplicates
    // counts as the first, the same on every run.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        std::ifstream in(file);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            const std::string where = file.filename().string() + ":" + std::to_string(number);
            // Skipped lines still advance the number, so the place reported matches the file.
            if (line.empty() || line[0] == '#') continue;
            const auto tab = line.find('\t');
            // Refuses a line with no tab, an empty name, nothing after the tab, or an empty source
            // column.
            if (tab == std::string::npos || tab == 0 || tab + 1 >= line.size() || line[tab + 1] == '\t') {
                m.problems.push_back(where + ": expected name<TAB>source: " + line);
                continue;
            }
            // Columns after the second are ignored. For "a.png", tab, "sheet:ui", tab and a note,
            // tab is 5 and end is 14, so the source has 14 - 5 - 1 = 8 characters. With no second
            // tab end is npos, and substr stops at the end of the line.
            const auto end = line.find('\t', tab + 1);
            m.entries.push_back({where, line.substr(0, tab), line.substr(tab + 1, end - tab - 1)});
        }
    }
    return m;
}

// An empty result means that the entry is not on a sheet, and the callers rely on that.
std::string sheetOf(const ManifestEntry& e) {
    return e.source.rfind("sheet:", 0) == 0 ? e.source.substr(6) : std::string();
}

// Width and height from a PNG's header, or (0, 0) when it is not a PNG.
std::pair<int, int> pngSize(const fs::path& p) {
    // 24 bytes reach just past the size: an 8-byte signature, the first chunk's length and type,
    // then width at 16 and height at 20.
    std::ifstream in(p, std::ios::binary);
    unsigned char h[24] = {};
    if (!in.read(reinterpret_cast<char*>(h), 24) || h[1] != 'P' || h[2] != 'N' || h[3] != 'G') return {0, 0};
    // PNG stores numbers with the highest byte first: 0, 0, 4, 0 is 1024.
    auto be = [&](int o) { return (h[o] << 24) | (h[o + 1] << 16) | (h[o + 2] << 8) | h[o + 3]; };
    return {be(16), be(20)};
}

TEST(AssetManifest, EveryListedNameIsInTheAssets) {
    const Manifests m = readManifests();
    for (const std::string& p : m.problems) ADD_FAILURE() << p;
    // With no entries the loop below would check nothing and the test would pass.
    ASSERT_FALSE(m.entries.empty()) << "no manifest entries found";

    const fs::path assets = CRUMBTRAIL_ASSET_DIR;
    // Each sheet is read once. A failed read is kept as an empty optional, so it is reported a
    // single time and its frames are skipped.
    std::map<std::string, std::optional<sheettest::PlistSheet>> sheets;
    for (const ManifestEntry& e : m.entries) {
        const std::string sheet = sheetOf(e);
        if (e.source.rfind("pack:", 0) == 0) {
            // A member of the picture pack: a row of the built-in table.
            const bool listed = std::any_of(std::begin(pngPos), std::end(pngPos),
                                            [&](const PictureEntry& row) { return e.name == row.path; });
            EXPECT_TRUE(listed) << e.where << ": " << e.name << " is not a row of the picture table";
            EXPECT_TRUE(fs::is_regular_file(assets / e.source.substr(5))) << e.where;
            continue;
        }
        if (sheet.empty()) {
            // The order matters: this form of file_size throws for a missing file, so existence is
            // tested first.
            EXPECT_TRUE(fs::is_regular_file(assets / e.name) && fs::file_size(assets / e.name) > 0)
                << e.where << ": " << e.name << " is missing from " << assets;
            continue;
        }
        if (!sheets.count(sheet)) {
            std::string error;
            sheets[sheet] = sheettest::readSheetPlist((assets / (sheet + ".plist")).string(), error);
            EXPECT_TRUE(sheets[sheet]) << e.where << ": " << error;
        }
        if (sheets[sheet]) {
            EXPECT_TRUE(sheets[sheet]->frames.count(e.name))
                << e.where << ": " << e.name << " is not a frame of " << sheet << ".plist";
        }
    }
}

TEST(AssetManifest, NoNameIsListedTwice) {
    // Frame names share one frame cache and file names one folder: a second entry would
    // silently replace the first picture.
    std::map<std::string, std::string> seen;
    // The loop binds to a member of the temporary result, which keeps the whole result alive until
    // the loop ends.
    for (const ManifestEntry& e : readManifests().entries) {
        // emplace leaves an existing entry alone, so on a duplicate it->second is still the place
        // of the first listing.
        auto [it, added] = seen.emplace(e.name, e.where);
        EXPECT_TRUE(added) << e.name << " is listed at " << it->second << " and at " << e.where;
    }
}

TEST(AssetManifest, EverySheetMatchesItsPicture) {
    std::set<std::string> names;
    for (const ManifestEntry& e : readManifests().entries)
        if (!sheetOf(e).empty()) names.insert(sheetOf(e));
    const fs::path assets = CRUMBTRAIL_ASSET_DIR;
    for (const std::string& base : names) {
        SCOPED_TRACE(base);
        std::string error;
        const auto sheet = sheettest::readSheetPlist((assets / (base + ".plist")).string(), error);
        // An unreadable sheet ends the whole test here, since the checks below need its contents.
        ASSERT_TRUE(sheet) << error;
        EXPECT_EQ(sheet->textureFileName, base + ".png");
        const auto [w, h] = pngSize(assets / (base + ".png"));
        EXPECT_EQ(w, sheet->width);
        EXPECT_EQ(h, sheet->height);
        for (const auto& [name, f] : sheet->frames) {
            // A rotated frame lies on its side in the picture, so width and height swap before the
            // bounds are checked: 40 by 20 takes up 20 by 40.
            const int storedW = f.rotated ? f.h : f.w, storedH = f.rotated ? f.w : f.h;
            EXPECT_TRUE(f.x >= 0 && f.y >= 0 && f.x + storedW <= w && f.y + storedH <= h)
                << name << " lies outside the sheet";
            // The trimmed rectangle is measured in the untrimmed picture, so it is compared with
            // the source size and needs no swap.
            EXPECT_TRUE(f.srcX >= 0 && f.srcY >= 0 && f.srcX + f.srcW <= f.sourceWidth &&
                        f.srcY + f.srcH <= f.sourceHeight)
                << name << " has its kept rectangle outside its source size";
        }
    }
}

}  // namespace
