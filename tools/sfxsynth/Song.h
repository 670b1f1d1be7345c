#pragma once
// A piece of music: instruments, a chord sequence, and parts that play it (held chords,
// patterns over the chords, drum patterns, written melodies). Loops are rendered as the
// second of two passes, so the tails of the loop's end already sound at its start and the
// seam is continuous.
#include <string>
#include <vector>

#include "ParamReader.h"
#include "Voice.h"
#include "Wav.h"

namespace sfxsynth {

struct Instrument {
    std::string name;
    VoiceDef voice;
    double legato = 0.9;   // part of the written length that is held
    double fixedGate = 0;  // seconds; drums hold this long whatever the note
};

struct NoteEvent {
    int instrument = 0;
    double freq = 0;  // 0: the instrument's own pitch (drums)
    double startBeat = 0;
    double beats = 1;
    double velocity = 1;
};

struct Song {
    int sampleRate = 44100;
    double tempo = 120;
    int meter = 4;
    int bars = 8;
    bool loop = true;
    double tail = 1.0;  // seconds of ring after the last bar when not looping
    double peakDb = -3;
    uint64_t seed = 1;
    double reverbMix = 0, reverbSize = 0.5, reverbDamp = 0.5;
    std::vector<Instrument> instruments;
    std::vector<NoteEvent> events;

    double beats() const { return static_cast<double>(bars) * meter; }
    size_t loopFrames() const;
};

// Parses a file whose first directive is "song". Throws ParamError.
Song parseSong(const ParamFile& file);
// Stereo audio. A loop is exactly loopFrames() long.
Audio renderSong(const Song& song, const std::string& fileName);

// MIDI note number of a name such as "C4", "F#3" or "Bb5"; false if it is not one.
bool parseNoteName(const std::string& text, int& midi);
double midiToHz(double midi);

}  // namespace sfxsynth
