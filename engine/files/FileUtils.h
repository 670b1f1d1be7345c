#pragma once
// Resource look-up under the data directory (build/assets by default): resolving a
// name to a full path and reading a whole file. Names are relative paths like "lev1-0.xml".
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ct {

class FileUtils {
  public:
    static FileUtils& instance();

    void setDataDir(std::string dir);
    const std::string& dataDir() const { return dataDir_; }

    // Full path of a resource, or an empty string when no such file exists. Absolute
    // paths are returned as they are when the file exists.
    std::string fullPath(const std::string& name) const;
    bool exists(const std::string& name) const { return !fullPath(name).empty(); }

    // The whole file, or nothing when it cannot be read.
    std::optional<std::vector<std::uint8_t>> readAll(const std::string& name) const;
    std::optional<std::string> readText(const std::string& name) const;

  private:
    std::string dataDir_ = ".";
};

}  // namespace ct
