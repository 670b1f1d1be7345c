// textcheck REFERENCE SOURCE OUTPUT
//
// Checks one text file of the game and copies it to OUTPUT. The game reads any bytes
// without complaint (a broken line is skipped, a missing key shows the key), so this is
// where a broken file is caught: every line must be a comment, blank, or written exactly as
//     "key" = "text";
// and must read back through the game's own parser as written. SOURCE must hold the same
// keys as REFERENCE (the English file), each once, none with an empty text. On any fault
// it names the file and line, leaves no OUTPUT and exits 1.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Classes/text/LocalizedText.h"
#include "engine/files/FileUtils.h"

namespace {

// The file as the game reads a text file (regular files only, size-limited), or nothing
// after saying why.
std::optional<std::string> readFile(const std::string& path) {
    const ct::FileRead read = ct::FileUtils::readFile(path, ct::FileKind::Text);
    if (!read) {
        std::fprintf(stderr, "textcheck: %s: %s\n", path.c_str(), read.error.c_str());
        return std::nullopt;
    }
    return std::string(read.bytes.begin(), read.bytes.end());
}

struct Checked {
    std::map<std::string, std::string> texts;
    std::vector<std::string> errors;
};

bool isKeyChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The raw text of an entry line written `"key" = "text";`, or nothing when the line has another shape.
std::optional<std::pair<std::string, std::string>> strictEntry(const std::string& line) {
    if (line.size() < 2 || line.front() != '"') return std::nullopt;
    std::size_t i = 1;
    while (i < line.size() && isKeyChar(line[i])) ++i;
    if (i == 1) return std::nullopt;
    const std::string key = line.substr(1, i - 1);
    const std::string middle = "\" = \"";
    if (line.compare(i, middle.size(), middle) != 0) return std::nullopt;
    const std::size_t textStart = i + middle.size();
    if (line.size() < textStart + 2 || line.compare(line.size() - 2, 2, "\";") != 0) return std::nullopt;
    return std::make_pair(key, line.substr(textStart, line.size() - 2 - textStart));
}

std::string expandLineBreaks(const std::string& raw) {
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += raw[i];
        }
    }
    return out;
}

Checked check(const std::string& bytes) {
    Checked result;
    auto fail = [&](int line, const std::string& what) {
        result.errors.push_back(line > 0 ? "line " + std::to_string(line) + ": " + what : what);
    };
    if (bytes.empty()) {
        fail(0, "the file is empty");
        return result;
    }
    if (bytes.back() != '\n') fail(0, "the file must end with a line feed (its last byte is never read)");
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) fail(1, "byte order mark at the start");
    if (const auto problem = localizedTextProblem(bytes)) {
        fail(0, "the file " + *problem);
        return result;
    }
    std::string whole = bytes;
    if (repairUtf8(whole)) fail(0, "the file is not valid UTF-8");

    // What the game will read, by line.
    std::map<int, LocalizedEntry> parsed;
    for (LocalizedEntry& entry : parseLocalizedText(bytes)) parsed.emplace(entry.line, std::move(entry));

    std::size_t pos = 0;
    int number = 0;
    while (pos < bytes.size()) {
        std::size_t end = bytes.find('\n', pos);
        if (end == std::string::npos) end = bytes.size();
        const std::string line = bytes.substr(pos, end - pos);
        pos = end + 1;
        ++number;

        std::string probe = line;
        if (repairUtf8(probe)) fail(number, "invalid UTF-8");
        if (line.find('\r') != std::string::npos)
            fail(number, "carriage return (lines end with a line feed only)");
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos) continue;  // blank
        const bool comment = line.find("//") != std::string::npos || line.find("/*") != std::string::npos;
        if (comment) {
            if (line.compare(first, 2, "//") != 0 && line.compare(first, 2, "/*") != 0) {
                fail(number, "holds // or /* after other text, so the game skips the whole line");
            }
            continue;
        }
        const auto entry = strictEntry(line);
        if (!entry) {
            fail(number, "not written as \"key\" = \"text\";");
            continue;
        }
        const auto& [key, raw] = *entry;
        if (raw.empty()) fail(number, "empty text for " + key);
        if (!raw.empty() && (raw.front() == '"' || raw.back() == '"')) {
            fail(number, "text of " + key + " starts or ends with a double quote, which the game drops");
        }
        const auto found = parsed.find(number);
        if (found == parsed.end() || found->second.key != key ||
            found->second.text != expandLineBreaks(raw)) {
            fail(number, "the game would not read this entry as written");
        }
        if (!result.texts.emplace(key, raw).second)
            fail(number, "second entry for " + key + " (the first one counts)");
    }
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: textcheck REFERENCE SOURCE OUTPUT\n");
        return 2;
    }
    const std::string referencePath = argv[1], sourcePath = argv[2], outputPath = argv[3];
    std::error_code ec;
    std::filesystem::remove(outputPath, ec);

    const auto source = readFile(sourcePath);
    if (!source) return 1;
    Checked checked = check(*source);
    if (referencePath != sourcePath) {
        const auto reference = readFile(referencePath);
        if (!reference) return 1;
        const Checked english = check(*reference);
        for (const auto& [key, text] : english.texts) {
            if (!checked.texts.count(key))
                checked.errors.push_back("no entry for " + key + " (English has one)");
        }
        for (const auto& [key, text] : checked.texts) {
            if (!english.texts.count(key))
                checked.errors.push_back(key + " is not a key of the English file");
        }
    }
    if (!checked.errors.empty()) {
        for (const std::string& error : checked.errors) {
            std::fprintf(stderr, "textcheck: %s: %s\n", sourcePath.c_str(), error.c_str());
        }
        return 1;
    }

    const std::filesystem::path output(outputPath);
    std::filesystem::create_directories(output.parent_path(), ec);
    const std::string temporary = outputPath + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << *source;
        if (!out.flush()) {
            std::fprintf(stderr, "textcheck: %s: cannot be written\n", temporary.c_str());
            std::filesystem::remove(temporary, ec);
            return 1;
        }
    }
    std::filesystem::rename(temporary, output, ec);
    if (ec) {
        std::fprintf(stderr, "textcheck: %s: cannot be written (%s)\n", outputPath.c_str(),
                     ec.message().c_str());
        std::filesystem::remove(temporary, ec);
        return 1;
    }
    return 0;
}
