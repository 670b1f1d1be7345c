#pragma once
// The one way the game and its tools read files: only regular files are opened (a
// directory, FIFO, device or socket is refused, and opening never blocks), and each kind
// of file has a size limit far above any real one, so a broken or hostile file costs a
// log line instead of the machine's memory. Names are relative paths under the data
// directory (build/assets by default) like "lev1-0.xml"; full paths are taken as they are.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ct {

// What a file is read as; decides its size limit and names it in messages.
enum class FileKind {
    Settings,     // the player's settings store
    Text,         // localized text files
    Plist,        // sprite-sheet descriptions
    Room,         // room picture files (XML)
    Map,          // level map files (.kqproj)
    Picture,      // PNG and JPEG pictures
    Sound,        // effects and music
    Font,         // TrueType fonts, packaged or the system's
    LevelSource,  // Tiled maps and tilesets read by the level tool
    Replay,       // recorded play
    Other,        // anything else the tools read
};

// Largest file of this kind that is read at all, in bytes.
std::uint64_t fileSizeLimit(FileKind kind);
// "settings file", "text file", "sprite sheet", ...: for messages.
const char* fileKindName(FileKind kind);

// The outcome of reading a whole file.
struct FileRead {
    std::vector<std::uint8_t> bytes;
    std::string error;     // empty when the bytes were read; else why not ("is a directory", ...)
    bool missing = false;  // there is no such file at all
    explicit operator bool() const { return error.empty(); }
};

// Why bytes meant as UTF-8 text are in a wide encoding, named: a UTF-16 or UTF-32
// byte-order mark, or as many NUL bytes as such text has (a quarter or more of the first
// 512 bytes). Nothing when they may be UTF-8; stray bad bytes are the reader's to handle.
std::optional<std::string> wideTextProblem(std::string_view bytes);

// Why `path` cannot take a file the game writes: something other than a regular file is
// there (a directory, FIFO or device: writing would fail, or wait for a reader for good),
// or its folder does not exist. Nothing for a regular file or a new name in a folder.
std::optional<std::string> outputProblem(const std::string& path);

// Writes `bytes` to `path` whole (created, or emptied first), checking every write and the
// close and never waiting on a FIFO; false with `error` saying which step failed and why.
bool writeWholeFile(const std::string& path, std::string_view bytes, std::string& error);

// An open regular file, closed when this dies.
class RegularFile {
  public:
    RegularFile() = default;
    ~RegularFile();
    RegularFile(RegularFile&& other) noexcept;
    RegularFile& operator=(RegularFile&& other) noexcept;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    // Opens path for reading when it is a regular file (links are followed), without ever
    // blocking. On failure the file stays closed and error says why.
    static RegularFile open(const std::string& path, std::string& error, bool* missing = nullptr);

    bool isOpen() const { return fd_ >= 0; }
    std::uint64_t size() const { return size_; }
    // Reads up to `count` bytes from `offset` into out (resized to what was read); false on
    // a read error.
    [[nodiscard]] bool readAt(std::uint64_t offset, std::uint64_t count,
                              std::vector<std::uint8_t>& out) const;

  private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

class FileUtils {
  public:
    static FileUtils& instance();

    void setDataDir(std::string dir);
    const std::string& dataDir() const { return dataDir_; }

    // Full path of a resource, or an empty string when no such regular file exists.
    // Absolute paths are returned as they are when the file exists.
    std::string fullPath(const std::string& name) const;
    bool exists(const std::string& name) const { return !fullPath(name).empty(); }
    // The path a name stands for, whether or not anything is there.
    std::string pathOf(const std::string& name) const;

    // Reads the whole file at `path` (not looked up in the data directory) as a file of
    // this kind: refused when it is not a regular file or larger than the kind's limit.
    static FileRead readFile(const std::string& path, FileKind kind);
    // The same for a resource name under the data directory.
    FileRead load(const std::string& name, FileKind kind) const;

    // The whole file, or nothing when it cannot be read (see load() for the reason).
    std::optional<std::vector<std::uint8_t>> readAll(const std::string& name,
                                                     FileKind kind = FileKind::Other) const;
    [[nodiscard]] std::optional<std::string> readText(const std::string& name,
                                                      FileKind kind = FileKind::Text) const;

  private:
    std::string dataDir_ = ".";
};

}  // namespace ct
