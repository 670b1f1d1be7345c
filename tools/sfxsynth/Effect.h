#pragma once
// A sound effect: voices placed in time, optionally repeated with jitter (crunches, bounces),
// mixed to mono and levelled to a peak.
#include <string>
#include <vector>

#include "ParamReader.h"
#include "Voice.h"
#include "Wav.h"

namespace sfxsynth {

struct EffectVoice {
    VoiceDef voice;
    double at = 0;
    double gate = 0.1;
    int repeats = 1;
    double every = 0;
    double jitter = 0;         // random shift of each repeat, seconds
    double repeatGainDb = 0;   // added per repeat
    double repeatPitch = 0;    // semitones added per repeat
    double repeatStretch = 1;  // each gap is this times the one before (bounces shorten)
    double vary = 0;           // random spread of pitch and filter per repeat, as a fraction
};

struct Effect {
    int sampleRate = 44100;
    double length = 0;  // 0 = as long as the voices sound
    double peakDb = -3;
    uint64_t seed = 1;
    double reverbMix = 0, reverbSize = 0.5, reverbDamp = 0.5;
    std::vector<EffectVoice> voices;
};

// Parses a file whose first directive is "effect". Throws ParamError.
Effect parseEffect(const ParamFile& file);
// Mono audio; throws ParamError when the result is silent.
Audio renderEffect(const Effect& effect, const std::string& fileName);

}  // namespace sfxsynth
