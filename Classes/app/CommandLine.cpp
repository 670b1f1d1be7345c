/*
 * Turns the argument words into a CommandLine: each word is looked up in one table of options and
 * its value handed to that row's reader. A reader checks the text first and stores it only when it
 * is good. parse() goes from left to right, gives up at the first problem with a one-line error,
 * and checks the options that depend on each other once all words are read. The usage text is
 * built from the same table, so its order is the table's.
 */
#include "Classes/app/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>
#include <type_traits>

namespace {

// Succeeds only when the whole text is one number: "12x" stops before the end, " 12" and "+12" do
// not start with a digit, and a number too big for T sets ec. "12x" still leaves 12 in `out`,
// which is why the callers parse into locals.
template <class T>
bool parseNumber(const std::string& text, T& out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// "W-L": world 1-11, level 0-9, plain decimal.
bool parseLevel(const std::string& text, LevelId& into) {
    // The first dash splits, so "-1-2" has an empty world and fails in parseNumber().
    const auto dash = text.find('-');
    if (dash == std::string::npos) return false;
    int world = 0, level = 0;
    if (!parseNumber(text.substr(0, dash), world) || !parseNumber(text.substr(dash + 1), level)) return false;
    if (!game::isLevel(world, level)) return false;
    into = LevelId{world, level};
    return true;
}

bool readLevel(CommandLine& into, const std::string& text) {
    LevelId id;
    if (!parseLevel(text, id)) return false;
    // The optional having a value is what tells main() that the option was given.
    into.level = id;
    return true;
}

bool readSolve(CommandLine& into, const std::string& text) {
    LevelId id;
    if (!parseLevel(text, id)) return false;
    into.solve = id;
    return true;
}

bool readFairness(CommandLine& into, const std::string& text) {
    LevelId id;
    if (!parseLevel(text, id)) return false;
    into.fairness = id;
    return true;
}

// "WxH", each side 64-16384.
bool readWindow(CommandLine& into, const std::string& text) {
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
    // Both sides stay in locals until the range check passes, so width and height change together
    // or not at all.
    int w = 0, h = 0;
    if (!parseNumber(text.substr(0, x), w) || !parseNumber(text.substr(x + 1), h)) return false;
    if (w < 64 || h < 64 || w > 16384 || h > 16384) return false;
    into.windowWidth = w;
    into.windowHeight = h;
    return true;
}

bool readLanguage(CommandLine& into, const std::string& text) {
    // Checks the shape only: "EN" and "eng" are refused, while any two lower-case letters pass,
    // whether or not the game has that language.
    if (text.size() != 2 || text[0] < 'a' || text[0] > 'z' || text[1] < 'a' || text[1] > 'z') return false;
    into.language = text;
    return true;
}

// The readers shared by many rows, each bound to the field it fills.
template <auto Field>
bool setSwitch(CommandLine& into, const std::string&) {
    // A switch has no value to check; parse() passes an empty string.
    into.*Field = true;
    return true;
}

template <auto Field>
bool setText(CommandLine& into, const std::string& text) {
    // An empty text field means "not given" elsewhere, so an explicit empty value is refused here
    // instead of being taken for a missing option.
    if (text.empty()) return false;
    into.*Field = text;
    return true;
}

// Gives the number type behind a field, so setCount() can parse into a plain number: std::uint64_t
// for the optional seed, std::int64_t for frames.
template <class T>
struct ValueOf {
    using Type = T;
};
template <class T>
struct ValueOf<std::optional<T>> {
    using Type = T;
};

// A whole number, never negative, into a plain or an optional field.
template <auto Field>
bool setCount(CommandLine& into, const std::string& text) {
    using Stored = std::remove_reference_t<decltype(into.*Field)>;
    typename ValueOf<Stored>::Type number{};
    if (!parseNumber(text, number)) return false;
    // Unsigned types need no test, as std::from_chars already refuses their minus sign. For frames
    // this means the default of -1 cannot be typed, while 0 is accepted.
    if constexpr (std::is_signed_v<decltype(number)>) {
        if (number < 0) return false;
    }
    into.*Field = number;
    return true;
}

// "N DIR": every N-th frame (N at least 1) into the folder DIR.
bool readScreenshotEvery(CommandLine& into, const std::string& text) {
    // Only the first space splits, so the folder may contain spaces: "10 my shots" gives 10 and
    // "my shots".
    const auto space = text.find(' ');
    if (space == std::string::npos) return false;
    int every = 0;
    if (!parseNumber(text.substr(0, space), every) || every < 1) return false;
    const std::string dir = text.substr(space + 1);
    if (dir.empty()) return false;
    into.screenshotEvery = every;
    into.screenshotDir = dir;
    return true;
}

using C = CommandLine;
// Names must be unique, as findOption() takes the first match. `words` matters only in rows with a
// value: parse() ignores it for switches, which keep the default of 1.
constexpr CommandLine::Option kOptions[] = {
    {"--help", nullptr, "show this help and exit (also -h)", setSwitch<&C::help>},
    {"--data", "DIR", "read the game's data from DIR (default: the built assets)", setText<&C::dataDir>},
    {"--lang", "CODE", "play in this two-letter language (en, fr, de, ...)", readLanguage},
    {"--level", "W-L", "start straight into world W (1-11), level L (0-9)", readLevel},
    {"--window", "WxH", "window size in pixels (default 960x640)", readWindow},
    {"--fullscreen", nullptr, "start in full screen (F11 or Alt+Enter toggles)", setSwitch<&C::fullscreen>},
    {"--headless", nullptr, "draw in memory, no window, no sound device", setSwitch<&C::headless>},
    {"--frames", "N", "run N frames, then exit", setCount<&C::frames>},
    {"--screenshot", "FILE", "save the last frame as a PNG", setText<&C::screenshot>},
    {"--screenshot-every", "N DIR", "save every N-th frame as DIR/frame-NNNNNN.png", readScreenshotEvery, 2},
    {"--replay", "FILE", "play the recorded input in FILE (see README: replays)", setText<&C::replay>},
    {"--record", "FILE", "write the player's touches and keys to FILE, to replay them", setText<&C::record>},
    {"--result", "FILE", "write the run's result as JSON to FILE at the end ('-': standard output)",
     setText<&C::result>},
    {"--seed", "N", "seed the random source", setCount<&C::seed>},
    {"--strict-assets", nullptr, "exit with status 3 and list them if any data file was missing",
     setSwitch<&C::strictAssets>},
    {"--bake-room", "NAME", "bake the room picture file NAME.xml (with --out FILE.png), then exit",
     setText<&C::bakeRoom>},
    {"--solve", "W-L",
     "search a winning run of level W-L by playing it headless (with --out FILE), print its figures, exit",
     readSolve},
    {"--out", "FILE", "output of --bake-room and --solve", setText<&C::out>},
    {"--fairness", "W-L",
     "replay level W-L's solution (or --replay FILE) as a person plays it, print the figures, exit",
     readFairness},
    {"--list-pictures", nullptr, "print the built-in picture table, then exit", setSwitch<&C::listPictures>},
    {"--debug-overlay", nullptr,
     "show the cats' cones, paths, waypoints and contact circles in a level (F3 switches)",
     setSwitch<&C::debugOverlay>},
};

// Matches the whole word, so "--level=1-2" is unknown; the value has to be a word of its own. Null
// when no row matches.
const CommandLine::Option* findOption(const std::string& name) {
    // Both branches give a temporary string, which this reference keeps alive until the function
    // returns.
    const std::string& wanted = name == "-h" ? std::string("--help") : name;
    for (const CommandLine::Option& option : kOptions) {
        if (wanted == option.name) return &option;
    }
    return nullptr;
}

std::string optionLabel(const CommandLine::Option& option) {
    std::string label = option.name;
    if (option.value) label += std::string(" ") + option.value;
    return label;
}

}  // namespace

// The table has static storage, so the span stays valid for the whole run.
std::span<const CommandLine::Option> CommandLine::options() {
    return kOptions;
}

const std::string& CommandLine::usage() {
    // Built at the first call and kept, so the returned reference stays valid.
    static const std::string text = [] {
        std::size_t width = 0;
        for (const Option& option : kOptions) width = std::max(width, optionLabel(option).size());
        std::string lines = "usage: crumbtrail [options]\n";
        for (const Option& option : kOptions) {
            const std::string label = optionLabel(option);
            // width is the longest label, so the subtraction cannot wrap and at least two spaces
            // remain. The longest is "--screenshot-every N DIR" with 24 characters; "--help" with
            // 6 gets 24 + 2 - 6 = 20 spaces.
            lines += "  " + label + std::string(width + 2 - label.size(), ' ') + option.help + "\n";
        }
        return lines;
    }();
    return text;
}

// `args` must not include the program's name. An option given twice keeps its last value, and
// `error` is left alone on success.
std::optional<CommandLine> CommandLine::parse(const std::vector<std::string>& args, std::string& error) {
    CommandLine cl;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const Option* option = findOption(arg);
        if (!option) {
            error = "crumbtrail: unknown option '" + arg + "' (see --help)";
            return std::nullopt;
        }
        std::string value;
        if (option->value) {
            // All words of the value must still follow: "--screenshot-every 10" alone has i = 0,
            // words = 2 and size 2, so it is refused. Without this test the loop below would read
            // past the end.
            if (i + std::size_t(option->words) >= args.size()) {
                error = "crumbtrail: option " + arg + " needs a value" +
                        (option->words == 1 ? std::string() : std::string(" (") + option->value + ")");
                return std::nullopt;
            }
            // Takes the words as they come, even one that looks like an option, and moves i along
            // so that the outer loop goes on after them.
            for (int w = 0; w < option->words; ++w) value += (w ? " " : "") + args[++i];
        }
        if (!option->read(cl, value)) {
            error = "crumbtrail: bad value for ";
            error += arg;
            error += ": '";
            error += value;
            error += "'";
            return std::nullopt;
        }
    }
    // Checked after the loop, so --out may come before or after the option that needs it.
    if (!cl.bakeRoom.empty() && cl.out.empty()) {
        error = "crumbtrail: --bake-room needs --out FILE.png";
        return std::nullopt;
    }
    if (cl.solve && cl.out.empty()) {
        error = "crumbtrail: --solve needs --out FILE";
        return std::nullopt;
    }
    if (!cl.screenshotDir.empty()) {
        // Made now, so a folder that cannot be written stops the run before its first frame
        // instead of failing at every saved frame.
        std::error_code ec;
        std::filesystem::create_directories(cl.screenshotDir, ec);
        // A failed creation ends the test at once and keeps its ec for the message. Otherwise
        // is_directory() sets ec anew, and a plain file at that path leads to the second wording.
        if (ec || !std::filesystem::is_directory(cl.screenshotDir, ec)) {
            error = "crumbtrail: --screenshot-every: cannot make the folder '" + cl.screenshotDir + "'" +
                    (ec ? ": " + ec.message() : std::string(": a file of that name is in the way"));
            return std::nullopt;
        }
    }
    return cl;
}
