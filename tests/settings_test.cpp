#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/settings/Settings.h"

namespace {

namespace fs = std::filesystem;
using ct::Settings;
using namespace std::string_literals;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A fresh directory per test; the store is detached from any file before and after.
class SettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("ct_settings_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        file_ = dir_ / "settings.txt";
        Settings::instance().clear();
        ct::setLogToStderr(false);
    }
    void TearDown() override {
        Settings::instance().clear();
        ct::setLogToStderr(true);
        fs::remove_all(dir_);
    }

    fs::path dir_;
    fs::path file_;
};

TEST_F(SettingsTest, ValuesSurviveReopeningTheFile) {
    Settings& s = Settings::instance();
    EXPECT_TRUE(s.open(file_.string()));  // no file yet: an empty store
    EXPECT_FALSE(s.has("Sound"));
    EXPECT_TRUE(s.getBool("Sound", true));
    EXPECT_EQ(s.getInt("World", -1), -1);

    s.setBool("Sound", false);
    s.setBool("sound", true);  // a different key: case counts
    s.setInt("World", 11);
    s.setInt("Low", INT_MIN);
    s.setInt("High", INT_MAX);
    s.setInt("Clé ünïcode", -7);
    s.setInt("World", 3);  // overwrite

    s.clear();
    EXPECT_FALSE(s.has("World"));
    EXPECT_TRUE(s.open(file_.string()));
    EXPECT_FALSE(s.getBool("Sound", true));
    EXPECT_TRUE(s.getBool("sound", false));
    EXPECT_EQ(s.getInt("World", 0), 3);
    EXPECT_EQ(s.getInt("Low", 0), INT_MIN);
    EXPECT_EQ(s.getInt("High", 0), INT_MAX);
    EXPECT_EQ(s.getInt("Clé ünïcode", 0), -7);
    // Reading a value as the other type.
    EXPECT_EQ(s.getInt("sound", 5), 1);
    EXPECT_TRUE(s.getBool("World", false));

    EXPECT_EQ(readFile(file_),
              "Clé ünïcode=-7\nHigh=2147483647\nLow=-2147483648\nSound=false\nWorld=3\nsound=true\n");
    EXPECT_FALSE(fs::exists(dir_ / "settings.txt.tmp"));
}

TEST_F(SettingsTest, StaysInMemoryUntilOpened) {
    Settings& s = Settings::instance();
    s.setInt("Level", 4);
    EXPECT_EQ(s.getInt("Level", 0), 4);
    EXPECT_TRUE(s.path().empty());
    EXPECT_TRUE(fs::is_empty(dir_));
    // Opening makes the store mirror the file.
    writeFile(file_, "World=2\n");
    EXPECT_TRUE(s.open(file_.string()));
    EXPECT_FALSE(s.has("Level"));
    EXPECT_EQ(s.getInt("World", 0), 2);
}

TEST_F(SettingsTest, FilesTheWriterWouldMakeAreRead) {
    writeFile(file_, "A=1\r\n\nB=true\n-=0\n");  // CRLF and blank lines are tolerated
    Settings& s = Settings::instance();
    EXPECT_TRUE(s.open(file_.string()));
    EXPECT_EQ(s.getInt("A", 0), 1);
    EXPECT_TRUE(s.getBool("B", false));
    EXPECT_TRUE(s.has("-"));
    writeFile(file_, "");
    EXPECT_TRUE(s.open(file_.string()));
    EXPECT_FALSE(s.has("A"));
}

// A bad line costs that line only: it is dropped with a log line naming the file and the
// line, the other values are kept, the file as it was is copied aside, and the next save
// writes the good values.
TEST_F(SettingsTest, BadLineIsDroppedAlone) {
    const struct {
        std::string lines;  // after a good "Level=7" line
        const char* reason;
        int world;  // World afterwards; 0: absent
    } cases[] = {
        {"Sound=maybe\n", "line 2 dropped: bad value \"maybe\"", 0},
        {"World=3\nWorld_1_lv0\n", "line 3 dropped: no '='", 3},
        {"=1\n", "empty key", 0},
        {"World=1\nWorld=2\n", "duplicate key", 1},
        {"World=3\nSound=true", "unterminated", 3},
        {"World=99999999999\n", "bad value", 0},
        {"World_1_lv1=2147483648\n", "bad value", 0},
        {"World= 3\n", "bad value", 0},
        {"World=+3\n", "bad value", 0},
        {"Sound=True\n", "bad value", 0},
        {"Wor\xffld=3\n", "invalid UTF-8", 0},
        {"Wor\xc0\xafld=3\n", "invalid UTF-8", 0},  // overlong encoding
        {"World=3\nLe\0vel=1\n"s, "control character", 3},
        {"World=3\x01\n", "bad value \"3?\"", 0},
    };
    Settings& s = Settings::instance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        fs::remove(dir_ / "settings.txt.corrupt");
        const std::string text = "Level=7\n" + c.lines;
        writeFile(file_, text);
        ct::LogCapture log;
        EXPECT_TRUE(s.open(file_.string()));
        EXPECT_TRUE(log.contains(file_.string()));
        EXPECT_TRUE(log.contains(c.reason));
        EXPECT_EQ(s.getInt("Level", 0), 7);
        EXPECT_EQ(s.getInt("World", 0), c.world);
        EXPECT_EQ(readFile(dir_ / "settings.txt.corrupt"), text);

        s.setInt("Level", 8);
        const std::string world = c.world ? "World=" + std::to_string(c.world) + "\n" : "";
        EXPECT_EQ(readFile(file_), "Level=8\n" + world);
    }
}

// A file of which no line can be read is moved aside untouched and defaults are used; a
// name already holding a file set aside earlier (even a dangling link) is never reused.
TEST_F(SettingsTest, UnparsableFileIsSetAsideNeverOverEarlierOnes) {
    Settings& s = Settings::instance();
    writeFile(file_, "first\n");
    EXPECT_FALSE(s.open(file_.string()));
    writeFile(file_, "second\n");
    EXPECT_FALSE(s.open(file_.string()));
    fs::create_symlink(dir_ / "nowhere", dir_ / "settings.txt.corrupt.3");
    writeFile(file_, "\x01third");
    ct::LogCapture log;
    EXPECT_FALSE(s.open(file_.string()));
    EXPECT_TRUE(log.contains("has no line that can be read"));
    EXPECT_FALSE(fs::exists(file_));
    EXPECT_EQ(readFile(dir_ / "settings.txt.corrupt"), "first\n");
    EXPECT_EQ(readFile(dir_ / "settings.txt.corrupt.2"), "second\n");
    EXPECT_TRUE(fs::is_symlink(dir_ / "settings.txt.corrupt.3"));
    EXPECT_EQ(readFile(dir_ / "settings.txt.corrupt.4"), "\x01third");
    s.setInt("World", 5);
    EXPECT_EQ(readFile(file_), "World=5\n");
}

// A regular file that cannot be read now may still hold progress: it is left as it is and
// nothing is saved over it.
TEST_F(SettingsTest, UnreadableRegularFileIsLeftAlone) {
    writeFile(file_, "World=4\n");
    fs::resize_file(file_, 2u << 20);  // sparse, over the size limit
    ct::LogCapture log;
    Settings& s = Settings::instance();
    EXPECT_FALSE(s.open(file_.string()));
    EXPECT_TRUE(log.contains("left as it is"));
    s.setInt("World", 5);
    EXPECT_EQ(s.getInt("World", 0), 5);
    EXPECT_EQ(fs::file_size(file_), 2u << 20);
    EXPECT_EQ(readFile(file_).substr(0, 8), "World=4\n");
    EXPECT_FALSE(fs::exists(dir_ / "settings.txt.corrupt"));
}

TEST_F(SettingsTest, UnreadableFileIsSetAside) {
    fs::create_directory(file_);  // a directory where the file should be
    ct::LogCapture log;
    Settings& s = Settings::instance();
    EXPECT_FALSE(s.open(file_.string()));
    EXPECT_TRUE(log.contains("is a directory"));
    EXPECT_TRUE(fs::is_directory(dir_ / "settings.txt.corrupt"));
    s.setBool("Sound", false);
    EXPECT_EQ(readFile(file_), "Sound=false\n");
}

TEST_F(SettingsTest, KeysTheFileCannotHoldAreRefused) {
    Settings& s = Settings::instance();
    s.open(file_.string());
    ct::LogCapture log;
    for (const std::string key : {"", "a=b", "line\nbreak", "bad\xff"}) {
        s.setInt(key, 1);
        EXPECT_FALSE(s.has(key));
    }
    EXPECT_EQ(log.lines().size(), 4u);
    s.setInt("fine", 1);
    EXPECT_EQ(readFile(file_), "fine=1\n");
}

// Saving into a directory that is gone keeps the values in memory and says so once.
TEST_F(SettingsTest, FailedSaveKeepsValuesAndLogsOnce) {
    Settings& s = Settings::instance();
    const fs::path gone = dir_ / "gone" / "settings.txt";
    s.open(gone.string());
    ct::LogCapture log;
    s.setInt("World", 2);
    s.setInt("Level", 3);
    EXPECT_EQ(s.getInt("World", 0), 2);
    EXPECT_EQ(s.getInt("Level", 0), 3);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("cannot save"));
    // Once saving works again the file gets everything, even a value set again unchanged.
    fs::create_directory(dir_ / "gone");
    s.setInt("World", 2);
    EXPECT_EQ(readFile(gone), "Level=3\nWorld=2\n");
}

TEST_F(SettingsTest, DefaultLocationHonoursTheEnvironment) {
    const char* old = std::getenv("CRUMBTRAIL_PREF_DIR");
    const std::string saved = old ? old : "";
    const fs::path prefs = dir_ / "prefs" / "nested";
    ::setenv("CRUMBTRAIL_PREF_DIR", prefs.c_str(), 1);
    Settings& s = Settings::instance();
    EXPECT_TRUE(s.openDefault());
    EXPECT_EQ(s.path(), (prefs / "settings.txt").string());
    s.setBool("FromHelp", false);
    EXPECT_EQ(readFile(prefs / "settings.txt"), "FromHelp=false\n");
    if (old) {
        ::setenv("CRUMBTRAIL_PREF_DIR", saved.c_str(), 1);
    } else {
        ::unsetenv("CRUMBTRAIL_PREF_DIR");
    }
}

// A process killed while it saves must leave a file that parses and holds, for every key,
// either the value before or the value after the write that was under way. The child
// writes the keys over and over in order with rising values, so what survives must be one
// pass's values on a prefix of the keys and the pass before (or, in the first pass, the
// values before the child started) on the rest.
TEST_F(SettingsTest, KillDuringWritesNeverLeavesAHalfWrittenFile) {
    constexpr int kKeys = 12;
    auto key = [](int i) { return "World_" + std::to_string(i) + "_lv" + std::to_string(i % 10); };
    Settings& s = Settings::instance();
    s.open(file_.string());
    std::vector<int> before(kKeys, 0);
    for (int i = 0; i < kKeys; ++i) s.setInt(key(i), 0);
    int lastSeen = 0;

    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            Settings& mine = Settings::instance();
            mine.open(file_.string());
            for (int value = lastSeen + 1;; ++value) {
                for (int i = 0; i < kKeys; ++i) {
                    mine.setInt(key(i), value);
                    if (value == lastSeen + 1 && i == 0) (void)!::write(ready[1], "x", 1);
                }
            }
        }
        ::close(ready[1]);
        char byte;
        const ssize_t started = ::read(ready[0], &byte, 1);
        ::close(ready[0]);
        if (started == 1) ::usleep(static_cast<useconds_t>(1000 + round * 1500));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_EQ(started, 1) << "the writer did not start";
        ASSERT_TRUE(WIFSIGNALED(status));

        ct::LogCapture log;
        ASSERT_TRUE(s.open(file_.string())) << (log.lines().empty() ? "" : log.lines().front());
        const int newest = s.getInt(key(0), -1);
        ASSERT_GT(newest, lastSeen);
        int i = 0;
        while (i < kKeys && s.getInt(key(i), -1) == newest) ++i;
        for (; i < kKeys; ++i) {
            const int older = newest == lastSeen + 1 ? before[i] : newest - 1;
            EXPECT_EQ(s.getInt(key(i), -1), older) << key(i);
        }
        for (i = 0; i < kKeys; ++i) before[i] = s.getInt(key(i), -1);
        lastSeen = newest;
    }
}

}  // namespace
