#include "engine/core/Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace ct {
namespace {

struct LogState {
    std::FILE* file = nullptr;
    bool toStderr = true;
    bool tracing = std::getenv("CRUMBTRAIL_TRACE") != nullptr;
    std::vector<std::vector<std::string>*> captures;
};

LogState& state() {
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
static void writeFormatted(bool toStderr, const char* format, va_list args) {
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

void setLogFile(const std::string& path) {
    LogState& s = state();
    if (s.file) std::fclose(s.file);
    s.file = path.empty() ? nullptr : std::fopen(path.c_str(), "a");
}

void setLogToStderr(bool enabled) {
    state().toStderr = enabled;
}

LogCapture::LogCapture() {
    state().captures.push_back(&lines_);
}

LogCapture::~LogCapture() {
    auto& captures = state().captures;
    std::erase(captures, &lines_);
}

bool LogCapture::contains(std::string_view fragment) const {
    for (const auto& line : lines_) {
        if (line.find(fragment) != std::string::npos) return true;
    }
    return false;
}

}  // namespace ct
