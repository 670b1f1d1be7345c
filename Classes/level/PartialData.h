#pragma once
// Byte-range reads of packaged files: the room pictures are read straight out of their
// pack, one picture's bytes at a time, never the whole pack.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/files/FileUtils.h"

// The bytes [start, end) of the packaged file `fileName` (an "assets/" prefix is
// ignored), or an empty buffer. Fewer bytes come back only when the file ends early.
// `name` serves only in the failure message. A negative or inverted range, or one
// wholly past the end of the file, reads nothing and reports the failure.
std::vector<std::uint8_t> getPartialData(const std::string& fileName, long long start, long long end,
                                         const std::string& name);

// Keeps one packaged file open while it lives, so that a run of reads from it (a room's
// pictures) opens the file once. Reads of other files are not affected. Each session owns
// its own handle: sessions may nest (for the same file or others), and ending one never
// closes another's file. The innermost session of a file serves its reads.
class PackFileSession {
  public:
    explicit PackFileSession(const std::string& fileName);
    ~PackFileSession();
    PackFileSession(const PackFileSession&) = delete;
    PackFileSession& operator=(const PackFileSession&) = delete;

    bool isOpen() const { return file_.isOpen(); }
    // The open file of the innermost live session of `relativePath`, or null.
    static const ct::RegularFile* openFileFor(const std::string& relativePath);

  private:
    std::string relativePath_;
    ct::RegularFile file_;              // closed by the destructor
    PackFileSession* outer_ = nullptr;  // the session that was innermost before this one
};

// How many times a packaged file was opened by getPartialData (tests and benchmarks).
int partialDataOpens();
