/*
 * Parses a song description into timed note events and renders them to stereo audio at a set peak.
 * SongParser walks the lines with one shared index, which instrument and melody blocks advance
 * themselves. Melody notes become events at once, while block, pattern and drum parts wait for the
 * end of the file, because they depend on the chords, metre and bar count. renderSong then
 * synthesises each event once, mixes the sounds at their frame offsets and treats the whole mix.
 * Instruments must be defined before a line that uses them, and bars and meter must come before a
 * melody.
 */
#include "Song.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "Mixing.h"
#include "Random.h"

namespace sfxsynth {

namespace {

// Lengths such as 1/3 may not add up exactly in floating point, so beat positions are compared
// with this slack.
constexpr double kBeatEpsilon = 1e-6;
// Stands for "no note to extend" where an event index is expected.
constexpr size_t kNone = static_cast<size_t>(-1);

struct Chord {
    int root = 0;  // pitch class
    int bass = 0;  // pitch class of the lowest note (a slash chord's bass, else the root)
    // Semitones above the root, root first. The chord table gives at least three, and degreeNote
    // indexes the second and third without a check.
    std::vector<int> intervals;
    double startBeat = 0;
    double beats = 0;
};

int pitchClass(char letter) {
    switch (letter) {
        case 'C':
            return 0;
        case 'D':
            return 2;
        case 'E':
            return 4;
        case 'F':
            return 5;
        case 'G':
            return 7;
        case 'A':
            return 9;
        case 'B':
            return 11;
        default:
            return -1;
    }
}

// Reads "C", "F#", "Bb" from the front of text; returns the characters used, 0 if none.
size_t parsePitchClass(const std::string& text, int& pc) {
    if (text.empty()) return 0;
    pc = pitchClass(text[0]);
    if (pc < 0) return 0;
    size_t used = 1;
    if (text.size() > 1 && text[1] == '#') {
        pc = (pc + 1) % 12;
        used = 2;
    } else if (text.size() > 1 && text[1] == 'b') {
        // Adding 11 modulo 12 steps down one without going negative: Cb gives (0 + 11) % 12 = 11.
        pc = (pc + 11) % 12;
        used = 2;
    }
    return used;
}

// Takes off the slash bass, then the root, and looks up what is left as the quality: Am7/G gives
// root 9, bass 7 and the m7 intervals. Leftover text makes the lookup fail. On failure chord may
// be partly filled, so callers must not use it.
bool parseChordName(const std::string& text, Chord& chord) {
    static const std::map<std::string, std::vector<int>> kQualities = {
        {"", {0, 4, 7}},         {"m", {0, 3, 7}},    {"7", {0, 4, 7, 10}}, {"m7", {0, 3, 7, 10}},
        {"maj7", {0, 4, 7, 11}}, {"sus2", {0, 2, 7}}, {"sus4", {0, 5, 7}},  {"dim", {0, 3, 6}},
        {"aug", {0, 4, 8}},      {"6", {0, 4, 7, 9}}, {"m6", {0, 3, 7, 9}}, {"add9", {0, 4, 7, 14}},
    };
    std::string name = text;
    chord.bass = -1;
    const size_t slash = name.find('/');
    if (slash != std::string::npos) {
        int bass = 0;
        const std::string bassName = name.substr(slash + 1);
        // The bass name must be used up whole, so C/Gm is refused.
        if (parsePitchClass(bassName, bass) != bassName.size() || bassName.empty()) return false;
        chord.bass = bass;
        name = name.substr(0, slash);
    }
    const size_t used = parsePitchClass(name, chord.root);
    if (used == 0) return false;
    const auto quality = kQualities.find(name.substr(used));
    if (quality == kQualities.end()) return false;
    chord.intervals = quality->second;
    if (chord.bass < 0) chord.bass = chord.root;
    return true;
}

// Splits "WORD:LENGTH"; the length is in beats and defaults to fallback.
void splitLength(LineCursor& cursor, const std::string& token, std::string& word, double& beats,
                 double fallback) {
    const size_t colon = token.find(':');
    // Without a colon, find gives npos and substr returns the whole token.
    word = token.substr(0, colon);
    beats = fallback;
    if (colon == std::string::npos) return;
    // A length must be above zero, so every note and chord moves the time forward.
    if (!parseNumber(token.substr(colon + 1), beats) || beats <= 0)
        cursor.fail("bad length in '" + token + "' (beats, such as 1, 1/2 or 1.5)");
}

// Bars count from 1 and both ends are included. The range is checked against the song's length
// only in expand, once the bar count is final.
struct BarRange {
    int first = 1;
    int last = 0;  // 0 = up to the last bar
};

// Options shared by the chord-driven and drum parts.
struct PartOptions {
    int octave = 3;
    BarRange bars;
    double velocity = 1;
};

PartOptions parsePartOptions(LineCursor& cursor, int defaultOctave) {
    PartOptions options;
    options.octave = defaultOctave;
    while (!cursor.done()) {
        const std::string option = cursor.takeWord("part option");
        if (option == "octave") {
            options.octave = cursor.takeInt("octave", 0, 8);
        } else if (option == "vel") {
            options.velocity = cursor.takeNumber("velocity", 0, 4);
        } else if (option == "bars") {
            const std::string range = cursor.takeWord("bar range");
            const size_t dash = range.find('-');
            double first = 0, last = 0;
            bool ok = false;
            if (dash == std::string::npos) {
                ok = parseNumber(range, first);
                // A single bar such as 5 becomes the range 5-5.
                last = first;
            } else {
                ok = parseNumber(range.substr(0, dash), first) && parseNumber(range.substr(dash + 1), last);
            }
            // With first at least 1 and last not below it, a written range can't be mistaken for
            // the 0 that means up to the last bar.
            if (!ok || first < 1 || last < first || first != std::floor(first) || last != std::floor(last))
                cursor.fail("bad bar range '" + range + "' (such as 5-8)");
            options.bars.first = static_cast<int>(first);
            options.bars.last = static_cast<int>(last);
        } else {
            cursor.fail("unknown part option '" + option + "' (octave, vel, bars)");
        }
    }
    return options;
}

// A part line held back until the whole file has been read. It keeps its line number so that
// errors found in expand still point to it; instrument is an index into the song's instruments,
// and steps stays empty for a Block.
struct PendingPart {
    enum Kind { Block, Pattern, Drums } kind;
    int line;
    int instrument;
    std::vector<std::string> steps;
    PartOptions options;
};

// Builds one Song from one file. Chords, parts and events pile up in the members during the walk,
// so an object serves a single run. The ParamFile is held by reference and must outlive the
// parser.
class SongParser {
  public:
    explicit SongParser(const ParamFile& file) : file_(file) {}

    Song run() {
        const auto& lines = file_.lines();
        if (lines.empty()) throw ParamError(file_.name(), 0, "the file is empty");
        // The index is a member so that instrument() and melody() can consume their own lines.
        // They stop on their "end" line, and this loop's increment then steps past it.
        for (index_ = 0; index_ < lines.size(); ++index_) {
            LineCursor cursor(file_.name(), lines[index_]);
            const std::string keyword = cursor.takeWord("directive");
            if (index_ == 0) {
                if (keyword != "song") cursor.fail("a song file starts with 'song'");
                cursor.expectEnd();
                continue;
            }
            directive(keyword, cursor);
        }
        finish();
        return song_;
    }

  private:
    void directive(const std::string& keyword, LineCursor& cursor) {
        if (keyword == "tempo") {
            song_.tempo = cursor.takeNumber("tempo", 30, 300);
        } else if (keyword == "meter") {
            song_.meter = cursor.takeInt("beats per bar", 1, 16);
        } else if (keyword == "bars") {
            song_.bars = cursor.takeInt("bars", 1, 256);
        } else if (keyword == "loop") {
            const std::string value = cursor.takeWord("loop on or off");
            if (value != "on" && value != "off") cursor.fail("loop is 'on' or 'off'");
            song_.loop = value == "on";
        } else if (keyword == "tail") {
            song_.tail = cursor.takeNumber("tail", 0, 30);
        } else if (keyword == "peak") {
            song_.peakDb = cursor.takeNumber("peak (dBFS)", -40, 0);
        } else if (keyword == "seed") {
            song_.seed = static_cast<uint64_t>(cursor.takeInt("seed", 0, 1 << 30));
        } else if (keyword == "reverb") {
            song_.reverbMix = cursor.takeNumber("reverb mix", 0, 1);
            song_.reverbSize = cursor.takeNumber("reverb size", 0, 1);
            if (cursor.accept("damp")) song_.reverbDamp = cursor.takeNumber("reverb damp", 0, 1);
        } else if (keyword == "instrument") {
            instrument(cursor);
            return;
        } else if (keyword == "chords") {
            while (!cursor.done()) chordToken(cursor, cursor.takeWord("chord"));
        } else if (keyword == "block" || keyword == "pattern" || keyword == "drums") {
            part(keyword, cursor);
        } else if (keyword == "melody") {
            melody(cursor);
            return;
        } else {
            cursor.fail("unknown directive '" + keyword + "'");
        }
        cursor.expectEnd();
    }

    // Handles legato and len here and offers every other property to parseVoiceProperty. The
    // instrument joins the song only at its "end", so it can't be found by name before it is
    // complete.
    void instrument(LineCursor& header) {
        Instrument inst;
        inst.name = header.takeWord("instrument name");
        header.expectEnd();
        if (findInstrument(inst.name) >= 0) header.fail("instrument '" + inst.name + "' is defined twice");
        const auto& lines = file_.lines();
        for (++index_; index_ < lines.size(); ++index_) {
            LineCursor cursor(file_.name(), lines[index_]);
            const std::string keyword = cursor.takeWord("property");
            if (keyword == "end") {
                cursor.expectEnd();
                song_.instruments.push_back(inst);
                return;
            }
            if (keyword == "legato") {
                inst.legato = cursor.takeNumber("legato", 0.05, 4);
                cursor.expectEnd();
            } else if (keyword == "len") {
                inst.fixedGate = cursor.takeNumber("gate length", 0.001, 30);
                cursor.expectEnd();
            } else if (!parseVoiceProperty(keyword, cursor, inst.voice)) {
                cursor.fail("unknown instrument property '" + keyword + "'");
            }
        }
        // Reached when the file runs out. Failing through the header's cursor reports the line
        // where the block began.
        header.fail("instrument '" + inst.name + "' has no 'end'");
    }

    // Gives an index, not a pointer: instruments are only appended, so an index stays valid while
    // a push_back may move the objects.
    int findInstrument(const std::string& name) const {
        for (size_t i = 0; i < song_.instruments.size(); ++i)
            if (song_.instruments[i].name == name) return static_cast<int>(i);
        return -1;
    }

    int takeInstrument(LineCursor& cursor) {
        const std::string name = cursor.takeWord("instrument name");
        const int index = findInstrument(name);
        if (index < 0) cursor.fail("unknown instrument '" + name + "' (define it before use)");
        return index;
    }

    void chordToken(LineCursor& cursor, const std::string& token) {
        std::string name;
        double beats = 0;
        // A chord without a length lasts one bar of the metre known at this point, so meter has to
        // come before it.
        splitLength(cursor, token, name, beats, song_.meter);
        Chord chord;
        if (!parseChordName(name, chord)) cursor.fail("unknown chord '" + name + "'");
        // Chords from all chords lines are laid end to end from beat 0. That keeps chords_ in time
        // order, which chordAt relies on.
        chord.startBeat = chordBeats_;
        chord.beats = beats;
        chordBeats_ += beats;
        chords_.push_back(chord);
    }

    void part(const std::string& keyword, LineCursor& cursor) {
        PendingPart part;
        part.line = cursor.lineNumber();
        part.kind = keyword == "block" ? PendingPart::Block
                                       : (keyword == "pattern" ? PendingPart::Pattern : PendingPart::Drums);
        part.instrument = takeInstrument(cursor);
        if (part.kind != PendingPart::Block) {
            // The step pattern is taken as one word, so several steps must be quoted; the stream
            // then splits them at blanks.
            std::istringstream steps(cursor.takeWord("step pattern"));
            for (std::string step; steps >> step;) part.steps.push_back(step);
            if (part.steps.empty()) cursor.fail("the step pattern is empty");
        }
        part.options = parsePartOptions(cursor, part.kind == PendingPart::Block ? 4 : 3);
        parts_.push_back(part);
    }

    void melody(LineCursor& header) {
        // Every voice that plays the line: the instrument and its doublings, each with a transpose.
        std::vector<std::pair<int, int>> players{{takeInstrument(header), 0}};
        double velocity = 1;
        while (!header.done()) {
            const std::string option = header.takeWord("melody option");
            if (option == "vel") {
                velocity = header.takeNumber("velocity", 0, 4);
            } else if (option == "transpose") {
                // The front entry is the header's own instrument. Doublings carry their own
                // transpose, so this option leaves them alone.
                players.front().second = header.takeInt("transpose", -48, 48);
            } else if (option == "double") {
                const int other = takeInstrument(header);
                players.emplace_back(other, header.takeInt("doubling transpose", -48, 48));
            } else {
                header.fail("unknown melody option '" + option + "' (vel, transpose, double)");
            }
        }
        // Each melody starts at beat 0 and runs on across its lines. It has to fill the song
        // exactly, with rests where it is silent.
        double position = 0;
        const auto& lines = file_.lines();
        for (++index_; index_ < lines.size(); ++index_) {
            LineCursor cursor(file_.name(), lines[index_]);
            if (cursor.accept("end")) {
                cursor.expectEnd();
                if (std::fabs(position - song_.beats()) > kBeatEpsilon) {
                    std::ostringstream message;
                    message << "the melody lasts " << position << " beats but the song has " << song_.beats()
                            << " (bars and meter must come first)";
                    cursor.fail(message.str());
                }
                return;
            }
            while (!cursor.done()) {
                const std::string token = cursor.takeWord("note");
                if (token == "|") {
                    // A bar line takes no time; it only checks the position. Rounding can leave
                    // fmod just under the metre as well as just over 0, so both are accepted: with
                    // a metre of 4, position 7.9999999 gives 3.9999999 and passes.
                    const double inBar = std::fmod(position, song_.meter);
                    if (inBar > kBeatEpsilon && song_.meter - inBar > kBeatEpsilon) {
                        std::ostringstream message;
                        message << "bar line at beat " << position << " is not on a bar";
                        cursor.fail(message.str());
                    }
                    continue;
                }
                std::string body = token;
                double noteVelocity = velocity;
                const size_t at = body.find('@');
                if (at != std::string::npos) {
                    double v = 0;
                    if (!parseNumber(body.substr(at + 1), v) || v < 0 || v > 4)
                        cursor.fail("bad velocity in '" + token + "'");
                    noteVelocity *= v;
                    body = body.substr(0, at);
                }
                std::string names;
                double beats = 0;
                splitLength(cursor, body, names, beats, 1);
                // A rest adds no event but still moves the position. Names joined by + start
                // together and move the position once: C4+E4 with one doubling gives four events
                // at the same beat.
                if (names != "r") {
                    std::istringstream chord(names);
                    for (std::string name; std::getline(chord, name, '+');) {
                        int midi = 0;
                        if (!parseNoteName(name, midi))
                            cursor.fail("bad note '" + name + "' (such as C4, F#3, Bb5, r)");
                        for (const auto& [instrument, transpose] : players)
                            song_.events.push_back(
                                {instrument, midiToHz(midi + transpose), position, beats, noteVelocity});
                    }
                }
                position += beats;
            }
        }
        header.fail("melody has no 'end'");
    }

    // Picks the first chord that ends after the beat. The slack lets a step that rounds to just
    // before a change take the new chord: if a chord ends at 4, beat 3.9999999 belongs to the next
    // one. chords_ must not be empty, which finish() checks for the parts that need it.
    const Chord& chordAt(double beat) const {
        for (const Chord& chord : chords_)
            if (beat < chord.startBeat + chord.beats - kBeatEpsilon) return chord;
        return chords_.back();
    }

    // Runs after the last line, when tempo, metre, bars and chords are final. Parts are expanded
    // in file order behind the melody events; that order matters because renderSong seeds each
    // note by its place in the list.
    void finish() {
        const int lastLine = file_.lines().back().number;
        if (!parts_.empty() || !chords_.empty()) {
            // Drum parts take no pitch from the chords, so they alone may do without them.
            if (chords_.empty())
                for (const PendingPart& part : parts_)
                    if (part.kind != PendingPart::Drums)
                        throw ParamError(file_.name(), part.line,
                                         "this part plays the chords, but there are none");
            if (!chords_.empty() && std::fabs(chordBeats_ - song_.beats()) > kBeatEpsilon) {
                std::ostringstream message;
                message << "the chords last " << chordBeats_ << " beats but the song has " << song_.beats();
                throw ParamError(file_.name(), lastLine, message.str());
            }
        }
        for (const PendingPart& part : parts_) expand(part);
        if (song_.events.empty()) throw ParamError(file_.name(), lastLine, "the song plays no notes");
    }

    void expand(const PendingPart& part) {
        const Instrument& inst = song_.instruments[part.instrument];
        const int lastBar = part.options.bars.last == 0 ? song_.bars : part.options.bars.last;
        if (lastBar > song_.bars)
            throw ParamError(file_.name(), part.line,
                             "the bar range goes past the song's " + std::to_string(song_.bars) + " bars");
        // Bars become beats, with the end exclusive: in a metre of 4, bars 5-8 cover beats 16 up
        // to 32.
        const double first = (part.options.bars.first - 1) * static_cast<double>(song_.meter);
        const double last = lastBar * static_cast<double>(song_.meter);
        const double velocity = part.options.velocity;

        if (part.kind == PendingPart::Block) {
            const int low = 12 * (part.options.octave + 1) + 5;  // close voicing from F of that octave
            for (const Chord& chord : chords_) {
                // Clip the chord to the bar range. A chord of beats 0 to 8 in a part for bar 2 of
                // a metre of 4 sounds from 4 to 8; one outside the range ends up with no positive
                // length and is skipped.
                const double start = std::max(chord.startBeat, first);
                const double end = std::min(chord.startBeat + chord.beats, last);
                if (end - start <= kBeatEpsilon) continue;
                for (int interval : chord.intervals) {
                    // Moves each chord tone to its first pitch at or above low; the second modulo
                    // keeps the remainder from being negative. For octave 4, low is 65, so C major
                    // lands on 72, 76 and 67, all within one octave.
                    int midi = low + ((chord.root + interval - low) % 12 + 12) % 12;
                    song_.events.push_back({part.instrument, midiToHz(midi), start, end - start, velocity});
                }
            }
            return;
        }

        // The steps share one bar evenly: eight steps in a metre of 4 last half a beat each.
        const double stepBeats = static_cast<double>(song_.meter) / part.steps.size();
        const bool noise = inst.voice.wave == Wave::Noise || inst.voice.wave == Wave::Brown;
        // Drum events are stored with freq 0, so an instrument with a pitched wave has to bring
        // its own.
        if (part.kind == PendingPart::Drums && !inst.voice.hasFreq && !noise)
            throw ParamError(file_.name(), part.line,
                             "drum instrument '" + inst.name + "' needs its own freq");
        for (int bar = part.options.bars.first; bar <= lastBar; ++bar) {
            // Index of the note that a '-' step lengthens; an index survives the vector growing.
            // It starts empty in each bar, so a leading '-' does not hold a note over the bar
            // line, and a rest clears it: in a metre of 4, "1 - . -" gives one note of two beats.
            size_t previous = kNone;
            for (size_t s = 0; s < part.steps.size(); ++s) {
                const std::string& step = part.steps[s];
                const double beat = (bar - 1) * static_cast<double>(song_.meter) + s * stepBeats;
                if (step == ".") {
                    previous = kNone;
                    continue;
                }
                if (step == "-") {
                    if (previous != kNone) song_.events[previous].beats += stepBeats;
                    continue;
                }
                NoteEvent event{part.instrument, 0, beat, stepBeats, velocity};
                if (part.kind == PendingPart::Drums) {
                    if (step == "x")
                        event.velocity = velocity;
                    else if (step == "o")
                        event.velocity = velocity * 0.55;
                    else if (step == "g")
                        event.velocity = velocity * 0.3;
                    else
                        throw ParamError(file_.name(), part.line,
                                         "unknown drum step '" + step + "' (x, o, g, .)");
                } else {
                    // The pitch follows the chord at the start of the step. A note held on by '-'
                    // keeps that pitch even if the chord changes meanwhile.
                    event.freq = midiToHz(degreeNote(step, chordAt(beat), part.options.octave, part.line));
                }
                previous = song_.events.size();
                song_.events.push_back(event);
            }
        }
    }

    // Strips the trailing signs, each worth an octave, then maps the digit to an interval above
    // the chord's root: 5+ is the fifth one octave up. A lone '-' never gets here, because expand
    // handles it as a hold.
    int degreeNote(const std::string& step, const Chord& chord, int octave, int line) const {
        int shift = 0;
        std::string degree = step;
        while (!degree.empty() && (degree.back() == '+' || degree.back() == '-')) {
            shift += degree.back() == '+' ? 12 : -12;
            degree.pop_back();
        }
        const int root = 12 * (octave + 1) + chord.root;
        // Step 7 plays the chord's fourth tone, whatever the quality makes it, and falls back to
        // the octave on a triad.
        int interval = 0;
        // Step 1 plays the bass, not always the root. A slash bass goes below the root: C/G gives
        // 7 - 12 = -5, the G under the C, while a plain chord gives 0.
        if (degree == "1")
            interval = ((chord.bass - chord.root) % 12 + 12) % 12 - (chord.bass != chord.root ? 12 : 0);
        else if (degree == "3")
            interval = chord.intervals[1];
        else if (degree == "5")
            interval = chord.intervals[2];
        else if (degree == "7")
            interval = chord.intervals.size() > 3 ? chord.intervals[3] : 12;
        else if (degree == "8")
            interval = 12;
        else
            throw ParamError(file_.name(), line,
                             "unknown step '" + step + "' (1, 3, 5, 7, 8 with + or -, '.', '-')");
        return root + interval + shift;
    }

    const ParamFile& file_;
    size_t index_ = 0;
    Song song_;
    std::vector<Chord> chords_;
    // Total length of the chords so far, and so the start of the next one.
    double chordBeats_ = 0;
    std::vector<PendingPart> parts_;
};

}  // namespace

// Needs a letter and an octave from 0 to 9, so a bare "C" fails. C4 gives 12 * 5 + 0 = 60. midi is
// written only on success.
bool parseNoteName(const std::string& text, int& midi) {
    int pc = 0;
    const size_t used = parsePitchClass(text, pc);
    if (used == 0 || used >= text.size()) return false;
    double octave = 0;
    if (!parseNumber(text.substr(used), octave) || octave != std::floor(octave) || octave < 0 || octave > 9)
        return false;
    // B#/Cb cross the octave line; keep the written octave's meaning.
    int natural = pitchClass(text[0]);
    // The pitch class has wrapped within the octave, so the difference is brought back to a single
    // semitone. For B#4 it is 0 - 11 = -11, which becomes 1 and gives 72; for Cb4 it is 11, which
    // becomes -1 and gives 59.
    int offset = pc - natural;
    if (offset > 6) offset -= 12;
    if (offset < -6) offset += 12;
    midi = 12 * (static_cast<int>(octave) + 1) + natural + offset;
    return true;
}

// Equal temperament around A4, note 69, at 440 Hz. Twelve notes double the frequency, so 57 gives
// 220 Hz.
double midiToHz(double midi) {
    return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

// Frames in one pass of the song: 16 beats at tempo 120 last 8 seconds, which is 352800 frames at
// a rate of 44100.
size_t Song::loopFrames() const {
    return static_cast<size_t>(std::llround(beats() * 60.0 / tempo * sampleRate));
}

Song parseSong(const ParamFile& file) {
    return SongParser(file).run();
}

// Renders each event to a mono sound first, so a loop can mix the same sounds on both passes.
// fileName is used only for the error on silence.
Audio renderSong(const Song& song, const std::string& fileName) {
    const int rate = song.sampleRate;
    const double secondsPerBeat = 60.0 / song.tempo;
    const size_t loop = song.loopFrames();
    const int passes = song.loop ? 2 : 1;

    std::vector<std::vector<float>> sounds;
    size_t longest = 0;
    sounds.reserve(song.events.size());
    for (size_t e = 0; e < song.events.size(); ++e) {
        const NoteEvent& event = song.events[e];
        const Instrument& inst = song.instruments[event.instrument];
        NoteSpec note;
        note.freq = event.freq;
        // A fixed gate replaces the written length. Otherwise legato scales it: 2 beats at tempo
        // 120 with legato 0.5 are held for 0.5 seconds.
        note.gate = inst.fixedGate > 0 ? inst.fixedGate : event.beats * secondsPerBeat * inst.legato;
        note.velocity = event.velocity;
        // The seed comes from the event's place in the list, so a render repeats exactly, but
        // inserting an earlier event changes the seeds of those after it.
        note.seed = mixSeed(song.seed, e + 1);
        sounds.push_back(renderVoice(inst.voice, note, rate));
        longest = std::max(longest, sounds.back().size());
    }

    // Without a loop, notes and reverb may ring on for the tail and are cut off at its end.
    const size_t tailFrames = song.loop ? longest + rate * 4 : static_cast<size_t>(song.tail * rate);
    const size_t frames = loop * passes + tailFrames;
    std::vector<float> stereo(frames * 2, 0.0f), send(frames, 0.0f);
    for (int pass = 0; pass < passes; ++pass) {
        for (size_t e = 0; e < song.events.size(); ++e) {
            const NoteEvent& event = song.events[e];
            const VoiceDef& voice = song.instruments[event.instrument].voice;
            // Equal-power panning: pan -1 to 1 becomes an angle from 0 to a quarter turn. The
            // factor of root 2 gives a centred sound a gain of 1 on both sides, and pan -1 a gain
            // of 1.414 left and 0 right.
            const double angle = (voice.pan + 1.0) * 3.14159265358979 / 4.0;
            const float left = static_cast<float>(std::cos(angle) * 1.41421356);
            const float right = static_cast<float>(std::sin(angle) * 1.41421356);
            const float sendLevel = static_cast<float>(std::max(0.0, voice.send));
            // The whole position is rounded once from beat 0, so rounding errors don't add up
            // along the song.
            const size_t offset =
                pass * loop + static_cast<size_t>(std::llround(event.startBeat * secondsPerBeat * rate));
            const std::vector<float>& sound = sounds[e];
            for (size_t i = 0; i < sound.size() && offset + i < frames; ++i) {
                stereo[2 * (offset + i)] += sound[i] * left;
                stereo[2 * (offset + i) + 1] += sound[i] * right;
                // The reverb input is mono and is taken before panning, so pan does not change how
                // much a voice sends.
                send[offset + i] += sound[i] * sendLevel;
            }
        }
    }
    // Reverb and DC removal run over the full mix before a loop is cut out, so their state at the
    // start of the kept cycle already carries the first pass. The peak is set last, on just the
    // audio that is returned.
    if (song.reverbMix > 0) {
        Reverb reverb(song.reverbSize, song.reverbDamp, rate);
        reverb.process(send, song.reverbMix, stereo);
    }
    Audio all;
    all.sampleRate = rate;
    all.channels = 2;
    all.samples = std::move(stereo);
    removeDc(all);

    Audio audio;
    audio.sampleRate = rate;
    audio.channels = 2;
    if (song.loop) {
        // The second pass already hears the first pass's tails: one seamless cycle.
        audio.samples.assign(all.samples.begin() + 2 * loop, all.samples.begin() + 4 * loop);
    } else {
        audio.samples = std::move(all.samples);
        // The fade takes about half the tail, at most 0.4 seconds: a tail of 0.5 gives 0.26. The
        // added 0.01 leaves a short fade even with no tail, so the end doesn't click.
        fadeOut(audio, std::min(0.4, song.tail / 2 + 0.01));
    }
    if (!normalisePeak(audio, song.peakDb)) throw ParamError(fileName, 0, "the song renders as silence");
    return audio;
}

}  // namespace sfxsynth
