// sfxsynth: renders one parameter file (an effect or a song) into a 16-bit PCM WAV file.
//   sfxsynth [--report] PARAMS.txt OUT.wav
// On any error it prints the file and line at fault, writes nothing and exits with 1.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "Effect.h"
#include "Mixing.h"
#include "ParamReader.h"
#include "Song.h"
#include "Wav.h"

namespace {

// Prints the figures the sound is judged by: length, peak, RMS and, for loops, the seam step.
void report(const std::string& name, const sfxsynth::Audio& audio, bool loop) {
    double sum = 0;
    for (float s : audio.samples) sum += static_cast<double>(s) * s;
    const double rms = std::sqrt(sum / std::max<size_t>(1, audio.samples.size()));
    // The loudest 50 ms is closer to how loud a short effect seems than its overall RMS.
    const size_t window =
        std::min(audio.samples.size(), static_cast<size_t>(audio.sampleRate / 20) * audio.channels);
    double windowSum = 0, loudest = 0;
    for (size_t i = 0; i < audio.samples.size(); ++i) {
        windowSum += static_cast<double>(audio.samples[i]) * audio.samples[i];
        if (i >= window)
            windowSum -= static_cast<double>(audio.samples[i - window]) * audio.samples[i - window];
        if (i + 1 >= window) loudest = std::max(loudest, windowSum / window);
    }
    std::printf("%s: %.3f s, %d ch, peak %.2f dBFS, rms %.2f dBFS, loudest 50 ms %.2f dBFS", name.c_str(),
                static_cast<double>(audio.frames()) / audio.sampleRate, audio.channels,
                20 * std::log10(sfxsynth::peakOf(audio)), 20 * std::log10(rms + 1e-12),
                10 * std::log10(loudest + 1e-24));
    if (loop) {
        int seam = 0;
        const size_t last = (audio.frames() - 1) * audio.channels;
        for (int ch = 0; ch < audio.channels; ++ch)
            seam = std::max(seam, std::abs(sfxsynth::toPcm16(audio.samples[ch]) -
                                           sfxsynth::toPcm16(audio.samples[last + ch])));
        std::printf(", seam step %d", seam);
    }
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    bool wantReport = false;
    int arg = 1;
    if (arg < argc && std::string(argv[arg]) == "--report") {
        wantReport = true;
        ++arg;
    }
    if (argc - arg != 2) {
        std::fprintf(stderr, "usage: sfxsynth [--report] PARAMS.txt OUT.wav\n");
        return 2;
    }
    const std::string input = argv[arg];
    const std::string output = argv[arg + 1];
    try {
        const sfxsynth::ParamFile file = sfxsynth::ParamFile::load(input);
        const std::string kind = file.lines().empty() ? "" : file.lines().front().words.front();
        sfxsynth::Audio audio;
        bool loop = false;
        if (kind == "effect") {
            audio = sfxsynth::renderEffect(sfxsynth::parseEffect(file), input);
        } else if (kind == "song") {
            const sfxsynth::Song song = sfxsynth::parseSong(file);
            loop = song.loop;
            audio = sfxsynth::renderSong(song, input);
        } else {
            throw sfxsynth::ParamError(input, file.lines().empty() ? 0 : file.lines().front().number,
                                       "the first directive must be 'effect' or 'song'");
        }
        sfxsynth::writeWav(output, audio);
        if (wantReport) report(input, audio, loop);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "sfxsynth: error: %s\n", error.what());
        return 1;
    }
    return 0;
}
