#pragma once
// Writes 16-bit PCM WAV files. The file appears complete or not at all: it is written under
// a temporary name and renamed into place.
#include <string>
#include <vector>

namespace sfxsynth {

struct Audio {
    int sampleRate = 44100;
    int channels = 1;
    std::vector<float> samples;  // interleaved, full scale is 1.0

    size_t frames() const { return channels > 0 ? samples.size() / channels : 0; }
};

// Throws std::runtime_error naming the path when the file cannot be written.
void writeWav(const std::string& path, const Audio& audio);

// Rounds a sample to 16 bits the way writeWav stores it (used to report seam figures).
int toPcm16(float sample);

}  // namespace sfxsynth
