// Resource look-up under the data directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/files/FileUtils.h"
#include "support/Headless.h"

namespace ct::test {
namespace {

TEST(FileUtilsTest, FullPathsStayValidFromAnyWorkingDirectory) {
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "data");
    std::ofstream(dir.file("data/a.txt")) << "abc";
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    FileUtils& files = FileUtils::instance();
    files.setDataDir("data");  // relative, as given on the command line
    const std::string full = files.fullPath("a.txt");
    std::filesystem::current_path(previous);
    EXPECT_TRUE(std::filesystem::path(full).is_absolute()) << full;
    EXPECT_EQ(files.fullPath(full), full);  // a full path resolves to itself
    EXPECT_EQ(files.readText("a.txt"), "abc");
    EXPECT_EQ(files.fullPath("missing.txt"), "");
    EXPECT_FALSE(files.readAll("missing.txt"));
}

}  // namespace
}  // namespace ct::test
