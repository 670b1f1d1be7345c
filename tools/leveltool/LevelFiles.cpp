#include "LevelFiles.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "Classes/level/TiledMap.h"
#include "LevelWriter.h"
#include "TmxReader.h"
#include "engine/core/Log.h"

bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::optional<std::vector<std::uint8_t>> readFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

std::string writeFileAtomically(const std::string& path, const std::string& bytes) {
    const std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        out.close();
        if (!out) {
            std::filesystem::remove(temporary);
            return "cannot write " + temporary;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::filesystem::remove(temporary);
        return "cannot replace " + path + ": " + error.message();
    }
    return "";
}

std::vector<std::string> loadLevel(const std::string& path, TiledMap& map) {
    std::vector<std::uint8_t> bytes;
    if (endsWith(path, ".tmx")) {
        TmxResult source = readTmx(path);
        if (!source.errors.empty()) return source.errors;
        bytes = writeMapFile(source.level);
    } else if (auto read = readFileBytes(path)) {
        bytes = std::move(*read);
    } else {
        return {path + ": cannot read the file"};
    }
    // The reader reports its refusal as one log line; take it as this file's problem.
    ct::LogCapture log;
    if (map.loadFromBytes(bytes, path)) return {};
    std::vector<std::string> problems;
    const std::string tag = "VELL TiledMap: ";
    for (const std::string& line : log.lines())
        problems.push_back(line.rfind(tag, 0) == 0 ? line.substr(tag.size()) : line);
    return problems;
}
