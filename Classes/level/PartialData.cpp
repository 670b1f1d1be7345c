#include "Classes/level/PartialData.h"

#include <cstdio>
#include <filesystem>
#include <new>

#include "engine/core/Log.h"
#include "engine/files/FileUtils.h"

namespace {

// The live sessions, innermost first, linked through their outer_ fields.
PackFileSession* innermost = nullptr;

int opens = 0;

void trace(int step) {
    if (ct::tracing()) ct::tracef("VELL getPartialData %d", step);
}

std::string relativeName(const std::string& fileName) {
    constexpr std::string_view prefix = "assets/";
    return fileName.compare(0, prefix.size(), prefix) == 0 ? fileName.substr(prefix.size()) : fileName;
}

std::FILE* openPackaged(const std::string& relative) {
    const std::string path = ct::FileUtils::instance().fullPath(relative);
    if (path.empty()) return nullptr;
    ++opens;
    return std::fopen(path.c_str(), "rb");
}

}  // namespace

int partialDataOpens() {
    return opens;
}

PackFileSession::PackFileSession(const std::string& fileName)
    : relativePath_(relativeName(fileName)), file_(openPackaged(relativePath_)), outer_(innermost) {
    innermost = this;
}

PackFileSession::~PackFileSession() {
    // Usually the innermost; a session ended out of order is unlinked where it stands.
    for (PackFileSession** link = &innermost; *link; link = &(*link)->outer_) {
        if (*link == this) {
            *link = outer_;
            break;
        }
    }
    if (file_) std::fclose(file_);
}

std::FILE* PackFileSession::openFileFor(const std::string& relativePath) {
    for (const PackFileSession* session = innermost; session; session = session->outer_) {
        if (session->file_ && session->relativePath_ == relativePath) return session->file_;
    }
    return nullptr;
}

std::vector<std::uint8_t> getPartialData(const std::string& fileName, long long start, long long end,
                                         const std::string& name) {
    trace(1);
    std::vector<std::uint8_t> result;
    trace(2);
    const std::string relative = relativeName(fileName);
    trace(3);
    trace(relative.size() == fileName.size() ? 5 : 4);
    trace(6);
    std::error_code ec;
    if (!std::filesystem::is_directory(ct::FileUtils::instance().dataDir(), ec)) {
        trace(7);
        return result;
    }
    std::FILE* held = PackFileSession::openFileFor(relative);
    const bool reuse = held != nullptr;
    std::FILE* file = reuse ? held : openPackaged(relative);
    trace(8);
    if (!file) {
        trace(9);
        return result;
    }
    trace(10);
    // Only what the file holds is read: a range past its end gives the bytes up to the
    // end, and nothing is allocated for bytes that are not there.
    const bool seeked = start >= 0 && std::fseek(file, long(start), SEEK_SET) == 0;
    trace(11);
    long long length = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) length = std::ftell(file);
    if (seeked) std::fseek(file, long(start), SEEK_SET);
    trace(12);
    long long wanted = end - start;
    if (!seeked || length < 0) wanted = 0;
    if (wanted > length - start) wanted = length - start;
    if (wanted < 0) wanted = 0;
    bool allocated = true;
    try {
        result.resize(std::size_t(wanted));
    } catch (const std::bad_alloc&) {
        allocated = false;
    }
    trace(13);
    std::size_t got = 0;
    if (allocated && wanted > 0) got = std::fread(result.data(), 1, std::size_t(wanted), file);
    trace(14);
    if (!reuse) std::fclose(file);
    trace(115);
    if (!allocated || got == 0) {
        ct::logf("VELL  Get data from file( %s%s%s %s) failed!", relative.c_str(),
                 allocated ? "size == 0 " : "", fileName.c_str(), name.c_str());
        return {};
    }
    result.resize(got);
    return result;
}
