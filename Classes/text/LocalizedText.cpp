/*
 * Turns the bytes of a text file, with lines such as "0100" = "Well done";, into entries that own
 * their strings, in file order and with repeated keys kept. parseLocalizedText cuts out each line,
 * peels off blanks, quotes and semicolons, and then puts key and text through repairUtf8. It does
 * not judge the file as a whole: localizedTextProblem does that, and loadTable in
 * LocalizedString.cpp calls it first.
 */
#include "Classes/text/LocalizedText.h"

#include "engine/files/FileUtils.h"

namespace {

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

void stripLeading(std::string_view& s, char c) {
    while (!s.empty() && s.front() == c) s.remove_prefix(1);
}

void stripTrailing(std::string_view& s, char c) {
    while (!s.empty() && s.back() == c) s.remove_suffix(1);
}

// Backslash followed by n is how a text file writes a line break.
std::string withLineBreaks(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        // There is no escape for the backslash itself: two of them before an n give one backslash
        // and a line break. A backslash at the very end stays as it is.
        if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Length of the well-formed UTF-8 sequence starting at s[i], or 0 when there is none
// (stray continuation byte, overlong form, surrogate, beyond U+10FFFF, cut short).
std::size_t sequenceLength(const std::string& s, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i);
    if (b0 < 0x80) return 1;
    std::size_t len = 0;
    // E0 and F0 raise lo to shut out overlong forms, ED lowers hi to shut out surrogates, and F4
    // lowers it to stop at U+10FFFF.
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    if (i + len > s.size()) return 0;
    if (byte(i + 1) < lo || byte(i + 1) > hi) return 0;
    for (std::size_t k = 2; k < len; ++k) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    }
    return len;
}

}  // namespace

bool repairUtf8(std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t len = sequenceLength(text, i);
        if (len == 0) break;
        i += len;
    }
    if (i == text.size()) return false;

    std::string out(text, 0, i);
    while (i < text.size()) {
        const std::size_t len = sequenceLength(text, i);
        if (len == 0) {
            // One mark per bad byte: E2 82 41 has no valid sequence at E2, and 82 cannot start
            // one, so it becomes two marks and an A.
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(text, i, len);
            i += len;
        }
    }
    text = std::move(out);
    return true;
}

std::optional<std::string> localizedTextProblem(std::string_view bytes) {
    return ct::wideTextProblem(bytes);
}

std::vector<LocalizedEntry> parseLocalizedText(std::string_view bytes) {
    std::vector<LocalizedEntry> entries;
    if (bytes.substr(0, 3) == "\xef\xbb\xbf")
        bytes.remove_prefix(3);  // a byte-order mark is no part of a key
    // Comes before remove_suffix, which must not be called on an empty view; a file holding just a
    // byte-order mark ends here.
    if (bytes.empty()) return entries;
    bytes.remove_suffix(1);

    int lineNumber = 0;
    std::size_t pos = 0;
    while (true) {
        std::size_t end = bytes.find('\n', pos);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // Windows line ends
        ++lineNumber;

        const std::size_t equals = line.find('=');
        // A comment mark anywhere drops the whole line, even inside the text, and nothing is
        // carried over: each line of a longer comment needs its own mark, or an equals sign makes
        // it an entry.
        const bool comment =
            line.find("/*") != std::string_view::npos || line.find("//") != std::string_view::npos;
        if (!comment && equals != std::string_view::npos) {
            std::string_view key = trimBlanks(line.substr(0, equals));
            std::string_view text = trimBlanks(line.substr(equals + 1));
            stripLeading(key, '"');
            stripTrailing(key, '"');
            // Order matters: a blank between the closing quote and the semicolon keeps the quote.
            stripLeading(text, '"');
            stripTrailing(text, ';');
            stripTrailing(text, '"');

            LocalizedEntry entry{std::string(key), withLineBreaks(text), lineNumber, false};
            // Two separate calls, because joined by || the second would be skipped whenever the
            // key was repaired.
            const bool keyRepaired = repairUtf8(entry.key);
            const bool textRepaired = repairUtf8(entry.text);
            entry.repaired = keyRepaired || textRepaired;
            entries.push_back(std::move(entry));
        }

        if (end == bytes.size()) break;
        pos = end + 1;
    }
    return entries;
}
