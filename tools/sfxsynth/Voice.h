#pragma once
// One synthesiser voice: an oscillator or noise source with pitch and filter sweeps, an
// envelope, vibrato, tremolo and drive. Effects stack voices; songs play them as instruments.
#include <cstdint>
#include <string>
#include <vector>

#include "ParamReader.h"

namespace sfxsynth {

enum class Wave { Sine, Triangle, Square, Saw, Pulse, Noise, Brown };

// A value that moves from start to end over a time (0 = the whole gate), linearly or
// exponentially, and then holds.
struct Sweep {
    double start = 0;
    double end = 0;
    bool exponential = false;
    double time = 0;

    double at(double t, double gate) const;
};

enum class FilterType { Lowpass, Highpass, Bandpass };

struct FilterDef {
    FilterType type = FilterType::Lowpass;
    Sweep cutoff;
    double q = 0.707;
};

struct Envelope {
    double attack = 0.005;
    double decay = 0.1;
    double sustain = 1.0;
    double release = 0.05;
};

struct VoiceDef {
    Wave wave = Wave::Sine;
    double duty = 0.5;
    bool hasFreq = false;
    Sweep freq;                // Hz; for noise, the sample-and-hold rate
    double bendSemitones = 0;  // notes start this far off and glide to pitch
    double bendTime = 0;
    double vibratoRate = 0, vibratoDepth = 0, vibratoDelay = 0;  // Hz, semitones, s
    double wanderDepth = 0, wanderRate = 0;                      // semitones, Hz
    double tremoloRate = 0, tremoloDepth = 0;
    int unison = 1;
    double detuneCents = 0;
    bool hasFm = false;
    double fmRatio = 1;
    Sweep fmIndex;
    std::vector<FilterDef> filters;
    Envelope env;
    double drive = 0;
    double gainDb = 0;
    double pan = 0;
    double send = -1;  // reverb send; unset: effects send everything, songs nothing
};

// What one note asks of a voice.
struct NoteSpec {
    double freq = 0;      // Hz; 0 plays the voice's own freq sweep
    double gate = 0.1;    // seconds until the release starts
    double velocity = 1;  // linear amplitude factor
    uint64_t seed = 1;
};

// Reads one voice property from the cursor. Returns false when keyword is not one, leaving
// the cursor alone so the caller can try its own keywords.
bool parseVoiceProperty(const std::string& keyword, LineCursor& cursor, VoiceDef& voice);

// Renders the note as mono samples: gate plus release.
std::vector<float> renderVoice(const VoiceDef& voice, const NoteSpec& note, int sampleRate);

// Seconds the voice sounds for a given gate.
inline double voiceLength(const VoiceDef& voice, double gate) {
    return gate + voice.env.release;
}

}  // namespace sfxsynth
