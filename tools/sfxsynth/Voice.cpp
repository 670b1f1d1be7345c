/*
 * Turns a parameter file's voice lines into a VoiceDef and renders single notes from it as mono
 * samples. parseVoiceProperty handles one line per call and stores values in physical units, so
 * rendering does no parsing. renderVoice then works sample by sample: pitch from the sweep, bend,
 * vibrato and wander, next the source, the filters in series, drive, and last the envelope with
 * tremolo. Oscillator phases, filter memory and random generators belong to one call, so notes
 * share no state and the same voice, note and rate give the same samples.
 */
#include "Voice.h"

#include <algorithm>
#include <cmath>

#include "Random.h"

namespace sfxsynth {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Reads "A", or "A -> B" with an optional "exp" or "lin" and an optional "over SECONDS". Without
// "over", time stays 0 and Sweep::at stretches the sweep over the gate. So "200 -> 800 exp over
// 0.3" rises from 200 to 800 in 0.3 s and then holds.
double parseSweepInto(LineCursor& cursor, const char* what, double min, double max, Sweep& sweep) {
    sweep.start = cursor.takeNumber(what, min, max);
    sweep.end = sweep.start;
    sweep.exponential = false;
    sweep.time = 0;
    if (cursor.accept("->")) {
        sweep.end = cursor.takeNumber(what, min, max);
        if (cursor.accept("exp")) {
            sweep.exponential = true;
        } else {
            cursor.accept("lin");
        }
        if (cursor.accept("over")) sweep.time = cursor.takeNumber("sweep time", 0.0005, 60);
    }
    // Sweep::at raises end / start to a power, which has no usable result when an end is zero.
    // Linear sweeps may touch 0, as an FM index often does.
    if (sweep.exponential && (sweep.start <= 0 || sweep.end <= 0))
        cursor.fail(std::string("an exp sweep of ") + what + " needs values above 0");
    return sweep.start;
}

// Band-limited step correction for saw and square waves.
double polyBlep(double t, double dt) {
    // t is the phase in cycles and dt its advance per sample, so only samples within one step of
    // the wrap are changed. At t = 0 the result is -1, which lifts a saw from -1 to 0, the middle
    // of its jump.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// Expects phase in [0, 1). Only Pulse uses the duty passed in, and noise waves get 0 because
// renderVoice makes them itself.
double oscillator(Wave wave, double phase, double dt, double duty) {
    switch (wave) {
        case Wave::Sine:
            return std::sin(2.0 * kPi * phase);
        case Wave::Triangle:
            return phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase;
        case Wave::Saw:
            return 2.0 * phase - 1.0 - polyBlep(phase, dt);
        case Wave::Square:
            duty = 0.5;
            [[fallthrough]];
        case Wave::Pulse: {
            double v = phase < duty ? 1.0 : -1.0;
            v += polyBlep(phase, dt);
            // The falling edge lies at phase == duty, and the shift moves it to 0, where polyBlep
            // corrects. With duty 0.25, phase 0.25 becomes 0 and the naive -1 becomes 0.
            v -= polyBlep(std::fmod(phase + 1.0 - duty, 1.0), dt);
            return v;
        }
        default:
            return 0.0;
    }
}

// Zero-delay state-variable filter (trapezoidal integration): stable under fast sweeps.
struct Svf {
    // The two integrator memories carry over from sample to sample, so each filter of each note
    // needs its own Svf.
    double ic1 = 0, ic2 = 0;
    double lastCutoff = -1, k = 1, a1 = 0, a2 = 0, a3 = 0;

    double process(double v0, FilterType type, double cutoff, double q, int sampleRate) {
        // The tangent is costly, so coefficients are renewed only when the cutoff moves. A change
        // of q alone would go unnoticed; renderVoice passes a fixed q per filter.
        if (cutoff != lastCutoff) {
            lastCutoff = cutoff;
            // The upper clamp keeps tan away from its pole at half the sample rate. At 44100 Hz
            // the limit is 19845 Hz, so a cutoff of 20000 is lowered to that.
            const double g = std::tan(kPi * std::clamp(cutoff, 10.0, 0.45 * sampleRate) / sampleRate);
            k = 1.0 / q;
            a1 = 1.0 / (1.0 + g * (g + k));
            a2 = g * a1;
            a3 = g * a2;
        }
        const double v3 = v0 - ic2;
        const double v1 = a1 * ic1 + a2 * v3;
        const double v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2.0 * v1 - ic1;
        ic2 = 2.0 * v2 - ic2;
        switch (type) {
            case FilterType::Lowpass:
                return v2;
            case FilterType::Highpass:
                return v0 - k * v1 - v2;
            case FilterType::Bandpass:
                return k * v1;  // unity gain at the centre whatever the q
        }
        return v0;
    }
};

// Linear attack, then a cubic fall to the sustain level. With sustain 0.5, halfway through the
// decay gives 0.5 + 0.5 * 0.125 = 0.5625.
double envelopeBeforeRelease(const Envelope& env, double t) {
    if (t < env.attack) return t / env.attack;
    const double x = (t - env.attack) / env.decay;
    if (x >= 1.0) return env.sustain;
    const double fall = (1.0 - x) * (1.0 - x) * (1.0 - x);
    return env.sustain + (1.0 - env.sustain) * fall;
}

// The release starts from whatever level the note had reached at the gate, so a note let go during
// its attack does not jump. The fall is squared: halfway through, a quarter of that level is left.
double envelope(const Envelope& env, double t, double gate) {
    if (t < gate) return envelopeBeforeRelease(env, t);
    const double x = (t - gate) / env.release;
    if (x >= 1.0) return 0.0;
    return envelopeBeforeRelease(env, gate) * (1.0 - x) * (1.0 - x);
}

// Smooth random motion: random points at the given rate, joined by cosine curves.
class Wander {
  public:
    Wander(double rate, uint64_t seed) : rate_(rate), random_(seed) {
        a_ = random_.signedUnit();
        b_ = random_.signedUnit();
    }
    // Call with times that never go back: passed points are dropped and index_ only grows. The
    // cosine weight is flat at both ends, so the curves meet without a kink.
    double at(double t) {
        const double pos = t * rate_;
        while (pos >= index_ + 1) {
            ++index_;
            a_ = b_;
            b_ = random_.signedUnit();
        }
        const double x = pos - index_;
        const double w = 0.5 - 0.5 * std::cos(kPi * x);
        return a_ + (b_ - a_) * w;
    }

  private:
    double rate_;
    Random random_;
    double a_ = 0, b_ = 0;
    long index_ = 0;
};

}  // namespace

// At half its span, an exponential sweep from 100 to 400 gives 100 * 4^0.5 = 200, a linear one
// 250. A span of zero gives the end value at once.
double Sweep::at(double t, double gate) const {
    if (start == end) return start;
    const double span = time > 0 ? time : gate;
    const double x = span > 0 ? std::clamp(t / span, 0.0, 1.0) : 1.0;
    if (exponential) return start * std::pow(end / start, x);
    return start + (end - start) * x;
}

bool parseVoiceProperty(const std::string& keyword, LineCursor& cursor, VoiceDef& voice) {
    if (keyword == "wave") {
        const std::string name = cursor.takeWord("wave name");
        if (name == "sine")
            voice.wave = Wave::Sine;
        else if (name == "triangle")
            voice.wave = Wave::Triangle;
        else if (name == "square")
            voice.wave = Wave::Square;
        else if (name == "saw")
            voice.wave = Wave::Saw;
        else if (name == "noise")
            voice.wave = Wave::Noise;
        else if (name == "brown")
            voice.wave = Wave::Brown;
        else if (name == "pulse") {
            voice.wave = Wave::Pulse;
            voice.duty = cursor.takeNumber("pulse duty", 0.01, 0.99);
        } else {
            cursor.fail("unknown wave '" + name + "' (sine, triangle, square, saw, pulse, noise, brown)");
        }
    } else if (keyword == "freq") {
        parseSweepInto(cursor, "freq", 0.1, 20000, voice.freq);
        voice.hasFreq = true;
    } else if (keyword == "bend") {
        voice.bendSemitones = cursor.takeNumber("bend semitones", -48, 48);
        voice.bendTime = cursor.takeNumber("bend time", 0.0005, 10);
    } else if (keyword == "vibrato") {
        voice.vibratoRate = cursor.takeNumber("vibrato rate", 0, 100);
        voice.vibratoDepth = cursor.takeNumber("vibrato depth", 0, 24);
        if (cursor.accept("delay")) voice.vibratoDelay = cursor.takeNumber("vibrato delay", 0, 10);
    } else if (keyword == "wander") {
        voice.wanderDepth = cursor.takeNumber("wander depth", 0, 48);
        voice.wanderRate = cursor.takeNumber("wander rate", 0.1, 1000);
    } else if (keyword == "tremolo") {
        voice.tremoloRate = cursor.takeNumber("tremolo rate", 0, 200);
        voice.tremoloDepth = cursor.takeNumber("tremolo depth", 0, 1);
    } else if (keyword == "unison") {
        voice.unison = cursor.takeInt("unison count", 1, 8);
        voice.detuneCents = cursor.takeNumber("unison detune", 0, 100);
    } else if (keyword == "fm") {
        voice.hasFm = true;
        voice.fmRatio = cursor.takeNumber("fm ratio", 0.01, 32);
        parseSweepInto(cursor, "fm index", 0, 50, voice.fmIndex);
    } else if (keyword == "filter") {
        FilterDef filter;
        const std::string type = cursor.takeWord("filter type");
        if (type == "lowpass")
            filter.type = FilterType::Lowpass;
        else if (type == "highpass")
            filter.type = FilterType::Highpass;
        else if (type == "bandpass")
            filter.type = FilterType::Bandpass;
        else
            cursor.fail("unknown filter '" + type + "' (lowpass, highpass, bandpass)");
        parseSweepInto(cursor, "cutoff", 10, 20000, filter.cutoff);
        if (cursor.accept("q")) filter.q = cursor.takeNumber("filter q", 0.1, 40);
        // Filters run in the order of their lines, each fed by the one before.
        voice.filters.push_back(filter);
    } else if (keyword == "env") {
        voice.env.attack = cursor.takeNumber("attack", 0, 30);
        voice.env.decay = cursor.takeNumber("decay", 0, 30);
        voice.env.sustain = cursor.takeNumber("sustain", 0, 1);
        voice.env.release = cursor.takeNumber("release", 0, 30);
        // Very short edges click; keep them just long enough not to.
        voice.env.attack = std::max(voice.env.attack, 0.0005);
        // These floors also keep the envelope's divisions away from zero.
        voice.env.decay = std::max(voice.env.decay, 0.001);
        voice.env.release = std::max(voice.env.release, 0.002);
    } else if (keyword == "drive") {
        voice.drive = cursor.takeNumber("drive", 0, 50);
    } else if (keyword == "gain") {
        voice.gainDb = cursor.takeNumber("gain (dB)", -80, 24);
    } else if (keyword == "pan") {
        // renderVoice reads neither pan nor send; its output is mono and dry.
        voice.pan = cursor.takeNumber("pan", -1, 1);
    } else if (keyword == "send") {
        voice.send = cursor.takeNumber("reverb send", 0, 1);
    } else {
        return false;
    }
    // Every recognised keyword ends here, so surplus words on the line are an error rather than
    // being ignored.
    cursor.expectEnd();
    return true;
}

std::vector<float> renderVoice(const VoiceDef& voice, const NoteSpec& note, int sampleRate) {
    const double length = voiceLength(voice, note.gate);
    // The extra frame puts the last sample at the end of the release or just past it, where the
    // envelope has come down to zero.
    const size_t frames = static_cast<size_t>(std::ceil(length * sampleRate)) + 1;
    std::vector<float> out(frames, 0.0f);

    Random random(note.seed);
    // A seed of its own keeps the wander from using up draws of the main generator, so adding
    // wander leaves the noise sequence as it was.
    Wander wander(voice.wanderRate > 0 ? voice.wanderRate : 1.0, mixSeed(note.seed, 77));
    const int unison = std::max(1, voice.unison);
    std::vector<double> phases(unison, 0.0);
    std::vector<double> detune(unison, 1.0);
    if (unison > 1) {
        // Random start phases stop the copies from beginning in step. A single oscillator starts
        // at phase 0.
        for (double& p : phases) p = random.unit();
        // Spreads the copies evenly from -detuneCents to +detuneCents: three copies at 10 cents
        // get -10, 0 and +10. The unison > 1 test also guards the division.
        for (int u = 0; u < unison; ++u)
            detune[u] = std::pow(2.0, voice.detuneCents * (2.0 * u / (unison - 1) - 1.0) / 1200.0);
    }
    double fmPhase = 0;
    double held = random.signedUnit();
    double brown = 0;
    std::vector<Svf> filters(voice.filters.size());
    // Detuned copies add up roughly in power, so dividing by the root keeps loudness about level:
    // four copies are each halved.
    const double amplitude = note.velocity * std::pow(10.0, voice.gainDb / 20.0) / std::sqrt(unison);
    const double dtSample = 1.0 / sampleRate;
    // Scales the driven signal so that an input of 1 still comes out as 1.
    const double driveNorm = voice.drive > 0 ? std::tanh(1.0 + voice.drive) : 1.0;

    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) * dtSample;
        double semis = 0;
        if (voice.bendTime > 0 && t < voice.bendTime)
            semis += voice.bendSemitones * (1.0 - t / voice.bendTime);
        if (voice.vibratoDepth > 0) {
            double ramp = 1.0;
            // The delay counts twice: with 0.5 s, vibrato is absent until 0.5 s and then grows to
            // full depth at 1 s.
            if (voice.vibratoDelay > 0)
                ramp = std::clamp((t - voice.vibratoDelay) / voice.vibratoDelay, 0.0, 1.0);
            semis += voice.vibratoDepth * ramp * std::sin(2.0 * kPi * voice.vibratoRate * t);
        }
        if (voice.wanderDepth > 0) semis += voice.wanderDepth * wander.at(t);
        // The note's pitch comes first, then the voice's own sweep, then 440 Hz. A played note
        // therefore ignores the freq sweep.
        double base = note.freq > 0 ? note.freq : (voice.hasFreq ? voice.freq.at(t, note.gate) : 440.0);
        const double freq = semis != 0 ? base * std::pow(2.0, semis / 12.0) : base;

        double sample = 0;
        if (voice.wave == Wave::Noise || voice.wave == Wave::Brown) {
            double white = random.signedUnit();
            if (voice.hasFreq || note.freq > 0) {
                // Sample-and-hold noise: grainy at low rates.
                phases[0] += freq * dtSample;
                // A new value is taken at each wrap: a rate of 11025 at 44100 Hz holds each one
                // for four samples. Floor removes several whole cycles when the rate exceeds the
                // sample rate.
                if (phases[0] >= 1.0) {
                    phases[0] -= std::floor(phases[0]);
                    held = white;
                }
                white = held;
            }
            if (voice.wave == Wave::Brown) {
                // A running sum of the noise with a slight leak, which keeps it from drifting
                // away.
                brown = brown * 0.998 + white * 0.06;
                sample = brown * 2.5;
            } else {
                sample = white;
            }
        } else {
            double modulation = 0;
            if (voice.hasFm) {
                fmPhase += freq * voice.fmRatio * dtSample;
                fmPhase -= std::floor(fmPhase);
                // The index is in radians and phases are in cycles, hence the division by 2 pi.
                modulation = voice.fmIndex.at(t, note.gate) * std::sin(2.0 * kPi * fmPhase) / (2.0 * kPi);
            }
            for (int u = 0; u < unison; ++u) {
                // The cap holds the pitch at half the sample rate and stops polyBlep's two
                // correction zones from overlapping.
                const double dt = std::min(freq * detune[u] * dtSample, 0.5);
                // Modulation goes into a copy; added to the stored phase it would pile up and
                // shift the pitch. Floor also wraps negative values.
                double ph = phases[u] + modulation;
                ph -= std::floor(ph);
                sample += oscillator(voice.wave, ph, dt, voice.duty);
                phases[u] += dt;
                phases[u] -= std::floor(phases[u]);
            }
        }

        for (size_t f = 0; f < filters.size(); ++f) {
            const FilterDef& def = voice.filters[f];
            sample = filters[f].process(sample, def.type, def.cutoff.at(t, note.gate), def.q, sampleRate);
        }
        // Drive comes before the envelope and velocity, so the distortion stays the same while a
        // note fades.
        if (voice.drive > 0) sample = std::tanh(sample * (1.0 + voice.drive)) / driveNorm;
        double level = envelope(voice.env, t, note.gate);
        if (voice.tremoloDepth > 0)
            level *= 1.0 - voice.tremoloDepth * 0.5 * (1.0 - std::cos(2.0 * kPi * voice.tremoloRate * t));
        out[i] = static_cast<float>(sample * level * amplitude);
    }
    return out;
}

}  // namespace sfxsynth
