// The sheet packer, run as the build runs it: pack a fixture folder, then cut every frame back
// out of the sheet by the plist's rules and compare it with its source picture pixel for pixel.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include "engine/app/Director.h"
#include "engine/files/FileUtils.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "SheetPlist.h"

namespace fs = std::filesystem;

namespace {

// A picture held as rows from the top, one 32-bit word per pixel, with no gap between rows.
// Neither accessor checks its range, so callers must keep x below w and y below h.
struct Pixels {
    int w = 0, h = 0;
    std::vector<std::uint32_t> rgba;  // SDL_PIXELFORMAT_RGBA32 words
    std::uint32_t at(int x, int y) const { return rgba[static_cast<std::size_t>(y) * w + x]; }
    std::uint8_t alpha(int x, int y) const {
        const std::uint32_t p = at(x, y);
        // RGBA32 fixes the order of the bytes in memory, not of the bits in the word, so alpha is
        // byte 3 on little- and big-endian machines alike.
        return reinterpret_cast<const std::uint8_t*>(&p)[3];
    }
};

// Any load or conversion failure comes back as a 0 x 0 picture, so callers notice it through their
// size assertions rather than an error value.
Pixels loadPixels(const fs::path& path) {
    Pixels out;
    SDL_Surface* loaded = IMG_Load(path.string().c_str());
    if (!loaded) return out;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!s) return out;
    out.w = s->w;
    out.h = s->h;
    out.rgba.resize(static_cast<std::size_t>(s->w) * s->h);
    // Copied row by row because a surface's pitch may be larger than w * 4; one block copy would
    // then carry the row padding into the pixels.
    for (int y = 0; y < s->h; ++y)
        std::memcpy(&out.rgba[static_cast<std::size_t>(y) * s->w],
                    static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch, s->w * 4);
    SDL_FreeSurface(s);
    return out;
}

// Builds the word through its bytes so that it has the same layout as a converted surface,
// whatever the byte order of the machine.
std::uint32_t rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    const std::uint8_t bytes[4] = {r, g, b, a};
    std::uint32_t v;
    std::memcpy(&v, bytes, 4);
    return v;
}

// Writes a w x h picture whose pixel (x, y) is paint(x, y).
void savePicture(const fs::path& path, int w, int h, const std::function<std::uint32_t(int, int)>& paint) {
    // The ASSERTs below leave only this helper; a failure marks the test as failed, but the
    // calling test body carries on.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t v = paint(x, y);
            std::memcpy(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch + x * 4, &v, 4);
        }
    fs::create_directories(path.parent_path());
    ASSERT_EQ(IMG_SavePNG(s, path.string().c_str()), 0) << path;
    SDL_FreeSurface(s);
}

// Every pixel different from its neighbours, so a shifted or turned copy never matches.
std::uint32_t pattern(int x, int y, int seed) {
    // The casts wrap modulo 256. For example pattern(3, 5, 1) has red 111 + 55 + 1 = 167, green
    // 265 + 9 = 274, stored as 18, and blue 29 + 15 = 44. Alpha is 255, so no patterned pixel
    // counts as trimmable.
    return rgba(static_cast<std::uint8_t>(x * 37 + y * 11 + seed), static_cast<std::uint8_t>(y * 53 + x * 3),
                static_cast<std::uint8_t>(seed * 29 + x * y), 255);
}

// The box is half-open: x1 and y1 are the first column and row outside it. The bounds are captured
// by value because the returned function outlives this call.
std::function<std::uint32_t(int, int)> boxInside(int x0, int y0, int x1, int y1, int seed) {
    return [=](int x, int y) {
        return x >= x0 && x < x1 && y >= y0 && y < y1 ? pattern(x, y, seed) : rgba(0, 0, 0, 0);
    };
}

// What one run left behind; status stays -1 unless the process exited by itself, so it cannot be
// mistaken for an expected exit code.
struct PackerRun {
    int status = -1;
    std::string errors;
};

// The command goes through the shell, which splits args at spaces, so one string can carry several
// options and folders. The work folder must already exist, since the shell opens stderr.txt there;
// each run overwrites the previous run's messages.
PackerRun runPacker(const std::string& args, const fs::path& work) {
    const fs::path errFile = work / "stderr.txt";
    const std::string cmd =
        std::string(CRUMBTRAIL_BINARY_DIR) + "/sheetpacker " + args + " > /dev/null 2> " + errFile.string();
    PackerRun r;
    // system() returns a wait status, not the exit code, so it has to be unpacked with the W
    // macros before it is compared.
    const int raw = std::system(cmd.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(errFile);
    r.errors.assign(std::istreambuf_iterator<char>(in), {});
    return r;
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Gives each test a work folder named after it. The folder is wiped before the test rather than
// after it, so the sheets of the last run stay on disk while leftovers cannot influence the next
// run.
class SheetPackerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        work_ = fs::path(CRUMBTRAIL_BINARY_DIR) / "test-work" / info->name();
        fs::remove_all(work_);
        fs::create_directories(work_);
        IMG_Init(IMG_INIT_PNG);
    }

    // The fixture: trimmed, rotated, opaque, empty, odd-sized and holed pictures in two folders.
    void makeFixture() {
        // The pictures for b sit one level further down, so passing in/b to the packer also proves
        // that it descends into subfolders. File names must differ across both folders, because
        // frames are keyed by file name alone.
        const fs::path a = work_ / "in" / "a", b = work_ / "in" / "b" / "deeper";
        // Long thin pictures: the smallest sheet holds them side by side, so one is turned.
        savePicture(a / "wide.png", 130, 24, boxInside(3, 5, 123, 21, 1));
        // The visible box is 16 x 120 in a picture 127 high. A whole-number offset needs the kept
        // height to be odd like the source, so at least 121 rows have to be kept.
        savePicture(b / "tall.png", 20, 127, boxInside(2, 4, 18, 124, 2));
        savePicture(a / "opaque_odd.png", 13, 7, [](int x, int y) { return pattern(x, y, 3); });
        savePicture(a / "empty.png", 9, 6, [](int, int) { return rgba(0, 0, 0, 0); });
        savePicture(b / "one.png", 1, 1, [](int x, int y) { return pattern(x, y, 4); });
        // A hole in the middle must survive; soft alpha must come back unchanged.
        savePicture(b / "ring.png", 31, 30, [](int x, int y) {
            // Pixels are visible where the squared distance d from (15, 14) is 30 to 140. Their
            // alpha of 20 + d therefore stays between 50 and 160 and never wraps.
            const int dx = x - 15, dy = y - 14, d = dx * dx + dy * dy;
            if (d > 140 || d < 30) return rgba(0, 0, 0, 0);
            return rgba(200, static_cast<std::uint8_t>(x * 8), 40, static_cast<std::uint8_t>(20 + d));
        });
        // Content touching the right and bottom edges: parity padding must grow leftwards/up.
        savePicture(a / "corner.png", 16, 12, boxInside(9, 6, 16, 12, 5));
    }

    fs::path work_;
};

TEST_F(SheetPackerTest, EveryFrameComesBackPixelForPixel) {
    makeFixture();
    // Used both on the command line and in the ring checks below, so the two cannot drift apart.
    const int padding = 2;
    const fs::path out = work_ / "out" / "fixture";
    const PackerRun run =
        runPacker("--rotate --padding " + std::to_string(padding) + " " + out.string() + " " +
                      (work_ / "in" / "a").string() + " " + (work_ / "in" / "b").string(),
                  work_);
    ASSERT_EQ(run.status, 0) << run.errors;

    std::string error;
    const auto plist = sheettest::readSheetPlist(out.string() + ".plist", error);
    ASSERT_TRUE(plist) << error;
    const Pixels sheet = loadPixels(out.string() + ".png");
    ASSERT_GT(sheet.w, 0);
    EXPECT_EQ(plist->width, sheet.w);
    EXPECT_EQ(plist->height, sheet.h);
    // The plist names the texture by bare file name, without the output folder.
    EXPECT_EQ(plist->textureFileName, "fixture.png");

    std::map<std::string, fs::path> sources;
    for (const auto& e : fs::recursive_directory_iterator(work_ / "in"))
        if (e.path().extension() == ".png") sources[e.path().filename().string()] = e.path();
    // Equal counts, together with the lookup of each frame name below, make frames and source
    // pictures match one to one.
    ASSERT_EQ(plist->frames.size(), sources.size());

    int rotated = 0, trimmed = 0;
    std::vector<SDL_Rect> taken;
    for (const auto& [name, f] : plist->frames) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(sources.count(name));
        const Pixels src = loadPixels(sources[name]);
        ASSERT_EQ(f.sourceWidth, src.w);
        ASSERT_EQ(f.sourceHeight, src.h);
        ASSERT_EQ(f.w, f.srcW);
        ASSERT_EQ(f.h, f.srcH);
        // Must hold before any pixel is compared, because the loops below index the source through
        // the unchecked accessors.
        ASSERT_TRUE(f.srcX >= 0 && f.srcY >= 0 && f.srcX + f.srcW <= src.w && f.srcY + f.srcH <= src.h);
        // Offset: centre of the kept rectangle minus the source centre, y up, whole numbers.
        EXPECT_EQ(2 * f.offsetX, 2 * f.srcX + f.srcW - src.w);
        // The picture's rows run downwards but the offset's y runs upwards, hence the swapped
        // signs. Keeping just the visible rows of corner.png gives srcY 6 and srcH 6 in a height
        // of 12: 12 - 12 - 6 = -6, an offset of -3, below the centre.
        EXPECT_EQ(2 * f.offsetY, src.h - 2 * f.srcY - f.srcH);
        rotated += f.rotated;
        trimmed += f.srcW < src.w || f.srcH < src.h;

        // The stored block with its padding ring lies inside the sheet and overlaps no other.
        const int storedW = f.rotated ? f.h : f.w, storedH = f.rotated ? f.w : f.h;
        // f.w and f.h describe the upright frame, so a turned one covers h x w on the sheet. A 120
        // x 16 frame, turned, takes 16 x 120, or 20 x 124 with its ring of 2.
        const SDL_Rect block{f.x - padding, f.y - padding, storedW + 2 * padding, storedH + 2 * padding};
        ASSERT_TRUE(block.x >= 0 && block.y >= 0 && block.x + block.w <= sheet.w &&
                    block.y + block.h <= sheet.h);
        // Rectangles that merely touch do not intersect, so blocks may lie edge to edge, but two
        // frames may not share ring pixels.
        for (const SDL_Rect& other : taken) EXPECT_FALSE(SDL_HasIntersection(&block, &other));
        taken.push_back(block);

        // Rebuild the source: kept pixels from the sheet (turned back when rotated), rest clear.
        for (int v = 0; v < src.h; ++v)
            for (int u = 0; u < src.w; ++u) {
                const int ku = u - f.srcX, kv = v - f.srcY;
                if (ku < 0 || kv < 0 || ku >= f.srcW || kv >= f.srcH) {
                    ASSERT_EQ(src.alpha(u, v), 0) << "trimmed away a visible pixel at " << u << "," << v;
                    continue;
                }
                // A rotated frame is stored turned a quarter clockwise: source columns become
                // sheet rows, and source rows run from right to left. With srcH 16, the top row
                // (kv 0) is at f.x + 15 and the bottom row (kv 15) at f.x.
                const int sx = f.rotated ? f.x + f.srcH - 1 - kv : f.x + ku;
                const int sy = f.rotated ? f.y + ku : f.y + kv;
                // Compares the whole word, so inside the kept rectangle colour must survive even
                // where alpha is 0, as in the hole of the ring.
                ASSERT_EQ(sheet.at(sx, sy), src.at(u, v)) << "pixel " << u << "," << v;
            }

        // The padding ring repeats the nearest edge pixel of the stored block.
        for (int y = block.y; y < block.y + block.h; ++y)
            for (int x = block.x; x < block.x + block.w; ++x) {
                // Clamping finds the nearest stored pixel: from (f.x - 2, f.y - 1) it gives the
                // corner (f.x, f.y). Sampling slightly past a frame's edge thus meets the frame's
                // own colour, not a neighbour's.
                const int cx = std::clamp(x, f.x, f.x + storedW - 1),
                          cy = std::clamp(y, f.y, f.y + storedH - 1);
                if (cx != x || cy != y) {
                    ASSERT_EQ(sheet.at(x, y), sheet.at(cx, cy)) << "ring " << x << "," << y;
                }
            }
    }
    EXPECT_GE(rotated, 1) << "the fixture is laid out so that turning a frame gives a smaller sheet";
    // Five pictures have clear borders: wide, tall, empty, ring and corner. The opaque ones,
    // opaque_odd and one, have nothing to trim.
    EXPECT_GE(trimmed, 4);
    const auto& wide = plist->frames.at("wide.png");
    EXPECT_EQ(wide.srcX, 3);
    // Visible columns 3 to 122 make 120, already even like the source width of 130, so no extra
    // column is needed.
    EXPECT_EQ(wide.srcW, 120);
    EXPECT_EQ(plist->frames.at("empty.png").srcW, 1);  // odd width keeps one pixel
}

TEST_F(SheetPackerTest, SameInputsGiveIdenticalBytesWhateverTheFolderOrder) {
    makeFixture();
    const std::string a = (work_ / "in" / "a").string(), b = (work_ / "in" / "b").string();
    // Both sheets have the same base name in different folders, because the plist contains the
    // texture's file name and would otherwise differ for that reason alone.
    const fs::path first = work_ / "one" / "s", second = work_ / "two" / "s";
    ASSERT_EQ(runPacker("--rotate " + first.string() + " " + a + " " + b, work_).status, 0);
    ASSERT_EQ(runPacker("--rotate " + second.string() + " " + b + " " + a, work_).status, 0);
    EXPECT_EQ(readBytes(first.string() + ".png"), readBytes(second.string() + ".png"));
    EXPECT_EQ(readBytes(first.string() + ".plist"), readBytes(second.string() + ".plist"));
    // Two missing files would also compare equal, so this shows that a sheet was really written.
    EXPECT_FALSE(readBytes(first.string() + ".png").empty());
}

TEST_F(SheetPackerTest, BadInputFailsWithAMessageAndLeavesNoSheet) {
    makeFixture();
    const fs::path in = work_ / "in" / "a";
    const fs::path broken = work_ / "broken";
    fs::create_directories(broken);
    // The explicit length of 16 keeps the zero bytes, at which a plain C string would end. The
    // data stops right after the header chunk's type, before any picture size.
    std::ofstream(broken / "cut.png", std::ios::binary) << std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    const fs::path twin = work_ / "twin";
    // Shares only its file name with the picture in folder a; size and content differ, so it is
    // the name that clashes.
    savePicture(twin / "wide.png", 4, 4, [](int x, int y) { return pattern(x, y, 9); });
    fs::create_directories(work_ / "none");

    // One failing command line: status 1 stands for input that cannot be packed, 2 for a command
    // line that cannot be understood, and mentions must appear somewhere in stderr.
    struct Case {
        const char* what;
        std::string args;
        int status;
        std::string mentions;
    };
    const fs::path out = work_ / "out" / "bad";
    // The size case cannot succeed in either orientation, since the visible part of wide.png is
    // 120 pixels long and the limit is 64.
    const std::vector<Case> cases = {
        {"truncated png", out.string() + " " + in.string() + " " + broken.string(), 1, "cut.png"},
        {"name used twice", out.string() + " " + in.string() + " " + twin.string(), 1, "wide.png"},
        {"folder without pictures", out.string() + " " + (work_ / "none").string(), 1, "no .png"},
        {"missing folder", out.string() + " " + (work_ / "nowhere").string(), 1, "nowhere"},
        {"sheet too small", "--max-size 64 " + out.string() + " " + in.string(), 1, "do not fit"},
        {"no folder given", out.string(), 2, "usage"},
        {"bad padding", "--padding -3 " + out.string() + " " + in.string(), 2, "--padding"},
        {"unknown option", "--trim " + out.string() + " " + in.string(), 2, "--trim"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A sheet from an earlier good run must not survive a failed one.
        std::ofstream(out.string() + ".png") << "old";
        const PackerRun r = runPacker(c.args, work_);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.errors.find(c.mentions), std::string::npos) << r.errors;
        if (c.status == 1) {
            EXPECT_FALSE(fs::exists(out.string() + ".png"));
            EXPECT_FALSE(fs::exists(out.string() + ".plist"));
        }
    }
}

}  // namespace

namespace {

// The same sheet drawn through the engine: each frame, loaded into the frame cache and
// drawn at scale 1, must show its source picture pixel for pixel (rotated frames too).
TEST_F(SheetPackerTest, EngineDrawsEveryFrameAsItsSource) {
    makeFixture();
    const fs::path out = work_ / "out" / "engine";
    ASSERT_EQ(runPacker("--rotate " + out.string() + " " + (work_ / "in" / "a").string() + " " +
                            (work_ / "in" / "b").string(),
                        work_)
                  .status,
              0);
    ct::DirectorConfig view;
    ASSERT_TRUE(ct::Director::instance().init(view));
    // Points the engine at the packer's output folder, so the plist can be asked for by its bare
    // name.
    ct::FileUtils::instance().setDataDir((work_ / "out").string());
    ASSERT_TRUE(ct::SpriteFrameCache::instance().addSpriteFramesWithFile("engine.plist"));
    int rotated = 0;
    for (const auto& e : fs::recursive_directory_iterator(work_ / "in")) {
        if (e.path().extension() != ".png") continue;
        const std::string name = e.path().filename().string();
        SCOPED_TRACE(name);
        const Pixels source = loadPixels(e.path());
        ct::SpriteFrame* frame = ct::SpriteFrameCache::instance().findSpriteFrame(name);
        ASSERT_NE(frame, nullptr);
        rotated += frame->rotated();
        ct::RefPtr<ct::Sprite> sprite = ct::Sprite::createWithSpriteFrame(frame);
        // The sprite must report the untrimmed size. With its anchor at (0, 0) it then covers the
        // target exactly, and trimmed borders show up as clear pixels.
        ASSERT_EQ(sprite->contentSize(), ct::Size(float(source.w), float(source.h)));
        sprite->setAnchorPoint({0, 0});
        ct::RefPtr<ct::RenderTexture> target = ct::RenderTexture::create(source.w, source.h);
        target->begin();
        sprite->visit(*ct::Director::instance().renderer());
        target->end();
        ct::Image drawn;
        ASSERT_TRUE(target->readPixels(drawn));
        int wrong = 0;
        for (int y = 0; y < source.h; ++y) {
            for (int x = 0; x < source.w; ++x) {
                const std::uint32_t word = source.at(x, y);
                const auto* s = reinterpret_cast<const std::uint8_t*>(&word);
                Uint8 r, g, b, a;
                // Steps by the surface's pitch and decodes with its own format, so the read-back
                // image may use any channel order as long as its pixels are 32 bits wide.
                const Uint32 value = reinterpret_cast<const Uint32*>(
                    static_cast<const Uint8*>(drawn.surface()->pixels) + y * drawn.surface()->pitch)[x];
                SDL_GetRGBA(value, drawn.surface()->format, &r, &g, &b, &a);
                // Blended onto a clear target, colour comes back weighted by its alpha.
                auto close = [&](int got, int want) { return std::abs(got - want * s[3] / 255) <= 2; };
                // A ring pixel with red 200 and alpha 100 should read back as 200 * 100 / 255 =
                // 78, give or take 2, with alpha still near 100. Colour is ignored where the
                // source is fully clear.
                if (std::abs(a - s[3]) > 2 ||
                    (s[3] > 0 && !(close(r, s[0]) && close(g, s[1]) && close(b, s[2])))) {
                    // Counted rather than asserted, so a badly drawn frame gives one failure with
                    // its number of wrong pixels instead of one per pixel.
                    ++wrong;
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
    // Without a turned frame in the sheet, the loop would pass without ever drawing a rotated one.
    EXPECT_GE(rotated, 1);
    // The cache and the director outlive this test, so both are reset here. The sprites and
    // targets are already released, as each lived only within its loop pass.
    ct::SpriteFrameCache::instance().removeAll();
    ct::Director::instance().shutdown();
}

}  // namespace
