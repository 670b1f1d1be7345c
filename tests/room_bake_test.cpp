// Byte-range reads of the pack, pictures cached out of it, and rooms baked from room
// picture files, checked on the baked pixels.
#include <fstream>

#include "Classes/level/PartialData.h"
#include "Classes/level/RoomBaker.h"
#include "Classes/level/Utils.h"
#include "engine/core/Log.h"
#include "engine/render/TextureCache.h"
#include "map_file_fixture.h"
#include "support/Headless.h"

namespace ct::test {
namespace {

constexpr Color4B kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255},
    kYellow{255, 255, 0, 255};
// Fully transparent black, the value tests expect from baked pixels that no sprite covers.
constexpr Color4B kNone{0, 0, 0, 0};

// Pictures packed into "wholepng.vell" with their table, as the pack builder lays them out.
class Room : public HeadlessTest {
  protected:
    // The base class must be set up first, because the pictures and the pack are written into its
    // data_ directory. The pack stream is local to SetUp, so it is flushed and closed before a
    // test body reads the file.
    void SetUp() override {
        HeadlessTest::SetUp();
        // The width is odd on purpose: half of 5 is not a whole pixel, which
        // OddPictureAnchorsOnAWholePixel relies on.
        addPicture("p/Five.png", 5, 4, [](int, int) { return kRed; });
        // 4 x 2 in quadrants: top-left red, top-right green, bottom-left blue, bottom-right yellow.
        addPicture("p/Quad.png", 4, 2,
                   [](int x, int y) { return y == 0 ? (x < 2 ? kRed : kGreen) : (x < 2 ? kBlue : kYellow); });
        addPicture("p/Blue.png", 8, 8, [](int, int) { return kBlue; });
        std::ofstream pack(data_.file("wholepng.vell"), std::ios::binary);
        // Running byte position in the pack. Ranges are half-open, so one picture's end is the
        // next one's start: lengths of 90 and 80 bytes would give 0..90 and 90..170.
        long long offset = 0;
        for (auto& [path, bytes] : pictures_) {
            pack.write(bytes.data(), std::streamsize(bytes.size()));
            starts_.push_back(std::to_string(offset));
            offset += static_cast<long long>(bytes.size());
            ends_.push_back(std::to_string(offset));
        }
        // A second loop, because the c_str() pointers are taken from strings inside vectors.
        // Growing starts_ or ends_ in the first loop could move strings whose pointers had already
        // been taken.
        for (std::size_t i = 0; i < pictures_.size(); ++i) {
            table_.push_back({pictures_[i].first.c_str(), starts_[i].c_str(), ends_[i].c_str()});
        }
        packSize_ = offset;
    }
    // The Utils object is shared between tests through sharedUtils(), so it is purged here, before
    // the base class takes down its own state.
    void TearDown() override {
        Utils::purgeUtils();
        HeadlessTest::TearDown();
    }

    // Encodes the picture through one scratch file, overwritten on each call, and keeps the
    // encoded bytes in memory. It must run before SetUp writes the pack, since the pack and table
    // are built from pictures_.
    template <class F>
    void addPicture(const std::string& path, int w, int h, F pixel) {
        const std::string file = data_.file("picture.png");
        writePng(file, w, h, pixel);
        std::ifstream in(file, std::ios::binary);
        pictures_.emplace_back(path, std::string(std::istreambuf_iterator<char>(in), {}));
    }

    // The temporary stream closes at the end of the statement, so the file is complete before a
    // bake reads it. The name is passed without its extension, as RoomBaker::bake takes it.
    void writeRoom(const std::string& name, const std::string& xml) {
        std::ofstream(data_.file(name + ".xml")) << xml;
    }

    // Baked pixels, first row = top of the room.
    const Image& bake(const std::string& name) {
        // The room lives only for this call; its pixels are copied into baked_. The returned
        // reference is good until the next bake(), which replaces that image. A refused room
        // yields an Image that was never filled.
        auto room = RoomBaker::bake(name, table_);
        baked_ = std::make_unique<Image>();
        if (room) {
            // EXPECT rather than ASSERT, because a fatal assertion returns without a value and
            // this function has to return a reference.
            EXPECT_TRUE(room->target->readPixels(*baked_));
        }
        return *baked_;
    }
    std::unique_ptr<Image> baked_;

    // Path and encoded bytes of each picture, in pack order; starts_, ends_ and table_ use the
    // same indices.
    std::vector<std::pair<std::string, std::string>> pictures_;
    // Offsets as decimal text, the form the table entries take; tests that need numbers convert
    // them back with std::stoll.
    std::vector<std::string> starts_, ends_;
    std::vector<PictureEntry> table_;
    // One past the last byte of the pack, the base for ranges that cross or miss its end.
    long long packSize_ = 0;
};

// Adds the differences of all four channels and accepts a total up to 15. Being 5 off in three
// channels passes, while 16 off in a single one fails.
bool same(Color4B a, Color4B b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) + std::abs(a.a - b.a) < 16;
}

// Tracing on (as CRUMBTRAIL_TRACE turns it on for a run) or off while it lives.
struct Tracing {
    // Member initialisers run before the constructor body, so this records the state before
    // setTracing changes it, and the destructor can put it back even when an assertion leaves the
    // test early.
    bool before = tracing();
    explicit Tracing(bool on) { setTracing(on); }
    ~Tracing() { setTracing(before); }
};

TEST_F(Room, PartialReadsTakeExactlyTheRange) {
    const auto whole = FileUtils::instance().readAll("wholepng.vell");
    ASSERT_TRUE(whole);
    const auto a = getPartialData("wholepng.vell", 10, 50, "x");
    // The "assets/" prefix must lead to the same file as the bare name, so both reads have to
    // agree.
    const auto b = getPartialData("assets/wholepng.vell", 10, 50, "x");
    EXPECT_EQ(a, std::vector<std::uint8_t>(whole->begin() + 10, whole->begin() + 50));
    EXPECT_EQ(a, b);
    // Past the end: the bytes up to the end.
    const auto tail = getPartialData("wholepng.vell", packSize_ - 5, packSize_ + 1000, "x");
    // The range asks for 1005 bytes starting 5 before the end, and only those 5 exist.
    EXPECT_EQ(tail.size(), 5u);
}

TEST_F(Room, BadRangesReadNothingAndSayWhichPicture) {
    struct Case {
        const char* name;
        long long start, end;
    };
    // The first three ranges contain no readable byte. The last one starts validly at 0 and ends
    // at 2^50, so it checks that the size is limited by the file and not by the request.
    for (const Case& c : {Case{"after the end", packSize_ + 10, packSize_ + 20}, Case{"negative", -40, 10},
                          Case{"inverted", 50, 10}, Case{"absurd", 0, 1LL << 50}}) {
        LogCapture log;
        const auto bytes = getPartialData("wholepng.vell", c.start, c.end, "items/Objs/Sofa.png");
        // This range does give bytes, so the checks for an empty result and its message below
        // don't apply to it.
        if (std::string(c.name) == "absurd") {
            EXPECT_EQ(bytes.size(), std::size_t(packSize_)) << "only what the file holds";
            continue;
        }
        EXPECT_TRUE(bytes.empty()) << c.name;
        EXPECT_TRUE(log.contains("VELL picture 'items/Objs/Sofa.png': bytes " + std::to_string(c.start) +
                                 ".." + std::to_string(c.end) +
                                 " of wholepng.vell hold nothing to read; it is not drawn"))
            << c.name;
    }
    // A file that can't be opened is recognised here by trace step 9, and trace lines are written
    // only while tracing is on.
    Tracing on(true);
    LogCapture log;
    EXPECT_TRUE(getPartialData("missing.vell", 0, 10, "n").empty());
    EXPECT_TRUE(log.contains("VELL getPartialData 9"));
}

TEST_F(Room, TraceLinesFollowTheRead) {
    {
        // Not asked for: not written.
        Tracing off(false);
        LogCapture log;
        getPartialData("assets/wholepng.vell", 0, 10, "x");
        EXPECT_FALSE(log.contains("VELL getPartialData"));
    }
    Tracing on(true);
    LogCapture log;
    getPartialData("assets/wholepng.vell", 0, 10, "x");
    std::vector<std::string> steps;
    for (const auto& line : log.lines()) {
        // rfind with position 0 tests for a prefix. That prefix is 20 characters long including
        // its trailing space, so substr(20) leaves just the step label.
        if (line.rfind("VELL getPartialData ", 0) == 0) steps.push_back(line.substr(20));
    }
    // Comparing whole vectors fixes the order as well as the set of steps. Step 9, the one a
    // missing file reports, must not appear in a successful read.
    EXPECT_EQ(steps,
              (std::vector<std::string>{"1", "2", "3", "4", "6", "8", "10", "11", "12", "13", "14", "115"}));
}

// Every session owns its handle: an inner one, of the same pack or another file, leaves
// the outer one's file open and serving reads.
TEST_F(Room, NestedPackSessionsEachKeepTheirOwnFile) {
    std::ofstream(data_.file("other.vell"), std::ios::binary) << "0123456789";
    const auto whole = FileUtils::instance().readAll("wholepng.vell");
    ASSERT_TRUE(whole);
    const std::vector<std::uint8_t> head(whole->begin(), whole->begin() + 8);
    // The open counter keeps running across reads, so the checks below compare against this
    // starting value.
    const int opens = partialDataOpens();
    {
        const PackFileSession outer("wholepng.vell");
        ASSERT_TRUE(outer.isOpen());
        {
            // Destroyed before the outer session, along with the second session on the outer pack.
            // That second one is what could close the outer file if handles were shared by name.
            const PackFileSession other("assets/other.vell");
            const PackFileSession same("wholepng.vell");
            EXPECT_EQ(getPartialData("other.vell", 2, 5, "x"), (std::vector<std::uint8_t>{'2', '3', '4'}));
            EXPECT_EQ(getPartialData("wholepng.vell", 0, 8, "x"), head);
        }
        // Three sessions make three opens; the two reads went through handles already open and
        // added none.
        EXPECT_EQ(partialDataOpens(), opens + 3);
        EXPECT_EQ(getPartialData("wholepng.vell", 0, 8, "x"), head) << "the outer file is still open";
        EXPECT_EQ(partialDataOpens(), opens + 3);
        // No session holds other.vell any more, so this read has to open the file itself, which
        // makes the fourth open.
        EXPECT_EQ(getPartialData("other.vell", 0, 1, "x"), std::vector<std::uint8_t>{'0'});
        EXPECT_EQ(partialDataOpens(), opens + 4) << "the inner session's file went with it";
    }
    // With the outer session gone too, no handle may remain registered for the pack.
    EXPECT_EQ(PackFileSession::openFileFor("wholepng.vell"), nullptr);
    {
        LogCapture log;
        const PackFileSession missing("missing.vell");
        EXPECT_FALSE(missing.isOpen());
        EXPECT_TRUE(getPartialData("missing.vell", 0, 1, "x").empty());
    }
}

TEST_F(Room, PicturesAreReadOnceAndShared) {
    const std::string pack = FileUtils::instance().fullPath("wholepng.vell");
    Utils* utils = Utils::sharedUtils();
    EXPECT_EQ(utils->getData("", 0, 10, "p/Five.png"), nullptr);
    EXPECT_EQ(TextureCache::instance().getTextureForKey("p/Five.png"), nullptr);

    const int opens = partialDataOpens();
    auto first = utils->getData(pack, std::stoll(starts_[0]), std::stoll(ends_[0]), "p/Five.png");
    auto second = utils->getData(pack, std::stoll(starts_[0]), std::stoll(ends_[0]), "p/Five.png");
    // Each call gives its own sprite object, while the texture behind both is the same. The open
    // count below shows that the second call did not go back to the pack.
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->texture(), second->texture());
    EXPECT_EQ(first->contentSize(), Size(5, 4));
    EXPECT_EQ(partialDataOpens(), opens + 1);

    // An unreadable range: a picture of size zero, not cached, tried again next time.
    auto broken = utils->getData(pack, packSize_ + 1, packSize_ + 9, "p/Gone.png");
    // A failed read still returns an object, so a caller can use the result without a null check;
    // the zero size is what marks the failure.
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->contentSize(), Size());
    EXPECT_EQ(TextureCache::instance().getTextureForKey("p/Gone.png"), nullptr);
}

TEST_F(Room, OddPictureAnchorsOnAWholePixel) {
    writeRoom("odd", R"(<root width="200" height="640"><layers><layer>
        <sprite x="100" y="50" atlas="p/" sprite="Five"/></layer></layers></root>)");
    const Image& image = bake("odd");
    // Anchor (0.6, 0.5): columns 97-101, rows (from the top) 48-51, anchor pixel at (100, 590) y up.
    for (int x = 95; x <= 103; ++x) {
        for (int row = 46; row <= 53; ++row) {
            // The anchor 0.6 is 3/5, half the width rounded up to a whole pixel: 100 - 3 = 97 is
            // the first column. Vertically 4 * 0.5 = 2, so the first row is 50 - 2 = 48. The loops
            // reach two pixels beyond each side to catch a shift or a blurred edge.
            const bool inside = x >= 97 && x <= 101 && row >= 48 && row <= 51;
            EXPECT_TRUE(same(pixelAt(image, x, row), inside ? kRed : kNone)) << x << "," << row;
        }
    }
}

// Reference: the 4 x 2 quadrant picture mirrored in its own axes, then turned clockwise.
std::vector<std::vector<Color4B>> expectedQuad(bool mirrorX, bool mirrorY, int turns) {
    // Indexed row first, with row 0 at the top, to match the baked pixels.
    std::vector<std::vector<Color4B>> g(2, std::vector<Color4B>(4));
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
            // Mirroring is done by choosing the source pixel: with mirrorX, column 0 takes its
            // colour from column 3.
            const int sx = mirrorX ? 3 - x : x, sy = mirrorY ? 1 - y : y;
            g[y][x] = sy == 0 ? (sx < 2 ? kRed : kGreen) : (sx < 2 ? kBlue : kYellow);
        }
    }
    for (int t = 0; t < turns; ++t) {
        const std::size_t h = g.size(), w = g[0].size();
        std::vector<std::vector<Color4B>> r(w, std::vector<Color4B>(h));
        for (std::size_t y = 0; y < h; ++y) {
            // One clockwise quarter turn: the pixel at column x, row y moves to row x, column h -
            // 1 - y. In the 2-row picture the top-left red goes to row 0, column 1, the new
            // top-right, and the grid becomes 4 rows of 2.
            for (std::size_t x = 0; x < w; ++x) r[x][h - 1 - y] = g[y][x];
        }
        g = r;
    }
    return g;
}

TEST_F(Room, TurnsAndMirrorsFollowTheFlags) {
    struct Case {
        const char* attributes;
        bool mirrorX, mirrorY;
        int turns;
    };
    // The values "2" and "yes" leave the picture unmirrored, unlike "1". With several turns given,
    // the largest wins, and the top-bottom mirror comes with rot90 or rot270 but not with rot180
    // alone.
    const Case cases[] = {
        {"", false, false, 0},
        {R"(flipX="1")", true, false, 0},
        {R"(flipX="2")", false, false, 0},
        {R"(flipY="1")", false, true, 0},
        {R"(flipY="yes")", false, false, 0},
        {R"(rot90="1")", false, true, 1},             // a quarter turn mirrors top-bottom
        {R"(rot90="1" flipY="1")", false, false, 1},  // ... unless flipY undoes it
        {R"(rot90="1" rot180="1")", false, true, 2},  // 180 wins, rot90 still mirrors
        {R"(rot180="1")", false, false, 2},
        {R"(rot270="1")", false, true, 3},
        {R"(rot180="1" rot270="1" flipX="1")", true, true, 3},
    };
    for (const Case& c : cases) {
        // The same file is rewritten for each case, so a bake must read it afresh rather than
        // reuse an earlier room of that name.
        writeRoom(
            "turn",
            std::string(
                R"(<root width="20" height="20"><layers><layer><sprite x="10" y="10" atlas="p/" sprite="Quad" )") +
                c.attributes + "/></layer></layers></root>");
        const Image& image = bake("turn");
        const auto expected = expectedQuad(c.mirrorX, c.mirrorY, c.turns);
        // Taken from the reference grid because an odd number of turns swaps them. Around (10, 10)
        // the unturned picture covers columns 8-11 and rows 9-10; after a quarter turn, columns
        // 9-10 and rows 8-11.
        const int h = int(expected.size()), w = int(expected[0].size());
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                EXPECT_TRUE(same(pixelAt(image, 10 - w / 2 + x, 10 - h / 2 + y), expected[y][x]))
                    << c.attributes << " at " << x << "," << y;
            }
        }
    }
}

TEST_F(Room, LaterSpritesCoverEarlierOnesAcrossLayers) {
    writeRoom("cover", R"(<root width="40" height="40"><layers>
        <layer><sprite x="20" y="20" atlas="p/" sprite="Blue"/><sprite x="20" y="20" atlas="p/" sprite="Five"/></layer>
        <layer><sprite x="22" y="20" atlas="p/" sprite="Blue"/></layer></layers></root>)");
    // In row 20 the first Blue covers columns 16-23, Five 17-21 and the second Blue 18-25. Columns
    // 16, 17 and 18 therefore each have a different sprite on top.
    const Image& image = bake("cover");
    EXPECT_TRUE(same(pixelAt(image, 17, 20), kRed));   // Five over the first Blue
    EXPECT_TRUE(same(pixelAt(image, 16, 20), kBlue));  // the first Blue around it
    EXPECT_TRUE(same(pixelAt(image, 18, 20), kBlue));  // the second layer's Blue over Five
}

TEST_F(Room, BrokenRoomFilesAreRefusedOrSkippedWithAMessage) {
    // The unknown picture comes first, so the Blue after it shows that drawing goes on past a
    // skipped sprite.
    writeRoom("unknown", R"(<root width="40" height="40"><layers><layer>
        <sprite x="20" y="20" atlas="p/" sprite="Nope"/><sprite x="20" y="20" atlas="p/" sprite="Blue"/></layer></layers></root>)");
    writeRoom("broken", R"(<root width="40" height="40"><layers><layer><sprite)");
    writeRoom("empty", R"(<root width="abc" height="40"/>)");
    {
        LogCapture log;
        const Image& image = bake("unknown");
        EXPECT_TRUE(log.contains("p/Nope.png"));
        EXPECT_TRUE(same(pixelAt(image, 20, 20), kBlue));
    }
    // Three ways to be refused: XML cut off in the middle, no file at all, and a width that is not
    // a number. The message has to name the room file in each case.
    for (const char* name : {"broken", "missing", "empty"}) {
        LogCapture log;
        EXPECT_FALSE(RoomBaker::bake(name, table_)) << name;
        EXPECT_TRUE(log.contains(std::string(name) + ".xml")) << name;
    }
    EXPECT_EQ(Director::instance().designResolution(), Size(960, 640));
}

TEST_F(Room, ARoomLostWithTheRendererIsBakedAgain) {
    writeRoom("lost", R"(<root width="40" height="20"><layers><layer>
        <sprite x="20" y="10" atlas="p/" sprite="Blue"/>
        <sprite x="9" y="7" atlas="p/" sprite="Quad" rot90="1" flipX="1"/></layer></layers></root>)");
    auto room = RoomBaker::bake("lost", table_);
    ASSERT_TRUE(room);
    Image before, after;
    ASSERT_TRUE(room->target->readPixels(before));
    // Dropping the cached pictures first means the restore can't simply redraw from textures still
    // in memory.
    TextureCache::instance().removeUnusedTextures();  // its pictures are gone too
    TextureCache::instance().restoreAll();
    ASSERT_TRUE(room->target->readPixels(after));
    int differing = 0;
    for (int y = 0; y < 20; ++y) {
        // Exact equality instead of same(): a repeated bake should give identical pixels,
        // including for the turned and mirrored sprite.
        for (int x = 0; x < 40; ++x) differing += !(pixelAt(before, x, y) == pixelAt(after, x, y));
    }
    EXPECT_EQ(differing, 0);
    // Two blank images would also be equal, so this confirms that the restored room has content.
    EXPECT_TRUE(same(pixelAt(after, 20, 10), kBlue));
}

// The room is drawn at its own size; the design resolution set before (whatever it was)
// is the one in force after, whether the room baked or was refused.
TEST_F(Room, BakingRestoresThePreviousDesignResolution) {
    writeRoom("wide", R"(<root width="300" height="200"><layers><layer>
        <sprite x="20" y="20" atlas="p/" sprite="Blue"/></layer></layers></root>)");
    Director& director = Director::instance();
    // Two different sizes, so that restoring a fixed default could not pass for both.
    for (const Size before : {Size(1024, 768), Size(480, 320)}) {
        director.setDesignResolution(before.width, before.height);
        EXPECT_TRUE(RoomBaker::bake("wide", table_));
        EXPECT_EQ(director.designResolution(), before);
        LogCapture log;
        EXPECT_FALSE(RoomBaker::bake("missing", table_));
        EXPECT_EQ(director.designResolution(), before);
    }
}

TEST_F(Room, BakedSpriteShowsTheRoomUprightFromItsBottomLeft) {
    writeRoom("upright", R"(<root width="40" height="20"><layers><layer>
        <sprite x="2" y="1" atlas="p/" sprite="Quad"/></layer></layers></root>)");
    auto room = RoomBaker::bake("upright", table_);
    ASSERT_TRUE(room);
    EXPECT_EQ(room->width, 40);
    EXPECT_EQ(room->height, 20);
    // Placed at (100, 100), the 40 x 20 room should span x 100-140 and y 100-120 with y up. Its
    // top pixel row then has its centre at y 119.5 and the second row at 118.5, which are the
    // points sampled below.
    room->sprite->setPosition(100, 100);
    scene()->addChild(room->sprite);
    frames(1);
    // The quad sits in the room's top-left corner: red at the very top-left.
    EXPECT_TRUE(same(screenPixel(100.5f, 119.5f), kRed));
    EXPECT_TRUE(same(screenPixel(100.5f, 118.5f), kBlue));
}

TEST(RoomNumbers, PlainDecimalConversion) {
    struct Case {
        const char* text;
        int value;
    };
    // Leading blanks are skipped and reading stops at the first character that doesn't fit, so
    // "7.9" gives 7. Text without a leading number gives 0, which is how a room width of "abc"
    // ends up unusable.
    for (const Case& c : {Case{"12", 12}, Case{"12abc", 12}, Case{"abc", 0}, Case{"", 0}, Case{"7.9", 7},
                          Case{"-3", -3}, Case{" 5", 5}}) {
        EXPECT_EQ(RoomBaker::toInt(c.text), c.value) << c.text;
    }
    // A null pointer is accepted too and reads as 0, so an absent value can be passed straight in.
    EXPECT_EQ(RoomBaker::toInt(nullptr), 0);
}

}  // namespace
}  // namespace ct::test
