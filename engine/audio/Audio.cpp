#include "engine/audio/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/core/AssetStats.h"
#include "engine/core/Frame.h"
#include "engine/core/Log.h"
#include "engine/files/FileUtils.h"

namespace ct {
namespace {

constexpr int kChannels = 32;
// The record is for tests and headless runs; a long windowed session drops its oldest half.
constexpr std::size_t kMaxEvents = 1 << 16;

int mixerVolume(float volume) {
    return static_cast<int>(std::lround(volume * MIX_MAX_VOLUME));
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
    events_.reserve(1024);
}

Audio::~Audio() {
    shutdown();
}

void Audio::init(bool headless) {
    shutdown();
    if (headless) return;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        logf("Audio: no audio device (%s); sound stays silent", SDL_GetError());
        return;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        logf("Audio: cannot open the audio device (%s); sound stays silent", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_AllocateChannels(kChannels);
    channelIds_.assign(kChannels, 0);
    Mix_Volume(-1, mixerVolume(volume_));
    device_ = true;
}

void Audio::shutdown() {
    if (device_) {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
    }
    freeSounds();
    musicState_ = MusicState::Stopped;
    if (device_) {
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        device_ = false;
    }
    channelIds_.clear();
}

void Audio::freeSounds() {
    for (auto& [name, effect] : effects_) {
        if (effect.chunk) Mix_FreeChunk(effect.chunk);
    }
    effects_.clear();
    if (music_) Mix_FreeMusic(music_);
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
        // Read as every data file is (regular files only, size-limited); without a device
        // there is nothing to decode for, and a readable file is enough.
        const FileRead read = FileUtils::readFile(path, FileKind::Sound);
        std::string problem = read.error;
        if (read && device_) {
            SDL_RWops* rw = SDL_RWFromConstMem(read.bytes.data(), static_cast<int>(read.bytes.size()));
            loaded.chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
            if (!loaded.chunk) {
                problem = std::string("cannot be decoded: ") + Mix_GetError();
            } else if (loaded.chunk->alen == 0) {
                // It would play as silence without a word: say so and keep it out of play.
                problem = "decodes to no samples";
                Mix_FreeChunk(loaded.chunk);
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
        } else if (const int channel = Mix_PlayChannel(-1, sound.chunk, loop ? -1 : 0); channel >= 0) {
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
            Mix_HaltChannel(int(channel));
            channelIds_[channel] = 0;
        }
    }
}

void Audio::pauseAllEffects() {
    record(AudioOp::PauseAllEffects, {});
    if (device_) Mix_Pause(-1);
}

void Audio::resumeAllEffects() {
    record(AudioOp::ResumeAllEffects, {});
    if (device_) Mix_Resume(-1);
}

void Audio::stopAllEffects() {
    record(AudioOp::StopAllEffects, {});
    if (device_) Mix_HaltChannel(-1);
    std::fill(channelIds_.begin(), channelIds_.end(), 0);
}

void Audio::setEffectsVolume(float volume) {
    volume_ = volume >= 0.0f ? std::min(volume, 1.0f) : 0.0f;  // NaN counts as silent
    record(AudioOp::SetEffectsVolume, {}, 0, false, volume_);
    if (device_) Mix_Volume(-1, mixerVolume(volume_));
}

void Audio::playBackgroundMusic(std::string_view name, bool loop) {
    record(AudioOp::PlayBackgroundMusic, name, 0, loop);
    if (device_) Mix_HaltMusic();
    musicState_ = MusicState::Stopped;
    if (name != musicName_ || (device_ && !music_)) {
        if (music_) Mix_FreeMusic(music_);
        music_ = nullptr;
        musicName_.clear();
        musicBytes_.clear();
        const std::string path = resolve(name);
        if (path.empty()) return;
        FileRead read = FileUtils::readFile(path, FileKind::Sound);
        if (!read) {
            noteMissingAsset("sound", name, read.error);
            logf("Audio: music %s %s", path.c_str(), read.error.c_str());
            return;
        }
        if (device_) {
            // The mixer streams music from its bytes while it plays, so they are kept.
            musicBytes_ = std::move(read.bytes);
            SDL_RWops* rw = SDL_RWFromConstMem(musicBytes_.data(), static_cast<int>(musicBytes_.size()));
            if (!rw || !(music_ = Mix_LoadMUS_RW(rw, 1))) {
                musicBytes_.clear();
                noteMissingAsset("sound", name, Mix_GetError());
                logf("Audio: cannot decode music %s: %s", path.c_str(), Mix_GetError());
                return;
            }
        }
        musicName_ = name;
    }
    if (device_ && Mix_PlayMusic(music_, loop ? -1 : 0) != 0) {
        logf("Audio: cannot play music %s: %s", musicName_.c_str(), Mix_GetError());
        return;
    }
    musicState_ = MusicState::Playing;
}

void Audio::stopBackgroundMusic() {
    record(AudioOp::StopBackgroundMusic, {});
    if (device_) Mix_HaltMusic();
    musicState_ = MusicState::Stopped;
}

void Audio::pauseBackgroundMusic() {
    record(AudioOp::PauseBackgroundMusic, {});
    if (musicState_ != MusicState::Playing) return;
    if (device_) Mix_PauseMusic();
    musicState_ = MusicState::Paused;
}

void Audio::resumeBackgroundMusic() {
    record(AudioOp::ResumeBackgroundMusic, {});
    if (musicState_ != MusicState::Paused) return;
    if (device_) Mix_ResumeMusic();
    musicState_ = MusicState::Playing;
}

bool Audio::isBackgroundMusicPlaying() const {
    if (musicState_ != MusicState::Playing) return false;
    return !device_ || Mix_PlayingMusic() != 0;
}

}  // namespace ct
