#include "engine/audio/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <type_traits>

#include "engine/core/AssetStats.h"
#include "engine/core/Frame.h"
#include "engine/core/Log.h"
#include "engine/files/FileUtils.h"

namespace ct {
namespace {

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
    Mix_Music* (*LoadMUS)(const char*) = nullptr;
    Mix_Music* (*LoadMUS_RW)(SDL_RWops*, int) = nullptr;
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
        LoadMUS = &Mix_LoadMUS;
        LoadMUS_RW = &Mix_LoadMUS_RW;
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
            function = reinterpret_cast<std::remove_reference_t<decltype(function)> >(dlsym(library, name));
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
        find(LoadMUS, "Mix_LoadMUS");
        find(LoadMUS_RW, "Mix_LoadMUS_RW");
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

int mixerVolume(float volume) {
    return static_cast<int>(std::lround(volume * MIX_MAX_VOLUME));
}

bool isWav(std::string_view name, const std::vector<std::uint8_t>& bytes) {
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
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return std::string("cannot be read: ") + SDL_GetError();
    SDL_AudioSpec format{};
    Uint8* samples = nullptr;
    Uint32 length = 0;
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
    return "?";
}

Audio& Audio::instance() {
    static Audio audio;
    return audio;
}

Audio::Audio() {
    events_.reserve(kMaxEvents);
}

Audio::~Audio() {
    shutdown();
}

void Audio::init(bool headless) {
    shutdown();
    if (headless) return;
    if (!mixer().load()) return;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        logf("Audio: no audio device (%s); sound stays silent", SDL_GetError());
        return;
    }
    mixer().Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (mixer().OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        logf("Audio: cannot open the audio device (%s); sound stays silent", SDL_GetError());
        mixer().Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    mixer().AllocateChannels(kChannels);
    channelIds_.assign(kChannels, 0);
    mixer().Volume(-1, mixerVolume(volume_));
    device_ = true;
}

void Audio::shutdown() {
    if (device_) {
        mixer().HaltChannel(-1);
        mixer().HaltMusic();
    }
    freeSounds();
    musicState_ = MusicState::Stopped;
    if (device_) {
        mixer().CloseAudio();
        mixer().Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        device_ = false;
    }
    channelIds_.clear();
}

void Audio::freeSounds() {
    for (auto& [name, effect] : effects_) {
        if (effect.chunk) mixer().FreeChunk(effect.chunk);
    }
    effects_.clear();
    if (music_) mixer().FreeMusic(music_);
    music_ = nullptr;
    musicBytes_.clear();
    musicName_.clear();
}

std::string_view Audio::intern(std::string_view name) {
    if (name.empty()) return {};
    auto it = names_.find(name);
    if (it == names_.end()) it = names_.emplace(name).first;
    return *it;
}

void Audio::record(AudioOp op, std::string_view name, int id, bool loop, float volume) {
    if (events_.size() >= kMaxEvents) events_.erase(events_.begin(), events_.begin() + kMaxEvents / 2);
    events_.push_back({op, intern(name), currentFrame(), id, loop, volume});
}

std::string Audio::resolve(std::string_view name) {
    std::string path = FileUtils::instance().fullPath(std::string(name));
    if (path.empty() && noteMissingAsset("sound", name)) {
        logf("Audio: missing sound \"%.*s\"", static_cast<int>(name.size()), name.data());
    }
    return path;
}

Audio::Effect& Audio::effect(std::string_view name) {
    if (auto it = effects_.find(name); it != effects_.end()) return it->second;
    Effect loaded;
    const std::string path = resolve(name);
    if (!path.empty()) {
        // Read as every data file is (regular files only, size-limited). Without a device
        // there is nothing to decode for, but a WAV is still checked for samples so that a
        // headless run reports the sound a player would never hear.
        const FileRead read = FileUtils::readFile(path, FileKind::Sound);
        std::string problem = read.error;
        if (read && !device_ && isWav(name, read.bytes)) problem = wavProblem(read.bytes);
        if (read && device_) {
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
    effect(name);
}

int Audio::playEffect(std::string_view name, bool loop) {
    const Effect& sound = effect(name);
    int id = 0;
    if (sound.usable) {
        if (!device_) {
            id = nextId_++;
        } else if (const int channel = mixer().PlayChannelTimed(-1, sound.chunk, loop ? -1 : 0, -1);
                   channel >= 0) {
            id = nextId_++;
            if (std::size_t(channel) < channelIds_.size()) channelIds_[std::size_t(channel)] = id;
        }
    }
    record(AudioOp::PlayEffect, name, id, loop);
    return id;
}

void Audio::stopEffect(int id) {
    record(AudioOp::StopEffect, {}, id);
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
    std::fill(channelIds_.begin(), channelIds_.end(), 0);
}

void Audio::setEffectsVolume(float volume) {
    volume_ = volume >= 0.0f ? std::min(volume, 1.0f) : 0.0f;  // NaN counts as silent
    record(AudioOp::SetEffectsVolume, {}, 0, false, volume_);
    if (device_) mixer().Volume(-1, mixerVolume(volume_));
}

void Audio::playBackgroundMusic(std::string_view name, bool loop) {
    record(AudioOp::PlayBackgroundMusic, name, 0, loop);
    if (device_) mixer().HaltMusic();
    musicState_ = MusicState::Stopped;
    if (name != musicName_ || (device_ && !music_)) {
        if (music_) mixer().FreeMusic(music_);
        music_ = nullptr;
        musicName_.clear();
        musicBytes_.clear();
        const std::string path = resolve(name);
        if (path.empty()) return;
        FileRead read = FileUtils::readFile(path, FileKind::Sound);
        if (read && !device_ && isWav(name, read.bytes)) read.error = wavProblem(read.bytes);
        if (!read) {
            noteMissingAsset("sound", name, read.error);
            logf("Audio: music %s %s", path.c_str(), read.error.c_str());
            return;
        }
        if (device_) {
            // The mixer streams music from its bytes while it plays, so they are kept.
            musicBytes_ = std::move(read.bytes);
            SDL_RWops* rw = SDL_RWFromConstMem(musicBytes_.data(), static_cast<int>(musicBytes_.size()));
            if (!rw || !(music_ = mixer().LoadMUS_RW(rw, 1))) {
                musicBytes_.clear();
                noteMissingAsset("sound", name, SDL_GetError());
                logf("Audio: cannot decode music %s: %s", path.c_str(), SDL_GetError());
                return;
            }
        }
        musicName_ = name;
    }
    if (device_ && mixer().PlayMusic(music_, loop ? -1 : 0) != 0) {
        logf("Audio: cannot play music %s: %s", musicName_.c_str(), SDL_GetError());
        return;
    }
    musicState_ = MusicState::Playing;
}

void Audio::stopBackgroundMusic() {
    record(AudioOp::StopBackgroundMusic, {});
    if (device_) mixer().HaltMusic();
    musicState_ = MusicState::Stopped;
}

void Audio::pauseBackgroundMusic() {
    record(AudioOp::PauseBackgroundMusic, {});
    if (musicState_ != MusicState::Playing) return;
    if (device_) mixer().PauseMusic();
    musicState_ = MusicState::Paused;
}

void Audio::resumeBackgroundMusic() {
    record(AudioOp::ResumeBackgroundMusic, {});
    if (musicState_ != MusicState::Paused) return;
    if (device_) mixer().ResumeMusic();
    musicState_ = MusicState::Playing;
}

bool Audio::isBackgroundMusicPlaying() const {
    if (musicState_ != MusicState::Playing) return false;
    return !device_ || mixer().PlayingMusic() != 0;
}

}  // namespace ct
