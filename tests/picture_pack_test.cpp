// The room-picture pack and its built-in table, as the build made them: every row's byte range
// must decode as a picture of the size the rooms are designed with, and the rows must tile the
// pack exactly.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Classes/level/PictureTable.h"

namespace {

// Checks the rows of pngPos against the bytes of the pack and against two text lists in the source
// tree. The size list is matched to the table by position, so its lines must stand in table order,
// while the manifest is matched by name. One test proves that the offsets are numbers and leave no
// gaps, and another cuts those ranges out of the pack and decodes them. Each test loads what it
// needs afresh, so they share no state and can run in any order.
struct Expected {
    std::string path;
    int width = 0;
    int height = 0;
};

std::vector<Expected> readSizes() {
    std::ifstream in(std::string(CRUMBTRAIL_SOURCE_DIR) + "/art/rooms/pictures.tsv");
    std::vector<Expected> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string index, path, width, height;
        // Read only to step past the first column; a row's place in the vector is what counts.
        std::getline(fields, index, '\t');
        std::getline(fields, path, '\t');
        std::getline(fields, width, '\t');
        std::getline(fields, height, '\t');
        // A missing or non-numeric size becomes 0, which no decoded picture will match.
        rows.push_back({path, std::atoi(width.c_str()), std::atoi(height.c_str())});
    }
    return rows;
}

// Binary mode keeps the bytes and so the offsets exact. A file that can't be opened gives an empty
// string.
std::string readPack() {
    std::ifstream in(std::string(CRUMBTRAIL_ASSET_DIR) + "/wholepng.vell", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The table stores offsets as text; they must be plain decimal numbers.
bool decimal(const char* text, long long& out) {
    if (text == nullptr || *text == '\0') return false;
    char* end = nullptr;
    out = std::strtoll(text, &end, 10);
    // strtoll also takes leading blanks and a sign, so the first character must be a digit; "12x"
    // fails because parsing stops at the x.
    return *end == '\0' && text[0] >= '0' && text[0] <= '9';
}

}  // namespace

TEST(PicturePack, TableMatchesTheDesignedPictures) {
    std::vector<Expected> sizes = readSizes();
    // The loop indexes sizes by table row, so a differing count has to stop the test here.
    ASSERT_EQ(sizes.size(), static_cast<size_t>(kPictureCount));
    std::set<std::string> seen;
    for (int i = 0; i < kPictureCount; ++i) {
        ASSERT_NE(pngPos[i].path, nullptr) << "row " << i;
        EXPECT_EQ(sizes[i].path, pngPos[i].path) << "row " << i;
        EXPECT_TRUE(seen.insert(pngPos[i].path).second) << "row " << i << " repeats " << pngPos[i].path;
    }
}

TEST(PicturePack, RowsAreContiguousAndEndWithThePack) {
    std::string pack = readPack();
    ASSERT_FALSE(pack.empty()) << "wholepng.vell is missing from the assets";
    long long previousEnd = 0;
    for (int i = 0; i < kPictureCount; ++i) {
        long long start = -1, end = -1;
        ASSERT_TRUE(decimal(pngPos[i].start, start)) << "row " << i << " start '" << pngPos[i].start << "'";
        ASSERT_TRUE(decimal(pngPos[i].end, end)) << "row " << i << " end '" << pngPos[i].end << "'";
        EXPECT_EQ(start, previousEnd) << "row " << i << " does not start where row " << i - 1 << " ends";
        EXPECT_GT(end, start) << "row " << i << " is empty";
        // Moves on even after a mismatch, so one gap is reported once. Rows 0-120 and 120-300 pass
        // if the pack has 300 bytes.
        previousEnd = end;
    }
    EXPECT_STREQ(pngPos[0].start, "0");
    EXPECT_EQ(static_cast<long long>(pack.size()), previousEnd);
}

TEST(PicturePack, EveryRangeDecodesAtItsDesignedSize) {
    ASSERT_EQ(IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG, IMG_INIT_PNG) << IMG_GetError();
    std::string pack = readPack();
    std::vector<Expected> sizes = readSizes();
    ASSERT_EQ(sizes.size(), static_cast<size_t>(kPictureCount));
    for (int i = 0; i < kPictureCount; ++i) {
        long long start = std::atoll(pngPos[i].start);
        long long end = std::atoll(pngPos[i].end);
        ASSERT_LE(end, static_cast<long long>(pack.size())) << pngPos[i].path;
        // The stream reads straight from pack without copying, so pack must outlive the decoding;
        // the 1 below makes IMG_Load_RW close the stream.
        SDL_RWops* rw = SDL_RWFromConstMem(pack.data() + start, static_cast<int>(end - start));
        SDL_Surface* picture = IMG_Load_RW(rw, 1);
        ASSERT_NE(picture, nullptr) << pngPos[i].path << ": " << IMG_GetError();
        EXPECT_EQ(picture->w, sizes[i].width) << pngPos[i].path;
        EXPECT_EQ(picture->h, sizes[i].height) << pngPos[i].path;
        SDL_FreeSurface(picture);
    }
    IMG_Quit();
}

TEST(PicturePack, ManifestListsEveryPictureOnce) {
    std::ifstream in(std::string(CRUMBTRAIL_SOURCE_DIR) + "/art/manifest/rooms.txt");
    ASSERT_TRUE(in) << "art/manifest/rooms.txt is missing";
    std::set<std::string> listed;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        // Without a tab, find gives npos and the whole line becomes the name.
        std::string name = line.substr(0, line.find('\t'));
        EXPECT_NE(line.find('\t'), std::string::npos) << "no source for " << name;
        EXPECT_TRUE(listed.insert(name).second) << name << " is listed twice";
    }
    EXPECT_TRUE(listed.count("wholepng.vell"));
    for (int i = 0; i < kPictureCount; ++i) EXPECT_TRUE(listed.count(pngPos[i].path)) << pngPos[i].path;
    // The extra one is the pack itself; with all names found above, a larger count means an entry
    // that the table lacks.
    EXPECT_EQ(listed.size(), static_cast<size_t>(kPictureCount) + 1);
}
