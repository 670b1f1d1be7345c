// The front-end picture pipeline: drawings are checked before they are rasterised, shared parts
// are drawn into the pictures that use them, animation sources make their frames, and the built
// pictures have the sizes the menu's hard-coded layout depends on.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "SheetPlist.h"

namespace fs = std::filesystem;

namespace {

const std::string kScripts = std::string(CRUMBTRAIL_SOURCE_DIR) + "/art/menu/scripts/";

struct ToolRun {
    int status = -1;
    std::string output;
};

ToolRun run(const std::string& cmd, const fs::path& work) {
    const fs::path log = work / "output.txt";
    const int raw = std::system((cmd + " > " + log.string() + " 2>&1").c_str());
    ToolRun r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(log);
    r.output.assign(std::istreambuf_iterator<char>(in), {});
    return r;
}

void write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

std::string svg(int w, int h, const std::string& body) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
           "xmlns:ct=\"urn:crumbtrail:frames\" width=\"" +
           std::to_string(w) + "\" height=\"" + std::to_string(h) + "\" " + body + "</svg>";
}

struct Pixel {
    int r = 0, g = 0, b = 0, a = 0;
};

Pixel pixelAt(SDL_Surface* s, int x, int y) {
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch;
    const std::uint8_t* p = row + x * 4;
    Pixel px{p[0], p[1], p[2], p[3]};
    SDL_FreeSurface(rgba);
    return px;
}

class MenuArtTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        work_ = fs::path(CRUMBTRAIL_BINARY_DIR) / "test-work" / "menu_art" / info->name();
        fs::remove_all(work_);
        fs::create_directories(work_ / "sheet");
        IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
        // Shared parts one folder up, as art/menu/parts.svg is for the sheet folders.
        write(work_ / "parts.svg",
              svg(10, 10,
                  "><defs><rect id=\"blob\" x=\"5\" y=\"5\" width=\"10\" height=\"10\" fill=\"#ff0000\"/>"
                  "</defs><rect id=\"outside_defs\" width=\"1\" height=\"1\"/>"));
    }

    ToolRun svg2png(const fs::path& src, const fs::path& out, const std::string& extra = "") {
        return run("python3 " + kScripts + "svg2png.py " + extra + " " + src.string() + " " + out.string(),
                   work_);
    }

    fs::path work_;
};

TEST_F(MenuArtTest, BrokenDrawingStopsWithItsNameAndLeavesNoPicture) {
    struct Case {
        const char* name;
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"unclosed", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"><rect",
         "broken SVG"},
        {"no_size", "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"4\" height=\"4\"/></svg>",
         "whole-pixel width"},
        {"fractional_size", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8.5\" height=\"8\"/>",
         "whole-pixel width"},
        {"baked_text", svg(8, 8, "><text x=\"1\" y=\"6\">Hi</text>"), "contains <text>"},
        {"dangling_local", svg(8, 8, "><use xlink:href=\"#nothing\"/>"), "points at no element"},
        {"missing_file", svg(8, 8, "><use xlink:href=\"../absent.svg#blob\"/>"), "does not exist"},
        {"missing_part", svg(8, 8, "><use xlink:href=\"../parts.svg#nope\"/>"), "no element 'nope'"},
        {"part_outside_defs", svg(8, 8, "><use xlink:href=\"../parts.svg#outside_defs\"/>"),
         "no element 'outside_defs'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path src = work_ / "sheet" / (std::string(c.name) + ".svg");
        const fs::path out = work_ / "out" / (std::string(c.name) + ".png");
        write(src, c.text);
        const ToolRun r = svg2png(src, out);
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.output.find(src.string()), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        EXPECT_FALSE(fs::exists(out));
    }
    // Nothing half-written is left beside the targets either.
    if (fs::exists(work_ / "out")) {
        EXPECT_TRUE(fs::is_empty(work_ / "out"));
    }
}

TEST_F(MenuArtTest, SharedPartsAreDrawnIntoPngAndJpgPictures) {
    const fs::path src = work_ / "sheet" / "uses_part.svg";
    write(src, svg(20, 20, "><use xlink:href=\"../parts.svg#blob\"/>"));

    const fs::path png = work_ / "out" / "uses_part.png";
    ASSERT_EQ(svg2png(src, png).status, 0);
    SDL_Surface* s = IMG_Load(png.string().c_str());
    ASSERT_NE(s, nullptr) << IMG_GetError();
    EXPECT_EQ(s->w, 20);
    EXPECT_EQ(s->h, 20);
    const Pixel inside = pixelAt(s, 10, 10), outside = pixelAt(s, 2, 2);
    EXPECT_EQ(inside.r, 255);
    EXPECT_EQ(inside.a, 255);
    EXPECT_EQ(outside.a, 0);
    SDL_FreeSurface(s);

    // A JPG has no transparency: the rest of the picture takes the given background colour.
    const fs::path jpg = work_ / "out" / "uses_part.jpg";
    ASSERT_EQ(svg2png(src, jpg, "--jpg-background '#0d73ae'").status, 0);
    s = IMG_Load(jpg.string().c_str());
    ASSERT_NE(s, nullptr) << IMG_GetError();
    const Pixel back = pixelAt(s, 1, 1), red = pixelAt(s, 10, 10);
    EXPECT_NEAR(back.r, 0x0d, 6);
    EXPECT_NEAR(back.g, 0x73, 6);
    EXPECT_NEAR(back.b, 0xae, 6);
    EXPECT_GT(red.r, 200);
    EXPECT_LT(red.g, 60);
    SDL_FreeSurface(s);
}

TEST_F(MenuArtTest, AnimationSourceMakesEachFrameWithItsOwnPose) {
    // Frame 1: block at the left; frame 2: moved right; frame 3: hidden.
    const fs::path src = work_ / "sheet" / "Blink.anim.svg";
    write(src, svg(30, 10,
                   "ct:frames=\"3\" ct:names=\"Blink_%02d.png\" ct:first=\"1\">"
                   "<rect id=\"block\" width=\"10\" height=\"10\" fill=\"#00ff00\" "
                   "ct:t=\";translate(20 0);\" ct:show=\"1;1;0\"/>"));
    const ToolRun list = run("python3 " + kScripts + "frames.py --list " + src.string(), work_);
    ASSERT_EQ(list.status, 0) << list.output;
    EXPECT_EQ(list.output, "Blink_01.png\nBlink_02.png\nBlink_03.png\n");

    const fs::path frames = work_ / "frames";
    ASSERT_EQ(run("python3 " + kScripts + "frames.py " + src.string() + " " + frames.string(), work_).status,
              0);
    const int expectLeft[] = {255, 0, 0}, expectRight[] = {0, 255, 0};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i + 1);
        const std::string stem = "Blink_0" + std::to_string(i + 1);
        const fs::path png = work_ / "out" / (stem + ".png");
        ASSERT_EQ(svg2png(frames / (stem + ".svg"), png).status, 0);
        SDL_Surface* s = IMG_Load(png.string().c_str());
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(pixelAt(s, 5, 5).a, expectLeft[i]);
        EXPECT_EQ(pixelAt(s, 25, 5).a, expectRight[i]);
        SDL_FreeSurface(s);
    }

    // A per-frame list of the wrong length names the element and makes nothing.
    const fs::path bad = work_ / "sheet" / "Bad.anim.svg";
    write(bad, svg(10, 10,
                   "ct:frames=\"3\" ct:names=\"Bad_%02d.png\"><rect id=\"tail\" width=\"4\" height=\"4\" "
                   "ct:t=\";rotate(5)\"/>"));
    const ToolRun r =
        run("python3 " + kScripts + "frames.py " + bad.string() + " " + (work_ / "bad").string(), work_);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("Bad.anim.svg"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("'tail'"), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(work_ / "bad" / "Bad_01.svg"));
}

// The menu places and hit-tests these pictures with fixed numbers; a redrawn picture of another
// size would move buttons off their rooms or shift every tap on the level grid.
TEST(MenuArtLayout, PicturesHaveTheSizesTheMenuLayoutAssumes) {
    std::string error;
    const auto sheet =
        sheettest::readSheetPlist(std::string(CRUMBTRAIL_ASSET_DIR) + "/levSelect.plist", error);
    ASSERT_TRUE(sheet) << error;
    struct Need {
        const char* frame;
        int minW, minH, maxW, maxH;
    };
    const Need needs[] = {
        // Taps are mapped with x' = x - (W / 2 - 437) and y' = 640 - y: exactly 874 x 640.
        {"Rooms_Blueprint.png", 874, 640, 874, 640},
        // Holds the room buttons up to (610, 522) and stays on a 640-high screen.
        {"Home_BluePrint.png", 660, 570, 960, 640},
        // Shown at scale 2 behind both: covers screens up to 2.16:1 (1386 x 640).
        {"Bkg_Big.png", 693, 320, 2048, 2048},
        // Hangs over the blueprint's top edge at (300, 650), so it must not cover the level tags.
        {"FloorTitle.png", 200, 50, 340, 100},
    };
    for (const Need& n : needs) {
        SCOPED_TRACE(n.frame);
        const auto it = sheet->frames.find(n.frame);
        ASSERT_NE(it, sheet->frames.end());
        EXPECT_GE(it->second.sourceWidth, n.minW);
        EXPECT_GE(it->second.sourceHeight, n.minH);
        EXPECT_LE(it->second.sourceWidth, n.maxW);
        EXPECT_LE(it->second.sourceHeight, n.maxH);
    }
}

}  // namespace
