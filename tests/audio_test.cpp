#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/AssetStats.h"
#include "engine/core/Frame.h"
#include "engine/core/Log.h"
#include "engine/files/FileUtils.h"

namespace {

namespace fs = std::filesystem;
using ct::Audio;
using ct::AudioOp;

// A 16-bit mono PCM file of a short tone.
void writeWav(const fs::path& path, int samples = 800) {
    // At 8000 samples a second the default of 800 samples lasts 0.1 s, and the 4000 used for the
    // music 0.5 s.
    const std::uint32_t rate = 8000;
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples) * 2;
    std::vector<std::uint8_t> bytes;
    // Writes the low byte first, as WAV requires: put(1600, 4) gives the bytes 64, 6, 0, 0.
    auto put = [&](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    // Copies exactly four characters, leaving out the terminating zero, so a tag must be four
    // characters long; "fmt " needs its space.
    auto tag = [&](const char* text) { bytes.insert(bytes.end(), text, text + 4); };
    tag("RIFF");
    // The RIFF size leaves out its own first 8 bytes: 36 bytes of remaining header plus the data,
    // which is 1636 for 800 samples.
    put(36 + dataBytes, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(1, 2);  // PCM
    put(1, 2);  // mono
    put(rate, 4);
    // Bytes per second, then bytes per frame, then bits per sample; all three follow from one
    // channel of two bytes.
    put(rate * 2, 4);
    put(2, 2);
    put(16, 2);
    tag("data");
    put(dataBytes, 4);
    for (int i = 0; i < samples; ++i) {
        // The step through int16 and uint16 keeps the two's complement bit pattern of negative
        // samples, so -1 is written as FF FF. The amplitude of 8000 stays well inside the 16-bit
        // range.
        put(static_cast<std::uint16_t>(static_cast<std::int16_t>(8000 * std::sin(i * 0.3))), 2);
    }
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Each test gets its own data directory with two good sounds and one broken file, and
// leaves the audio shut down, the record empty and the driver choice as it was.
class AudioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and test name keep tests that run in parallel from sharing files.
        dir_ = fs::temp_directory_path() / ("ct_audio_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        writeWav(dir_ / "crunch1.wav");
        writeWav(dir_ / "menu.wav", 4000);
        std::ofstream(dir_ / "broken.wav") << "not a sound at all";
        // Saved before it is replaced, so that TearDown can put it back for the tests that follow.
        oldDataDir_ = ct::FileUtils::instance().dataDir();
        ct::FileUtils::instance().setDataDir(dir_.string());
        // The value is copied because a later setenv may invalidate the pointer. An empty
        // oldDriver_ tells TearDown that the variable is to be removed.
        if (const char* driver = std::getenv("SDL_AUDIODRIVER")) oldDriver_ = driver;
        ct::clearMissingAssets();
        ct::setCurrentFrame(0);
        // Several tests provoke warnings on purpose, which would otherwise clutter the test
        // output.
        ct::setLogToStderr(false);
    }

    void TearDown() override {
        // Shutdown comes first, while the data directory and driver are still those the audio was
        // started with.
        Audio::instance().shutdown();
        Audio::instance().setEffectsVolume(1.0f);
        // Has to follow setEffectsVolume, because that call is itself recorded and would otherwise
        // show up in the next test.
        Audio::instance().clearEvents();
        ct::clearMissingAssets();
        ct::setCurrentFrame(0);
        ct::setLogToStderr(true);
        if (oldDriver_.empty()) {
            ::unsetenv("SDL_AUDIODRIVER");
        } else {
            ::setenv("SDL_AUDIODRIVER", oldDriver_.c_str(), 1);
        }
        ct::FileUtils::instance().setDataDir(oldDataDir_);
        fs::remove_all(dir_);
    }

    // Starts the audio in one of its three ways: headless, on the dummy device, or with a
    // driver that does not exist (a machine without sound).
    void start(const char* mode) {
        // The driver variable is set before init, since SDL reads it when the audio is opened.
        // Headless leaves the variable alone.
        const std::string m = mode;
        if (m == "device") ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (m == "no-device") ::setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
        Audio::instance().init(m == "headless");
        // Drops whatever starting may have recorded, so that event counts and indexes in the tests
        // begin with the test's own calls.
        Audio::instance().clearEvents();
    }

    fs::path dir_;
    std::string oldDataDir_;
    std::string oldDriver_;
};

TEST_F(AudioTest, HeadlessRecordsEveryCallWithItsFrame) {
    start("headless");
    Audio& audio = Audio::instance();
    EXPECT_FALSE(audio.hasDevice());

    // Still on frame 0, which SetUp set; the expected table relies on it.
    audio.preloadEffect("crunch1.wav");
    ct::setCurrentFrame(5);
    const int first = audio.playEffect("crunch1.wav");
    const int second = audio.playEffect("crunch1.wav", true);
    ct::setCurrentFrame(9);
    audio.stopEffect(first);
    audio.setEffectsVolume(0.25f);
    audio.pauseAllEffects();
    audio.resumeAllEffects();
    audio.stopAllEffects();
    ct::setCurrentFrame(12);
    audio.playBackgroundMusic("menu.wav");
    audio.pauseBackgroundMusic();
    audio.resumeBackgroundMusic();
    audio.stopBackgroundMusic();

    // Ids are positive and increase from one play to the next; 0 is kept for an effect that did
    // not play.
    EXPECT_GT(first, 0);
    EXPECT_GT(second, first);
    struct Expected {
        AudioOp op;
        const char* name;
        std::uint64_t frame;
    };
    // One row for each call above, in the same order. Calls that take no file name are recorded
    // with an empty one, and stopEffect is identified by its id instead.
    const std::vector<Expected> expected = {
        {AudioOp::PreloadEffect, "crunch1.wav", 0},
        {AudioOp::PlayEffect, "crunch1.wav", 5},
        {AudioOp::PlayEffect, "crunch1.wav", 5},
        {AudioOp::StopEffect, "", 9},
        {AudioOp::SetEffectsVolume, "", 9},
        {AudioOp::PauseAllEffects, "", 9},
        {AudioOp::ResumeAllEffects, "", 9},
        {AudioOp::StopAllEffects, "", 9},
        {AudioOp::PlayBackgroundMusic, "menu.wav", 12},
        {AudioOp::PauseBackgroundMusic, "", 12},
        {AudioOp::ResumeBackgroundMusic, "", 12},
        {AudioOp::StopBackgroundMusic, "", 12},
    };
    const auto& events = audio.events();
    // Stops the test on a different count, because the loop and the checks below index into the
    // events.
    ASSERT_EQ(events.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        // Compared as text so that a failure shows the names of the operations rather than bare
        // numbers.
        EXPECT_STREQ(ct::audioOpName(events[i].op), ct::audioOpName(expected[i].op));
        EXPECT_EQ(events[i].name, expected[i].name);
        EXPECT_EQ(events[i].frame, expected[i].frame);
    }
    // The indexes follow the table: 1 and 2 are the two plays, 3 the stop, 4 the volume and 8 the
    // music.
    EXPECT_EQ(events[1].id, first);
    EXPECT_FALSE(events[1].loop);
    EXPECT_TRUE(events[2].loop);
    EXPECT_EQ(events[3].id, first);
    EXPECT_FLOAT_EQ(events[4].volume, 0.25f);
    EXPECT_TRUE(events[8].loop);  // music loops unless asked otherwise

    audio.clearEvents();
    EXPECT_TRUE(audio.events().empty());
}

// The music state the game asks about must follow the calls in every mode.
TEST_F(AudioTest, MusicStateFollowsTheCalls) {
    for (const char* mode : {"headless", "device", "no-device"}) {
        SCOPED_TRACE(mode);
        start(mode);
        Audio& audio = Audio::instance();
        // From the second mode on, this also shows that shutdown left no music state behind.
        EXPECT_FALSE(audio.isBackgroundMusicPlaying());
        audio.resumeBackgroundMusic();  // nothing to resume
        EXPECT_FALSE(audio.isBackgroundMusicPlaying());
        audio.playBackgroundMusic("menu.wav");
        EXPECT_TRUE(audio.isBackgroundMusicPlaying());
        audio.pauseBackgroundMusic();
        EXPECT_FALSE(audio.isBackgroundMusicPlaying());
        audio.resumeBackgroundMusic();
        EXPECT_TRUE(audio.isBackgroundMusicPlaying());
        // Unlooped, but the file lasts half a second, so the music is still playing when the next
        // line asks.
        audio.playBackgroundMusic("menu.wav", false);  // restarting the same music
        EXPECT_TRUE(audio.isBackgroundMusicPlaying());
        audio.stopBackgroundMusic();
        EXPECT_FALSE(audio.isBackgroundMusicPlaying());
        audio.playBackgroundMusic("menu.wav");
        audio.playBackgroundMusic("missing.mp3");  // a missing file stops what played
        EXPECT_FALSE(audio.isBackgroundMusicPlaying());
        audio.shutdown();
    }
}

TEST_F(AudioTest, DummyDeviceOpensAndPlays) {
    start("device");
    Audio& audio = Audio::instance();
    // Without an open device the rest would only repeat the silent case, so the test stops here.
    ASSERT_TRUE(audio.hasDevice());
    audio.preloadEffect("crunch1.wav");
    const int id = audio.playEffect("crunch1.wav", true);
    EXPECT_GT(id, 0);
    audio.stopEffect(id);
    audio.stopEffect(12345);  // unknown ids are ignored
    EXPECT_TRUE(ct::missingAssets().empty());
}

// Opened in the background, the device is taken up by the first call after it is ready:
// what was asked for meanwhile (effects preloaded, music started and paused) is there then,
// and leaving for the exit silences everything without closing the device.
TEST_F(AudioTest, DeviceOpenedInTheBackgroundTakesUpWhatWasAskedMeanwhile) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    Audio& audio = Audio::instance();
    audio.initInBackground();
    audio.preloadEffect("crunch1.wav");
    audio.preloadEffect("missing.wav");
    audio.playBackgroundMusic("menu.wav");
    audio.pauseBackgroundMusic();
    for (int i = 0; i < 400 && !audio.hasDevice(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        audio.poll();
    }
    ASSERT_TRUE(audio.hasDevice());
    EXPECT_GT(audio.playEffect("crunch1.wav"), 0);
    EXPECT_TRUE(ct::isMissingAsset("sound", "missing.wav"));
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());  // paused, as it was left
    audio.resumeBackgroundMusic();
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    const std::size_t asked = audio.events().size();
    EXPECT_EQ(asked, 6u);  // each call recorded once, none twice for the late start
    audio.leave();
    EXPECT_FALSE(audio.hasDevice());
    EXPECT_TRUE(audio.leftOpen());
    EXPECT_EQ(audio.playEffect("crunch1.wav") > 0, true);  // silent from now on, still answering
    audio.shutdown();                                      // tests go on: the device closes after all
    EXPECT_FALSE(audio.leftOpen());
}

TEST_F(AudioTest, WithoutADeviceEverythingStillWorksSilently) {
    // The capture must exist before start, because the message is logged while the audio is being
    // opened.
    ct::LogCapture log;
    start("no-device");
    Audio& audio = Audio::instance();
    EXPECT_FALSE(audio.hasDevice());
    EXPECT_TRUE(log.contains("no audio device"));

    audio.preloadEffect("crunch1.wav");
    EXPECT_GT(audio.playEffect("crunch1.wav"), 0);
    audio.pauseAllEffects();
    audio.resumeAllEffects();
    audio.setEffectsVolume(0.5f);
    audio.playBackgroundMusic("menu.wav");
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    // Preload, play, pause, resume, volume and music make six. Asking whether music plays is not
    // recorded.
    EXPECT_EQ(audio.events().size(), 6u);
    EXPECT_FLOAT_EQ(audio.effectsVolume(), 0.5f);
}

// A missing or broken sound plays nothing, is logged by name once, is listed as a missing
// asset, and the calls are still recorded.
TEST_F(AudioTest, MissingAndBrokenSoundsAreReportedOnce) {
    for (const char* mode : {"headless", "device"}) {
        SCOPED_TRACE(mode);
        // Emptied for each mode, so that an entry found below was made in this pass and not by the
        // mode before.
        ct::clearMissingAssets();
        start(mode);
        Audio& audio = Audio::instance();
        // Created after start, so only lines caused by the calls below are counted.
        ct::LogCapture log;
        audio.preloadEffect("nope.wav");
        EXPECT_EQ(audio.playEffect("nope.wav"), 0);
        EXPECT_EQ(audio.playEffect("nope.wav", true), 0);
        int mentions = 0;
        // Adds 1 for each line that contains the name. Three calls touch the missing file but only
        // one line may mention it.
        for (const auto& line : log.lines()) mentions += line.find("nope.wav") != std::string::npos;
        EXPECT_EQ(mentions, 1);
        EXPECT_TRUE(ct::isMissingAsset("sound", "nope.wav"));
        EXPECT_EQ(audio.events().size(), 3u);
        // The failed play is recorded too, with id 0, the same value the caller received.
        EXPECT_EQ(audio.events()[2].id, 0);
        audio.shutdown();
    }
    // A broken WAV is found out with a device or without (SDL reads WAV files itself).
    for (const char* mode : {"headless", "device"}) {
        SCOPED_TRACE(mode);
        ct::clearMissingAssets();
        start(mode);
        ct::LogCapture log;
        // Played without a preload, so the file is first read by this call.
        EXPECT_EQ(Audio::instance().playEffect("broken.wav"), 0);
        EXPECT_TRUE(log.contains("broken.wav"));
        EXPECT_TRUE(ct::isMissingAsset("sound", "broken.wav"));
        Audio::instance().playBackgroundMusic("broken.wav");
        EXPECT_FALSE(Audio::instance().isBackgroundMusicPlaying());
        Audio::instance().shutdown();
    }
}

// Playing a preloaded effect must not go to the disk again: it still plays after its file
// is gone.
TEST_F(AudioTest, PreloadedEffectsNeedNoFileToPlay) {
    for (const char* mode : {"headless", "device"}) {
        SCOPED_TRACE(mode);
        // Written anew for each mode, because the pass before deleted it.
        writeWav(dir_ / "bark.wav");
        start(mode);
        Audio::instance().preloadEffect("bark.wav");
        // The file may go only after the preload; removed earlier, the play would fail as a
        // missing sound.
        fs::remove(dir_ / "bark.wav");
        EXPECT_GT(Audio::instance().playEffect("bark.wav"), 0);
        EXPECT_FALSE(ct::isMissingAsset("sound", "bark.wav"));
        Audio::instance().shutdown();  // forgets the cache
    }
}

TEST_F(AudioTest, EffectsVolumeIsClamped) {
    start("headless");
    // Values outside 0 to 1 move to the nearer end, so 3 becomes 1 and -1 becomes 0. NaN needs its
    // own row: comparisons with it are false, so an ordinary range check can let it through, and
    // silence is the expected result.
    const struct {
        float in, out;
    } cases[] = {{0.5f, 0.5f}, {-1.0f, 0.0f}, {3.0f, 1.0f}, {NAN, 0.0f}, {0.0f, 0.0f}, {1.0f, 1.0f}};
    for (const auto& c : cases) {
        Audio::instance().setEffectsVolume(c.in);
        EXPECT_FLOAT_EQ(Audio::instance().effectsVolume(), c.out) << c.in;
    }
}

}  // namespace
