// sheetpacker: packs every PNG found (recursively) under the given folders into one sheet
// picture OUT.png and its frame list OUT.plist. Frames are named by file name alone, so names
// must be unique across all folders. See SheetPacker.h for the layout conventions.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "PngFile.h"
#include "SheetPacker.h"

namespace fs = std::filesystem;
using namespace sheetpacker;

namespace {

void usage() {
    std::fprintf(stderr,
                 "usage: sheetpacker [--rotate] [--padding N] [--max-size N] OUT_BASENAME DIR [DIR...]\n"
                 "  writes OUT_BASENAME.png and OUT_BASENAME.plist from every *.png under the DIRs\n"
                 "  --rotate      frames may be stored turned 90 degrees clockwise\n"
                 "  --padding N   extruded border around every frame, in pixels (default 2)\n"
                 "  --max-size N  largest sheet side (default 4096)\n");
}

// Accepts a decimal number from low to high, both included, and leaves value untouched when it
// returns false. The caller must make sure that text exists.
bool parseCount(const char* text, int low, int high, int& value) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    // An empty string needs its own test, because strtol stops at once on the terminator and would
    // pass as 0. "12px" fails because parsing stops at 'p'. A number too big for long is clamped
    // to its limits, so the range test rejects it.
    if (!text[0] || *end || v < low || v > high) return false;
    value = static_cast<int>(v);
    return true;
}

// The error code overload keeps a failed removal from throwing, so the caller can still report its
// own error and return.
void removeQuietly(const fs::path& p) {
    std::error_code ec;
    fs::remove(p, ec);
}

// Prints the message, deletes both outputs and their temporary files, and gives main its exit code
// 1. Outputs of an earlier run go too. Usage errors return 2 without coming here, so they leave
// existing files alone.
int fail(const std::string& message, const fs::path& png, const fs::path& plist) {
    std::fprintf(stderr, "sheetpacker: error: %s\n", message.c_str());
    // A failed run leaves no sheet behind, so nothing stale or half-written is packaged.
    for (const fs::path& p : {png, plist}) {
        removeQuietly(p);
        removeQuietly(p.string() + ".tmp");
    }
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    PackOptions options;
    std::vector<std::string> positional;
    // Options may stand before, between or after the positional arguments, and a repeated option
    // takes its last value.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--rotate") {
            options.allowRotation = true;
        } else if (arg == "--padding" || arg == "--max-size") {
            int value = 0;
            const bool padding = arg == "--padding";
            if (i + 1 >= argc || !parseCount(argv[i + 1], padding ? 0 : 16, padding ? 64 : 16384, value)) {
                std::fprintf(stderr, "sheetpacker: %s needs a number (%s)\n", arg.c_str(),
                             padding ? "0 to 64" : "16 to 16384");
                usage();
                return 2;
            }
            (padding ? options.padding : options.maxSize) = value;
            // Steps over the number just read. Without this, the 4 in "--padding 4 out art" would
            // be taken as OUT_BASENAME.
            ++i;
        } else if (arg == "--help" || arg == "-h") {
            usage();
            return 0;
        } else if (arg.size() > 1 && arg[0] == '-') {
            std::fprintf(stderr, "sheetpacker: unknown option %s\n", arg.c_str());
            usage();
            return 2;
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() < 2) {
        usage();
        return 2;
    }
    const fs::path base = positional[0];
    // The suffix is appended, not swapped for an existing extension, so "hero.v2" gives
    // "hero.v2.png".
    const fs::path pngPath = base.string() + ".png";
    const fs::path plistPath = base.string() + ".plist";

    // Collect the pictures; a name seen twice is an error naming both files.
    std::map<std::string, fs::path> files;
    for (std::size_t d = 1; d < positional.size(); ++d) {
        const fs::path dir = positional[d];
        std::error_code ec;
        if (!fs::is_directory(dir, ec)) return fail("not a folder: " + dir.string(), pngPath, plistPath);
        std::vector<fs::path> found;
        // An error ends the loop and stays in ec, so the test after the loop can tell a failed
        // scan from a finished one. The extension match is case-sensitive: "A.PNG" is passed over,
        // as are names that start with a dot.
        for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file() && it->path().extension() == ".png" &&
                it->path().filename().string()[0] != '.')
                found.push_back(it->path());
        if (ec) return fail("cannot read folder " + dir.string() + ": " + ec.message(), pngPath, plistPath);
        for (const fs::path& p : found) {
            const std::string name = p.filename().string();
            // emplace keeps the first path when the name is already there, so where still points
            // to it for the message. Overlapping folders also end here: "art" and "art/ui" both
            // find art/ui/a.png.
            auto [where, added] = files.emplace(name, p);
            if (!added)
                return fail(
                    "frame name " + name + " is used twice: " + where->second.string() + " and " + p.string(),
                    pngPath, plistPath);
        }
    }
    if (files.empty()) return fail("no .png files in the given folders", pngPath, plistPath);

    std::vector<SourcePicture> pictures;
    pictures.reserve(files.size());
    // The map yields names in sorted order, so the order in which folders list their files has no
    // effect.
    for (const auto& [name, path] : files) {
        SourcePicture picture;
        picture.name = name;
        std::string error;
        std::string warning;
        if (!readPng(path.string(), picture.image, error, &warning))
            return fail(path.string() + ": " + error, pngPath, plistPath);
        if (!warning.empty())
            std::fprintf(stderr, "sheetpacker: warning: %s: %s\n", path.string().c_str(), warning.c_str());
        pictures.push_back(std::move(picture));
    }

    std::string error;
    auto sheet = packSheet(std::move(pictures), options, error);
    if (!sheet) return fail(base.string() + ": " + error, pngPath, plistPath);

    std::error_code ec;
    // A bare name such as "out" has no parent to create. ec is not tested here, since a folder
    // that could not be made shows up as a failed write below.
    if (base.has_parent_path()) fs::create_directories(base.parent_path(), ec);
    // These names must match the ones fail() removes. Both files are written in full before either
    // is renamed.
    const fs::path pngTmp = pngPath.string() + ".tmp";
    const fs::path plistTmp = plistPath.string() + ".tmp";
    if (!writePng(pngTmp.string(), sheet->image, error))
        return fail(pngPath.string() + ": " + error, pngPath, plistPath);
    {
        std::ofstream out(plistTmp, std::ios::binary);
        // The plist holds only the picture's file name, without its folder, so the pair can be
        // moved together.
        out << plistText(*sheet, pngPath.filename().string());
        // Closing flushes the buffer, so the test that follows also catches errors that appear
        // only then, such as a full disk.
        out.close();
        if (!out) return fail(plistPath.string() + ": cannot write", pngPath, plistPath);
    }
    fs::rename(pngTmp, pngPath, ec);
    // Skipped after a failed first rename, so ec keeps that error. If this one fails, fail() also
    // removes the picture already in place, so no sheet is left without its plist.
    if (!ec) fs::rename(plistTmp, plistPath, ec);
    if (ec) return fail("cannot move the sheet into place: " + ec.message(), pngPath, plistPath);
    std::printf("sheetpacker: %s (%d x %d, %zu frames)\n", pngPath.filename().string().c_str(),
                sheet->image.width, sheet->image.height, sheet->frames.size());
    return 0;
}
