// packbuilder: concatenates the room pictures named by a picture table into one pack file and
// writes the C++ source of the table that addresses them.
//
//   packbuilder TABLE.tsv PNG_DIR OUT.vell OUT.cpp
//
// TABLE.tsv has one picture per line: index, path, width, height (and any further columns,
// ignored); '#' lines are comments. Every picture is read from PNG_DIR/path and must be a
// complete PNG of the listed size. The pack is the plain concatenation of the files in table
// order; the source defines `pngPos` with each row's path and byte range as decimal text.
// Outputs are written to temporary files and renamed into place, so a failure never leaves a
// partial pack or table behind. The same inputs always give byte-identical outputs.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/files/FileUtils.h"

namespace fs = std::filesystem;

namespace {

struct Row {
    std::string path;
    long width = 0;
    long height = 0;
};

[[noreturn]] void fail(const std::string& what) {
    std::cerr << "packbuilder: " << what << "\n";
    std::exit(1);
}

std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t')) fields.push_back(field);
    return fields;
}

bool parseCount(const std::string& text, long& out) {
    if (text.empty() || text.size() > 9) return false;
    out = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        out = out * 10 + (c - '0');
    }
    return true;
}

// Paths go verbatim into a C++ string literal and name files under PNG_DIR: keep them plain.
bool plainPath(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.find("..") != std::string::npos) return false;
    for (char c : path) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                  c == '_' || c == '-' || c == '.';
        if (!ok) return false;
    }
    return path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0;
}

std::vector<Row> readTable(const fs::path& file) {
    const ct::FileRead read = ct::FileUtils::readFile(file.string(), ct::FileKind::Text);
    if (!read) fail(file.string() + ": " + read.error);
    std::istringstream in(std::string(read.bytes.begin(), read.bytes.end()));
    std::vector<Row> rows;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::string where = file.string() + ":" + std::to_string(lineNo) + ": ";
        auto f = splitTabs(line);
        if (f.size() < 4) fail(where + "expected index, path, width and height separated by tabs");
        long index = 0;
        if (!parseCount(f[0], index) || index != static_cast<long>(rows.size()))
            fail(where + "index '" + f[0] + "' should be " + std::to_string(rows.size()));
        Row row;
        row.path = f[1];
        if (!plainPath(row.path)) fail(where + "path '" + row.path + "' is not a plain relative .png path");
        if (!parseCount(f[2], row.width) || !parseCount(f[3], row.height) || row.width == 0 ||
            row.height == 0)
            fail(where + "bad size '" + f[2] + " x " + f[3] + "'");
        for (const Row& other : rows)
            if (other.path == row.path) fail(where + "path '" + row.path + "' is listed twice");
        rows.push_back(row);
    }
    if (rows.empty()) fail(file.string() + ": lists no pictures");
    return rows;
}

// A picture, read as the game reads one (regular files only, size-limited).
std::string readFile(const fs::path& file) {
    const ct::FileRead read = ct::FileUtils::readFile(file.string(), ct::FileKind::Picture);
    if (!read) fail(file.string() + ": " + read.error);
    return std::string(read.bytes.begin(), read.bytes.end());
}

uint32_t bigEndian32(const std::string& s, size_t at) {
    return (uint32_t(uint8_t(s[at])) << 24) | (uint32_t(uint8_t(s[at + 1])) << 16) |
           (uint32_t(uint8_t(s[at + 2])) << 8) | uint32_t(uint8_t(s[at + 3]));
}

// Checks that bytes are one complete PNG of the given size: signature, IHDR first, chunks that
// fit the file, IEND last.
void checkPng(const fs::path& file, const std::string& bytes, const Row& row) {
    static const char kSignature[] = "\x89PNG\r\n\x1a\n";
    if (bytes.size() < 8 || bytes.compare(0, 8, kSignature, 8) != 0) fail(file.string() + ": not a PNG file");
    size_t at = 8;
    bool first = true;
    bool ended = false;
    while (at + 12 <= bytes.size()) {
        uint32_t length = bigEndian32(bytes, at);
        std::string type = bytes.substr(at + 4, 4);
        if (length > bytes.size() - at - 12) fail(file.string() + ": chunk '" + type + "' runs past the end");
        if (first) {
            if (type != "IHDR" || length != 13) fail(file.string() + ": does not start with an IHDR chunk");
            long w = bigEndian32(bytes, at + 8);
            long h = bigEndian32(bytes, at + 12);
            if (w != row.width || h != row.height)
                fail(file.string() + ": is " + std::to_string(w) + " x " + std::to_string(h) +
                     ", the table says " + std::to_string(row.width) + " x " + std::to_string(row.height));
            first = false;
        }
        at += 12 + length;
        if (type == "IEND") {
            ended = true;
            break;
        }
    }
    if (first || !ended || at != bytes.size())
        fail(file.string() + ": truncated or trailing bytes after IEND");
}

void writeAtomically(const fs::path& target, const std::string& bytes) {
    std::error_code ec;
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    fs::path temp = target;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) fail(temp.string() + ": cannot be written");
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            out.close();
            fs::remove(temp, ec);
            fail(temp.string() + ": write failed");
        }
    }
    fs::rename(temp, target, ec);
    if (ec) {
        fs::remove(temp, ec);
        fail(target.string() + ": cannot be replaced");
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: packbuilder TABLE.tsv PNG_DIR OUT.vell OUT.cpp\n";
        return 2;
    }
    const fs::path table = argv[1];
    const fs::path pngDir = argv[2];
    std::vector<Row> rows = readTable(table);

    std::string pack;
    std::ostringstream source;
    source
        << "// Generated by packbuilder from " << table.filename().string() << ". Do not edit.\n"
        << "#include \"Classes/level/PictureTable.h\"\n\n"
        << "static_assert(kPictureCount == " << rows.size()
        << ", \"the picture table and Classes/level/PictureTable.h disagree on the number of pictures\");\n\n"
        << "const PictureEntry pngPos[kPictureCount] = {\n";
    for (const Row& row : rows) {
        const fs::path file = pngDir / row.path;
        std::string bytes = readFile(file);
        checkPng(file, bytes, row);
        size_t start = pack.size();
        pack += bytes;
        source << "    {\"" << row.path << "\", \"" << start << "\", \"" << pack.size() << "\"},\n";
    }
    source << "};\n";

    writeAtomically(argv[3], pack);
    writeAtomically(argv[4], source.str());
    return 0;
}
