#include "Classes/level/PartialData.h"

#include <algorithm>
#include <filesystem>

#include "engine/core/AssetStats.h"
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

// Only a regular file is opened; a missing or unusable pack is logged and noted for
// --strict-assets once, however many pictures ask for it.
ct::RegularFile openPackaged(const std::string& relative) {
    std::string error;
    ct::RegularFile file = ct::RegularFile::open(ct::FileUtils::instance().pathOf(relative), error);
    if (file.isOpen()) {
        ++opens;
    } else if (ct::noteMissingAsset("pack", std::filesystem::path(relative).filename().string(), error)) {
        ct::logf("VELL picture pack %s %s; its pictures draw nothing", relative.c_str(), error.c_str());
    }
    return file;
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
}

const ct::RegularFile* PackFileSession::openFileFor(const std::string& relativePath) {
    for (const PackFileSession* session = innermost; session; session = session->outer_) {
        if (session->file_.isOpen() && session->relativePath_ == relativePath) return &session->file_;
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
    const ct::RegularFile* held = PackFileSession::openFileFor(relative);
    const bool reuse = held != nullptr;
    ct::RegularFile own;
    if (!reuse) own = openPackaged(relative);
    const ct::RegularFile& file = reuse ? *held : own;
    trace(8);
    if (!file.isOpen()) {
        trace(9);
        return result;
    }
    trace(10);
    // Only what the file holds is read: a range past its end gives the bytes up to the
    // end, and nothing is allocated for bytes that are not there. A range longer than
    // any picture is refused.
    const bool seeked = start >= 0;
    trace(11);
    const auto length = static_cast<long long>(file.size());
    trace(12);
    // Only a range that starts in the file is measured, so no difference can overflow.
    long long wanted = 0;
    if (seeked && start < length && end > start) wanted = std::min(end - start, length - start);
    const bool allowed = static_cast<std::uint64_t>(wanted) <= ct::fileSizeLimit(ct::FileKind::Picture);
    trace(13);
    const bool read =
        allowed && wanted > 0 &&
        file.readAt(static_cast<std::uint64_t>(start), static_cast<std::uint64_t>(wanted), result);
    const std::size_t got = read ? result.size() : 0;
    trace(14);
    trace(115);
    if (!allowed || got == 0) {
        const std::string why = "bytes " + std::to_string(start) + ".." + std::to_string(end) + " of " +
                                relative +
                                (allowed ? " hold nothing to read" : " are more than a picture may have");
        ct::logf("VELL picture '%s': %s; it is not drawn", name.c_str(), why.c_str());
        ct::noteMissingAsset("picture", name, why);
        return {};
    }
    result.resize(got);
    return result;
}
