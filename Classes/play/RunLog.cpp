/*
 * Collects the levels and events of a run in memory and prints them as one JSON object. event()
 * hands out an Event to which add() appends fields as text, and its destructor stores the finished
 * object in events_. While logging is off an Event carries a null log and add() does nothing.
 * Levels go by index: beginLevel() makes the record and level() gives access to fill it in.
 */
#include "Classes/play/RunLog.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/core/Frame.h"
#include "engine/files/FileUtils.h"

RunLog& RunLog::instance() {
    static RunLog log;
    return log;
}

// Indices handed out by beginLevel() no longer refer to their records after this; enabled_ stays
// as it was.
void RunLog::clear() {
    scene_.clear();
    levels_.clear();
    events_.clear();
}

std::string RunLog::quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", unsigned(u));
            out += esc;
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

void RunLog::Event::key(std::string_view k) {
    // The comma can come first because event() has already put frame and type into the text.
    text_ += ", ";
    text_ += quoted(k);
    text_ += ": ";
}

RunLog::Event& RunLog::Event::add(std::string_view k, int value) {
    if (!log_) return *this;
    key(k);
    text_ += std::to_string(value);
    return *this;
}

RunLog::Event& RunLog::Event::add(std::string_view k, float value) {
    if (!log_) return *this;
    key(k);
    char number[32];
    std::snprintf(number, sizeof number, "%.9g", double(value));
    text_ += number;
    return *this;
}

RunLog::Event& RunLog::Event::add(std::string_view k, bool value) {
    if (!log_) return *this;
    key(k);
    text_ += value ? "true" : "false";
    return *this;
}

RunLog::Event& RunLog::Event::add(std::string_view k, std::string_view value) {
    if (!log_) return *this;
    key(k);
    text_ += quoted(value);
    return *this;
}

RunLog::Event::~Event() {
    // Events are stored in the order they are destroyed, not created, so one held in a variable
    // lands after those finished meanwhile. A moved-from Event has a null log and stores nothing.
    if (log_) log_->events_.push_back("{" + text_ + "}");
}

RunLog::Event RunLog::event(std::string_view type) {
    Event e(enabled_ ? this : nullptr);
    if (enabled_) {
        e.text_ = "\"frame\": " + std::to_string(ct::currentFrame()) + ", \"type\": " + quoted(type);
    }
    return e;
}

void RunLog::sceneEntered(std::string_view className, std::string_view levelName) {
    if (!enabled_) return;
    scene_ = std::string(className);
    Event e = event("scene");
    e.add("name", className);
    if (!levelName.empty()) e.add("level", levelName);
}

int RunLog::beginLevel(std::string_view name) {
    // -1 is never a valid index: level() answers it with null, which callers must test for.
    if (!enabled_) return -1;
    Level record;
    record.level = std::string(name);
    levels_.push_back(record);
    return int(levels_.size()) - 1;
}

RunLog::Level* RunLog::level(int index) {
    if (index < 0 || std::size_t(index) >= levels_.size()) return nullptr;
    // The pointer goes into levels_, and the next beginLevel() may move the records, so keep the
    // index rather than the pointer.
    return &levels_[std::size_t(index)];
}

std::string RunLog::toJson(std::uint64_t frames) const {
    std::string out =
        "{\"frames\": " + std::to_string(frames) + ", \"scene\": " + quoted(scene_) + ",\n \"levels\": [";
    for (std::size_t i = 0; i < levels_.size(); ++i) {
        const Level& l = levels_[i];
        out += i ? ",\n  " : "\n  ";
        out += "{\"level\": " + quoted(l.level) + ", \"won\": " + (l.won ? "true" : "false") +
               ", \"stars\": " + std::to_string(l.stars) + ", \"score\": " + std::to_string(l.score) +
               ", \"secondsElapsed\": " + std::to_string(l.secondsElapsed) + ", \"bigCheese\": [" +
               std::to_string(l.bigCheese[0]) + ", " + std::to_string(l.bigCheese[1]) +
               "], \"smallCheese\": [" + std::to_string(l.smallCheese[0]) + ", " +
               std::to_string(l.smallCheese[1]) + "], \"deaths\": " + std::to_string(l.deaths) + "}";
    }
    out += "],\n \"events\": [";
    for (std::size_t i = 0; i < events_.size(); ++i) {
        out += i ? ",\n  " : "\n  ";
        // Each entry is a whole JSON object already, so it is joined without quoting.
        out += events_[i];
    }
    out += "]}\n";
    return out;
}

bool RunLog::write(const std::string& path, std::uint64_t frames, std::string& error) const {
    const std::string json = toJson(frames);
    if (path == "-") {
        // The flush is tested too, since buffered output can still fail to go out after fwrite has
        // succeeded.
        if (std::fwrite(json.data(), 1, json.size(), stdout) != json.size() || std::fflush(stdout) != 0) {
            error = std::string("crumbtrail: cannot write the result to standard output: ") +
                    std::strerror(errno);
            return false;
        }
        return true;
    }
    std::string why;
    if (!ct::writeWholeFile(path, json, why)) {
        error = "crumbtrail: the result file '" + path + "' " + why;
        return false;
    }
    return true;
}
