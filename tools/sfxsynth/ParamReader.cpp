/*
 * Turns parameter text into numbered lines of words, then hands those words out one at a time with
 * type and range checks. ParamFile::load reads the bytes and gives them to parse, which drops
 * comments and blank lines but keeps the line numbers of the source. A LineCursor walks one such
 * line by index, and its failures go through fail, which throws with the file name and that
 * number.
 */
#include "ParamReader.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/files/FileUtils.h"

namespace sfxsynth {

namespace {

bool parsePlain(const std::string& text, double& value) {
    if (text.empty()) return false;
    // strtod reports a range error only through errno, so it is cleared first. The end check
    // refuses trailing text such as "3x", and isfinite refuses "inf" and "nan", which strtod
    // accepts.
    errno = 0;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return errno == 0 && end == text.c_str() + text.size() && std::isfinite(value);
}

}  // namespace

bool parseNumber(const std::string& text, double& value) {
    const size_t slash = text.find('/');
    if (slash == std::string::npos) return parsePlain(text, value);
    double num = 0, den = 0;
    // Each side must be a complete number: "3/4" gives 0.75, while "3/", "/4" and "1/2/3" fail.
    if (!parsePlain(text.substr(0, slash), num) || !parsePlain(text.substr(slash + 1), den) || den == 0)
        return false;
    value = num / den;
    return true;
}

// Returns a reference, so the end of the line needs a static empty string that outlives the call.
// A quoted empty word looks the same; done() tells the two apart.
const std::string& LineCursor::peek() const {
    static const std::string empty;
    return done() ? empty : line_.words[index_];
}

bool LineCursor::accept(const std::string& word) {
    if (done() || line_.words[index_] != word) return false;
    ++index_;
    return true;
}

std::string LineCursor::takeWord(const char* what) {
    if (done()) fail(std::string("missing ") + what);
    return line_.words[index_++];
}

double LineCursor::takeNumber(const char* what) {
    if (done()) fail(std::string("missing ") + what);
    double value = 0;
    if (!parseNumber(line_.words[index_], value))
        fail(std::string("bad ") + what + " '" + line_.words[index_] + "' (expected a number)");
    ++index_;
    return value;
}

double LineCursor::takeNumber(const char* what, double min, double max) {
    // Keep the word as written before takeNumber moves past it, so the message shows 1/2 and not
    // 0.5.
    const std::string word = peek();
    const double value = takeNumber(what);
    if (value < min || value > max) {
        std::ostringstream message;
        message << what << " " << word << " is out of range [" << min << ", " << max << "]";
        fail(message.str());
    }
    return value;
}

int LineCursor::takeInt(const char* what, int min, int max) {
    const std::string word = peek();
    const double value = takeNumber(what, min, max);
    // 4/2 passes as 2 and 5/2 is refused. The range check has already run, so the cast fits an
    // int.
    if (value != std::floor(value)) fail(std::string(what) + " " + word + " must be a whole number");
    return static_cast<int>(value);
}

void LineCursor::expectEnd() {
    if (!done()) fail("unexpected '" + line_.words[index_] + "'");
}

void LineCursor::fail(const std::string& message) const {
    throw ParamError(file_, line_.number, message);
}

ParamFile ParamFile::load(const std::string& path) {
    // Read as every data file is: regular files only, size-limited.
    const ct::FileRead read = ct::FileUtils::readFile(path, ct::FileKind::Text);
    if (!read) throw ParamError(path, 0, read.missing ? std::string("cannot read the file") : read.error);
    return parse(path, std::string(read.bytes.begin(), read.bytes.end()));
}

ParamFile ParamFile::parse(const std::string& name, const std::string& text) {
    ParamFile result;
    result.name_ = name;
    std::istringstream stream(text);
    std::string raw;
    int number = 0;
    while (std::getline(stream, raw)) {
        ++number;
        ParamLine line;
        line.number = number;
        size_t i = 0;
        while (i < raw.size()) {
            const char c = raw[i];
            if (c == '#') break;
            // A carriage return counts as a blank, so CRLF files give the same words.
            if (c == ' ' || c == '\t' || c == '\r') {
                ++i;
                continue;
            }
            // A quote counts only at the start of a word, and the closing quote ends the word at
            // once: "a"b gives a and b.
            if (c == '"') {
                const size_t close = raw.find('"', i + 1);
                if (close == std::string::npos) throw ParamError(name, number, "unclosed quote");
                line.words.push_back(raw.substr(i + 1, close - i - 1));
                i = close + 1;
                continue;
            }
            const size_t start = i;
            while (i < raw.size() && raw[i] != ' ' && raw[i] != '\t' && raw[i] != '\r') ++i;
            line.words.push_back(raw.substr(start, i - start));
        }
        // Stored lines have at least one word, so the first takeWord on a line succeeds.
        if (!line.words.empty()) result.lines_.push_back(std::move(line));
    }
    return result;
}

}  // namespace sfxsynth
