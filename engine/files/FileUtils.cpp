#include "engine/files/FileUtils.h"

#include <filesystem>
#include <fstream>

namespace ct {

FileUtils& FileUtils::instance() {
    static FileUtils utils;
    return utils;
}

void FileUtils::setDataDir(std::string dir) {
    // Absolute, so that full paths handed back stay valid whatever the working directory.
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(dir, ec);
    dataDir_ = ec ? std::move(dir) : absolute.lexically_normal().string();
}

std::string FileUtils::fullPath(const std::string& name) const {
    if (name.empty()) return {};
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path path(name);
    if (path.is_relative()) path = fs::path(dataDir_) / path;
    if (!fs::is_regular_file(path, ec)) return {};
    return path.string();
}

std::optional<std::vector<std::uint8_t>> FileUtils::readAll(const std::string& name) const {
    const std::string path = fullPath(name);
    if (path.empty()) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0) return std::nullopt;
    in.seekg(0);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) return std::nullopt;
    return bytes;
}

std::optional<std::string> FileUtils::readText(const std::string& name) const {
    auto bytes = readAll(name);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

}  // namespace ct
