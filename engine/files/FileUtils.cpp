/*
 * Reads and writes whole files through POSIX descriptors, refusing what is not a regular file and
 * input over the limit for its kind. A read by resource name goes from readText() through
 * readAll() to load(), which makes a path with pathOf() and hands it to readFile(); that opens a
 * RegularFile and pulls the bytes with readAt(). Writing is separate: writeWholeFile() asks
 * outputProblem() first. Failures travel as text fragments without the file's name, so a caller
 * can put the name in front. The shared state is the data directory, against which relative names
 * are resolved.
 */
#include "engine/files/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <utility>

namespace ct {
namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;

// Why a file of this mode cannot be read as data, or null for a regular file.
const char* notRegular(mode_t mode) {
    if (S_ISREG(mode)) return nullptr;
    if (S_ISDIR(mode)) return "is a directory";
    if (S_ISFIFO(mode)) return "is a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device";
    if (S_ISSOCK(mode)) return "is a socket";
    return "is not a regular file";
}

std::string tooLarge(std::uint64_t size, FileKind kind) {
    return "is " + std::to_string(size) + " bytes, more than the " + std::to_string(fileSizeLimit(kind)) +
           " allowed for a " + fileKindName(kind);
}

}  // namespace

// The switch has no default, so a compiler can warn about a new FileKind without a limit; Other
// leaves it for the 256 MiB at the end. readFile() adds 1 to the result, so a limit must stay
// below the largest 64-bit value.
std::uint64_t fileSizeLimit(FileKind kind) {
    // The real files are a few hundred bytes (settings) to a few MB (the sheet picture,
    // music); each limit leaves a wide margin and stays far below harm.
    // NOLINTBEGIN(bugprone-branch-clone): a limit per kind, some of them equal
    switch (kind) {
        case FileKind::Settings:
            return 1 * kMiB;
        case FileKind::Text:
            return 8 * kMiB;
        case FileKind::Plist:
            return 16 * kMiB;
        case FileKind::Room:
            return 16 * kMiB;
        case FileKind::Map:
            return 32 * kMiB;
        case FileKind::Picture:
            return 64 * kMiB;
        case FileKind::Sound:
            return 64 * kMiB;
        case FileKind::Font:
            return 64 * kMiB;  // a system font collection of many scripts runs to some 30 MB
        case FileKind::LevelSource:
            return 32 * kMiB;
        case FileKind::Replay:
            return 16 * kMiB;
        case FileKind::Other:
            break;
    }
    // NOLINTEND(bugprone-branch-clone)
    return 256 * kMiB;
}

const char* fileKindName(FileKind kind) {
    switch (kind) {
        case FileKind::Settings:
            return "settings file";
        case FileKind::Text:
            return "text file";
        case FileKind::Plist:
            return "sprite sheet";
        case FileKind::Room:
            return "room file";
        case FileKind::Map:
            return "level map";
        case FileKind::Picture:
            return "picture";
        case FileKind::Sound:
            return "sound";
        case FileKind::Font:
            return "font";
        case FileKind::LevelSource:
            return "Tiled file";
        case FileKind::Replay:
            return "replay";
        case FileKind::Other:
            break;
    }
    return "file";
}

std::optional<std::string> wideTextProblem(std::string_view bytes) {
    // UTF-32's marks begin with UTF-16's, so they are looked for first.
    if (bytes.starts_with(std::string_view("\xff\xfe\0\0", 4)) ||
        bytes.starts_with(std::string_view("\0\0\xfe\xff", 4)))
        return "is UTF-32 text (it starts with a UTF-32 byte-order mark); only UTF-8 is read";
    // These marks hold no NUL, so plain literals do. The UTF-32 marks above need their length of 4
    // spelled out: a view made from the bare literal would stop at the first NUL and match UTF-16
    // as well.
    if (bytes.starts_with("\xff\xfe") || bytes.starts_with("\xfe\xff"))
        return "is UTF-16 text (it starts with a UTF-16 byte-order mark); only UTF-8 is read";
    const std::string_view head = bytes.substr(0, 512);
    const auto nuls = static_cast<std::size_t>(std::count(head.begin(), head.end(), '\0'));
    // Fewer than two NULs, or under a quarter of the head, passes as possible UTF-8. "Hi" in
    // UTF-16 is 4 bytes with 2 NULs: 2 * 4 >= 4 flags it, and 2 * 8 < 4 * 5 names it UTF-16. In
    // UTF-32 it is 8 bytes with 6 NULs, and 6 * 8 >= 8 * 5 names that.
    if (head.empty() || nuls < 2 || nuls * 4 < head.size()) return std::nullopt;
    // Latin text in UTF-32 is three quarters NUL bytes, in UTF-16 a half.
    const char* encoding = nuls * 8 >= head.size() * 5 ? "UTF-32" : "UTF-16";
    return std::string("looks like ") + encoding + " text (" + std::to_string(nuls) +
           " NUL bytes in its first " + std::to_string(head.size()) + "); only UTF-8 is read";
}

std::optional<std::string> outputProblem(const std::string& path) {
    if (path.empty()) return "is an empty name";
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        if (const char* why = notRegular(info.st_mode)) return std::string(why);
        return std::nullopt;
    }
    // Only ENOENT can mean a new name that may be created; other errors, such as a folder that may
    // not be searched, are reported as they are.
    if (errno != ENOENT) return std::string("cannot be examined: ") + std::strerror(errno);
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    std::error_code ec;
    // A bare name like "a.txt" has an empty parent and means the working directory, so there is no
    // folder to check.
    if (!parent.empty() && !std::filesystem::is_directory(parent, ec))
        return "is in a folder that does not exist (" + parent.string() + ")";
    return std::nullopt;
}

// The file is emptied when it is opened and then written in place, so after a failure past that
// point the old contents are gone and the new ones may be there only in part.
bool writeWholeFile(const std::string& path, std::string_view bytes, std::string& error) {
    if (auto problem = outputProblem(path)) {
        error = *problem;
        return false;
    }
    // O_NONBLOCK: a FIFO put there since the check fails at once instead of waiting.
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
    if (fd < 0) {
        error = std::string("cannot be created: ") + std::strerror(errno);
        return false;
    }
    // Asks about the descriptor, not the name, so the answer is about the very file that will be
    // written.
    struct stat info {};
    if (::fstat(fd, &info) != 0 || notRegular(info.st_mode)) {
        const char* why = notRegular(info.st_mode);
        error = why ? why : "cannot be examined";
        ::close(fd);
        return false;
    }
    // write() may take only part of the bytes: if 4 of 10 go out, the view shrinks to the other 6
    // and the loop goes on. An interrupted call is repeated, but a count of 0 is a failure, or the
    // loop could spin forever.
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            // The text is made before close(), which may overwrite errno.
            error = std::string("cannot be written: ") + (written < 0 ? std::strerror(errno) : "no progress");
            ::close(fd);
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    // Some file systems report a failed write only at close, so success is not known until here.
    // It is not tried again, as the descriptor may already be released.
    if (::close(fd) != 0) {
        error = std::string("cannot be finished: ") + std::strerror(errno);
        return false;
    }
    return true;
}

RegularFile::~RegularFile() {
    if (fd_ >= 0) ::close(fd_);
}

// The source is left closed, with -1 and size 0, so that only one object closes the descriptor.
RegularFile::RegularFile(RegularFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(std::exchange(other.size_, 0)) {}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
    // Without this test, moving a file onto itself would close its descriptor and then keep the
    // stale number.
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

RegularFile RegularFile::open(const std::string& path, std::string& error, bool* missing) {
    RegularFile file;
    if (missing) *missing = false;
    if (path.empty()) {
        error = "not found";
        if (missing) *missing = true;
        return file;
    }
    // Looked at before opening, so that no device or FIFO is ever opened; checked again on
    // the open file in case the name was swapped in between. O_NONBLOCK keeps even that
    // second open of a FIFO from waiting for a writer.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        // ENOTDIR counts as missing too: in "a.txt/b", where a.txt is a plain file, nothing can
        // exist under that name.
        if (missing) *missing = errno == ENOENT || errno == ENOTDIR;
        error = errno == ENOENT ? "not found" : std::string("cannot be read: ") + std::strerror(errno);
        return file;
    }
    if (const char* why = notRegular(info.st_mode)) {
        error = why;
        return file;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (missing) *missing = errno == ENOENT;
        error = std::string("cannot be read: ") + std::strerror(errno);
        return file;
    }
    if (::fstat(fd, &info) != 0 || notRegular(info.st_mode)) {
        const char* why = notRegular(info.st_mode);
        error = why ? why : "cannot be examined";
        ::close(fd);
        return file;
    }
    file.fd_ = fd;
    // This is the size at opening and only a hint: the file may grow later, and some system files
    // report 0 although they have contents. readFile() allows for both.
    file.size_ = info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
    return file;
}

// pread() takes its own offset and leaves the file position alone, so calls do not depend on each
// other. Reaching the end of the file is no error: the result is true with a shorter, possibly
// empty, out.
bool RegularFile::readAt(std::uint64_t offset, std::uint64_t count, std::vector<std::uint8_t>& out) const {
    out.clear();
    if (fd_ < 0) return false;
    try {
        // The whole count is allocated before anything is read, so the caller has to keep it
        // within bounds, as readFile() does with the limit.
        out.resize(static_cast<std::size_t>(count));
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::size_t got = 0;
    while (got < out.size()) {
        const ssize_t n = ::pread(fd_, out.data() + got, out.size() - got, static_cast<off_t>(offset + got));
        if (n < 0) {
            if (errno == EINTR) continue;
            out.clear();
            return false;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    out.resize(got);
    return true;
}

FileUtils& FileUtils::instance() {
    static FileUtils utils;
    return utils;
}

void FileUtils::setDataDir(std::string dir) {
    // Absolute, so that full paths handed back stay valid whatever the working directory.
    std::error_code ec;
    // With /work as the working directory, "build/../assets" becomes "/work/assets". The dots are
    // resolved in the text alone, without looking at links; if no absolute path can be made, dir
    // is kept as given.
    const std::filesystem::path absolute = std::filesystem::absolute(dir, ec);
    dataDir_ = ec ? std::move(dir) : absolute.lexically_normal().string();
}

std::string FileUtils::pathOf(const std::string& name) const {
    // Joined to the data directory, an empty name would stand for the directory itself; an empty
    // path is reported as missing by RegularFile::open().
    if (name.empty()) return {};
    std::filesystem::path path(name);
    if (path.is_relative()) path = std::filesystem::path(dataDir_) / path;
    return path.string();
}

std::string FileUtils::fullPath(const std::string& name) const {
    std::string path = pathOf(name);
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return {};
    return path;
}

FileRead FileUtils::readFile(const std::string& path, FileKind kind) {
    FileRead result;
    const RegularFile file = RegularFile::open(path, result.error, &result.missing);
    if (!file.isOpen()) return result;
    const std::uint64_t limit = fileSizeLimit(kind);
    // Refused by the announced size first, before any memory is taken for the contents.
    if (file.size() > limit) {
        result.error = tooLarge(file.size(), kind);
        return result;
    }
    // One byte more than announced, so that a file that grows while it is read (or whose
    // size the system does not tell) is still caught at the limit.
    const std::uint64_t cap = limit + 1;
    if (!file.readAt(0, std::min(file.size(), limit) + 1, result.bytes)) {
        result.error = std::string("cannot be read: ") + std::strerror(errno);
        return result;
    }
    std::vector<std::uint8_t> more;
    // A file announced as 300 bytes was asked for 301; getting 300 proves its end, and this loop
    // is skipped. A 301st byte means there is more than announced, so reading goes on in pieces of
    // up to 64 KiB until a read comes back empty or the cap, one byte over the limit, is reached.
    while (result.bytes.size() > file.size() && result.bytes.size() < cap) {
        const std::uint64_t have = result.bytes.size();
        if (!file.readAt(have, std::min<std::uint64_t>(cap - have, 1 << 16), more) || more.empty()) break;
        result.bytes.insert(result.bytes.end(), more.begin(), more.end());
    }
    if (result.bytes.size() > limit) {
        result.error = tooLarge(std::max<std::uint64_t>(result.bytes.size(), file.size()), kind);
        result.bytes = {};
    }
    return result;
}

FileRead FileUtils::load(const std::string& name, FileKind kind) const {
    return readFile(pathOf(name), kind);
}

// Drops the error text and the missing flag; a caller that has to report them uses load().
std::optional<std::vector<std::uint8_t>> FileUtils::readAll(const std::string& name, FileKind kind) const {
    FileRead read = load(name, kind);
    if (!read) return std::nullopt;
    return std::move(read.bytes);
}

// The bytes are copied unchanged with no look at their encoding; wideTextProblem() is a separate
// step for the caller.
std::optional<std::string> FileUtils::readText(const std::string& name, FileKind kind) const {
    auto bytes = readAll(name, kind);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

}  // namespace ct
