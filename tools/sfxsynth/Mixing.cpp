/*
 * Supplies a stereo reverb and the finishing steps for rendered audio: DC removal, peak levelling
 * and a fade at the end. The reverb feeds a mono send through parallel comb filters and then
 * through all-pass filters in series, with separate delay lines for each output channel. The
 * finishing steps change the samples in place and treat them as interleaved channels.
 */
#include "Mixing.h"

#include <algorithm>
#include <cmath>

namespace sfxsynth {

namespace {

// Delay lengths in samples at 44100 Hz, scaled to the actual rate: 1116 becomes 558 at 22050 Hz.
constexpr int kCombTuning[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr int kAllPassTuning[] = {556, 441, 341, 225};
// Lengthens the second channel's delays so that the two channels ring differently.
constexpr int kStereoSpread = 23;

}  // namespace

// Size maps to a feedback of 0.7 to 0.98, below 1 so that the echoes die away; size 0.5 gives
// 0.84. The rate must leave each delay at least one sample long, since process reads the buffers
// without checking.
Reverb::Reverb(double size, double damp, int sampleRate)
    : feedback_(static_cast<float>(0.7 + 0.28 * std::clamp(size, 0.0, 1.0))),
      damp_(static_cast<float>(0.4 * std::clamp(damp, 0.0, 1.0))) {
    const double scale = sampleRate / 44100.0;
    for (int ch = 0; ch < 2; ++ch) {
        for (int tuning : kCombTuning) {
            Comb comb;
            comb.buffer.assign(static_cast<size_t>((tuning + ch * kStereoSpread) * scale), 0.0f);
            combs_[ch].push_back(std::move(comb));
        }
        for (int tuning : kAllPassTuning) {
            AllPass pass;
            pass.buffer.assign(static_cast<size_t>((tuning + ch * kStereoSpread) * scale), 0.0f);
            allPasses_[ch].push_back(std::move(pass));
        }
    }
}

// Adds to stereo and keeps the delay lines between calls, so a further call carries on the earlier
// tail.
void Reverb::process(const std::vector<float>& send, double mix, std::vector<float>& stereo) {
    const size_t frames = std::min(send.size(), stereo.size() / 2);
    const float wet = static_cast<float>(mix) * 0.12f;
    for (size_t i = 0; i < frames; ++i) {
        const float input = send[i];
        for (int ch = 0; ch < 2; ++ch) {
            float out = 0;
            for (Comb& comb : combs_[ch]) {
                const float y = comb.buffer[comb.index];
                // A low-pass inside the feedback loop: high frequencies lose more on each round
                // than low ones.
                comb.filterStore = y * (1.0f - damp_) + comb.filterStore * damp_;
                comb.buffer[comb.index] = input + comb.filterStore * feedback_;
                if (++comb.index >= comb.buffer.size()) comb.index = 0;
                out += y;
            }
            for (AllPass& pass : allPasses_[ch]) {
                const float buffered = pass.buffer[pass.index];
                pass.buffer[pass.index] = out + buffered * 0.5f;
                out = buffered - out;
                if (++pass.index >= pass.buffer.size()) pass.index = 0;
            }
            stereo[2 * i + ch] += out * wet;
        }
    }
}

void removeDc(Audio& audio) {
    // Sets a high-pass corner near 15 Hz; r is about 0.9979 at 44100 Hz. A constant input makes x
    // - x1 zero, and the output decays by r per sample.
    const double r = 1.0 - 2.0 * 3.14159265358979 * 15.0 / audio.sampleRate;
    for (int ch = 0; ch < audio.channels; ++ch) {
        double x1 = 0, y1 = 0;
        for (size_t i = ch; i < audio.samples.size(); i += audio.channels) {
            const double x = audio.samples[i];
            const double y = x - x1 + r * y1;
            x1 = x;
            y1 = y;
            audio.samples[i] = static_cast<float>(y);
        }
    }
}

double peakOf(const Audio& audio) {
    double peak = 0;
    for (float s : audio.samples) peak = std::max(peak, static_cast<double>(std::fabs(s)));
    return peak;
}

bool normalisePeak(Audio& audio, double peakDb) {
    const double peak = peakOf(audio);
    // Near-silence would need a huge gain or a division by zero, so the samples stay untouched and
    // the caller is told.
    if (peak < 1e-9) return false;
    const float gain = static_cast<float>(std::pow(10.0, peakDb / 20.0) / peak);
    for (float& s : audio.samples) s *= gain;
    return true;
}

void fadeOut(Audio& audio, double seconds) {
    const size_t frames = audio.frames();
    const size_t fade = std::min(frames, static_cast<size_t>(seconds * audio.sampleRate));
    for (size_t k = 0; k < fade; ++k) {
        const size_t frame = frames - fade + k;
        // Runs up to exactly 1, so the last frame gets gain 0: a four-frame fade uses about 0.85,
        // 0.5, 0.15 and 0.
        const double x = static_cast<double>(k + 1) / fade;
        const float g = static_cast<float>(0.5 + 0.5 * std::cos(3.14159265358979 * x));
        for (int ch = 0; ch < audio.channels; ++ch) audio.samples[frame * audio.channels + ch] *= g;
    }
}

}  // namespace sfxsynth
