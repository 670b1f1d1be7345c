#include "Classes/app/CommandLine.h"

#include <charconv>

namespace {

template <class T>
bool parseNumber(const std::string& text, T& out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// "W-L": world 1-11, level 0-9, plain decimal.
bool parseLevel(const std::string& text, LevelId& out) {
    const auto dash = text.find('-');
    if (dash == std::string::npos) return false;
    int world = 0, level = 0;
    if (!parseNumber(text.substr(0, dash), world) || !parseNumber(text.substr(dash + 1), level)) return false;
    if (world < 1 || world > 11 || level < 0 || level > 9) return false;
    out = {world, level};
    return true;
}

bool parseWindow(const std::string& text, int& w, int& h) {
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
    return parseNumber(text.substr(0, x), w) && parseNumber(text.substr(x + 1), h) && w >= 64 && h >= 64 &&
           w <= 16384 && h <= 16384;
}

bool isLanguageCode(const std::string& text) {
    return text.size() == 2 && text[0] >= 'a' && text[0] <= 'z' && text[1] >= 'a' && text[1] <= 'z';
}

}  // namespace

const char* CommandLine::usage() {
    return "usage: crumbtrail [options]\n"
           "  --help               show this help and exit\n"
           "  --data DIR           read the game's data from DIR (default: the built assets)\n"
           "  --lang CODE          play in this two-letter language (en, fr, de, ...)\n"
           "  --level W-L          start straight into world W (1-11), level L (0-9)\n"
           "  --window WxH         window size in pixels (default 960x640)\n"
           "  --fullscreen         start in full screen (F11 or Alt+Enter toggles)\n"
           "  --headless           draw in memory, no window, no sound device\n"
           "  --frames N           run N frames, then exit\n"
           "  --screenshot FILE    save the last frame as a PNG\n"
           "  --seed N             seed the random source\n"
           "  --strict-assets      exit with status 3 and list them if any data file was missing\n"
           "  --bake-room NAME     bake the room picture file NAME.xml (with --out FILE.png), then exit\n"
           "  --out FILE           output of --bake-room\n"
           "  --list-pictures      print the built-in picture table, then exit\n";
}

std::optional<CommandLine> CommandLine::parse(const std::vector<std::string>& args, std::string& error) {
    CommandLine cl;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = "crumbtrail: option " + arg + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        auto bad = [&](const std::string& v) {
            error = "crumbtrail: bad value for " + arg + ": '" + v + "'";
            return std::nullopt;
        };
        std::string v;
        if (arg == "--help" || arg == "-h") {
            cl.help = true;
        } else if (arg == "--fullscreen") {
            cl.fullscreen = true;
        } else if (arg == "--headless") {
            cl.headless = true;
        } else if (arg == "--strict-assets") {
            cl.strictAssets = true;
        } else if (arg == "--list-pictures") {
            cl.listPictures = true;
        } else if (arg == "--data") {
            if (!value(v)) return std::nullopt;
            if (v.empty()) return bad(v);
            cl.dataDir = v;
        } else if (arg == "--lang") {
            if (!value(v)) return std::nullopt;
            if (!isLanguageCode(v)) return bad(v);
            cl.language = v;
        } else if (arg == "--level") {
            if (!value(v)) return std::nullopt;
            LevelId id;
            if (!parseLevel(v, id)) return bad(v);
            cl.level = id;
        } else if (arg == "--window") {
            if (!value(v)) return std::nullopt;
            if (!parseWindow(v, cl.windowWidth, cl.windowHeight)) return bad(v);
        } else if (arg == "--frames") {
            if (!value(v)) return std::nullopt;
            if (!parseNumber(v, cl.frames) || cl.frames < 0) return bad(v);
        } else if (arg == "--screenshot") {
            if (!value(v)) return std::nullopt;
            if (v.empty()) return bad(v);
            cl.screenshot = v;
        } else if (arg == "--seed") {
            if (!value(v)) return std::nullopt;
            std::uint64_t seed = 0;
            if (!parseNumber(v, seed)) return bad(v);
            cl.seed = seed;
        } else if (arg == "--bake-room") {
            if (!value(v)) return std::nullopt;
            if (v.empty()) return bad(v);
            cl.bakeRoom = v;
        } else if (arg == "--out") {
            if (!value(v)) return std::nullopt;
            if (v.empty()) return bad(v);
            cl.out = v;
        } else {
            error = "crumbtrail: unknown option '" + arg + "' (see --help)";
            return std::nullopt;
        }
    }
    if (!cl.bakeRoom.empty() && cl.out.empty()) {
        error = "crumbtrail: --bake-room needs --out FILE.png";
        return std::nullopt;
    }
    return cl;
}
