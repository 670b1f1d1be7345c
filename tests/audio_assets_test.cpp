// The packaged sounds and music: every file the game asks for is listed in the audio manifest,
// decodes through the mixer as the game will load it, has a sensible length and level, and the
// music loops join without a click. Also checks that sfxsynth refuses broken parameter files.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kAssetDir = CRUMBTRAIL_ASSET_DIR;

// A line without a tab is taken whole, because find then returns npos. A manifest that cannot be
// opened gives an empty list, which EveryManifestEntryIsBuilt rejects.
std::vector<std::string> audioManifestNames() {
    std::ifstream file(std::string(CRUMBTRAIL_SOURCE_DIR) + "/art/manifest/audio.txt");
    std::vector<std::string> names;
    for (std::string line; std::getline(file, line);) {
        if (line.empty() || line[0] == '#') continue;
        names.push_back(line.substr(0, line.find('\t')));
    }
    return names;
}

// Interleaved 16-bit stereo at 44.1 kHz, as the mixer hands it to the game.
struct Decoded {
    std::vector<Sint16> samples;
    // One frame is a left and a right sample, so 88200 samples are 44100 frames, which seconds()
    // reports as 1.0.
    size_t frames() const { return samples.size() / 2; }
    double seconds() const { return frames() / 44100.0; }
};

// The mixer is opened once for each suite built on this fixture and stays open across its tests,
// so a test must leave the device as it found it.
class Mixer : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The last argument 0 keeps a driver already chosen in the environment; the dummy driver
        // only fills the gap, so the tests run on machines without sound hardware.
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
        Mix_Init(MIX_INIT_MP3);
        ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();
        int rate = 0, channels = 0;
        Uint16 format = 0;
        // SDL_mixer may settle on another format than the one requested. Decoded counts on 44.1
        // kHz 16-bit stereo, so any other result would give wrong lengths and seams and has to
        // stop the suite here.
        Mix_QuerySpec(&rate, &format, &channels);
        ASSERT_EQ(rate, 44100);
        ASSERT_EQ(format, AUDIO_S16SYS);
        ASSERT_EQ(channels, 2);
    }
    static void TearDownTestSuite() {
        // Closing runs in the reverse order of opening: first the device, then the decoders, then
        // the SDL subsystem beneath them.
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    // Loads the file as a preloaded effect (the way the game loads its effects), converted to
    // the mixer's format; empty when the mixer cannot read it.
    static Decoded decode(const std::string& path) {
        Decoded out;
        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        if (!chunk) return out;
        const auto* begin = reinterpret_cast<const Sint16*>(chunk->abuf);
        // alen counts bytes, hence the division: 4000 bytes are 2000 samples, or 1000 stereo
        // frames. The samples are copied out because freeing the chunk releases abuf.
        out.samples.assign(begin, begin + chunk->alen / sizeof(Sint16));
        Mix_FreeChunk(chunk);
        return out;
    }
};

// 16-bit PCM straight from a WAV file (mono or stereo, as written).
struct Pcm {
    int channels = 0;
    int rate = 0;
    std::vector<Sint16> samples;
};

// A file that cannot be loaded, or that holds something other than little-endian 16-bit samples,
// comes back with channels at 0 and no samples. Callers therefore assert the channel count before
// they measure anything.
Pcm readWav(const std::string& path) {
    Pcm pcm;
    SDL_AudioSpec format;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path.c_str(), &format, &buffer, &length)) return pcm;
    if (format.format == AUDIO_S16LSB) {
        pcm.channels = format.channels;
        pcm.rate = format.freq;
        const auto* begin = reinterpret_cast<const Sint16*>(buffer);
        // length is in bytes and each sample takes two. The copy has to be made before SDL_FreeWAV
        // releases the buffer.
        pcm.samples.assign(begin, begin + length / 2);
    }
    SDL_FreeWAV(buffer);
    return pcm;
}

// How far the waveform jumps where the end of a loop meets its start, against the largest
// step between neighbouring samples in the 10 ms on either side of the seam. A click is a
// jump well above the local steps.
struct Seam {
    int jump = 0;
    int localStep = 0;
};

// Both results are the worst case over all channels, so a click in one channel is enough to show.
// Needs at least one channel and one frame: with none, the division or the index of the last frame
// would go wrong.
Seam measureSeam(const std::vector<Sint16>& samples, int channels, int rate) {
    Seam seam;
    const size_t frames = samples.size() / channels;
    // At 44100 Hz the window is 441 frames, which is 10 ms. The limit of a quarter of the frames
    // keeps the windows at the two ends apart in a very short sound.
    const size_t span = std::min<size_t>(rate / 100, frames / 4);
    // Samples are interleaved, so in stereo frame 3 of channel 1 is sample 3 * 2 + 1 = 7.
    auto at = [&](size_t frame, int ch) { return static_cast<int>(samples[frame * channels + ch]); };
    for (int ch = 0; ch < channels; ++ch) {
        seam.jump = std::max(seam.jump, std::abs(at(0, ch) - at(frames - 1, ch)));
        // Each pass takes one step after the start and one before the end. For i = 1 these are
        // frames 0 to 1 and the last two frames. The step over the seam itself is left out,
        // otherwise a click would raise the very value it is judged against.
        for (size_t i = 1; i < span; ++i) {
            seam.localStep = std::max(seam.localStep, std::abs(at(i, ch) - at(i - 1, ch)));
            seam.localStep = std::max(seam.localStep, std::abs(at(frames - i, ch) - at(frames - 1 - i, ch)));
        }
    }
    return seam;
}

// Gives the level relative to full scale: a peak of 32768 is 0 dB and one of 16384 about -6 dB.
// Widening to int first lets -32768 have a positive counterpart.
double peakDb(const std::vector<Sint16>& samples) {
    int peak = 0;
    for (Sint16 s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    // A silent or empty sound counts as peak 1, about -90 dB, because the logarithm of 0 is minus
    // infinity.
    return 20.0 * std::log10(std::max(peak, 1) / 32768.0);
}

// Counts samples at the ends of the 16-bit range. Both -32767 and -32768 count, so the test is
// symmetric around zero.
int clippedSamples(const std::vector<Sint16>& samples) {
    return static_cast<int>(
        std::count_if(samples.begin(), samples.end(), [](Sint16 s) { return s >= 32767 || s <= -32767; }));
}

// The level test treats Loop and Jingle alike: both are also opened as music. The seam is checked
// from a separate list at MusicLoopTest, so marking a file as Loop does not by itself test its
// seam.
enum class Use { Effect, Loop, Jingle };

// One row of the table below. The limits are in seconds and both are inclusive.
struct GameSound {
    const char* name;
    Use use;
    double minSeconds;
    double maxSeconds;
};

// googletest finds this function through the argument's namespace and prints the file name in
// failures instead of the raw bytes of the struct. It has to stay in the same namespace as
// GameSound.
void PrintTo(const GameSound& sound, std::ostream* out) {
    *out << sound.name;
}

// googletest accepts only letters, digits and underscores in the name of a parameterised test, so
// "menu.mp3" becomes "menu_mp3". Two files that differ only in punctuation would get the same
// name, which googletest rejects.
std::string testName(const char* file) {
    std::string name = file;
    // The cast matters because isalnum is undefined for negative values, which a plain char can
    // hold.
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

// Every sound and music file the game plays, with how it is used.
const GameSound kGameSounds[] = {
    {"open.wav", Use::Effect, 0.3, 2.0},
    {"fight.wav", Use::Effect, 0.4, 2.0},
    {"fall_bounce_1.mp3", Use::Effect, 0.4, 2.0},
    {"alarm.wav", Use::Effect, 0.2, 1.5},
    {"tubeIn.wav", Use::Effect, 0.2, 1.5},
    {"crunch1.wav", Use::Effect, 0.1, 0.8},
    {"crunch2.wav", Use::Effect, 0.2, 1.5},
    {"bark.wav", Use::Effect, 0.2, 1.5},
    {"trap2.wav", Use::Effect, 0.1, 1.5},
    {"slide.wav", Use::Effect, 0.3, 2.0},
    {"fall.wav", Use::Effect, 0.5, 2.5},
    {"menu.mp3", Use::Loop, 20, 90},
    {"tut_world1.mp3", Use::Loop, 20, 90},
    {"world2_3.mp3", Use::Loop, 20, 90},
    {"win.mp3", Use::Jingle, 2, 10},
    {"lose.mp3", Use::Jingle, 2, 10},
};

// Mixer already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class GameSoundTest : public Mixer, public ::testing::WithParamInterface<GameSound> {};

TEST_P(GameSoundTest, DecodesWithSensibleLengthAndLevel) {
    const GameSound& sound = GetParam();
    const std::vector<std::string> manifest = audioManifestNames();
    // A file absent from the manifest is reported, but its sound is still checked. The existence
    // and decoding checks below stop the test, since the length and level mean nothing without
    // samples.
    EXPECT_NE(std::find(manifest.begin(), manifest.end(), sound.name), manifest.end())
        << sound.name << " is missing from art/manifest/audio.txt";

    const std::string path = kAssetDir + "/" + sound.name;
    ASSERT_TRUE(fs::exists(path)) << path;
    const Decoded decoded = decode(path);
    ASSERT_FALSE(decoded.samples.empty()) << sound.name << ": " << Mix_GetError();
    EXPECT_GE(decoded.seconds(), sound.minSeconds) << sound.name;
    EXPECT_LE(decoded.seconds(), sound.maxSeconds) << sound.name;

    // Levelled near -3 dBFS, never clipping.
    const double peak = peakDb(decoded.samples);
    // The window from -6 to -0.5 dB corresponds to peaks of roughly 16400 to 30900 out of 32768.
    EXPECT_LE(peak, -0.5) << sound.name;
    EXPECT_GE(peak, -6.0) << sound.name;
    EXPECT_LE(clippedSamples(decoded.samples), 0) << sound.name;

    if (sound.use != Use::Effect) {
        // Music is opened through another SDL_mixer call than effects, so a file that decodes as a
        // chunk still has to prove it can be opened as music.
        Mix_Music* music = Mix_LoadMUS(path.c_str());
        EXPECT_NE(music, nullptr) << sound.name << ": " << Mix_GetError();
        if (music) Mix_FreeMusic(music);
    }
}

INSTANTIATE_TEST_SUITE_P(AudioAssets, GameSoundTest, ::testing::ValuesIn(kGameSounds),
                         [](const ::testing::TestParamInfo<GameSound>& info) {
                             return testName(info.param.name);
                         });

class MusicLoopTest : public Mixer, public ::testing::WithParamInterface<const char*> {};

TEST_P(MusicLoopTest, JoinsWithoutAClick) {
    // The stem drops the last four characters, so "menu.mp3" is compared with "menu.wav" from the
    // build directory. Names in this suite must therefore have a three-letter extension.
    const std::string name = GetParam();

    // Before encoding: the rendered loop itself.
    const std::string stem = name.substr(0, name.size() - 4);
    // The rendered WAV has to exist in the build tree; if it does not, readWav returns 0 channels
    // and the next line stops the test.
    const Pcm wav = readWav(std::string(CRUMBTRAIL_BINARY_DIR) + "/art/audio/wav/" + stem + ".wav");
    ASSERT_EQ(wav.channels, 2) << stem << ".wav";
    const Seam rendered = measureSeam(wav.samples, wav.channels, wav.rate);
    // The allowed jump is twice the local step, but at least 64. A local step of 500 permits 1000,
    // while a nearly silent ending with a step of 5 still permits 64, so that tiny differences do
    // not fail it.
    EXPECT_LE(rendered.jump, std::max(64, 2 * rendered.localStep))
        << name << ": jump " << rendered.jump << ", local step " << rendered.localStep;

    // As the game hears it: decoding trims the encoder's padding, so the loop keeps its
    // exact length and its seam.
    const Decoded decoded = decode(kAssetDir + "/" + name);
    ASSERT_FALSE(decoded.samples.empty());
    // Even a few extra frames of silence would be heard as a gap on each repeat, so the frame
    // counts must match exactly.
    EXPECT_EQ(decoded.frames(), wav.samples.size() / 2) << name;
    const Seam played = measureSeam(decoded.samples, 2, 44100);
    EXPECT_LE(played.jump, std::max(64, 2 * played.localStep))
        << name << ": jump " << played.jump << ", local step " << played.localStep;
}

// This list is kept by hand: a new loop needs an entry here as well as in kGameSounds.
INSTANTIATE_TEST_SUITE_P(AudioAssets, MusicLoopTest,
                         ::testing::Values("menu.mp3", "tut_world1.mp3", "world2_3.mp3"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return testName(info.param);
                         });

TEST(AudioAssets, EveryManifestEntryIsBuilt) {
    const std::vector<std::string> names = audioManifestNames();
    // Without this check an unreadable manifest would pass, as the loop would have nothing to
    // visit.
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        const std::string path = kAssetDir + "/" + name;
        // The existence test comes first because file_size throws for a file that is not there.
        EXPECT_TRUE(fs::exists(path) && fs::file_size(path) > 0) << path;
    }
}

// Runs the synthesiser on a parameter text; returns its exit status and what it printed.
class Synth : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test name keep tests that run in parallel out of each other's
        // files.
        dir_ = fs::temp_directory_path() / ("sfxsynth_test_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Returns -1 when the program could not be started or was ended by a signal, so a crash cannot
    // be mistaken for an exit status. Each call overwrites params.txt.
    int run(const std::string& params, const std::string& output, std::string& printed) {
        const fs::path input = dir_ / "params.txt";
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the program starts.
        std::ofstream(input) << params;
        // Paths are quoted in case they contain spaces, and the error stream is joined to the
        // output so that messages reach the pipe.
        const std::string command = std::string("\"") + CRUMBTRAIL_BINARY_DIR +
                                    "/tools/sfxsynth/sfxsynth\" \"" + input.string() + "\" \"" + output +
                                    "\" 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return -1;
        printed.clear();
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe)) printed += buffer;
        const int status = pclose(pipe);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path dir_;
};

TEST_F(Synth, BrokenParameterFilesStopWithFileAndLine) {
    struct Case {
        const char* params;
        const char* message;
    };
    const Case cases[] = {
        {"effect\nvoice\n  wave sawtooth\nend\n", "params.txt:3: unknown wave 'sawtooth'"},
        {"effect\nvoice\n  at soon\nend\n", "params.txt:3: bad start time 'soon'"},
        {"effect\nvoice\n  wave sine\n", "params.txt:3: voice without 'end'"},
        {"effect\nvoice\n  filter lowpass 30000\nend\n", "params.txt:3: cutoff 30000 is out of range"},
        {"song\nbars 1\ninstrument a\nend\nmelody a\n  C4:1 |\nend\n", "params.txt:6: bar line at beat 1"},
        {"song\nbars 1\ninstrument a\nend\nmelody a\n  C4:3\nend\n",
         "params.txt:7: the melody lasts 3 beats but the song has 4"},
        {"song\nbars 1\ninstrument a\nend\nchords Hm\nblock a\n", "params.txt:5: unknown chord 'Hm'"},
        {"song\nbars 1\nblock piano\n", "params.txt:3: unknown instrument 'piano'"},
        {"song\nbars 2\ninstrument a\nend\nchords C\nblock a\n",
         "the chords last 4 beats but the song has 8"},
        {"tune\n", "params.txt:1: the first directive must be 'effect' or 'song'"},
    };
    for (const Case& c : cases) {
        const std::string output = (dir_ / "out.wav").string();
        std::string printed;
        // Status 1 is a refusal by the program itself; a crash would give -1 and fail here.
        EXPECT_EQ(run(c.params, output, printed), 1) << c.params;
        EXPECT_NE(printed.find(c.message), std::string::npos)
            << "expected '" << c.message << "', got: " << printed;
        // A refused file must leave neither the output nor its ".part" file.
        EXPECT_FALSE(fs::exists(output)) << "partial output left for:\n" << c.params;
        EXPECT_FALSE(fs::exists(output + ".part"));
    }
}

TEST_F(Synth, LoopIsWholeBarsAndCarriesItsTailOverTheSeam) {
    // A chord held through the whole bar with a long release: the release of the loop's end
    // must already sound at its start, or the loop would click and thump.
    const std::string song =
        "song\ntempo 120\nmeter 4\nbars 1\nloop on\nseed 9\nreverb 0.3 0.5\n"
        "instrument pad\n  wave saw\n  filter lowpass 1500\n  env 0.01 0.1 0.8 1.5\n  legato 1\n  send "
        "0.5\nend\n"
        "chords C\nblock pad octave 4\n"
        "instrument kick\n  wave sine\n  freq 150 -> 50 exp over 0.1\n  env 0.001 0.2 0 0.05\n  len "
        "0.2\nend\n"
        "drums kick \"x . x .\"\n";
    const std::string first = (dir_ / "first.wav").string();
    const std::string second = (dir_ / "second.wav").string();
    std::string printed;
    // The same text is rendered twice, with its seed fixed, so that the two files can be compared
    // byte by byte at the end.
    ASSERT_EQ(run(song, first, printed), 0) << printed;
    ASSERT_EQ(run(song, second, printed), 0) << printed;

    const Pcm pcm = readWav(first);
    ASSERT_EQ(pcm.channels, 2);
    // At 120 beats a minute a beat lasts 0.5 s, so 4 beats are 2 s, or 2 * 44100 = 88200 frames.
    // The 1.5 s release must not lengthen the file.
    EXPECT_EQ(pcm.samples.size() / 2, 88200u) << "one 4/4 bar at 120 bpm is exactly 2 s";
    const Seam seam = measureSeam(pcm.samples, pcm.channels, pcm.rate);
    EXPECT_LE(seam.jump, std::max(64, 2 * seam.localStep))
        << "jump " << seam.jump << ", step " << seam.localStep;
    // The left and right samples of the very first frame: at least one must differ from zero,
    // which shows that the tail was carried round to the start.
    EXPECT_GT(std::abs(pcm.samples[0]) + std::abs(pcm.samples[1]), 0) << "the held chord sounds at the start";

    std::ifstream a(first, std::ios::binary), b(second, std::ios::binary);
    const std::string bytesA((std::istreambuf_iterator<char>(a)), {});
    const std::string bytesB((std::istreambuf_iterator<char>(b)), {});
    EXPECT_TRUE(bytesA == bytesB) << "the same parameters must give the same bytes";
}

}  // namespace
