#pragma once
// Bus processing shared by effects and songs: reverb, DC removal, fades and peak levelling.
#include <vector>

#include "Wav.h"

namespace sfxsynth {

// A small stereo room (parallel damped combs into series all-passes), mono in.
class Reverb {
  public:
    // size 0..1 sets the decay time, damp 0..1 darkens the tail.
    Reverb(double size, double damp, int sampleRate);
    // Adds the wet signal of send (mono) times mix into the stereo interleaved buffer.
    void process(const std::vector<float>& send, double mix, std::vector<float>& stereo);

  private:
    struct Comb {
        std::vector<float> buffer;
        size_t index = 0;
        float filterStore = 0;
    };
    struct AllPass {
        std::vector<float> buffer;
        size_t index = 0;
    };
    std::vector<Comb> combs_[2];
    std::vector<AllPass> allPasses_[2];
    float feedback_;
    float damp_;
};

// Removes any slow offset with a gentle high-pass (about 15 Hz).
void removeDc(Audio& audio);
// Largest absolute sample.
double peakOf(const Audio& audio);
// Scales to the given peak in dBFS; false when the audio is silent.
bool normalisePeak(Audio& audio, double peakDb);
// Raised-cosine fade over the last seconds of the audio.
void fadeOut(Audio& audio, double seconds);

}  // namespace sfxsynth
