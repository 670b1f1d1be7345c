/*
 * Turns a path into a loaded level for the verbs and puts their output on disk. A .tmx is compiled
 * to map bytes in memory and other paths are read as map bytes, then both pass through the same
 * TiledMap reader, so compiled and stored levels meet the same checks. Failures come back as text
 * for the caller to print.
 */
#include "LevelFiles.h"

#include <filesystem>
#include <fstream>

#include "Classes/level/TiledMap.h"
#include "LevelWriter.h"
#include "TmxReader.h"
#include "engine/core/Log.h"
#include "engine/files/FileUtils.h"

bool endsWith(const std::string& text, const std::string& suffix) {
    // The size test comes first: for a text shorter than the suffix the subtraction would wrap
    // around.
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

ct::FileRead readFileBytes(const std::string& path) {
    return ct::FileUtils::readFile(path, ct::FileKind::Map);
}

std::string writeFileAtomically(const std::string& path, const std::string& bytes) {
    // Placed beside the target, so the rename stays within one directory.
    const std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        // Closing flushes the buffer, so the test below also sees a write that fails only at the
        // end, as on a full disk.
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
    } else if (ct::FileRead read = readFileBytes(path)) {
        bytes = std::move(read.bytes);
    } else {
        return {path + ": " + read.error};
    }
    // The reader reports its refusal as one log line; take it as this file's problem.
    ct::LogCapture log;
    if (map.loadFromBytes(bytes, path)) return {};
    std::vector<std::string> problems;
    const std::string tag = "VELL TiledMap: ";
    // Searching backwards from position 0 can match only at the start of the line; lines without
    // the tag are kept whole.
    for (const std::string& line : log.lines())
        problems.push_back(line.rfind(tag, 0) == 0 ? line.substr(tag.size()) : line);
    return problems;
}
