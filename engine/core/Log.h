#pragma once
// The debug log: every line goes to stderr and to the log file in the user's data
// directory. Tests install a sink to read what was logged.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ct {

// Writes one line (without its newline) to the log.
void logLine(std::string_view line);
// printf-style convenience over logLine.
void logf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Trace lines (many: one per step of every packed-picture read) are written, like any other
// line, only while tracing is on: from the start when CRUMBTRAIL_TRACE is set, or from
// setTracing(true). Otherwise they are not even formatted.
bool tracing();
void setTracing(bool enabled);
void traceLine(std::string_view line);
void tracef(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Opens (appends to) a log file besides stderr; an empty path closes it.
void setLogFile(const std::string& path);
// Silences stderr (the file and sinks still receive lines); used by noisy tests.
void setLogToStderr(bool enabled);

using LogSink = std::function<void(std::string_view)>;

// Collects every logged line while it lives; nests (the innermost sees lines too, as do outer ones).
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(std::string_view fragment) const;
    void clear() { lines_.clear(); }

  private:
    std::vector<std::string> lines_;
};

}  // namespace ct
