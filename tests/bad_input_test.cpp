// Bad inputs, one row each: special files, endless or huge files, maps built to be slow,
// out-of-range numbers, missing or broken data, odd encodings and malformed values. Every
// row names the message the game or tool must give and checks the safe outcome.
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "Classes/level/PartialData.h"
#include "Classes/level/RoomBaker.h"
#include "Classes/level/TiledMap.h"
#include "Classes/level/Utils.h"
#include "Classes/play/ReplayScript.h"
#include "Classes/text/LocalizedString.h"
#include "engine/audio/Audio.h"
#include "engine/core/AssetStats.h"
#include "engine/core/Log.h"
#include "engine/render/Label.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/settings/Settings.h"
#include "map_file_fixture.h"
#include "support/Headless.h"

namespace ct::test {
namespace {

namespace fs = std::filesystem;

// Has to be an absolute path, because the --solve row changes directory in its shell set-up before
// this path is used to start the program.
const std::string kBinaryDir = CRUMBTRAIL_BINARY_DIR;

// The stream is a temporary, so the file is flushed and closed when the statement ends and a
// program started on the next line sees it whole. Writing a std::string goes by its size, so zero
// bytes inside it reach the file, which the UTF-16, PNG and WAV rows depend on. An existing file
// is cut to nothing first.
void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Turns the map fixture's byte vector into the string writeBytes takes; zero bytes stay in, as the
// length comes from the iterators.
std::string toText(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

// A file that cannot be opened reads as an empty string, without an exception. A row comparing
// contents then simply fails its check, with no error of its own to explain why.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// gtest's ASSERT macros need a function returning void, and on failure they leave this helper
// alone: the row goes on and fails by its own check. Opening such a FIFO for reading blocks until
// somebody opens it for writing, so code that does not look at the file type first would hang the
// test and give no failure.
void makeFifo(const fs::path& path) {
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
}

// An exit code of -1 means that the shell did not end normally. Despite its name, `err` holds
// standard output and standard error together, in the order they were written.
struct ProgramRun {
    int exitCode = -1;
    std::string err;
};

// A program of the build with what it printed; no standard input, so nothing waits on it.
// `before` is shell set-up for it (a limit, say).
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const fs::path& scratch, const std::string& before = "") {
    // The command is the set-up, the quoted program path and the quoted arguments, as in: cd '/x'
    // && '/build/leveltool' 'dump' '/x/lev.kqproj'. Single quotes keep spaces and shell signs in
    // paths literal, so no argument may contain a single quote. `before` is pasted in unquoted and
    // must end so that a command can follow it.
    std::string command = before + "'" + kBinaryDir + "/" + program + "'";
    for (const std::string& argument : arguments) command += " '" + argument + "'";
    // Each run in the same scratch directory writes over this file, which is why the text is read
    // back into the result before returning: a row that starts two programs has both outputs.
    const fs::path err = scratch / "output.txt";
    // The order of the redirections matters: standard output goes to the file first, then standard
    // error is pointed at the same place. The other way round, error messages would go to the
    // test's own output and no row would find them.
    command += " </dev/null >'" + err.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    // system() gives a wait status, not an exit code. When a program dies of a signal, the shell
    // usually reports 128 plus its number, so an abort shows as 134. That matches none of the
    // codes 0 to 3 which the rows expect, and so a crash cannot pass for an orderly refusal.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readBytes(err)};
}

// A PNG whose header declares w x h pixels, with 875 KB of image data no decoder could use.
std::string pngHeader(std::uint32_t w, std::uint32_t h) {
    // PNG stores its numbers with the highest byte first, and each cast keeps the lowest eight
    // bits of the shifted value: 30000 is 0x7530 and becomes the bytes 00 00 75 30.
    auto be32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    };
    const std::uint32_t data = 875 * 1024;
    // The header chunk has 13 bytes of data: width 4, height 4 and five single bytes. With the
    // signature (8), length (4), type (4) and checksum (4), everything up to its end takes 8 + 4 +
    // 4 + 13 + 4 = 33 bytes, the length at which the oversized chunk row cuts this picture.
    std::string bytes = std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + be32(w) + be32(h);
    // The explicit length 5 is needed because the literal holds zero bytes, at the first of which
    // a plain C string would end. The five bytes say 8 bits a channel, RGBA, and the standard
    // methods without interlacing. Zeros stand in the place of the checksum, so a reader has to
    // judge the size before it gets to checking that.
    bytes += std::string("\x08\x06\0\0\0", 5) + be32(0);
    bytes += be32(data) + "IDAT" + std::string(data, '\x11') + be32(0);
    return bytes + be32(0) + "IEND" + be32(0);
}

// A baseline JPEG whose frame header declares w x h pixels.
std::string jpegHeader(std::uint16_t w, std::uint16_t h) {
    // The start marker and a JFIF segment, 20 bytes in all. The count is spelt out because the
    // literal contains zero bytes; it must be changed together with the literal.
    std::string bytes("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 20);
    // The frame header segment: its length 0x0011 is 17, made of the length itself (2), precision
    // (1), height (2), width (2), component count (1) and three components of 3 bytes each.
    bytes += std::string("\xFF\xC0\x00\x11\x08", 5);
    // JPEG puts the height before the width, high byte first. 65500 is 0xFFDC and is written as FF
    // DC, close to the 65535 these two-byte fields can hold.
    bytes += {static_cast<char>(h >> 8), static_cast<char>(h & 0xff), static_cast<char>(w >> 8),
              static_cast<char>(w & 0xff)};
    bytes += std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10);
    // Filler in place of a scan, there to give the file its size; a reader that stops at the frame
    // header does not get this far.
    return bytes + std::string(52 * 1024, '\x22');
}

// A sheet of one frame "a.png" in a 64 x 64 picture; `frame` is the frame's dictionary
// body and `format` the metadata's format element.
std::string sheet(const std::string& frame, const std::string& format = "<integer>2</integer>") {
    // `format` is the whole XML element, not just its value, so that a row can also give it a
    // wrong type, such as a string where an integer belongs.
    return "<?xml version=\"1.0\"?><plist "
           "version=\"1.0\"><dict><key>frames</key><dict><key>a.png</key><dict>" +
           frame + "</dict></dict><key>metadata</key><dict><key>format</key>" + format +
           "</dict></dict></plist>";
}

// Called without arguments this describes a well-formed frame, and each parameter replaces one
// value. A row that spoils one of them therefore knows which key the refusal is about. `rotated`
// is a whole element, since two rows change its type.
std::string frame2(const std::string& rotated = "<false/>", const std::string& source = "{8,8}",
                   const std::string& offset = "{0,0}") {
    return "<key>frame</key><string>{{0,0},{8,8}}</string><key>offset</key><string>" + offset +
           "</string><key>rotated</key>" + rotated + "<key>sourceSize</key><string>" + source + "</string>";
}

// A WAV file of 16-bit mono samples; `samples` zero gives a data chunk of size 0.
std::string wav(std::uint32_t samples) {
    // WAV numbers have the lowest byte first, the reverse of the PNG helper: 22050 is 0x5622 and
    // becomes 22 56 00 00.
    auto le32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 24)};
    };
    // The outer size counts all that follows it: "WAVE" (4), the format chunk (8 + 16) and the
    // data chunk's head (8) make 36, plus two bytes a sample. With zero samples the file is still
    // consistent, so it is the lack of sound that a row tests, not a wrong header.
    std::string bytes = "RIFF" + le32(36 + samples * 2) + "WAVEfmt " + le32(16);
    // PCM, one channel, 22050 samples a second, 44100 bytes a second, 2 bytes a sample frame and
    // 16 bits a sample. wav(22050) is thus one second of sound. The byte rate has to stay twice
    // the sample rate if that is changed.
    bytes +=
        std::string("\x01\x00\x01\x00", 4) + le32(22050) + le32(44100) + std::string("\x02\x00\x10\x00", 4);
    return bytes + "data" + le32(samples * 2) + std::string(samples * 2, '\x10');
}

// ASCII text as UTF-16 (little-endian, with its byte-order mark).
std::string utf16(const std::string& ascii) {
    std::string out = "\xFF\xFE";
    // Each letter gets a zero high byte, which is right for ASCII alone. The braces append two
    // characters by count, so the zero is kept.
    for (const char c : ascii) out += {c, '\0'};
    return out;
}

// The game headless on level 1-0 with these options added, under the shell set-up `before`.
ProgramRun runGame(const std::vector<std::string>& options, const fs::path& scratch,
                   const std::string& data = "", const std::string& before = "") {
    // An empty `data` means the built assets, so a row that is about options or outputs need not
    // prepare a data directory. The fixed arguments come first and the row's own follow them.
    std::vector<std::string> arguments = {"--headless", "--level", "1-0", "--data",
                                          data.empty() ? std::string(CRUMBTRAIL_ASSET_DIR) : data};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return runProgram("crumbtrail", arguments, scratch,
                      "CRUMBTRAIL_PREF_DIR='" + scratch.string() + "' " + before);
}

// Writes past 16 KiB fail as on a full disk (EFBIG, the signal ignored).
const std::string kFullDisk = "trap '' XFSZ; ulimit -f 32; ";

// A data directory of links to every built asset but the ones named.
fs::path assetsWithout(const fs::path& where, const std::vector<std::string>& left) {
    fs::create_directories(where);
    for (const auto& entry : fs::directory_iterator(CRUMBTRAIL_ASSET_DIR)) {
        const std::string name = entry.path().filename().string();
        // A left-out name has no link, so the row can put its own broken file there. Were the link
        // in place, writing to that name would go through it and change the built asset itself.
        if (std::find(left.begin(), left.end(), name) == left.end())
            fs::create_symlink(entry.path(), where / name);
    }
    return where;
}

// The fixture shared by the rows: small builders for rooms, packs and sheets that write into the
// row's directory. A row returns its verdict and does not assert, which lets the loop in the test
// attach the row's name and the expected outcome to a failure.
class BadInput : public HeadlessTest {
  protected:
    struct Outcome {
        // Starts as false, so an Outcome that a row forgets to fill in counts as a failure.
        bool safe = false;
        std::string output = {};  // what a program printed, searched with the log
    };
    struct Row {
        std::string input;    // what is wrong with it
        std::string message;  // what must be said (empty: nothing to say, it is read right)
        std::string safe;     // what must happen instead of harm
        std::function<Outcome(const fs::path& dir)> run;
    };

    // The settings, texts, textures and list of missing assets belong to the process, not to the
    // fixture, so what the last row left in them would reach the next test. The loop resets most
    // of them between rows too, but purgeUtils is called just here. The base class is torn down
    // last, as usual for a derived fixture.
    void TearDown() override {
        Settings::instance().clear();
        Utils::purgeUtils();
        PurgeLocalizedStringCache();
        TextureCache::instance().removeAllTextures();
        clearMissingAssets();
        HeadlessTest::TearDown();
    }

    // One room file of the grid 15 x 10 x 64 with this root and one sprite.
    static std::string room(const std::string& size, const std::string& y = "50") {
        // Width, height and y are pasted in as text, so a row can write values that no sensible
        // room has, such as -2147483648. The atlas and sprite names refer to the picture which
        // pack() lists as "p/Five.png"; rename one and the other must follow.
        return "<root " + size + "><layers><layer><sprite x=\"100\" y=\"" + y +
               "\" atlas=\"p/\" sprite=\"Five\"/></layer></layers></root>";
    }

    // A pack of one 5 x 4 picture "p/Five.png", or of `bytes` when given.
    std::vector<PictureEntry> pack(const fs::path& dir, const std::string& bytes = "") {
        std::string picture = bytes;
        // An empty `bytes` means a good picture: it is written as a PNG beside the pack and read
        // back. So a row cannot ask for an empty pack by passing an empty string.
        if (picture.empty()) {
            writePng((dir / "five.png").string(), 5, 4, [](int, int) { return Color4B{255, 0, 0, 255}; });
            picture = readBytes(dir / "five.png");
        }
        writeBytes(dir / "wholepng.vell", picture);
        // The entry is given a pointer to this string's characters, so the string lives in the
        // fixture and outlasts the returned table. A second call to pack() changes it under an
        // earlier table, so a row should work with one table at a time.
        packEnd_ = std::to_string(picture.size());
        // Start and end are offsets in decimal text; here the one picture fills the pack from 0 to
        // its size.
        return {{"p/Five.png", "0", packEnd_.c_str()}};
    }

    // Bakes "lev" from the lev.xml the row wrote, against a grid of 15 x 10 tiles of 64, that is
    // 960 x 640 pixels. A row that wants no grid to compare with calls RoomBaker itself.
    static bool bakes(const std::vector<PictureEntry>& table) {
        return RoomBaker::bake("lev", table, RoomGrid{15, 10, 64}).has_value();
    }

    // Loads a sheet description over a 64 x 64 picture; false when it is refused.
    static bool loadSheet(const fs::path& dir, const std::string& plist) {
        writePng((dir / "sheet.png").string(), 64, 64, [](int, int) { return Color4B{0, 0, 255, 255}; });
        writeBytes(dir / "sheet.plist", plist);
        // The rows all use the frame name "a.png", so a frame left by an earlier row would look
        // like a successful load of this one.
        SpriteFrameCache::instance().removeAll();
        const bool loaded = SpriteFrameCache::instance().addSpriteFramesWithFile("sheet.plist", "sheet.png");
        // The sheet counts as loaded when the call says so or when its frame can be found. A
        // refusal must therefore meet both conditions: return false and leave no half-read frame
        // behind.
        return loaded || SpriteFrameCache::instance().findSpriteFrame("a.png") != nullptr;
    }

    // Storage for the end offset which the table of pack() points into.
    std::string packEnd_;
};

// The whole table is built before the first row runs; the functions in it touch the disk when the
// loop at the end calls them. They capture the fixture and `settings` by reference, both of which
// live longer than the table.
TEST_F(BadInput, EachIsReportedAndHarmless) {
    Settings& settings = Settings::instance();
    const std::vector<Row> rows = {
        // Special files.
        {"settings file is a FIFO", "settings.txt is a FIFO",
         "opens at once with defaults; the next save writes a file",
         [&](const fs::path& dir) {
             makeFifo(dir / "settings.txt");
             const bool opened = settings.open((dir / "settings.txt").string());
             settings.setBool("Sound", false);
             // Since opening reported failure, the file must come from the save that setBool
             // causes, and it must have replaced the FIFO with a regular file. The exact contents
             // show that no other value was in the store.
             return Outcome{!opened && fs::is_regular_file(dir / "settings.txt") &&
                            readBytes(dir / "settings.txt") == "Sound=false\n"};
         }},
        {"settings file links to /dev/zero", "settings.txt is a device",
         "defaults, nothing read from the device",
         [&](const fs::path& dir) {
             fs::create_symlink("/dev/zero", dir / "settings.txt");
             const bool opened = settings.open((dir / "settings.txt").string());
             // Sound is asked for with true as the fallback, so true here means that the store is
             // empty. The file set aside must still be a link: it was the link that was renamed,
             // and nothing was copied from the endless device.
             return Outcome{!opened && settings.getBool("Sound", true) &&
                            fs::is_symlink(dir / "settings.txt.corrupt")};
         }},
        {"log file is a FIFO", "is not a regular file; logging to stderr only", "no wait for a reader",
         [&](const fs::path& dir) {
             makeFifo(dir / "crumbtrail.log");
             // The capture has to begin before setLogFile, as the complaint is printed during that
             // call.
             testing::internal::CaptureStderr();
             setLogFile((dir / "crumbtrail.log").string());
             logLine("a line for the log");
             // Logging to a file is switched off again before the row ends, so that later rows do
             // not go on with this row's path.
             setLogFile("");
             // Nothing is left to check but the message: had opening the FIFO waited for a reader,
             // the row would not have got here.
             return Outcome{true, testing::internal::GetCapturedStderr()};
         }},
        {"leveltool on a directory", "is a directory", "exit 1 with a message, no abort",
         [&](const fs::path& dir) {
             fs::create_directory(dir / "lev.kqproj");
             const ProgramRun run = runProgram("leveltool", {"dump", (dir / "lev.kqproj").string()}, dir);
             return Outcome{run.exitCode == 1, run.err};
         }},
        {"leveltool on a FIFO", "is a FIFO", "exit 1 at once, no wait for a writer",
         [&](const fs::path& dir) {
             makeFifo(dir / "lev.kqproj");
             const ProgramRun run = runProgram("leveltool", {"check", (dir / "lev.kqproj").string()}, dir);
             return Outcome{run.exitCode == 1, run.err};
         }},
        {"leveltool on /dev/zero", "is a device", "exit 1, nothing read",
         [&](const fs::path& dir) {
             fs::create_symlink("/dev/zero", dir / "lev.kqproj");
             const ProgramRun run = runProgram("leveltool", {"dump", (dir / "lev.kqproj").string()}, dir);
             return Outcome{run.exitCode == 1, run.err};
         }},
        {"leveltool check on a map the game refuses (tiles of 1024)", "tile size 1024 is not in 16..256",
         "exit 1: the game's own bounds",
         [&](const fs::path& dir) {
             // The third argument is the tile size. The grid of 7 x 5 is an ordinary one, so the
             // refusal can be put down to the 1024.
             writeBytes(dir / "lev.kqproj", toText(MapFileFixture(7, 5, 1024).bytes()));
             const ProgramRun run = runProgram("leveltool", {"check", (dir / "lev.kqproj").string()}, dir);
             return Outcome{run.exitCode == 1, run.err};
         }},
        {"leveltool check on a map of another header and garbage cell kinds",
         "header 'FIXTURE!' is not 'CTLEVEL1'", "exit 1, both named",
         [&](const fs::path& dir) {
             MapFileFixture map(5, 3);
             map.header("FIXTURE!").set(1, 1, 0, 200).set(3, 1, 0, 103);
             map.cells()[0].kind = 77;
             writeBytes(dir / "lev.kqproj", toText(map.bytes()));
             const ProgramRun run = runProgram("leveltool", {"check", (dir / "lev.kqproj").string()}, dir);
             // A row has room for one message, which here is the one about the header. The cell
             // kind is looked for separately, so the tool must go on after the first complaint and
             // name both faults.
             return Outcome{
                 run.exitCode == 1 && run.err.find("cell kind 77 means nothing") != std::string::npos,
                 run.err};
         }},
        {"leveltool compile of room pictures at nan, inf and 1e308",
         "position (nan, 448) is not a number within the room", "exit 1, nothing written",
         [&](const fs::path& dir) {
             const fs::path levels = fs::path(CRUMBTRAIL_SOURCE_DIR) / "levels";
             fs::create_directories(dir / "world1");
             // The tilesets are linked beside world1, as they lie in the source tree, so that the
             // map's relative references lead to the same place.
             fs::create_directory_symlink(levels / "tilesets", dir / "tilesets");
             std::string tmx = readBytes(levels / "world1" / "lev1-0.tmx");
             for (const auto& [from, to] :
                  {std::pair<std::string, std::string>{"id=\"2\" gid=\"240\" x=\"512\"",
                                                       "id=\"2\" gid=\"240\" x=\"nan\""},
                   {"id=\"3\" gid=\"217\" x=\"128\"", "id=\"3\" gid=\"217\" x=\"inf\""}}) {
                 const auto at = tmx.find(from);
                 // The row edits a real level by searching for exact text. If that level changes
                 // and the text is gone, the row fails and says which piece it missed, where it
                 // would otherwise compile an unbroken map and blame the tool.
                 if (at == std::string::npos) return Outcome{false, "no object to break: " + from};
                 tmx.replace(at, from.size(), to);
             }
             writeBytes(dir / "world1" / "lev.tmx", tmx);
             const ProgramRun run =
                 runProgram("leveltool",
                            {"compile", (dir / "world1" / "lev.tmx").string(), (dir / "out").string()}, dir);
             // The row's message covers the object at nan; this text covers the second one, so a
             // single run must report both. That no lev.kqproj exists shows that the checks come
             // before the output is written.
             return Outcome{run.exitCode == 1 && run.err.find("position (huge, ") != std::string::npos &&
                                !fs::exists(dir / "out" / "lev.kqproj"),
                            run.err};
         }},
        {"--solve whose Tiled map is a FIFO, then /dev/zero", "is a device; searching without its route note",
         "no wait, no abort: the search goes on without the note",
         [&](const fs::path& dir) {
             fs::create_directories(dir / "levels" / "world1");
             const fs::path tmx = dir / "levels" / "world1" / "lev1-0.tmx";
             // The program is started from the row's directory, so that a relative
             // levels/world1/lev1-0.tmx means the row's file and not the one in the source tree.
             const std::string before = "cd '" + dir.string() + "' && CRUMBTRAIL_SOLVER_RUNS=1 ";
             const std::vector<std::string> solve = {"--solve", "1-0", "--out",
                                                     (dir / "lev.solution").string()};
             makeFifo(tmx);
             const ProgramRun fifo = runProgram("crumbtrail", solve, dir, before);
             // create_symlink throws if the name is taken, so the FIFO has to go first.
             fs::remove(tmx);
             fs::create_symlink("/dev/zero", tmx);
             const ProgramRun zero = runProgram("crumbtrail", solve, dir, before);
             // Codes 0 and 1 are both accepted, because the row asks that the search ends by
             // itself, not what it finds; an abort gives a higher code. The FIFO's message is
             // checked here, and the device's is the row's own message.
             return Outcome{fifo.exitCode >= 0 && fifo.exitCode <= 1 && zero.exitCode >= 0 &&
                                zero.exitCode <= 1 && fifo.err.find("is a FIFO") != std::string::npos,
                            fifo.err + zero.err};
         }},
        // Endless or huge input.
        {"text file of 4 GiB", "more than the 8388608 allowed for a text file",
         "not read; texts show their keys",
         [&](const fs::path& dir) {
             // The file begins with a valid entry. If even its first bytes were read, the lookup
             // would give "Level complete"; getting the key back proves that the size was checked
             // before reading.
             writeBytes(dir / "Localized_en", "\"0100\" = \"Level complete\";\n");
             fs::resize_file(dir / "Localized_en", 4ull << 30);  // sparse: costs no disk
             return Outcome{LocalizedString("0100") == "0100"};
         }},
        {"room file declaring 16384 x 16384 on a 15 x 10 grid of 64",
         "root size 16384 x 16384 does not match the level's grid of 15 x 10 tiles of 64 (960 x 640)",
         "not baked, noted for --strict-assets",
         [&](const fs::path& dir) {
             writeBytes(dir / "lev.xml", room("width=\"16384\" height=\"16384\""));
             return Outcome{!bakes(pack(dir)) && isMissingAsset("room", "lev.xml")};
         }},
        {"room file a tile off its grid", "", "baked: a tile of slack is allowed",
         [&](const fs::path& dir) {
             // One tile too wide (960 + 64 = 1024) and one too low (640 - 64 = 576), so the slack
             // is tried in both directions, at its full width.
             writeBytes(dir / "lev.xml", room("width=\"1024\" height=\"576\""));
             return Outcome{bakes(pack(dir))};
         }},
        {"JPEG of 52 KB declaring 65500 x 65500", "is a JPEG of 65500 x 65500 pixels, more than the limit",
         "refused before decoding",
         [&](const fs::path& dir) {
             writeBytes(dir / "big.jpg", jpegHeader(65500, 65500));
             return Outcome{TextureCache::instance().addImage("big.jpg") == nullptr};
         }},
        {"PNG of 875 KB declaring 30000 x 30000", "is a PNG of 30000 x 30000 pixels, more than the limit",
         "refused before decoding",
         [&](const fs::path& dir) {
             // At four bytes a pixel, 30000 x 30000 would need 3.6 GB of memory, for a file of
             // less than 1 MB.
             writeBytes(dir / "big.png", pngHeader(30000, 30000));
             return Outcome{TextureCache::instance().addImage("big.png") == nullptr};
         }},
        {"PNG chunk claiming 738 MB past the end of a 161-byte file",
         "is a PNG whose chunk at byte 33 claims 738197510 bytes, past the end of the file",
         "refused before decoding (the decoder would read it byte by byte for minutes)",
         [&](const fs::path& dir) {
             // 33 bytes are the signature and the complete header chunk, so the next chunk begins
             // at byte 33, as the message says. A small picture of 16 x 16 is used to get past the
             // limit on the picture's size.
             std::string bytes = pngHeader(16, 16).substr(0, 33);
             // The length field 0x2C000006 is 738197510. With 4 bytes of length, 4 of type and 120
             // of data, the file ends at 33 + 128 = 161 bytes, far before the end this chunk
             // claims.
             bytes += std::string("\x2c\x00\x00\x06", 4) + "bKGD" + std::string(120, '\x01');
             writeBytes(dir / "chunk.png", bytes);
             Image image;  // where every picture file is decoded, whenever it is first needed
             return Outcome{!image.initWithFile((dir / "chunk.png").string()) && image.empty()};
         }},
        // Maps built to be slow: loaded in linear time, or refused by a bound.
        {"map of 65,536 waypoints, the largest room there may be", "", "loads, in linear time",
         [&](const fs::path& dir) {
             MapFileFixture map(256, 256, 16);
             std::vector<std::pair<std::int32_t, std::int32_t>> cells;
             for (std::int32_t f = 0; f < 256; ++f) {
                 // Odd rows run backwards, so that each waypoint is next to the one before it: row
                 // 0 ends at (255, 0) and row 1 starts at (255, 1). Tiles of 16 make the room 4096
                 // pixels a side, which at four bytes a pixel is exactly 64 MiB.
                 for (std::int32_t c = 0; c < 256; ++c) cells.emplace_back(f % 2 ? 255 - c : c, f);
             }
             map.addChain(cells);
             TiledMap loaded;
             return Outcome{loaded.loadFromBytes(map.bytes(), "big.kqproj") &&
                            loaded.waypoints.size() == 65536};
         }},
        {"map of 1,024-pixel tiles", "big.kqproj: byte 16: tile size 1024 is not in 16..256",
         "refused before any room is made",
         [&](const fs::path& dir) {
             TiledMap loaded;
             return Outcome{!loaded.loadFromBytes(MapFileFixture(7, 5, 1024).bytes(), "big.kqproj")};
         }},
        {"map of a 1024 x 256 grid",
         "makes a room of 65536 x 16384 pixels, over the limit of 8192 a side and 64 MiB",
         "refused before any room is made",
         [&](const fs::path& dir) {
             // The fixture's tiles are 64 pixels unless told otherwise: 1024 x 64 = 65536 and 256
             // x 64 = 16384, the two numbers in the message.
             TiledMap loaded;
             return Outcome{!loaded.loadFromBytes(MapFileFixture(1024, 256).bytes(), "big.kqproj")};
         }},
        {"100,000 links on one point", "link count 100000 is more than 256", "refused with the byte offset",
         [&](const fs::path& dir) {
             MapFileFixture::Point point{0, 0, {}};
             // The targets run through the 256 cells of the 16 x 16 grid over and over, so each
             // one is a valid cell. What is wrong is the count alone: a point on this grid cannot
             // have more than 256 different targets.
             for (int i = 0; i < 100000; ++i) point.links.emplace_back(i % 16, (i / 16) % 16);
             MapFileFixture map(16, 16);
             map.addRoute({point});
             TiledMap loaded;
             // A refused map must also leave the object without waypoints, so a caller that
             // ignores the result does not play half a level.
             return Outcome{!loaded.loadFromBytes(map.bytes(), "links.kqproj") && loaded.waypoints.empty()};
         }},
        {"100,000 links on one point over 1,000 records", "", "loads, each link once",
         [&](const fs::path& dir) {
             MapFileFixture::Route route;
             for (int r = 0; r < 1000; ++r) {
                 MapFileFixture::Point point{0, 0, {}};
                 // Target n = r + i is the cell n modulo 256: record 0 names cells 0 to 99, record
                 // 1 names 1 to 100, and by record 156 cell 255 is reached. Each record stays
                 // under the limit of 256 links while the total is 100,000, nearly all repeats.
                 // Hence the 256 waypoints, and 256 links on the first.
                 for (int i = 0; i < 100; ++i) point.links.emplace_back((r + i) % 16, ((r + i) / 16) % 16);
                 route.push_back(point);
             }
             MapFileFixture map(16, 16);
             map.addRoute(route);
             TiledMap loaded;
             return Outcome{loaded.loadFromBytes(map.bytes(), "links.kqproj") &&
                            loaded.waypoints.size() == 256 && loaded.waypoints[0]->links.size() == 256};
         }},
        {"room file of 8,193 sprites", "lev.xml': has 8193 sprites, more than the 8192 a room may hold",
         "not baked, noted",
         [&](const fs::path& dir) {
             std::string sprites;
             // One sprite more than the limit of 8192. Each is valid by itself, so the number is
             // the reason for the refusal.
             for (int i = 0; i < 8193; ++i)
                 sprites += "<sprite x=\"1\" y=\"1\" atlas=\"p/\" sprite=\"Five\"/>";
             writeBytes(dir / "lev.xml", "<root width=\"960\" height=\"640\"><layers><layer>" + sprites +
                                             "</layer></layers></root>");
             return Outcome{!bakes(pack(dir)) && isMissingAsset("room", "lev.xml")};
         }},
        {"room file baked alone declaring 16384 x 16384", "is over the picture limit of 8192 a side",
         "not baked: no surface of 1 GB",
         [&](const fs::path& dir) {
             writeBytes(dir / "lev.xml", room("width=\"16384\" height=\"16384\""));
             // Called without a grid, the baker has no size to compare the root with, and the
             // plain limit on a picture's side must stop it. 16384 x 16384 at four bytes a pixel
             // would be 1 GiB.
             return Outcome{!RoomBaker::bake("lev", pack(dir)).has_value()};
         }},
        {"text of 64 KiB in a label", "label: a text of 65536 bytes is cut to 1024",
         "laid out at once, cut at a screen's worth",
         [&](const fs::path& dir) {
             fs::copy_file(fs::path(CRUMBTRAIL_ASSET_DIR) / "Font.ttf", dir / "Font.ttf");
             std::string text;
             while (text.size() < 65536) text += "word \xc3\xa9t\xc3\xa9 ";  // two-byte letters too
             text.resize(65536);
             const auto label = Label::createWithTTF(text, "Font.ttf", 24, {800, 0});
             const std::string& shown = label->string();
             // The label must show the beginning of the text, unchanged. In UTF-8 the second byte
             // of a letter has 10 as its top bits, so the first byte left out must not look like
             // that: otherwise the cut went through a letter.
             return Outcome{shown.size() <= 1024 && text.compare(0, shown.size(), shown) == 0 &&
                            (static_cast<unsigned char>(text[shown.size()]) & 0xc0) != 0x80};
         }},
        // Numbers at the ends of their range.
        {"room sprite at y = -2147483648", "", "baked without overflow",
         [&](const fs::path& dir) {
             // This is the lowest 32-bit integer, which has no positive counterpart: negating it,
             // or subtracting any positive number from it, overflows.
             writeBytes(dir / "lev.xml", room("width=\"960\" height=\"640\"", "-2147483648"));
             return Outcome{bakes(pack(dir))};
         }},
        // Failures that used to pass in silence.
        {"picture pack missing", "wholepng.vell not found", "room baked without it, noted",
         [&](const fs::path& dir) {
             // The table is made first and the pack is removed after, so the baker is promised a
             // picture that is no longer there. Baking must still succeed, as the missing pack
             // costs the room its pictures and not itself.
             auto table = pack(dir);
             fs::remove(dir / "wholepng.vell");
             writeBytes(dir / "lev.xml", room("width=\"960\" height=\"640\""));
             return Outcome{bakes(table) && isMissingAsset("pack", "wholepng.vell")};
         }},
        {"picture pack is a directory", "wholepng.vell is a directory", "room baked without it, noted",
         [&](const fs::path& dir) {
             auto table = pack(dir);
             fs::remove(dir / "wholepng.vell");
             fs::create_directory(dir / "wholepng.vell");
             writeBytes(dir / "lev.xml", room("width=\"960\" height=\"640\""));
             return Outcome{bakes(table) && isMissingAsset("pack", "wholepng.vell")};
         }},
        {"picture pack is a FIFO", "wholepng.vell is a FIFO", "no wait; room baked without it",
         [&](const fs::path& dir) {
             auto table = pack(dir);
             fs::remove(dir / "wholepng.vell");
             makeFifo(dir / "wholepng.vell");
             writeBytes(dir / "lev.xml", room("width=\"960\" height=\"640\""));
             return Outcome{bakes(table) && isMissingAsset("pack", "wholepng.vell")};
         }},
        {"corrupt bytes in the pack", "picture 'p/Five.png' (bytes 0..",
         "names pack and picture; draws nothing",
         [&](const fs::path& dir) {
             std::string broken = readBytes(fs::path(CRUMBTRAIL_ASSET_DIR) / "kestrel.png").substr(0, 200);
             // The XOR changes four bits, so the byte is certain to differ from what it was. This
             // picture is both cut short and altered.
             broken[100] ^= 0x55;
             auto table = pack(dir, broken);
             writeBytes(dir / "lev.xml", room("width=\"960\" height=\"640\""));
             return Outcome{bakes(table) && isMissingAsset("picture", "p/Five.png")};
         }},
        {"a flipped byte inside a whole PNG in the pack", "(bytes 0..33645 of",
         "one line naming pack, picture and reason",
         [&](const fs::path& dir) {
             std::string broken = readBytes(fs::path(CRUMBTRAIL_ASSET_DIR) / "kestrel.png");
             // Here the file keeps its full length and the changed byte is in the middle, within
             // the image data. The header stays valid, so the fault shows up in decoding, as a
             // wrong checksum.
             broken[broken.size() / 2] ^= 0x55;
             auto table = pack(dir, broken);
             writeBytes(dir / "lev.xml", room("width=\"960\" height=\"640\""));
             testing::internal::CaptureStderr();
             const bool baked = bakes(table);
             const std::string err = testing::internal::GetCapturedStderr();
             // libpng's own "libpng error: ..." line would name no file.
             return Outcome{baked && isMissingAsset("picture", "p/Five.png") &&
                                err.find("libpng") == std::string::npos &&
                                err.find("cannot be decoded: IDAT: CRC error") != std::string::npos,
                            err};
         }},
        {"sheetpacker on a PNG with a flipped byte", "broken PNG: IDAT: CRC error",
         "exit 1, one line naming the file, no sheet",
         [&](const fs::path& dir) {
             std::string broken = readBytes(fs::path(CRUMBTRAIL_ASSET_DIR) / "kestrel.png");
             broken[broken.size() / 2] ^= 0x55;
             fs::create_directory(dir / "frames");
             writeBytes(dir / "frames" / "bird.png", broken);
             const ProgramRun run =
                 runProgram("sheetpacker", {(dir / "sheet").string(), (dir / "frames").string()}, dir);
             // A single newline means a single line of output, so the tool may not add the
             // library's own complaint to its own.
             const bool oneLine = std::count(run.err.begin(), run.err.end(), '\n') == 1 &&
                                  run.err.find("bird.png") != std::string::npos;
             return Outcome{run.exitCode == 1 && oneLine && !fs::exists(dir / "sheet.png"), run.err};
         }},
        {"--strict-assets, room file missing", "room lev1-0.xml: not found", "exit 3",
         [&](const fs::path& dir) {
             // The other assets are links to the built ones, so the exit code 3 can be traced to
             // the file left out. Two frames are enough, since the level is loaded at the start.
             const fs::path data = assetsWithout(dir / "data", {"lev1-0.xml"});
             const ProgramRun run = runProgram("crumbtrail",
                                               {"--headless", "--frames", "2", "--level", "1-0",
                                                "--strict-assets", "--data", data.string()},
                                               dir);
             return Outcome{run.exitCode == 3, run.err};
         }},
        {"--strict-assets, map missing", "map lev1-0.kqproj: not found", "exit 3",
         [&](const fs::path& dir) {
             const fs::path data = assetsWithout(dir / "data", {"lev1-0.kqproj"});
             const ProgramRun run = runProgram("crumbtrail",
                                               {"--headless", "--frames", "2", "--level", "1-0",
                                                "--strict-assets", "--data", data.string()},
                                               dir);
             return Outcome{run.exitCode == 3, run.err};
         }},
        {"--strict-assets, pack missing", "pack wholepng.vell: not found", "exit 3",
         [&](const fs::path& dir) {
             const fs::path data = assetsWithout(dir / "data", {"wholepng.vell"});
             const ProgramRun run = runProgram("crumbtrail",
                                               {"--headless", "--frames", "2", "--level", "1-0",
                                                "--strict-assets", "--data", data.string()},
                                               dir);
             return Outcome{run.exitCode == 3, run.err};
         }},
        {"--strict-assets, text file missing", "text Localized_en: not found", "exit 3",
         [&](const fs::path& dir) {
             const ProgramRun run = runGame({"--frames", "2", "--strict-assets"}, dir,
                                            assetsWithout(dir / "data", {"Localized_en"}).string());
             return Outcome{run.exitCode == 3, run.err};
         }},
        {"--strict-assets, text file a FIFO", "text Localized_en: is a FIFO", "exit 3, no wait",
         [&](const fs::path& dir) {
             const fs::path data = assetsWithout(dir / "data", {"Localized_en"});
             // The name was left free by assetsWithout, so the FIFO is made in the row's own
             // directory.
             makeFifo(data / "Localized_en");
             const ProgramRun run = runGame({"--frames", "2", "--strict-assets"}, dir, data.string());
             return Outcome{run.exitCode == 3, run.err};
         }},
        {"--strict-assets, text file in UTF-16", "text Localized_en: is UTF-16 text", "exit 3",
         [&](const fs::path& dir) {
             const fs::path data = assetsWithout(dir / "data", {"Localized_en"});
             writeBytes(data / "Localized_en", utf16("\"0100\" = \"x\";\n"));
             const ProgramRun run = runGame({"--frames", "2", "--strict-assets"}, dir, data.string());
             return Outcome{run.exitCode == 3, run.err};
         }},
        {"--strict-assets, text file empty", "text Localized_en: holds no entries", "exit 3",
         [&](const fs::path& dir) {
             const fs::path data = assetsWithout(dir / "data", {"Localized_en"});
             writeBytes(data / "Localized_en", "");
             const ProgramRun run = runGame({"--frames", "2", "--strict-assets"}, dir, data.string());
             return Outcome{run.exitCode == 3, run.err};
         }},
        {"--strict-assets, a map that does not start", "level lev1-0: does not start", "exit 3",
         [&](const fs::path& dir) {
             const fs::path data = assetsWithout(dir / "data", {"lev1-0.kqproj"});
             writeBytes(data / "lev1-0.kqproj", toText(MapFileFixture(15, 10).bytes()));  // no mouse, no door
             const ProgramRun run = runGame({"--frames", "2", "--strict-assets"}, dir, data.string());
             return Outcome{run.exitCode == 3, run.err};
         }},
        {"--strict-assets, sheet with an XML error", "sheet pemmet.plist: XML error at byte",
         "exit 3, the sheet named",
         [&](const fs::path& dir) {
             const fs::path data = assetsWithout(dir / "data", {"pemmet.plist"});
             // The key element is still open when its dictionary is closed, so the XML parser
             // itself has to give up, before any sheet values are looked at.
             writeBytes(data / "pemmet.plist", "<?xml version=\"1.0\"?><plist><dict><key>frames</dict>");
             const ProgramRun run = runGame({"--frames", "2", "--strict-assets"}, dir, data.string());
             return Outcome{run.exitCode == 3, run.err};
         }},
        {"--strict-assets, picture refused for its header",
         "picture pemmet.png: is a PNG of 30000 x 30000 pixels", "exit 3, with the reason",
         [&](const fs::path& dir) {
             const fs::path data = assetsWithout(dir / "data", {"pemmet.png"});
             writeBytes(data / "pemmet.png", pngHeader(30000, 30000));
             const ProgramRun run = runGame({"--frames", "2", "--strict-assets"}, dir, data.string());
             return Outcome{run.exitCode == 3, run.err};
         }},
        // Outputs: checked before the run, and every write checked.
        {"--result into a FIFO", "crumbtrail: --result",
         "refused before the run, exit 2, no wait for a reader",
         [&](const fs::path& dir) {
             makeFifo(dir / "result.json");
             const ProgramRun run =
                 runGame({"--frames", "2", "--result", (dir / "result.json").string()}, dir);
             // In these rows exit code 2 stands for a refusal before the run, 1 for a failure
             // during it and 3 for assets that --strict-assets does not accept. The exact code
             // therefore tells when the output path was looked at.
             return Outcome{run.exitCode == 2 && run.err.find("is a FIFO") != std::string::npos, run.err};
         }},
        {"--screenshot into a directory, --out onto a device", "is a directory",
         "refused before the run, exit 2",
         [&](const fs::path& dir) {
             fs::create_directory(dir / "shot.png");
             const ProgramRun shot =
                 runGame({"--frames", "2", "--screenshot", (dir / "shot.png").string()}, dir);
             const ProgramRun out = runProgram("crumbtrail", {"--solve", "1-0", "--out", "/dev/full"}, dir);
             // Two programs ran, so each code is checked. The row's message belongs to the
             // directory; the device is looked for in the second output.
             return Outcome{
                 shot.exitCode == 2 && out.exitCode == 2 && out.err.find("is a device") != std::string::npos,
                 shot.err + out.err};
         }},
        {"--screenshot-every into a file", "cannot make the folder", "refused before the run, exit 2",
         [&](const fs::path& dir) {
             writeBytes(dir / "frames", "x");
             const ProgramRun run =
                 runGame({"--frames", "2", "--screenshot-every", "1", (dir / "frames").string()}, dir);
             return Outcome{run.exitCode == 2, run.err};
         }},
        {"--screenshot onto a full disk", "could not write", "the file and the reason named, exit 1",
         [&](const fs::path& dir) {
             const ProgramRun run =
                 runGame({"--frames", "2", "--screenshot", (dir / "shot.png").string()}, dir, "", kFullDisk);
             // "File too large" is the system's text for EFBIG, the error of a write past the file
             // size limit. Finding it shows that the real cause was passed on with the file's
             // name.
             return Outcome{run.exitCode == 1 && run.err.find("shot.png") != std::string::npos &&
                                run.err.find("File too large") != std::string::npos,
                            run.err};
         }},
        {"--record onto a full disk", "cannot write the record file", "the file and the reason named, exit 1",
         [&](const fs::path& dir) {
             std::string taps;
             // Frames 1 to 1499 get a tap each, about 24 KB of text, so a record of the same taps
             // also has to pass the 16 KiB limit. The replay itself is written by the test,
             // outside the limit. The 1600 frames of the run leave time for the last tap.
             for (int i = 1; i < 1500; ++i) taps += std::to_string(i) + " tap 300 300\n";
             writeBytes(dir / "taps.replay", taps);
             const ProgramRun run = runGame({"--frames", "1600", "--replay", (dir / "taps.replay").string(),
                                             "--record", (dir / "record.replay").string()},
                                            dir, "", kFullDisk);
             return Outcome{run.exitCode == 1 && run.err.find("File too large") != std::string::npos,
                            run.err};
         }},
        {"--result onto a full disk", "the result file", "the file and the reason named, exit 1",
         [&](const fs::path& dir) {
             std::string taps;
             // Pause is tapped in each of the 1499 frames to give the result file enough to report
             // that it, too, grows past the limit.
             for (int i = 1; i < 1500; ++i) taps += std::to_string(i) + " tap button pause\n";
             writeBytes(dir / "taps.replay", taps);
             const ProgramRun run = runGame({"--frames", "1600", "--replay", (dir / "taps.replay").string(),
                                             "--result", (dir / "result.json").string()},
                                            dir, "", kFullDisk);
             return Outcome{run.exitCode == 1 && run.err.find("File too large") != std::string::npos,
                            run.err};
         }},
        // Encodings and line ends.
        {"text file with Windows line ends", "", "texts without \";\" or a carriage return",
         [&](const fs::path& dir) {
             writeBytes(dir / "Localized_en", "\"0100\" = \"Level complete\";\r\n\"0101\" = \"Time:\";\r\n");
             return Outcome{LocalizedString("0100") == "Level complete" &&
                            LocalizedString("0101") == "Time:"};
         }},
        {"text file with a byte-order mark", "", "the first key is read",
         [&](const fs::path& dir) {
             writeBytes(dir / "Localized_en", "\xEF\xBB\xBF\"0100\" = \"Level complete\";\n");
             return Outcome{LocalizedString("0100") == "Level complete"};
         }},
        {"text file in UTF-16", "Localized_en is UTF-16 text", "refused; texts show their keys",
         [&](const fs::path& dir) {
             writeBytes(dir / "Localized_en", utf16("\"0100\" = \"x\";\n"));
             return Outcome{LocalizedString("0100") == "0100"};
         }},
        {"settings file with a byte-order mark", "", "the first key counts",
         [&](const fs::path& dir) {
             writeBytes(dir / "settings.txt", "\xEF\xBB\xBFSound=false\nWorld=3\n");
             // If the mark were taken as part of the first key, "Sound" would not be found and the
             // fallback true would come back. The second key shows that the rest of the file is
             // read as usual.
             return Outcome{settings.open((dir / "settings.txt").string()) &&
                            !settings.getBool("Sound", true) && settings.getInt("World", 0) == 3};
         }},
        {"settings file in UTF-16", "is UTF-16 text", "set aside; defaults",
         [&](const fs::path& dir) {
             writeBytes(dir / "settings.txt", utf16("Sound=false\n"));
             return Outcome{!settings.open((dir / "settings.txt").string()) &&
                            settings.getBool("Sound", true)};
         }},
        {"stale settings.txt.tmp", "removed", "the temporary file goes, the store is read",
         [&](const fs::path& dir) {
             writeBytes(dir / "settings.txt", "World=4\n");
             // What a save broken off halfway leaves: a key without its value. The finished file
             // must win, and the value 4 shows that it did.
             writeBytes(dir / "settings.txt.tmp", "World=");
             return Outcome{settings.open((dir / "settings.txt").string()) &&
                            settings.getInt("World", 0) == 4 && !fs::exists(dir / "settings.txt.tmp")};
         }},
        // Progress: one bad value costs that value only.
        {"settings value out of range", "settings.txt line 2 dropped: bad value \"2147483648\"",
         "the other stars kept and saved again, the file as it was kept beside",
         [&](const fs::path& dir) {
             // 2147483648 is one more than a 32-bit integer can hold. The bad line stands between
             // two good ones, so the row also sees that reading goes on after it.
             writeBytes(dir / "settings.txt", "World_1_lv0=3\nWorld_1_lv1=2147483648\nWorld_2_lv4=2\n");
             const bool opened = settings.open((dir / "settings.txt").string());
             settings.setBool("Sound", false);
             return Outcome{
                 opened && settings.getInt("World_1_lv0", 0) == 3 && settings.getInt("World_2_lv4", 0) == 2 &&
                 readBytes(dir / "settings.txt") == "Sound=false\nWorld_1_lv0=3\nWorld_2_lv4=2\n" &&
                 readBytes(dir / "settings.txt.corrupt").find("2147483648") != std::string::npos};
         }},
        {"settings file that cannot be read now (over its limit)", "left as it is",
         "not set aside, not saved over; the run plays on in memory",
         [&](const fs::path& dir) {
             writeBytes(dir / "settings.txt", "World_1_lv0=3\n");
             fs::resize_file(dir / "settings.txt", 2u << 20);  // sparse
             settings.open((dir / "settings.txt").string());
             settings.setInt("World_1_lv1", 2);
             // The new value must be there in memory while the file keeps its first 14 bytes, the
             // length of its one line. Had the save gone through, "World_1_lv1=2" would have been
             // written over a file that could not be read.
             return Outcome{settings.getInt("World_1_lv1", 0) == 2 &&
                            !fs::exists(dir / "settings.txt.corrupt") &&
                            readBytes(dir / "settings.txt").substr(0, 14) == "World_1_lv0=3\n"};
         }},
        // Replays.
        {"replay with CR-only line ends", "", "read as three lines",
         [&](const fs::path& dir) {
             std::string error;
             const auto script = ReplayScript::parse("1 down 10 10\r2 up 10 10\r3 end\r", "cr.replay", error);
             // The line number 3 of the last event shows that lone carriage returns are counted as
             // line ends too; otherwise later error messages would point to the wrong line.
             return Outcome{script && script->events.size() == 3 && script->events[2].line == 3};
         }},
        {"replay in UTF-16", "cr.replay:1: the file is UTF-16 text", "refused by name",
         [&](const fs::path& dir) {
             std::string error;
             const bool refused = !ReplayScript::parse(utf16("1 end\n"), "cr.replay", error);
             // The parser reports through its `error` argument, so that text is handed on as the
             // output in which the loop looks for the message.
             return Outcome{refused, error};
         }},
        {"replay in UTF-32", "looks like UTF-32 text", "refused by name",
         [&](const fs::path& dir) {
             std::string wide;
             // Three zero bytes after each letter and no byte-order mark, so the encoding has to
             // be recognised from the zeros.
             for (const char c : std::string("1 end\n2 end\n")) wide += {c, '\0', '\0', '\0'};
             std::string error;
             const bool refused = !ReplayScript::parse(wide, "wide.replay", error);
             return Outcome{refused, error};
         }},
        {"replay of 200,000 taps in one frame", "", "played in linear time, exit 0",
         [&](const fs::path& dir) {
             std::string taps;
             // All taps fall in frame 1 and the replay ends at frame 4, so the time goes into
             // handling the events of one frame. If each tap searched through all the others, that
             // would be 40 billion steps.
             for (int i = 0; i < 200000; ++i) taps += "1 tap " + std::to_string(i % 900) + " 300\n";
             writeBytes(dir / "taps.replay", taps + "4 end\n");
             const ProgramRun run =
                 runProgram("crumbtrail",
                            {"--headless", "--level", "1-0", "--replay", (dir / "taps.replay").string(),
                             "--data", CRUMBTRAIL_ASSET_DIR},
                            dir);
             return Outcome{run.exitCode == 0, run.err};
         }},
        {"data directory that cannot be made, asked for twice", "cannot create the data directory",
         "said once; the run keeps its progress in memory",
         [&](const fs::path& dir) {
             // A regular file stands where a parent directory would be needed, so making
             // "file/prefs" fails for any user, with no need to change permissions.
             writeBytes(dir / "file", "x");
             const char* old = std::getenv("CRUMBTRAIL_PREF_DIR");
             // The value is copied before the variable is changed, as setenv may invalidate the
             // pointer that getenv returned. After that, `old` serves just to tell whether the
             // variable was set.
             const std::string saved = old ? old : "";
             ::setenv("CRUMBTRAIL_PREF_DIR", (dir / "file" / "prefs").c_str(), 1);
             // A capture of the row's own, for counting the lines. The row's message is still
             // looked for in the loop's capture, so a log line has to reach both.
             LogCapture log;
             const bool empty = Settings::preferenceDir().empty() && Settings::preferenceDir().empty();
             const auto said =
                 std::count_if(log.lines().begin(), log.lines().end(), [](const std::string& line) {
                     return line.find("cannot create the data directory") != std::string::npos;
                 });
             if (old)
                 ::setenv("CRUMBTRAIL_PREF_DIR", saved.c_str(), 1);
             else
                 ::unsetenv("CRUMBTRAIL_PREF_DIR");
             return Outcome{empty && said == 1};
         }},
        // Malformed sheet values.
        {"sheet format \"abc\"", "key 'format'", "sheet refused, no frames",
         [&](const fs::path& dir) {
             return Outcome{!loadSheet(dir, sheet(frame2(), "<string>abc</string>"))};
         }},
        {"sheet of format 2 that says format 0", "key 'x' is missing or malformed", "sheet refused",
         [&](const fs::path& dir) {
             // The frame is written with the keys of format 2 while the metadata says 0. The
             // reader must believe the metadata and then miss 'x', rather than guess the format
             // from the keys.
             return Outcome{!loadSheet(dir, sheet(frame2(), "<integer>0</integer>"))};
         }},
        {"rotated written as a string", "key 'rotated'", "sheet refused",
         [&](const fs::path& dir) {
             return Outcome{!loadSheet(dir, sheet(frame2("<string>true</string>")))};
         }},
        {"rotated written as an integer", "key 'rotated'", "sheet refused",
         [&](const fs::path& dir) {
             return Outcome{!loadSheet(dir, sheet(frame2("<integer>1</integer>")))};
         }},
        {"negative source size", "key 'sourceSize'", "sheet refused",
         [&](const fs::path& dir) { return Outcome{!loadSheet(dir, sheet(frame2("<false/>", "{-8,8}")))}; }},
        {"absurd offset", "key 'offset'", "sheet refused",
         [&](const fs::path& dir) {
             return Outcome{!loadSheet(dir, sheet(frame2("<false/>", "{8,8}", "{90000,0}")))};
         }},
        // Sounds.
        {"WAV whose data size is 0", "decodes to no samples", "not played, noted",
         [&](const fs::path& dir) {
             writeBytes(dir / "empty.wav", wav(0));
             Audio& audio = Audio::instance();
             audio.init(false);
             audio.preloadEffect("empty.wav");
             // The return value 0 means that nothing is played. The effect is noted on preloading,
             // so a bad file is known before the moment it is needed.
             const bool noted = isMissingAsset("sound", "empty.wav") && audio.playEffect("empty.wav") == 0;
             audio.shutdown();
             return Outcome{noted};
         }},
        {"WAV whose data size is 0, headless", "decodes to no samples", "noted without a device, not played",
         [&](const fs::path& dir) {
             writeBytes(dir / "empty.wav", wav(0));
             // A counterexample of a single sample: the shortest sound there can be must play, so
             // the check is for no samples and not for a short file.
             writeBytes(dir / "short.wav", wav(1));
             Audio& audio = Audio::instance();
             audio.init(true);
             audio.preloadEffect("empty.wav");
             audio.preloadEffect("short.wav");
             const bool noted = isMissingAsset("sound", "empty.wav") && audio.playEffect("empty.wav") == 0 &&
                                !isMissingAsset("sound", "short.wav") && audio.playEffect("short.wav") > 0;
             audio.shutdown();
             return Outcome{noted};
         }},
        {"MIDI saved as menu.mp3, with a sound device",
         "is a MIDI file, not MP3, Ogg Vorbis or WAV music; it is skipped",
         "never reaches the mixer; noted, the game goes on",
         [&](const fs::path& dir) {
             // The 26 bytes are a complete small MIDI file: 14 for the header chunk and 12 for a
             // track that ends at once. Because it is well formed, it must be its kind, and not
             // damage, that keeps it out. The count is explicit because of the zero bytes.
             writeBytes(dir / "menu.mp3",
                        std::string("MThd\0\0\0\x06\0\x01\0\x01\0\x60MTrk\0\0\0\x04\0\xff\x2f\0", 26));
             Audio& audio = Audio::instance();
             audio.init(false);
             audio.playBackgroundMusic("menu.mp3");
             audio.stopBackgroundMusic();
             const bool skipped = isMissingAsset("sound", "menu.mp3") && !audio.isBackgroundMusicPlaying();
             audio.shutdown();
             return Outcome{skipped};
         }},
        {"music halted while the mixer is stuck in a decoder", "did not come back from halting the music",
         "the halt gives up in bounded time; the run goes on silent",
         [&](const fs::path& dir) {
             writeBytes(dir / "music.wav", wav(22050));
             const std::string driver = std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : "";
             ::setenv("SDL_AUDIODRIVER", "dummy", 1);  // a device that mixes, on any machine
             Audio& audio = Audio::instance();
             audio.init(false);
             // Whether there is a device is noted before the stall, since giving up on the halt is
             // expected to take it away. Without this, a device that failed to open would look
             // like a pass.
             const bool device = audio.hasDevice();
             audio.playBackgroundMusic("music.wav");
             Audio::stallMixingForTest(true);
             // The mixing thread has to run into the stall first; halting the music before that
             // could succeed at once and test nothing.
             std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the mixing thread holds on
             audio.stopBackgroundMusic();  // would wait for good without the watchdog
             // Effects must still be answered with an id after the device is given up, so the
             // game's code need not know that the sound is gone.
             const bool silent = !audio.hasDevice() && audio.playEffect("music.wav") > 0;
             // The stall is lifted before the shutdown, so that the mixing thread is free again
             // when the audio is closed.
             Audio::stallMixingForTest(false);
             audio.shutdown();
             ::setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
             // A variable that was not set was copied as an empty string, so in that case it is
             // removed instead of being left empty.
             if (driver.empty()) ::unsetenv("SDL_AUDIODRIVER");
             return Outcome{device && silent};
         }},
        // Fonts.
        {"font file of 64 GiB", "more than the 67108864 allowed for a font",
         "not read; the label draws no text",
         [&](const fs::path& dir) {
             fs::copy_file(fs::path(CRUMBTRAIL_ASSET_DIR) / "Font.ttf", dir / "Font.ttf");
             fs::copy_file(dir / "Font.ttf", dir / "Huge.ttf");
             // The file is a working font at its start, so its size is the one thing wrong with
             // it.
             fs::resize_file(dir / "Huge.ttf", 64ull << 30);  // sparse: costs no disk
             // A width above 0 means that letters were laid out. The unchanged copy is measured as
             // well, to show that the same text and font do draw at their normal size.
             const bool huge = Label::createWithTTF("Play", "Huge.ttf", 24)->contentSize().width > 0;
             const bool real = Label::createWithTTF("Play", "Font.ttf", 24)->contentSize().width > 0;
             // Unlike sounds and pictures, the font is listed under its full path.
             return Outcome{!huge && real && isMissingAsset("font", (dir / "Huge.ttf").string())};
         }},
        // Windowed replays.
        {"window losing focus during a replay", "",
         "the game stays in the foreground: the replay runs the same",
         [&](const fs::path& dir) {
             Director& director = Director::instance();
             // The fixture has a director running already; it is shut down first so that the new
             // configuration takes effect.
             director.shutdown();
             DirectorConfig view;
             view.staysInForeground = true;
             const bool started = director.init(view);
             director.enterBackground();
             const bool foreground = !director.inBackground();
             director.shutdown();
             director.init(DirectorConfig{});  // as the fixture had it
             // The same call on a default configuration must send the game to the background. That
             // shows it was staysInForeground that made the difference, and not a call without
             // effect. The foreground is restored before the next row.
             director.enterBackground();
             const bool plain = director.inBackground();
             director.enterForeground();
             return Outcome{started && foreground && plain};
         }},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.input);
        // The index gives each row a directory of its own, so files of the same name, such as
        // lev.xml or settings.txt, do not meet.
        const fs::path dir = data_.path() / ("row" + std::to_string(i));
        fs::create_directories(dir);
        // Files asked for by bare name now come from the row's directory. The caches are emptied
        // as well, since a text or picture kept from the row before would be found without looking
        // at the new file.
        FileUtils::instance().setDataDir(dir.string());
        clearMissingAssets();
        PurgeLocalizedStringCache();
        TextureCache::instance().removeAllTextures();  // pictures of the rows before
        // Created anew for each row, after the resets, so a message from an earlier row cannot
        // satisfy this one.
        LogCapture log;
        const Outcome outcome = row.run(dir);
        // EXPECT and not ASSERT: one failing row does not keep the rest from running.
        EXPECT_TRUE(outcome.safe) << "expected: " << row.safe;
        if (!row.message.empty()) {
            // Code run inside the test speaks through the log, and programs through their printed
            // output, so the message may be in either.
            EXPECT_TRUE(log.contains(row.message) || outcome.output.find(row.message) != std::string::npos)
                << "expected the message \"" << row.message << "\"; printed: " << outcome.output;
        }
        // Values a row has stored, such as Sound=false, would otherwise be read by the next row in
        // place of the defaults it expects.
        settings.clear();
    }
}

}  // namespace
}  // namespace ct::test
