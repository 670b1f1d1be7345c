/*
 * Turns the lines of an effect file into an Effect and renders that to mono audio. Parsing is a
 * two-state walk: directives set effect-wide values until a voice opens a block, and the lines up
 * to "end" then fill that voice. Rendering first expands the voices into single hits with their
 * own start, loudness and pitch, then mixes the hits into a dry and a reverb-send buffer. Reverb,
 * DC removal, fade and levelling follow in that order. Random values come from the effect's seed,
 * the voice's position and the repeat number, so voice order affects the sound.
 */
#include "Effect.h"

#include <algorithm>
#include <cmath>

#include "Mixing.h"
#include "Random.h"

namespace sfxsynth {

// The variable current holds the state: null between voices, otherwise the voice whose block is
// open. The first line must be "effect" and is handled before either state applies.
Effect parseEffect(const ParamFile& file) {
    Effect effect;
    const auto& lines = file.lines();
    EffectVoice* current = nullptr;
    for (size_t i = 0; i < lines.size(); ++i) {
        LineCursor cursor(file.name(), lines[i]);
        const std::string keyword = cursor.takeWord("directive");
        if (i == 0) {
            if (keyword != "effect") cursor.fail("an effect file starts with 'effect'");
            cursor.expectEnd();
            continue;
        }
        if (current) {
            if (keyword == "end") {
                cursor.expectEnd();
                current = nullptr;
            } else if (keyword == "at") {
                current->at = cursor.takeNumber("start time", 0, 60);
                cursor.expectEnd();
            } else if (keyword == "len") {
                current->gate = cursor.takeNumber("gate length", 0.001, 60);
                cursor.expectEnd();
            } else if (keyword == "repeat") {
                current->repeats = cursor.takeInt("repeat count", 1, 200);
                if (!cursor.accept("every")) cursor.fail("repeat needs 'every SECONDS'");
                current->every = cursor.takeNumber("repeat interval", 0.001, 60);
                // Options may come in any order, and a repeated one overwrites the earlier value.
                // The loop runs until the line is used up, so no expectEnd is needed after it.
                while (!cursor.done()) {
                    const std::string option = cursor.takeWord("repeat option");
                    if (option == "jitter")
                        current->jitter = cursor.takeNumber("jitter", 0, 10);
                    else if (option == "gain")
                        current->repeatGainDb = cursor.takeNumber("repeat gain", -60, 12);
                    else if (option == "pitch")
                        current->repeatPitch = cursor.takeNumber("repeat pitch", -24, 24);
                    else if (option == "stretch")
                        current->repeatStretch = cursor.takeNumber("stretch", 0.1, 4);
                    else if (option == "vary")
                        current->vary = cursor.takeNumber("vary", 0, 0.9);
                    else
                        cursor.fail("unknown repeat option '" + option +
                                    "' (jitter, gain, pitch, stretch, vary)");
                }
            } else if (!parseVoiceProperty(keyword, cursor, current->voice)) {
                cursor.fail("unknown voice property '" + keyword + "'");
            }
            continue;
        }
        if (keyword == "length") {
            effect.length = cursor.takeNumber("length", 0.01, 60);
        } else if (keyword == "peak") {
            effect.peakDb = cursor.takeNumber("peak (dBFS)", -40, 0);
        } else if (keyword == "seed") {
            effect.seed = static_cast<uint64_t>(cursor.takeInt("seed", 0, 1 << 30));
        } else if (keyword == "rate") {
            effect.sampleRate = cursor.takeInt("sample rate", 8000, 96000);
        } else if (keyword == "reverb") {
            effect.reverbMix = cursor.takeNumber("reverb mix", 0, 1);
            effect.reverbSize = cursor.takeNumber("reverb size", 0, 1);
            if (cursor.accept("damp")) effect.reverbDamp = cursor.takeNumber("reverb damp", 0, 1);
        } else if (keyword == "voice") {
            if (!cursor.done()) cursor.takeWord("voice name");  // for the reader only
            cursor.expectEnd();
            effect.voices.emplace_back();
            // The pointer stays valid although voices is a vector, because the vector grows only
            // while current is null.
            current = &effect.voices.back();
            continue;
        } else {
            cursor.fail("unknown directive '" + keyword + "'");
        }
        cursor.expectEnd();
    }
    // Must come before the two checks below, which call lines.back() and need at least one line.
    if (lines.empty()) throw ParamError(file.name(), 0, "the file is empty");
    if (current) throw ParamError(file.name(), lines.back().number, "voice without 'end'");
    if (effect.voices.empty()) throw ParamError(file.name(), lines.back().number, "an effect needs a voice");
    return effect;
}

// Works in two passes because the buffer length may depend on where the last hit ends, which is
// known only after all repeats are laid out.
Audio renderEffect(const Effect& effect, const std::string& fileName) {
    // Each hit owns a copy of its voice, so the pitch and filter factors below apply to the
    // original values and do not pile up from repeat to repeat.
    struct Hit {
        NoteSpec note;
        VoiceDef voice;
        double start;
    };
    std::vector<Hit> hits;
    double end = 0;
    for (size_t v = 0; v < effect.voices.size(); ++v) {
        const EffectVoice& ev = effect.voices[v];
        // One generator per voice, seeded by its position: changing the repeats of one voice
        // leaves the draws of the others alone.
        Random random(mixSeed(effect.seed, v + 1));
        double start = ev.at;
        double gap = ev.every;
        for (int r = 0; r < ev.repeats; ++r) {
            // Jitter moves this hit only; start itself stays on the regular grid, so shifts do not
            // add up. The draws run in a fixed order of jitter, pitch, tone, even when their
            // ranges are zero, and changing that order changes how existing effects sound.
            Hit hit{{}, ev.voice, start + ev.jitter * random.unit()};
            hit.note.gate = ev.gate;
            // Decibels to a linear factor, growing with r: at -6 dB per repeat the first hit has
            // factor 1 and the third, at -12 dB, about 0.25.
            hit.note.velocity = std::pow(10.0, ev.repeatGainDb * r / 20.0);
            hit.note.seed = mixSeed(effect.seed, v + 1, r + 1);
            const double pitch =
                std::pow(2.0, ev.repeatPitch * r / 12.0) * (1.0 + ev.vary * random.signedUnit());
            const double tone = 1.0 + ev.vary * random.signedUnit();
            // Both ends of the sweep take the same factor, so its interval is kept; 12 semitones
            // per repeat doubles them at r = 1.
            hit.voice.freq.start *= pitch;
            hit.voice.freq.end *= pitch;
            for (FilterDef& f : hit.voice.filters) {
                f.cutoff.start *= tone;
                f.cutoff.end *= tone;
            }
            end = std::max(end, hit.start + voiceLength(hit.voice, hit.note.gate));
            hits.push_back(hit);
            start += gap;
            // With every 0.2 and stretch 0.5 the hits start 0, 0.2, 0.3 and 0.35 seconds after the
            // first.
            gap *= ev.repeatStretch;
        }
    }
    // Without a set length the effect lasts as long as its voices, plus the room's ring.
    const double ring = effect.reverbMix > 0 ? 0.15 + 0.6 * effect.reverbSize : 0.0;
    // Voices ending at 1.0 s with reverb size 0.5 give a ring of 0.45 s and a length of 1.46 s.
    const double length = effect.length > 0 ? effect.length : end + ring + 0.01;
    const int rate = effect.sampleRate;
    const size_t frames = static_cast<size_t>(std::ceil(length * rate));

    std::vector<float> dry(frames, 0.0f), send(frames, 0.0f);
    for (const Hit& hit : hits) {
        const std::vector<float> sound = renderVoice(hit.voice, hit.note, rate);
        const size_t offset = static_cast<size_t>(std::llround(hit.start * rate));
        // A negative send counts as full send; zero keeps the voice out of the reverb while it
        // still sounds in the dry mix.
        const float sendLevel = static_cast<float>(hit.voice.send >= 0 ? hit.voice.send : 1.0);
        // A set length may be shorter than the voices: what lies past the last frame is cut off.
        for (size_t i = 0; i < sound.size() && offset + i < frames; ++i) {
            dry[offset + i] += sound[i];
            send[offset + i] += sound[i] * sendLevel;
        }
    }

    Audio audio;
    audio.sampleRate = rate;
    audio.channels = 1;
    if (effect.reverbMix > 0) {
        std::vector<float> stereo(frames * 2, 0.0f);
        Reverb reverb(effect.reverbSize, effect.reverbDamp, rate);
        reverb.process(send, effect.reverbMix, stereo);
        // The reverb adds to its output, hence the zeroed stereo buffer; its two channels are
        // averaged to fit the mono mix.
        for (size_t i = 0; i < frames; ++i) dry[i] += 0.5f * (stereo[2 * i] + stereo[2 * i + 1]);
    }
    audio.samples = std::move(dry);
    // Levelling comes last because the DC filter and the fade both change the samples, and the
    // peak has to hold for the final ones.
    removeDc(audio);
    // With reverb the fade covers half the ring, 0.225 s at size 0.5. Without it the fade is 10
    // ms, or a quarter of the length for effects under 40 ms.
    fadeOut(audio, ring > 0 ? ring / 2 : std::min(0.01, length / 4));
    if (!normalisePeak(audio, effect.peakDb)) throw ParamError(fileName, 0, "the effect renders as silence");
    return audio;
}

}  // namespace sfxsynth
