// leveltool compile IN.tmx OUTDIR: the game's two level files from one Tiled map.
#include <cstdio>
#include <filesystem>

#include "Classes/level/TiledMap.h"
#include "LevelFiles.h"
#include "LevelWriter.h"
#include "TmxReader.h"
#include "Verbs.h"

namespace {

// Every check on the map comes before the first write, so a map that is refused leaves OUTDIR
// untouched.
int compile(const std::vector<std::string>& arguments) {
    namespace fs = std::filesystem;
    const std::string& input = arguments[0];
    const fs::path outDir = arguments[1];
    if (!endsWith(input, ".tmx")) {
        std::fprintf(stderr, "%s: not a Tiled map (.tmx)\n", input.c_str());
        return kExitInvalid;
    }
    const TmxResult source = readTmx(input);
    // All the errors are printed before giving up, so an author can mend several in one go.
    for (const std::string& error : source.errors) std::fprintf(stderr, "%s\n", error.c_str());
    if (!source.errors.empty()) return kExitInvalid;

    const std::vector<std::uint8_t> map = writeMapFile(source.level);
    TiledMap check;  // what the game will read must be what was written
    if (!check.loadFromBytes(map, input)) {
        std::fprintf(stderr, "%s: the compiled map does not read back\n", input.c_str());
        return kExitInvalid;
    }
    std::error_code error;
    // The error_code form does not throw. Its result is not looked at here, because a missing
    // directory makes the first write below fail with a message.
    fs::create_directories(outDir, error);
    // stem drops the folder and the last extension only: levels/a.b.tmx gives a.b.
    const std::string base = fs::path(input).stem().string();
    // The map bytes are copied into a string so that both outputs can go through the same writer.
    for (const auto& [name, bytes] : {std::pair{base + ".kqproj", std::string(map.begin(), map.end())},
                                      std::pair{base + ".xml", writeRoomFile(source.level)}}) {
        const std::string failure = writeFileAtomically((outDir / name).string(), bytes);
        if (!failure.empty()) {
            std::fprintf(stderr, "%s: %s\n", input.c_str(), failure.c_str());
            return kExitInvalid;
        }
    }
    return kExitOk;
}

}  // namespace

// Both limits are 2 because compile reads arguments[0] and arguments[1] without checking the count
// itself.
Verb compileVerb() {
    return {"compile",
            "IN.tmx OUTDIR: write the level map (.kqproj) and room file (.xml)",
            "usage: leveltool compile IN.tmx OUTDIR\n\n"
            "Reads the Tiled map IN.tmx (see levels/README.md) and writes NAME.kqproj and NAME.xml\n"
            "into OUTDIR, NAME being the map's file name without .tmx. The same map always gives\n"
            "the same bytes. A broken map writes nothing and exits 1.\n",
            2,
            2,
            compile};
}
