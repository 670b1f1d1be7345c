/*
 * Parses replay text into a list of ReplayEvents and prints such lists as text. load() reads a
 * file and hands its bytes to parse(), which cuts them into lines, strips comments, splits each
 * line into words and walks those words with a LineParser. The first bad line ends the parse with
 * a message naming the file and line and no script, so callers never see a partial one. Button
 * names are checked here only for their form, not against isLevelButton().
 */
#include "Classes/play/ReplayScript.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/files/FileUtils.h"

namespace {

// Splits at runs of spaces and tabs, so there are no empty words and a blank line gives an empty
// list. The views point into the caller's text, which must outlive them.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

// A whole word as a number, read as std::from_chars reads it: an optional '-', no '+', no
// hexadecimal. The web build's standard library has no from_chars for floats; strtof, which
// rounds the same way, stands in for it there.
bool readFloat(std::string_view s, float& out) {
#if defined(__cpp_lib_to_chars)
    const char* end = s.data() + s.size();
    const auto [ptr, ec] = std::from_chars(s.data(), end, out);
    // Both tests are needed: from_chars stops at the first character it cannot use, so 12abc would
    // give 12 with ptr short of end. It also reads inf and nan, which number() rejects afterwards.
    return ec == std::errc() && ptr == end;
#else
    std::string_view body = s;
    if (!body.empty() && body.front() == '-') body.remove_prefix(1);
    // strtof would take a leading plus, leading spaces and hexadecimal such as 0x10, so these are
    // turned away first to match from_chars.
    if (body.empty() || body.front() == '+' || body.front() == ' ' ||
        (body.size() > 1 && body[0] == '0' && (body[1] == 'x' || body[1] == 'X')))
        return false;
    // strtof needs a terminating zero, which a view into the middle of a line lacks.
    const std::string text(s);
    char* end = nullptr;
    // strtof sets errno on a range error but does not reset it on success, so a stale ERANGE would
    // fail a good number.
    errno = 0;
    out = std::strtof(text.c_str(), &end);
    return end == text.c_str() + text.size() && errno != ERANGE;
#endif
}

// Accepts 1 to 64 ASCII letters, digits and underscores.
bool isName(std::string_view s) {
    if (s.empty() || s.size() > 64) return false;
    for (char c : s) {
        const bool ok =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

// A cursor over the words of one line: w holds them and at is the next unread one. The readers
// consume words from there and return false with reason set when one is missing or malformed. They
// do not mind extra words; parse() finds those by comparing at with w.size().
struct LineParser {
    std::vector<std::string_view> w;
    std::size_t at = 0;
    std::string reason;

    bool fail(std::string why) {
        if (reason.empty()) reason = std::move(why);
        return false;
    }
    bool number(const char* what, float& out) {
        if (at >= w.size()) return fail(std::string("missing ") + what);
        const std::string_view s = w[at++];
        if (!readFloat(s, out)) return fail(std::string(what) + " is not a number: '" + std::string(s) + "'");
        if (!std::isfinite(out)) return fail(std::string(what) + " is not a finite number");
        return true;
    }
    bool whole(const char* what, float& out) {
        if (at >= w.size()) return fail(std::string("missing ") + what);
        const std::string_view s = w[at++];
        int value = 0;
        const char* end = s.data() + s.size();
        auto [ptr, ec] = std::from_chars(s.data(), end, value);
        // ptr must reach the end, so 3.5 fails at the dot. Whole numbers up to 100000 are exact in
        // a float, so the cast below loses nothing.
        if (ec != std::errc() || ptr != end || value < 0 || value > 100000) {
            return fail(std::string(what) + " must be a whole number from 0: '" + std::string(s) + "'");
        }
        out = float(value);
        return true;
    }
    // X Y, room X Y, cell C R, or (taps only) button NAME.
    bool point(ReplayEvent& e, bool buttonAllowed) {
        if (at < w.size() && w[at] == "room") {
            ++at;
            e.space = ReplayEvent::Space::Room;
            return number("X", e.x) && number("Y", e.y);
        }
        if (at < w.size() && w[at] == "cell") {
            ++at;
            e.space = ReplayEvent::Space::Cell;
            return whole("column", e.x) && whole("row", e.y);
        }
        if (at < w.size() && w[at] == "button") {
            ++at;
            if (!buttonAllowed) return fail("only a tap can name a button");
            if (at >= w.size()) return fail("missing button name");
            const std::string_view name = w[at++];
            if (!isName(name)) return fail("bad button name '" + std::string(name) + "'");
            e.space = ReplayEvent::Space::Button;
            e.button = std::string(name);
            return true;
        }
        // Without a keyword the next two words must be numbers, so a misspelt rom is reported as
        // an X that is not a number.
        e.space = ReplayEvent::Space::Screen;
        return number("X", e.x) && number("Y", e.y);
    }
};

}  // namespace

std::string ReplayScript::text(const std::vector<ReplayEvent>& events) {
    std::string out;
    // Large enough for any parsed event: two floats near their limit take 43 characters each with
    // sign and two decimals, and a button name takes at most 64.
    char line[160];
    for (const ReplayEvent& e : events) {
        using T = ReplayEvent::Type;
        using S = ReplayEvent::Space;
        const auto frame = static_cast<unsigned long long>(e.frame);
        const char* verb = e.type == T::Down   ? "down"
                           : e.type == T::Move ? "move"
                           : e.type == T::Up   ? "up"
                                               : "tap";
        // End, Key and Zoom are handled before the space is looked at: a parsed key keeps its name
        // in button while its space stays Screen.
        if (e.type == T::End) {
            std::snprintf(line, sizeof line, "%llu end\n", frame);
        } else if (e.type == T::Key) {
            std::snprintf(line, sizeof line, "%llu key %s\n", frame, e.button.c_str());
        } else if (e.type == T::Zoom) {
            if (e.zoomAbout) {
                std::snprintf(line, sizeof line, "%llu zoom %.3f %.2f %.2f\n", frame, double(e.x),
                              double(e.aboutX), double(e.aboutY));
            } else {
                std::snprintf(line, sizeof line, "%llu zoom %.3f\n", frame, double(e.x));
            }
        } else if (e.space == S::Button) {
            std::snprintf(line, sizeof line, "%llu %s button %s\n", frame, verb, e.button.c_str());
        } else {
            const char* space = e.space == S::Room ? " room" : e.space == S::Cell ? " cell" : "";
            std::snprintf(line, sizeof line, "%llu %s%s %.2f %.2f\n", frame, verb, space, double(e.x),
                          double(e.y));
        }
        out += line;
    }
    return out;
}

bool ReplayScript::isLevelButton(std::string_view name) {
    for (const char* known : {"pause", "play", "soundOn", "soundOff", "exit", "yes", "no", "hint", "hint2",
                              "restart", "retry", "next", "fast"}) {
        if (name == known) return true;
    }
    return false;
}

std::optional<ReplayScript> ReplayScript::load(const std::string& path, std::string& error) {
    // Read as every data file is: regular files only, size-limited, never blocking.
    const ct::FileRead read = ct::FileUtils::readFile(path, ct::FileKind::Replay);
    if (!read) {
        error = path + ":0: the file " + (read.missing ? std::string("cannot be read") : read.error);
        return std::nullopt;
    }
    return parse(std::string_view(reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size()), path,
                 error);
}

std::optional<ReplayScript> ReplayScript::parse(std::string_view text, const std::string& name,
                                                std::string& error) {
    ReplayScript script;
    script.fileName = name;
    // Wide text would otherwise fail on its first line with a puzzling reason.
    if (auto wide = ct::wideTextProblem(text)) {
        error = name + ":1: the file " + *wide;
        return std::nullopt;
    }
    std::uint64_t lastFrame = 0;
    int lineNumber = 0;
    std::size_t pos = 0;
    // With <=, an empty text and the empty piece after a final line break each get one pass; the
    // loop then leaves through the breaks that test end against text.size().
    while (pos <= text.size()) {
        // Lines end with LF, CRLF or a lone CR (as old editors save).
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        // CRLF is skipped as one break, or each line of such a file would count twice in messages.
        // At the end of the text substr gives an empty view.
        pos = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
        ++lineNumber;
        if (lineNumber == 1 && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);  // UTF-8 mark
        // The cut comes before the split into words, so a comment may also follow an event on its
        // line.
        if (const auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);

        LineParser p;
        p.w = words(line);
        if (p.w.empty()) {
            if (end == text.size()) break;
            continue;
        }
        auto bad = [&](const std::string& reason) {
            error = name;
            error += ":";
            error += std::to_string(lineNumber);
            error += ": ";
            error += reason;
            return std::nullopt;
        };
        ReplayEvent e;
        e.line = lineNumber;
        {
            const std::string_view f = p.w[p.at++];
            const char* fe = f.data() + f.size();
            auto [ptr, ec] = std::from_chars(f.data(), fe, e.frame);
            if (ec == std::errc::result_out_of_range) return bad("frame number out of range");
            if (ec != std::errc() || ptr != fe)
                return bad("expected a frame number, found '" + std::string(f) + "'");
            // 2^40 itself still passes. The limit leaves a tap room for its release at FRAME + 1
            // without wrapping.
            if (e.frame > (std::uint64_t(1) << 40)) return bad("frame number out of range");
        }
        // Equal frames pass: 10, 10, 12 is accepted, while 10 followed by 9 is rejected with both
        // numbers in the message.
        if (e.frame < lastFrame) {
            return bad("frame " + std::to_string(e.frame) + " comes after frame " +
                       std::to_string(lastFrame));
        }
        lastFrame = e.frame;
        if (p.at >= p.w.size()) return bad("missing event after the frame number");
        const std::string_view verb = p.w[p.at++];
        if (verb == "down" || verb == "move" || verb == "up" || verb == "tap") {
            e.type = verb == "down"   ? ReplayEvent::Type::Down
                     : verb == "move" ? ReplayEvent::Type::Move
                     : verb == "up"   ? ReplayEvent::Type::Up
                                      : ReplayEvent::Type::Tap;
            if (!p.point(e, e.type == ReplayEvent::Type::Tap)) return bad(p.reason);
        } else if (verb == "key") {
            e.type = ReplayEvent::Type::Key;
            if (p.at >= p.w.size()) return bad("missing key name");
            const std::string_view key = p.w[p.at++];
            if (key != "back" && key != "f") return bad("unknown key '" + std::string(key) + "' (back or f)");
            e.button = std::string(key);
        } else if (verb == "zoom") {
            e.type = ReplayEvent::Type::Zoom;
            if (!p.number("FACTOR", e.x)) return bad(p.reason);
            if (!(e.x >= 0.1f && e.x <= 10)) return bad("zoom factor out of range (0.1 to 10)");
            // Any word after the factor starts a point, so X and Y are then both required: zoom
            // 1.2 100 fails with a missing Y.
            if (p.at < p.w.size()) {
                e.zoomAbout = true;
                if (!p.number("X", e.aboutX) || !p.number("Y", e.aboutY)) return bad(p.reason);
            }
        } else if (verb == "end") {
            // An end line does not stop the reading; lines after it must still be valid.
            e.type = ReplayEvent::Type::End;
        } else {
            return bad("unknown event '" + std::string(verb) + "'");
        }
        // Catches leftovers after each kind of event, such as a third coordinate or a word after
        // end.
        if (p.at < p.w.size()) return bad("unexpected '" + std::string(p.w[p.at]) + "' after the event");
        script.events.push_back(std::move(e));
        if (end == text.size()) break;
    }
    return script;
}
