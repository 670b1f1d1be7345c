#include "engine/settings/Settings.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <utility>

#include "engine/core/Log.h"
#include "engine/files/FileUtils.h"
#include "engine/system/BrowserStorage.h"

namespace ct {
namespace {

namespace fs = std::filesystem;

// Length of the UTF-8 sequence starting at text[i], or 0 when it is not valid UTF-8.
std::size_t utf8Length(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length;
    std::uint32_t codePoint;
    if (lead < 0x80) return 1;
    // Two-byte leads start at 0xc2 because 0xc0 and 0xc1 could only encode values below 0x80,
    // which must take one byte.
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        codePoint = lead & 0x1f;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        codePoint = lead & 0x0f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        codePoint = lead & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid, and the loop below must not read past
    // it.
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xc0) != 0x80) return 0;
        // Each continuation byte adds six bits: c3 a9 starts as 3 and becomes 3 * 64 + 0x29 =
        // 0xe9.
        codePoint = (codePoint << 6) | (next & 0x3f);
    }
    // Overlong forms spell a small value with too many bytes, as e0 80 80 does for 0. Surrogates
    // and values above 0x10ffff are not characters in UTF-8 either.
    const bool overlong = (length == 3 && codePoint < 0x800) || (length == 4 && codePoint < 0x10000);
    const bool surrogate = codePoint >= 0xd800 && codePoint <= 0xdfff;
    if (overlong || surrogate || codePoint > 0x10ffff) return 0;
    return length;
}

bool isControl(unsigned char c) {
    return c < 0x20 || c == 0x7f;
}

// Why a key cannot be stored in the file, or nothing when it can.
std::optional<std::string> keyProblem(std::string_view key) {
    // Both open and set apply this check, so set can't store a key that would make the next open
    // reject the file. Newlines count as control characters, and '=' would move the split between
    // key and value.
    if (key.empty()) return "empty key";
    for (std::size_t i = 0; i < key.size();) {
        const auto c = static_cast<unsigned char>(key[i]);
        if (c == '=') return "'=' in key";
        if (isControl(c)) return "control character in key";
        const std::size_t length = utf8Length(key, i);
        if (length == 0) return "invalid UTF-8 in key";
        i += length;
    }
    return std::nullopt;
}

std::optional<int> parseInt(std::string_view text) {
    int number = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, number);
    // The whole text must be a number in int range: "12x" stops early, and "+5", " 5" and
    // 3000000000 fail in from_chars.
    if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return number;
}

bool writeAll(int fd, std::string_view bytes) {
    // write may accept only part of the bytes, so the loop goes on with the rest, and a call
    // interrupted by a signal is tried again.
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

Settings& Settings::instance() {
    static Settings settings;
    return settings;
}

std::string Settings::preferenceDir() {
    std::string dir;
    if (const char* env = std::getenv("CRUMBTRAIL_PREF_DIR"); env && *env) {
        dir = env;
        if (dir.back() != '/') dir += '/';
        std::error_code ec;
        fs::create_directories(dir, ec);
        if (ec) {
            // Asked for more than once a run (settings, log): said once.
            static bool said = false;
            if (!std::exchange(said, true)) {
                logf("Settings: cannot create the data directory %s: %s", dir.c_str(), ec.message().c_str());
            }
            return {};
        }
        return dir;
    }
    char* pref = SDL_GetPrefPath("crumbtrail", "crumbtrail");
    if (!pref) {
        logf("Settings: no user data directory: %s", SDL_GetError());
        return {};
    }
    dir = pref;
    SDL_free(pref);
    return dir;
}

bool Settings::openDefault() {
    const std::string dir = preferenceDir();
    if (dir.empty()) {
        logLine("Settings: progress is kept in memory only for this run");
        // Clearing empties the path, which is what keeps set from saving.
        clear();
        return false;
    }
    return open(dir + "settings.txt");
}

bool Settings::open(const std::string& path) {
    values_.clear();
    path_ = path;
    saveFailing_ = false;
    canSave_ = true;

    removeStaleTemporary();
    const FileRead read = FileUtils::readFile(path, FileKind::Settings);
    if (!read) {
        if (read.missing) return true;
        // A directory, FIFO or device holds no progress: it is moved aside so that saving
        // works. A regular file that cannot be read now (no permission, a disk error, too
        // large) may still hold the player's progress: it stays as it is and this run
        // plays on in memory.
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
            setAside(read.error);
            return false;
        }
        logf("Settings: %s %s; left as it is, and this run's progress is kept in memory only", path.c_str(),
             read.error.c_str());
        canSave_ = false;
        return false;
    }
    std::string_view rest(reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size());
    if (auto problem = wideTextProblem(rest)) {
        setAside(*problem);
        return false;
    }
    // A byte-order mark, as some editors write, is not part of the first key.
    if (rest.substr(0, 3) == "\xef\xbb\xbf") rest.remove_prefix(3);

    // One "key=value" line each. A line that cannot be read is dropped alone (logged), so
    // one bad value never costs the rest; only a file of which no line can be read is
    // moved aside.
    Map parsed;
    int lineNumber = 0;
    int dropped = 0;
    std::string firstProblem;
    auto drop = [&](const std::string& why) {
        logf("Settings: %s line %d dropped: %s", path_.c_str(), lineNumber, why.c_str());
        if (firstProblem.empty()) firstProblem = "line " + std::to_string(lineNumber) + ": " + why;
        ++dropped;
    };
    while (!rest.empty()) {
        ++lineNumber;
        const std::size_t newline = rest.find('\n');
        std::string_view line = rest.substr(0, newline);
        rest.remove_prefix(newline == std::string_view::npos ? rest.size() : newline + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        // The writer ends every line with a newline, so a last line without one was cut short.
        if (newline == std::string_view::npos) {
            drop("unterminated (the file was cut short)");
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            drop("no '='");
            continue;
        }
        const std::string_view key = line.substr(0, equals);
        const std::string_view value = line.substr(equals + 1);
        if (auto problem = keyProblem(key)) {
            drop(*problem);
            continue;
        }
        Value parsedValue;
        if (value == "true" || value == "false") {
            parsedValue = {true, value == "true"};
        } else if (auto number = parseInt(value)) {
            parsedValue = {false, *number};
        } else {
            std::string reason = "bad value \"";
            for (const char c : value.substr(0, 32)) {
                const auto byte = static_cast<unsigned char>(c);
                reason += (isControl(byte) || byte >= 0x80) ? '?' : c;
            }
            drop(reason += "\" (true, false or a whole number of 32 bits)");
            continue;
        }
        if (!parsed.emplace(std::string(key), parsedValue).second) {
            drop("duplicate key \"" + std::string(key) + "\" (the first one counts)");
            continue;
        }
    }
    if (dropped > 0 && parsed.empty()) {
        setAside("has no line that can be read (" + firstProblem + ")");
        return false;
    }
    if (dropped > 0) {
        // The next save writes the file without the dropped lines: the file as it was is kept.
        keepCopy(read.bytes);
    }
    values_ = std::move(parsed);
    return true;
}

// A temporary file left beside the store means a save was cut short before its rename: the
// store itself still holds the last complete save, so the half-written copy goes.
void Settings::removeStaleTemporary() {
    const std::string temp = path_ + ".tmp";
    struct stat info {};
    // lstat looks at the name itself, so a dangling symbolic link is found and removed too.
    if (::lstat(temp.c_str(), &info) != 0) return;
    if (::unlink(temp.c_str()) == 0) {
        logf("Settings: removed %s left by an interrupted save", temp.c_str());
    } else {
        logf("Settings: cannot remove %s left by an interrupted save: %s", temp.c_str(),
             std::strerror(errno));
    }
}

// A free name beside the store for a file set aside: "<path>.corrupt", then
// "<path>.corrupt.2" and on; `take` claims a name and fails with EEXIST when it is taken, so
// no file set aside before is ever replaced.
static bool claimAsideName(const std::string& path, const std::function<bool(const std::string&)>& take,
                           std::string& claimed) {
    for (int n = 1; n < 100; ++n) {
        claimed = path + ".corrupt" + (n == 1 ? std::string() : "." + std::to_string(n));
        if (take(claimed)) return true;
        if (errno != EEXIST) return false;
    }
    errno = EEXIST;
    return false;
}

void Settings::setAside(const std::string& reason) {
    std::string target;
    const bool moved = claimAsideName(
        path_,
        [&](const std::string& name) {
#ifdef __EMSCRIPTEN__
            // A web page's files have neither the no-replace rename nor links; the page is one
            // thread, so nothing can take the name between the look and the move.
            struct stat taken {};
            if (::lstat(name.c_str(), &taken) == 0) {
                errno = EEXIST;
                return false;
            }
            return ::rename(path_.c_str(), name.c_str()) == 0;
#else
            if (::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0)
                return true;
            if (errno != EINVAL && errno != ENOSYS) return false;
            // A file system without the no-replace rename: a new link fails when the name is taken.
            if (::link(path_.c_str(), name.c_str()) != 0) return false;
            ::unlink(path_.c_str());
            return true;
#endif
        },
        target);
    if (moved) {
        logf("Settings: %s %s; moved it to %s and using defaults", path_.c_str(), reason.c_str(),
             target.c_str());
        return;
    }
    // Writing now would replace the damaged file and whatever is left in it, so this run
    // keeps its changes in memory only.
    logf("Settings: %s %s; could not move it aside (%s), using defaults and not saving", path_.c_str(),
         reason.c_str(), std::strerror(errno));
    canSave_ = false;
}

void Settings::keepCopy(const std::vector<std::uint8_t>& bytes) {
    std::string target;
    const bool kept = claimAsideName(
        path_,
        [&](const std::string& name) {
            const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd < 0) return false;
            const bool written =
                writeAll(fd, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
            if (::close(fd) != 0 || !written) {
                const int error = errno;
                ::unlink(name.c_str());
                errno = error == EEXIST ? EIO : error;
                return false;
            }
            return true;
        },
        target);
    if (kept) {
        logf("Settings: the file as it was is kept as %s", target.c_str());
        return;
    }
    // Saving would lose the dropped lines for good, so this run keeps its changes in memory.
    logf("Settings: cannot keep a copy of %s (%s); this run's progress is kept in memory only", path_.c_str(),
         std::strerror(errno));
    canSave_ = false;
}

bool Settings::getBool(std::string_view key, bool fallback) const {
    const auto it = values_.find(key);
    // The stored type is not checked: any number but 0 reads as true, and getInt reads a stored
    // true as 1.
    return it == values_.end() ? fallback : it->second.number != 0;
}

int Settings::getInt(std::string_view key, int fallback) const {
    const auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second.number;
}

bool Settings::has(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void Settings::setBool(std::string_view key, bool value) {
    set(key, {true, value ? 1 : 0});
}

void Settings::setInt(std::string_view key, int value) {
    set(key, {false, value});
}

void Settings::set(std::string_view key, Value value) {
    if (auto problem = keyProblem(key)) {
        logf("Settings: refused to store a key (%s)", problem->c_str());
        return;
    }
    const auto it = values_.find(key);
    if (it != values_.end()) {
        // The file already holds this value unless an earlier save failed.
        if (it->second == value && !saveFailing_) return;
        it->second = value;
    } else {
        values_.emplace(std::string(key), value);
    }
    // Every accepted change is written at once, so nothing has to be flushed at exit. A failed
    // save leaves the new value in memory.
    if (!path_.empty() && canSave_) save();
}

// Writes the whole store to a temporary file beside the real one, flushes it to the
// disk and renames it over the real file, then flushes the directory so the rename
// itself survives a power cut.
bool Settings::save() {
    std::string text;
    for (const auto& [key, value] : values_) {
        text += key;
        text += '=';
        text += value.isBool ? (value.number ? "true" : "false") : std::to_string(value.number);
        text += '\n';
    }

    const std::string temp = path_ + ".tmp";
    const char* failedStep = nullptr;
    int error = 0;
    auto fail = [&](const char* step) {
        if (!failedStep) {
            failedStep = step;
            error = errno;
        }
    };
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        fail("create");
    } else {
        if (!writeAll(fd, text)) {
            fail("write");
        } else if (::fsync(fd) != 0) {
            fail("flush");
        }
        if (::close(fd) != 0) fail("close");
        if (!failedStep && ::rename(temp.c_str(), path_.c_str()) != 0) fail("rename");
        if (failedStep) ::unlink(temp.c_str());
    }
    if (failedStep) {
        if (!saveFailing_) {
            logf("Settings: cannot save %s (%s failed: %s); changes are kept in memory", path_.c_str(),
                 failedStep, std::strerror(error));
        }
        saveFailing_ = true;
        return false;
    }
    if (saveFailing_) logf("Settings: saving %s works again", path_.c_str());
    saveFailing_ = false;

    const std::string dir = fs::path(path_).parent_path().string();
    const int dirFd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    keepInBrowserStorage();
    return true;
}

// Back to an empty store with no file: setters work but write nothing until open gives a path.
void Settings::clear() {
    values_.clear();
    path_.clear();
    saveFailing_ = false;
    canSave_ = true;
}

}  // namespace ct
