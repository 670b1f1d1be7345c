#include "engine/audio/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>

#include "engine/audio/MusicFormat.h"

#include "engine/core/AssetStats.h"
#include "engine/core/Frame.h"
#include "engine/core/Log.h"
#include "engine/files/FileUtils.h"

namespace ct {
namespace {

// This many effects can sound at once; when all channels are busy, a further playEffect() returns
// 0.
constexpr int kChannels = 32;
// The record is for tests and headless runs. It is held in one block set aside at start
// (192 KB) and drops its oldest half when full, so a long run's memory does not creep up
// as the record grows (growing by doubling up to 65,536 events, it added 0.4 to 0.8 MB
// at a time to a long run).
constexpr std::size_t kMaxEvents = 1 << 12;

// The mixer library is opened when a sound device is first opened, not linked: runs without
// sound (headless, tests) never load it, nor the dozen decoders it brings along.
struct MixerLibrary {
    int (*Init)(int) = nullptr;
    void (*Quit)() = nullptr;
    int (*OpenAudio)(int, Uint16, int, int) = nullptr;
    void (*CloseAudio)() = nullptr;
    int (*AllocateChannels)(int) = nullptr;
    int (*Volume)(int, int) = nullptr;
    Mix_Chunk* (*LoadWAV_RW)(SDL_RWops*, int) = nullptr;
    void (*FreeChunk)(Mix_Chunk*) = nullptr;
    Mix_Music* (*LoadMUSType_RW)(SDL_RWops*, Mix_MusicType, int) = nullptr;
    void (*FreeMusic)(Mix_Music*) = nullptr;
    int (*PlayChannelTimed)(int, Mix_Chunk*, int, int) = nullptr;
    int (*HaltChannel)(int) = nullptr;
    void (*Pause)(int) = nullptr;
    void (*Resume)(int) = nullptr;
    int (*PlayMusic)(Mix_Music*, int) = nullptr;
    int (*HaltMusic)() = nullptr;
    void (*PauseMusic)() = nullptr;
    void (*ResumeMusic)() = nullptr;
    int (*PlayingMusic)() = nullptr;
    void (*SetPostMix)(void (*)(void*, Uint8*, int), void*) = nullptr;
    bool loaded = false;
    bool tried = false;

    // False (logged once) when the library or one of its functions is missing.
    bool load() {
        if (tried) return loaded;
        tried = true;
#ifdef __EMSCRIPTEN__
        // A web page has no libraries to open: the mixer is linked into the game.
        Init = &Mix_Init;
        Quit = &Mix_Quit;
        OpenAudio = &Mix_OpenAudio;
        CloseAudio = &Mix_CloseAudio;
        AllocateChannels = &Mix_AllocateChannels;
        Volume = &Mix_Volume;
        LoadWAV_RW = &Mix_LoadWAV_RW;
        FreeChunk = &Mix_FreeChunk;
        LoadMUSType_RW = &Mix_LoadMUSType_RW;
        FreeMusic = &Mix_FreeMusic;
        PlayChannelTimed = &Mix_PlayChannelTimed;
        HaltChannel = &Mix_HaltChannel;
        Pause = &Mix_Pause;
        Resume = &Mix_Resume;
        PlayMusic = &Mix_PlayMusic;
        HaltMusic = &Mix_HaltMusic;
        PauseMusic = &Mix_PauseMusic;
        ResumeMusic = &Mix_ResumeMusic;
        PlayingMusic = &Mix_PlayingMusic;
        SetPostMix = &Mix_SetPostMix;
        loaded = true;
        return loaded;
#else
        void* library = dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            logf("Audio: the mixer library cannot be loaded (%s); sound stays silent", dlerror());
            return false;
        }
        bool all = true;
        auto find = [&](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
            all = all && function != nullptr;
        };
        find(Init, "Mix_Init");
        find(Quit, "Mix_Quit");
        find(OpenAudio, "Mix_OpenAudio");
        find(CloseAudio, "Mix_CloseAudio");
        find(AllocateChannels, "Mix_AllocateChannels");
        find(Volume, "Mix_Volume");
        find(LoadWAV_RW, "Mix_LoadWAV_RW");
        find(FreeChunk, "Mix_FreeChunk");
        find(LoadMUSType_RW, "Mix_LoadMUSType_RW");
        find(SetPostMix, "Mix_SetPostMix");
        find(FreeMusic, "Mix_FreeMusic");
        find(PlayChannelTimed, "Mix_PlayChannelTimed");
        find(HaltChannel, "Mix_HaltChannel");
        find(Pause, "Mix_Pause");
        find(Resume, "Mix_Resume");
        find(PlayMusic, "Mix_PlayMusic");
        find(HaltMusic, "Mix_HaltMusic");
        find(PauseMusic, "Mix_PauseMusic");
        find(ResumeMusic, "Mix_ResumeMusic");
        find(PlayingMusic, "Mix_PlayingMusic");
        if (!all) logf("Audio: the mixer library lacks functions it should have; sound stays silent");
        loaded = all;
        return loaded;
#endif
    }
};

MixerLibrary& mixer() {
    static MixerLibrary library;
    return library;
}

// How long a call into the mixer's music may take before the mixer counts as stuck: a
// normal one waits at most for one audio buffer (23 ms).
constexpr auto kMixerPatience = std::chrono::milliseconds(750);

// Runs calls into the mixer on a thread of its own and waits for each a bounded time.
// Halting or starting music takes the audio lock, which a decoder stuck inside the audio
// callback never gives back; a call that does not come back in time marks the mixer as
// stuck, and the game plays on silent instead of freezing. The thread is detached and its
// state shared, so that even a call that never returns costs nothing at exit.
class MixerWatchdog {
  public:
    // False when the call did not come back in time (or an earlier one still has not).
    bool run(std::function<void()> call) {
#ifdef __EMSCRIPTEN__
        // A web page's mixer runs on the page's own thread between frames: nothing to wait for.
        call();
        return true;
#else
        if (!shared_) {
            shared_ = std::make_shared<Shared>();
            std::thread([state = shared_] { serve(*state); }).detach();
        }
        std::unique_lock lock(shared_->mutex);
        if (shared_->busy) return false;
        shared_->task = std::move(call);
        shared_->busy = true;
        shared_->wake.notify_all();
        return shared_->wake.wait_for(lock, kMixerPatience, [&] { return !shared_->busy; });
#endif
    }
    // Waits, a bounded time, for a call that did not come back; true when none is pending.
    bool settle() {
        if (!shared_) return true;
        std::unique_lock lock(shared_->mutex);
        return shared_->wake.wait_for(lock, kMixerPatience, [&] { return !shared_->busy; });
    }

  private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable wake;
        std::function<void()> task;
        bool busy = false;
    };
    static void serve(Shared& state) {
        std::unique_lock lock(state.mutex);
        for (;;) {
            state.wake.wait(lock, [&] { return state.task != nullptr; });
            std::function<void()> task = std::move(state.task);
            state.task = nullptr;
            lock.unlock();
            task();
            lock.lock();
            state.busy = false;
            state.wake.notify_all();
        }
    }
    std::shared_ptr<Shared> shared_;
};

MixerWatchdog& watchdog() {
    static auto* guard = new MixerWatchdog();  // never destroyed: its thread may outlive main
    return *guard;
}

// Holds the mixing thread after each buffer while set; tests use it to stand for a decoder
// that never returns.
std::atomic<bool> mixingStalled{false};

// Music bytes a stuck mixer may still read: kept to the end of the process.
void keepFromStuckMixer(std::vector<std::uint8_t>& bytes) {
    static auto* kept = new std::vector<std::vector<std::uint8_t>>();
    if (!bytes.empty()) kept->push_back(std::move(bytes));
    bytes.clear();
}

void afterMix(void*, Uint8*, int) {
    while (mixingStalled.load()) SDL_Delay(5);
}

int mixerVolume(float volume) {
    // SDL_mixer's volumes run from 0 to 128, so 0.5 becomes 64.
    return static_cast<int>(std::lround(volume * MIX_MAX_VOLUME));
}

bool isWav(std::string_view name, const std::vector<std::uint8_t>& bytes) {
    // The content decides first. The name is a second chance, so a damaged .wav without its header
    // is still checked and reported.
    const bool riff = bytes.size() >= 4 && std::equal(bytes.begin(), bytes.begin() + 4, "RIFF");
    const auto dot = name.rfind('.');
    std::string ext(dot == std::string_view::npos ? std::string_view{} : name.substr(dot));
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return riff || ext == ".wav";
}

// Why a WAV file would play nothing, found without an audio device (SDL reads WAV files on
// its own); empty when it holds samples. Other formats need the mixer's decoders, which
// only a device brings in.
std::string wavProblem(const std::vector<std::uint8_t>& bytes) {
    // The reader points at the bytes without copying them, so they must stay in place until
    // decoding is over.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return std::string("cannot be read: ") + SDL_GetError();
    SDL_AudioSpec format{};
    Uint8* samples = nullptr;
    Uint32 length = 0;
    // The 1 makes SDL close the reader, on failure too.
    if (!SDL_LoadWAV_RW(rw, 1, &format, &samples, &length))
        return std::string("cannot be decoded: ") + SDL_GetError();
    SDL_FreeWAV(samples);
    return length == 0 ? "decodes to no samples" : "";
}

}  // namespace

const char* audioOpName(AudioOp op) {
    switch (op) {
        case AudioOp::PreloadEffect:
            return "preloadEffect";
        case AudioOp::PlayEffect:
            return "playEffect";
        case AudioOp::StopEffect:
            return "stopEffect";
        case AudioOp::PauseAllEffects:
            return "pauseAllEffects";
        case AudioOp::ResumeAllEffects:
            return "resumeAllEffects";
        case AudioOp::StopAllEffects:
            return "stopAllEffects";
        case AudioOp::SetEffectsVolume:
            return "setEffectsVolume";
        case AudioOp::PlayBackgroundMusic:
            return "playBackgroundMusic";
        case AudioOp::StopBackgroundMusic:
            return "stopBackgroundMusic";
        case AudioOp::PauseBackgroundMusic:
            return "pauseBackgroundMusic";
        case AudioOp::ResumeBackgroundMusic:
            return "resumeBackgroundMusic";
    }
    // Reached only by a value outside the enum.
    return "?";
}

Audio& Audio::instance() {
    static Audio audio;
    return audio;
}

// The device opened on a worker thread, and the effects decoded there meanwhile. The worker
// touches nothing of the Audio but this; what it would log is kept for the main thread.
struct Audio::Opening {
    struct Decoded {
        std::string name;
        std::string path;
        Effect effect;
        std::string problem;
    };
    std::mutex mutex;
    std::vector<std::string> waiting;  // effects to decode once the device is open
    std::vector<Decoded> decoded;
    std::vector<std::string> log;
    bool opened = false;
    bool done = false;
    std::thread worker;
};

Audio::Audio() {
    // record() trims before the size can pass kMaxEvents, so this block is never reallocated.
    events_.reserve(kMaxEvents);
}

Audio::~Audio() {
    // After leave() or a stuck decoder the device stays open to the end: closing it here
    // would wait after all.
    if (!left_ && !stuck_) shutdown();
}

void Audio::stallMixingForTest(bool stalled) {
    mixingStalled.store(stalled);
}

bool Audio::openDevice(std::vector<std::string>& log) {
    if (!mixer().load()) return false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log.push_back(std::string("Audio: no audio device (") + SDL_GetError() + "); sound stays silent");
        return false;
    }
    mixer().Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (mixer().OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        log.push_back(std::string("Audio: cannot open the audio device (") + SDL_GetError() +
                      "); sound stays silent");
        mixer().Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    mixer().AllocateChannels(kChannels);
    mixer().SetPostMix(afterMix, nullptr);
    return true;
}

void Audio::init(bool headless) {
    shutdown();
    if (headless) return;
    std::vector<std::string> log;
    device_ = mixerOpen_ = openDevice(log);
    for (const std::string& line : log) logLine(line);
    if (!device_) return;
    channelIds_.assign(kChannels, 0);
    mixer().Volume(-1, mixerVolume(volume_));
}

void Audio::initInBackground() {
#ifdef __EMSCRIPTEN__
    init(false);  // no worker threads in a web page; its sound wakes with the first touch anyway
#else
    shutdown();
    opening_ = std::make_unique<Opening>();
    Opening* opening = opening_.get();
    opening->worker = std::thread([opening] {
        std::vector<std::string> log;
        const bool opened = openDevice(log);
        std::unique_lock lock(opening->mutex);
        opening->opened = opened;
        opening->log = std::move(log);
        // Effects asked for meanwhile, and while these decode, are decoded here.
        while (opened && !opening->waiting.empty()) {
            Opening::Decoded item;
            item.name = std::move(opening->waiting.back());
            opening->waiting.pop_back();
            lock.unlock();
            item.path = FileUtils::instance().fullPath(item.name);
            if (!item.path.empty()) item.effect = decode(item.path, true, item.problem);
            lock.lock();
            opening->decoded.push_back(std::move(item));
        }
        opening->done = true;
        lock.unlock();
        SDL_TLSCleanup();  // SDL's error text of this thread, which SDL did not start
    });
#endif
}

void Audio::poll() {
    if (!opening_) return;
    {
        const std::lock_guard lock(opening_->mutex);
        if (!opening_->done) return;
    }
    takeUpDevice();
}

// The worker is done (or about to be): joins it and takes over what it made.
void Audio::takeUpDevice() {
    std::unique_ptr<Opening> opening = std::move(opening_);
    opening->worker.join();
    for (const std::string& line : opening->log) logLine(line);
    device_ = mixerOpen_ = opening->opened;
    if (device_) {
        channelIds_.assign(kChannels, 0);
        mixer().Volume(-1, mixerVolume(volume_));
    }
    for (Opening::Decoded& item : opening->decoded) {
        if (item.path.empty()) {
            resolve(item.name);  // notes and logs the missing sound
        } else if (!item.problem.empty()) {
            noteMissingAsset("sound", item.name, item.problem);
            logf("Audio: sound %s %s", item.path.c_str(), item.problem.c_str());
        }
        effects_.emplace(std::move(item.name), item.effect);
    }
    // Music asked for while the device opened starts now, in the state it was left in.
    if (auto music = std::exchange(pendingMusic_, std::nullopt);
        music && musicState_ != MusicState::Stopped) {
        const MusicState wanted = musicState_;
        musicState_ = MusicState::Stopped;
        changeMusic(music->first, music->second);
        if (wanted == MusicState::Paused && musicState_ == MusicState::Playing) {
            guarded("pausing the music", [] { mixer().PauseMusic(); });
            musicState_ = MusicState::Paused;
        }
    }
}

bool Audio::guarded(const char* what, std::function<void()> call) {
    if (!device_) return false;
    if (watchdog().run(std::move(call))) return true;
    logf(
        "Audio: the mixer did not come back from %s within %lld ms (a decoder is stuck); sound is off "
        "for the rest of this run",
        what, static_cast<long long>(kMixerPatience.count()));
    device_ = false;
    stuck_ = true;  // closing would wait on the stuck audio thread
    return false;
}

void Audio::shutdown() {
    if (opening_) {
        {
            const std::lock_guard lock(opening_->mutex);
            opening_->waiting.clear();
        }
        takeUpDevice();
    }
    if (device_) {
        mixer().HaltChannel(-1);
        guarded("halting the music", [] { mixer().HaltMusic(); });
    }
    device_ = false;
    // A stuck call that came back after all lets the device close; one that did not keeps
    // it open, and the sounds it may still be reading, to the end.
    if (stuck_ && watchdog().settle()) stuck_ = false;
    if (!stuck_) freeSounds();
    keepFromStuckMixer(musicBytes_);
    effects_.clear();
    music_ = nullptr;
    musicName_.clear();
    musicState_ = MusicState::Stopped;
    pendingMusic_.reset();
    if (mixerOpen_ && !stuck_) {
        mixer().CloseAudio();
        mixer().Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        mixerOpen_ = false;
    }
    left_ = false;
    channelIds_.clear();
}

void Audio::leave() {
    if (opening_) {
        {
            const std::lock_guard lock(opening_->mutex);
            opening_->waiting.clear();
        }
        takeUpDevice();
    }
    if (device_) {
        mixer().HaltChannel(-1);
        guarded("halting the music", [] { mixer().HaltMusic(); });
        if (!stuck_) freeSounds();
    }
    device_ = false;
    left_ = true;
    musicState_ = MusicState::Stopped;
    pendingMusic_.reset();
}

void Audio::freeSounds() {
    for (auto& [name, effect] : effects_) {
        // A chunk exists only if the mixer decoded it, so without the library its null pointer is
        // never called.
        if (effect.chunk) mixer().FreeChunk(effect.chunk);
    }
    effects_.clear();
    // The music goes before its bytes, because the mixer reads from them.
    if (music_) mixer().FreeMusic(music_);
    music_ = nullptr;
    musicBytes_.clear();
    musicName_.clear();
}

std::string_view Audio::intern(std::string_view name) {
    if (name.empty()) return {};
    auto it = names_.find(name);
    if (it == names_.end()) it = names_.emplace(name).first;
    // The view points into names_, not at the caller's string, so a recorded event stays readable
    // after that string is gone.
    return *it;
}

void Audio::record(AudioOp op, std::string_view name, int id, bool loop, float volume) {
    // With 4096 events held, the first 2048 go and the new one becomes number 2049. Dropping half
    // at a time makes the shifting of the rest rare.
    if (events_.size() >= kMaxEvents) events_.erase(events_.begin(), events_.begin() + kMaxEvents / 2);
    events_.push_back({op, intern(name), currentFrame(), id, loop, volume});
}

std::string Audio::resolve(std::string_view name) {
    std::string path = FileUtils::instance().fullPath(std::string(name));
    if (path.empty() && noteMissingAsset("sound", name)) {
        logf("Audio: missing sound \"%.*s\"", static_cast<int>(name.size()), name.data());
    }
    // An empty path tells the caller that there is nothing to load.
    return path;
}

// Reads and decodes one effect (regular files only, size-limited); `problem` says why it is
// unusable. Without a device there is nothing to decode for, but a WAV is still checked for
// samples so that a headless run reports the sound a player would never hear. Touches no
// state of the Audio: the background opening runs it on its worker.
Audio::Effect Audio::decode(const std::string& path, bool withDevice, std::string& problem) {
    Effect loaded;
    const FileRead read = FileUtils::readFile(path, FileKind::Sound);
    problem = read.error;
    if (read && !withDevice && isWav(path, read.bytes)) problem = wavProblem(read.bytes);
    if (read && withDevice) {
        SDL_RWops* rw = SDL_RWFromConstMem(read.bytes.data(), static_cast<int>(read.bytes.size()));
        loaded.chunk = rw ? mixer().LoadWAV_RW(rw, 1) : nullptr;
        if (!loaded.chunk) {
            problem = std::string("cannot be decoded: ") + SDL_GetError();
        } else if (loaded.chunk->alen == 0) {
            // It would play as silence without a word: say so and keep it out of play.
            problem = "decodes to no samples";
            mixer().FreeChunk(loaded.chunk);
            loaded.chunk = nullptr;
        }
    }
    loaded.usable = problem.empty();
    return loaded;
}

Audio::Effect& Audio::effect(std::string_view name) {
    if (auto it = effects_.find(name); it != effects_.end()) return it->second;
    Effect loaded;
    const std::string path = resolve(name);
    if (!path.empty()) {
        std::string problem;
        loaded = decode(path, device_, problem);
        if (!loaded.usable) {
            noteMissingAsset("sound", name, problem);
            logf("Audio: sound %s %s", path.c_str(), problem.c_str());
        }
    }
    // Unusable sounds are cached too, so they are looked up and logged only once.
    return effects_.emplace(std::string(name), loaded).first->second;
}

void Audio::preloadEffect(std::string_view name) {
    record(AudioOp::PreloadEffect, name);
    if (opening_) {
        const std::lock_guard lock(opening_->mutex);
        if (!opening_->done) {
            opening_->waiting.emplace_back(name);  // decoded on the worker
            return;
        }
    }
    poll();
    effect(name);
}

int Audio::playEffect(std::string_view name, bool loop) {
    poll();
    int id = 0;
    if (!opening_) {
        const Effect& sound = effect(name);
        if (sound.usable) {
            if (!device_) {
                id = nextId_++;
            } else if (const int channel = mixer().PlayChannelTimed(-1, sound.chunk, loop ? -1 : 0, -1);
                       channel >= 0) {
                id = nextId_++;
                if (std::size_t(channel) < channelIds_.size()) channelIds_[std::size_t(channel)] = id;
            }
        }
    }
    record(AudioOp::PlayEffect, name, id, loop);
    return id;
}

void Audio::stopEffect(int id) {
    record(AudioOp::StopEffect, {}, id);
    // Slots without an effect hold 0, so an id of 0 would match them all; it is turned away here.
    if (!device_ || id <= 0) return;
    for (std::size_t channel = 0; channel < channelIds_.size(); ++channel) {
        if (channelIds_[channel] == id) {
            mixer().HaltChannel(int(channel));
            channelIds_[channel] = 0;
        }
    }
}

void Audio::pauseAllEffects() {
    record(AudioOp::PauseAllEffects, {});
    if (device_) mixer().Pause(-1);
}

void Audio::resumeAllEffects() {
    record(AudioOp::ResumeAllEffects, {});
    if (device_) mixer().Resume(-1);
}

void Audio::stopAllEffects() {
    record(AudioOp::StopAllEffects, {});
    if (device_) mixer().HaltChannel(-1);
    // Forgets the ids, so stopping one of these effects later finds no channel.
    std::fill(channelIds_.begin(), channelIds_.end(), 0);
}

void Audio::setEffectsVolume(float volume) {
    volume_ = volume >= 0.0f ? std::min(volume, 1.0f) : 0.0f;  // NaN counts as silent
    // The record holds the clamped volume, not the one asked for: 1.7 is noted as 1 and -0.2 as 0.
    record(AudioOp::SetEffectsVolume, {}, 0, false, volume_);
    if (device_) mixer().Volume(-1, mixerVolume(volume_));
}

void Audio::playBackgroundMusic(std::string_view name, bool loop) {
    record(AudioOp::PlayBackgroundMusic, name, 0, loop);
    poll();
    if (opening_) {
        pendingMusic_.emplace(std::string(name), loop);
        musicState_ = MusicState::Playing;
        return;
    }
    changeMusic(name, loop);
}

void Audio::changeMusic(std::string_view name, bool loop) {
    guarded("halting the music", [] { mixer().HaltMusic(); });
    musicState_ = MusicState::Stopped;
    if (name != musicName_ || (device_ && !music_)) {
        if (Mix_Music* old = std::exchange(music_, nullptr)) {
            if (!guarded("freeing the music", [old] { mixer().FreeMusic(old); }))
                keepFromStuckMixer(musicBytes_);
        }
        musicName_.clear();
        musicBytes_.clear();
        const std::string path = resolve(name);
        if (path.empty()) return;
        FileRead read = FileUtils::readFile(path, FileKind::Sound);
        // Only the formats the game ships reach the mixer, each with its own decoder: told
        // by the content, since a file's name says nothing about what it holds.
        MusicFormat format = MusicFormat::None;
        if (read) format = musicFormatOf(read.bytes, read.error);
        if (read && format == MusicFormat::Wav && !device_) read.error = wavProblem(read.bytes);
        if (!read.error.empty()) {
            noteMissingAsset("sound", name, read.error);
            logf("Audio: music %s %s; it is skipped", path.c_str(), read.error.c_str());
            return;
        }
        if (device_) {
            // The mixer streams music from its bytes while it plays, so they are kept.
            musicBytes_ = std::move(read.bytes);
            SDL_RWops* rw = SDL_RWFromConstMem(musicBytes_.data(), static_cast<int>(musicBytes_.size()));
            const Mix_MusicType type = format == MusicFormat::Mp3   ? MUS_MP3
                                       : format == MusicFormat::Ogg ? MUS_OGG
                                                                    : MUS_WAV;
            if (!rw || !(music_ = mixer().LoadMUSType_RW(rw, type, 1))) {
                musicBytes_.clear();
                noteMissingAsset("sound", name, SDL_GetError());
                logf("Audio: cannot decode music %s as %s: %s; it is skipped", path.c_str(),
                     musicFormatName(format), SDL_GetError());
                return;
            }
        }
        musicName_ = name;
    }
    // Shared with the call: one that does not come back in time may still write it later.
    const auto played = std::make_shared<int>(0);
    Mix_Music* music = music_;
    if (device_ && !guarded("starting the music",
                            [played, music, loop] { *played = mixer().PlayMusic(music, loop ? -1 : 0); })) {
        return;
    }
    if (device_ && *played != 0) {
        logf("Audio: cannot play music %s: %s", musicName_.c_str(), SDL_GetError());
        return;
    }
    musicState_ = MusicState::Playing;
}

void Audio::stopBackgroundMusic() {
    record(AudioOp::StopBackgroundMusic, {});
    poll();
    guarded("halting the music", [] { mixer().HaltMusic(); });
    musicState_ = MusicState::Stopped;
    pendingMusic_.reset();
}

void Audio::pauseBackgroundMusic() {
    record(AudioOp::PauseBackgroundMusic, {});
    if (musicState_ != MusicState::Playing) return;
    guarded("pausing the music", [] { mixer().PauseMusic(); });
    musicState_ = MusicState::Paused;
}

void Audio::resumeBackgroundMusic() {
    record(AudioOp::ResumeBackgroundMusic, {});
    if (musicState_ != MusicState::Paused) return;
    guarded("resuming the music", [] { mixer().ResumeMusic(); });
    musicState_ = MusicState::Playing;
}

bool Audio::isBackgroundMusicPlaying() const {
    if (musicState_ != MusicState::Playing) return false;
    return !device_ || opening_ || mixer().PlayingMusic() != 0;
}

}  // namespace ct
