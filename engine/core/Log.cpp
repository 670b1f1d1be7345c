/*
 * Sends each log line to up to three places: stderr, an open log file and the live captures.
 * Plain, formatted and trace calls all end in writeLine, which takes the file and captures from
 * one shared LogState. The setters change that state for the lines that follow, and trace calls
 * write nothing while tracing is off.
 */
#include "engine/core/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ct {
namespace {

struct LogState {
    std::FILE* file = nullptr;
    bool toStderr = true;
    // Read once, when the state is first used; the variable's presence counts, so even an empty
    // value turns tracing on.
    bool tracing = std::getenv("CRUMBTRAIL_TRACE") != nullptr;
    std::vector<std::vector<std::string>*> captures;
};

LogState& state() {
    // Built on the first call, so a line logged from another file's static initialiser finds it
    // ready.
    static LogState s;
    return s;
}

}  // namespace

static void writeLine(std::string_view line, bool toStderr) {
    LogState& s = state();
    if (toStderr) {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    }
    if (s.file) {
        std::fprintf(s.file, "%.*s\n", static_cast<int>(line.size()), line.data());
        // Flushed per line so that what was logged before a crash has left the process.
        std::fflush(s.file);
    }
    for (auto* capture : s.captures) capture->emplace_back(line);
}

void logLine(std::string_view line) {
    writeLine(line, state().toStderr);
}

bool tracing() {
    return state().tracing;
}

void setTracing(bool enabled) {
    state().tracing = enabled;
}

void traceLine(std::string_view line) {
    if (state().tracing) writeLine(line, state().toStderr);
}

// Formats one line on the stack for the printf-style front ends.
__attribute__((format(printf, 2, 0))) static void writeFormatted(bool toStderr, const char* format,
                                                                 va_list args) {
    // Longer lines are cut to 2047 characters.
    char buffer[2048];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    writeLine(buffer, toStderr);
}

void tracef(const char* format, ...) {
    if (!state().tracing) return;
    va_list args;
    va_start(args, format);
    writeFormatted(state().toStderr, format, args);
    va_end(args);
}

void logf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    writeFormatted(state().toStderr, format, args);
    va_end(args);
}

// Appends to a regular file only: a FIFO or device in its place would block the game at
// start or swallow the log, so the log then goes to stderr alone.
static std::FILE* openLogFile(const std::string& path) {
    if (path.empty()) return nullptr;
    // Prints directly, not through logLine: setLogFile has closed the old file by now, but s.file
    // still points to it.
    auto refuse = [&](const char* why) -> std::FILE* {
        std::fprintf(stderr, "log file %s %s; logging to stderr only\n", path.c_str(), why);
        return nullptr;
    };
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return refuse("is not a regular file");
    // O_NONBLOCK makes opening a FIFO that has no reader fail instead of wait. The fstat below
    // checks what was really opened, in case the path changed after the stat.
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
    if (fd < 0) return refuse(std::strerror(errno));
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return refuse("is not a regular file");
    }
    std::FILE* file = ::fdopen(fd, "a");
    if (!file) ::close(fd);
    return file;
}

void setLogFile(const std::string& path) {
    LogState& s = state();
    if (s.file) std::fclose(s.file);
    s.file = openLogFile(path);
}

void setLogToStderr(bool enabled) {
    state().toStderr = enabled;
}

LogCapture::LogCapture() {
    state().captures.push_back(&lines_);
}

LogCapture::~LogCapture() {
    auto& captures = state().captures;
    // Removes by address, so captures may end in any order.
    std::erase(captures, &lines_);
}

bool LogCapture::contains(std::string_view fragment) const {
    for (const auto& line : lines_) {
        if (line.find(fragment) != std::string::npos) return true;
    }
    return false;
}

}  // namespace ct
