#pragma once
// Reads the synthesiser's parameter files: one directive per line, words separated by blanks,
// "quoted words" kept whole, a word starting with '#' begins a comment (so F#4 is a note). Every error names
// the file and the line.
#include <stdexcept>
#include <string>
#include <vector>

namespace sfxsynth {

class ParamError : public std::runtime_error {
  public:
    ParamError(const std::string& file, int line, const std::string& message)
        : std::runtime_error(file + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " +
                             message) {}
};

struct ParamLine {
    int number = 0;
    std::vector<std::string> words;
};

// Walks the words of one line; the take* calls throw ParamError on a missing or bad word.
class LineCursor {
  public:
    LineCursor(const std::string& file, const ParamLine& line) : file_(file), line_(line) {}

    bool done() const { return index_ >= line_.words.size(); }
    const std::string& peek() const;
    // Consumes the next word when it equals word.
    bool accept(const std::string& word);
    std::string takeWord(const char* what);
    // A number, also written as a fraction such as 1/2.
    double takeNumber(const char* what);
    double takeNumber(const char* what, double min, double max);
    int takeInt(const char* what, int min, int max);
    void expectEnd();
    [[noreturn]] void fail(const std::string& message) const;

    int lineNumber() const { return line_.number; }
    const std::string& file() const { return file_; }

  private:
    const std::string& file_;
    const ParamLine& line_;
    size_t index_ = 0;
};

class ParamFile {
  public:
    // Throws ParamError (line 0) when the file cannot be read.
    static ParamFile load(const std::string& path);
    static ParamFile parse(const std::string& name, const std::string& text);

    const std::string& name() const { return name_; }
    const std::vector<ParamLine>& lines() const { return lines_; }

  private:
    std::string name_;
    std::vector<ParamLine> lines_;
};

// Parses a number like "0.25", "-3" or "3/4"; false when the text is not one.
bool parseNumber(const std::string& text, double& value);

}  // namespace sfxsynth
