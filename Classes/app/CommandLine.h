#pragma once
// The game's command line: what to show, where the data lives, how to run (window or
// headless, for how many frames) and what to save.
//
// Every option is one row of the table in CommandLine.cpp; parsing and --help both read
// that table, so a new option is a field here and a row there.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Classes/level/GameConstants.h"

struct LevelId {
    int world = game::kFirstWorld;
    int level = game::kFirstLevel;
};

struct CommandLine {
    bool help = false;
    std::string dataDir;   // empty: the default data directory
    std::string language;  // two-letter code, empty: the system's
    std::optional<LevelId> level;
    int windowWidth = game::kDesignWidth;
    int windowHeight = game::kDesignHeight;
    bool fullscreen = false;
    bool headless = false;
    std::int64_t frames = -1;
    std::string screenshot;
    std::optional<std::uint64_t> seed;
    bool strictAssets = false;
    std::string bakeRoom;             // room picture file to bake (without ".xml")
    std::string out;                  // where --bake-room writes its PNG, --solve its solution
    std::optional<LevelId> solve;     // the level to find a winning run of
    std::optional<LevelId> fairness;  // the level whose run to check for a person's timing
    bool listPictures = false;
    std::string replay;  // input script played into the run
    std::string record;  // where the player's input is written
    std::string result;  // where the run's result goes at the end ("-": stdout)
    int screenshotEvery = 0;
    std::string screenshotDir;
    bool debugOverlay = false;  // levels open with the level makers' overlay shown

    // One option: its name, the value it takes, its help line and how it stores a value.
    struct Option {
        const char* name;   // "--level"
        const char* value;  // what --help shows for the value ("W-L"); nullptr: a switch
        const char* help;
        // Stores `value` (empty for a switch) into the command line; false: a bad value.
        bool (*read)(CommandLine& into, const std::string& value);
        // How many words the value takes; they reach `read` joined by single spaces.
        int words = 1;
    };
    static std::span<const Option> options();

    // Parses argv; on a bad option or value, returns nothing and sets `error` to one line
    // naming it.
    [[nodiscard]] static std::optional<CommandLine> parse(const std::vector<std::string>& args,
                                                          std::string& error);
    // The --help text, one line per option of the table.
    static const std::string& usage();
};
