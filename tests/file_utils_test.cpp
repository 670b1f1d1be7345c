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
    // The directory is set while "data" can be found from here. Once the working directory changes
    // back, the same relative path would lead somewhere else, so the reads below work only if it
    // was made absolute in time.
    std::filesystem::current_path(dir.path());
    FileUtils& files = FileUtils::instance();
    files.setDataDir("data");  // relative, as given on the command line
    const std::string full = files.fullPath("a.txt");
    std::filesystem::current_path(previous);
    EXPECT_TRUE(std::filesystem::path(full).is_absolute()) << full;
    EXPECT_EQ(files.fullPath(full), full);  // a full path resolves to itself
    EXPECT_EQ(files.readText("a.txt"), "abc");
    // A file that is not found gives an empty path, not a guess at where it would be.
    EXPECT_EQ(files.fullPath("missing.txt"), "");
    EXPECT_FALSE(files.readAll("missing.txt"));
}

TEST(FileUtilsTest, ReadsRegularFilesUpToTheirKindsLimit) {
    TempDir dir;
    const std::uint64_t limit = fileSizeLimit(FileKind::Settings);
    std::ofstream(dir.file("at-limit")) << "";
    // Sets the size without writing the content. The file has to exist first, which is why it is
    // created empty above.
    std::filesystem::resize_file(dir.file("at-limit"), limit);
    std::ofstream(dir.file("over-limit")) << "";
    std::filesystem::resize_file(dir.file("over-limit"), limit + 1);
    // The limit itself is still allowed; one byte more is refused with no partial content.
    EXPECT_EQ(FileUtils::readFile(dir.file("at-limit"), FileKind::Settings).bytes.size(), limit);
    const FileRead over = FileUtils::readFile(dir.file("over-limit"), FileKind::Settings);
    EXPECT_FALSE(over);
    EXPECT_TRUE(over.bytes.empty());
    EXPECT_NE(over.error.find("more than the 1048576 allowed for a settings file"), std::string::npos)
        << over.error;
    // A file whose size the system does not tell is read to its end all the same.
    const FileRead status = FileUtils::readFile("/proc/self/status", FileKind::Text);
    ASSERT_TRUE(status) << status.error;
    // Files under /proc report a size of 0, so trusting the size would give an empty text.
    EXPECT_NE(std::string(status.bytes.begin(), status.bytes.end()).find("VmRSS"), std::string::npos);
    const FileRead missing = FileUtils::readFile(dir.file("missing"), FileKind::Text);
    // The flag lets a caller tell an absent file from one that could not be read.
    EXPECT_TRUE(missing.missing);
    EXPECT_EQ(missing.error, "not found");
}

}  // namespace
}  // namespace ct::test
