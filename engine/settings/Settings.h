#pragma once
// The player's persistent settings: booleans and integers by text key, kept in a small
// text file ("key=value" per line) in the user's data directory. Every change is written
// at once and atomically, so a crash or kill leaves either the old or the new file. A bad
// line costs that line only; a file that cannot be read now is left alone (the run plays on
// in memory); only a file of which nothing can be read is moved aside.
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ct {

class Settings {
  public:
    static Settings& instance();

    // Loads the store from this file and writes every later change to it. A missing file
    // is an empty store; a UTF-8 byte-order mark and CRLF line ends are accepted, and a
    // temporary file left by an interrupted save is removed. A malformed or out-of-range
    // line is dropped alone with a log line (the file as it was is copied beside it first).
    // A regular file that cannot be read (no permission, too large) is left untouched and
    // nothing is saved this run. A directory, FIFO or device, UTF-16/32 text, or a file of
    // which no line can be read is renamed to "<path>.corrupt" (or "<path>.corrupt.N"; a
    // name in use is never replaced), the reason is logged and the store starts empty.
    // Returns false when the file was not read.
    bool open(const std::string& path);
    // open() on "settings.txt" in the user's data directory (see preferenceDir()).
    bool openDefault();
    // The user's data directory with a trailing '/', created when missing: the
    // CRUMBTRAIL_PREF_DIR environment variable when set (tests, CI), otherwise the
    // platform's per-user application directory. Empty when neither can be had.
    static std::string preferenceDir();

    // The file backing the store; empty while the store lives in memory only.
    const std::string& path() const { return path_; }

    // Reads return the fallback when the key is absent. A boolean read of an integer
    // value gives value != 0, an integer read of a boolean gives 1 or 0.
    bool getBool(std::string_view key, bool fallback) const;
    int getInt(std::string_view key, int fallback) const;
    bool has(std::string_view key) const;

    // Keys are kept exactly as given (case-sensitive). A key that the file cannot hold
    // (empty, containing '=', a control character or invalid UTF-8) is refused with a
    // log line.
    void setBool(std::string_view key, bool value);
    void setInt(std::string_view key, int value);

    // Forgets every key and detaches from the file (which is left as it is); for tests.
    void clear();

  private:
    struct Value {
        bool isBool = false;
        int number = 0;
        bool operator==(const Value&) const = default;
    };
    using Map = std::map<std::string, Value, std::less<>>;

    void set(std::string_view key, Value value);
    bool save();
    void setAside(const std::string& reason);
    void keepCopy(const std::vector<std::uint8_t>& bytes);
    void removeStaleTemporary();

    Map values_;
    std::string path_;
    bool saveFailing_ = false;  // the last save failed: the file lags behind memory
    bool canSave_ = true;       // false when a damaged file could not be moved aside
};

}  // namespace ct
