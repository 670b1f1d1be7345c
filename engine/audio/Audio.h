#pragma once
// Sound effects and background music over SDL2_mixer. Without an audio device (headless
// runs, CI, a machine without sound) every call still works and simply plays nothing.
// Every call is also recorded with the frame it came in, so tests can check what the
// game played and when. Sound names are resolved under the data directory (FileUtils).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

struct Mix_Chunk;
struct _Mix_Music;  // NOLINT(bugprone-reserved-identifier): SDL_mixer's own tag

namespace ct {

enum class AudioOp {
    PreloadEffect,
    PlayEffect,
    StopEffect,
    PauseAllEffects,
    ResumeAllEffects,
    StopAllEffects,
    SetEffectsVolume,
    PlayBackgroundMusic,
    StopBackgroundMusic,
    PauseBackgroundMusic,
    ResumeBackgroundMusic,
};
const char* audioOpName(AudioOp op);

// One recorded call. `name` stays valid for the life of the program.
struct AudioEvent {
    AudioOp op;
    std::string_view name;  // the sound's name, empty for calls that take none
    std::uint64_t frame;    // ct::currentFrame() at the call
    int id = 0;             // PlayEffect: the id returned; StopEffect: the id asked for
    bool loop = false;      // PlayEffect, PlayBackgroundMusic
    float volume = 0.0f;    // SetEffectsVolume, after clamping
};

class Audio {
  public:
    static Audio& instance();

    // headless: never touches an audio device. Otherwise opens the default device and
    // falls back to silent operation (with one log line) when that fails.
    void init(bool headless);
    // The same without making the caller wait: the device is opened, and effects preloaded
    // meanwhile are decoded, on a worker thread; poll() takes the device up once it is
    // ready. Until then effects play nothing, and music asked for starts when it is ready.
    void initInBackground();
    // Takes up a device opened in the background once it is ready; cheap, called each frame.
    void poll();
    // Stops everything, frees every loaded sound and closes the device (call it before
    // SDL_Quit). The recorded events are kept.
    void shutdown();
    // For the process's exit: silences every sound at once but leaves the device open, since
    // closing it waits for the audio thread to play out its buffer; the device goes with the
    // process. Nothing plays after this.
    void leave();
    // Whether the device is still open after leave() or a stuck decoder, so that SDL's
    // audio must not be shut down either (it would wait too).
    bool leftOpen() const { return mixerOpen_ && (left_ || stuck_); }
    // Holds the mixing thread as a decoder that never returns would (tests only).
    static void stallMixingForTest(bool stalled);
    // Whether sound actually reaches a device.
    bool hasDevice() const { return device_; }

    // Loads an effect once so playing it later needs no file access.
    void preloadEffect(std::string_view name);
    // Starts an effect (loading it first when it was not preloaded). Returns an id for
    // stopEffect, or 0 when nothing plays because the sound is missing or broken, or all
    // channels are busy.
    int playEffect(std::string_view name, bool loop = false);
    void stopEffect(int id);
    void pauseAllEffects();
    void resumeAllEffects();
    void stopAllEffects();
    // 0 (silent) to 1 (full); values outside are clamped.
    void setEffectsVolume(float volume);
    float effectsVolume() const { return volume_; }

    // Replaces the music that is playing. A missing file leaves the music stopped.
    void playBackgroundMusic(std::string_view name, bool loop = true);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    // Started and neither stopped, paused nor (with a device, when not looping) finished.
    bool isBackgroundMusicPlaying() const;

    const std::vector<AudioEvent>& events() const { return events_; }
    void clearEvents() { events_.clear(); }

  private:
    struct Hash {
        using is_transparent = void;  // NOLINT(readability-identifier-naming): the standard's name
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    struct Effect {
        Mix_Chunk* chunk = nullptr;  // null without a device, or when the sound is unusable
        bool usable = false;
    };
    enum class MusicState { Stopped, Playing, Paused };

    Audio();
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    struct Opening;  // the device being opened in the background
    // Opens the device; false (with `log` saying why) when there is none.
    [[nodiscard]] static bool openDevice(std::vector<std::string>& log);
    void takeUpDevice();
    // Runs a call into the mixer's music under the watchdog; false (logged, sound switched
    // off for the run) when it did not come back in time.
    bool guarded(const char* what, std::function<void()> call);
    // Loads (unless it is the music already loaded) and starts a music; nothing recorded.
    void changeMusic(std::string_view name, bool loop);
    Effect& effect(std::string_view name);
    static Effect decode(const std::string& path, bool withDevice, std::string& problem);
    std::string_view intern(std::string_view name);
    void record(AudioOp op, std::string_view name, int id = 0, bool loop = false, float volume = 0.0f);
    // Full path of a sound, or empty after logging (once) that it is missing.
    std::string resolve(std::string_view name);
    void freeSounds();

    bool device_ = false;
    float volume_ = 1.0f;
    int nextId_ = 1;
    std::vector<int> channelIds_;  // the effect id each mixer channel was last started with
    std::unordered_map<std::string, Effect, Hash, std::equal_to<>> effects_;
    std::unordered_set<std::string, Hash, std::equal_to<>> names_;  // node-stable: events point into it
    std::vector<AudioEvent> events_;

    _Mix_Music* music_ = nullptr;
    std::vector<std::uint8_t> musicBytes_;  // the file the music streams from
    std::string musicName_;
    MusicState musicState_ = MusicState::Stopped;
    std::unique_ptr<Opening> opening_;
    std::optional<std::pair<std::string, bool>> pendingMusic_;  // asked for while opening, and its loop
    bool mixerOpen_ = false;  // the mixer's device is open (device_ says whether it is used)
    bool stuck_ = false;      // a call into the mixer did not come back
    bool left_ = false;       // leave() was called
};

}  // namespace ct
