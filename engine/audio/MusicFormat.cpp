/*
 * Recognises a music file from its bytes by trying one check per format: WAV, then Ogg Vorbis,
 * then MP3. The checks share a convention through `problem`: false with it empty means the bytes
 * are something else and the next check may look, while false with text in it names what is wrong
 * and ends the search. Nothing is decoded, only headers are read. When no check claims the bytes,
 * a list of other signatures supplies the wording.
 */
#include "engine/audio/MusicFormat.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace ct {
namespace {

using Bytes = std::span<const std::uint8_t>;

bool startsWith(Bytes bytes, std::size_t at, std::string_view text) {
    // Testing `at` first keeps the unsigned subtraction from wrapping, so an offset past the end
    // just gives false. The cast in the comparison matters where char is signed: the 0x89 that
    // opens a PNG would otherwise compare as -119 against 137.
    if (at > bytes.size() || bytes.size() - at < text.size()) return false;
    return std::equal(text.begin(), text.end(), bytes.begin() + std::ptrdiff_t(at),
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

// The length of the MPEG audio layer III frame whose header starts at `at`, or 0 when no
// such header is there.
std::size_t mp3FrameLength(Bytes bytes, std::size_t at) {
    if (at + 4 > bytes.size()) return 0;
    const std::uint8_t b1 = bytes[at + 1], b2 = bytes[at + 2];
    if (bytes[at] != 0xff || (b1 & 0xe0) != 0xe0) return 0;
    const int version = (b1 >> 3) & 3;  // 0: 2.5, 2: 2, 3: 1; 1 is reserved
    const int layer = (b1 >> 1) & 3;    // 1: layer III
    const int bitrateIndex = b2 >> 4;
    const int rateIndex = (b2 >> 2) & 3;
    // Also keeps the table reads below in range: bitrate index 15 and rate index 3 lie past the
    // ends of their tables, and bitrate index 0 gives nothing to compute a length from.
    if (version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) return 0;
    static constexpr int kBitrate1[15] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static constexpr int kBitrate2[15] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    static constexpr int kRate[3] = {44100, 48000, 32000};
    const bool mpeg1 = version == 3;
    const int bitrate = (mpeg1 ? kBitrate1 : kBitrate2)[bitrateIndex] * 1000;
    const int rate = kRate[rateIndex] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
    const int padding = (b2 >> 1) & 1;
    // For the header ff fb 90 00 (MPEG 1, 128 kbit/s, 44100 Hz, no padding) this is 144 * 128000 /
    // 44100 = 417 bytes, header included. The division rounds down before the padding byte is
    // added.
    const int frameBytes = (mpeg1 ? 144 : 72) * bitrate / rate + padding;
    return std::size_t(frameBytes);
}

// MP3: an optional ID3v2 tag, then two frames in a row (one alone when the file ends after
// it), so that bytes that merely start with a sync pattern are not taken for music.
bool isMp3(Bytes bytes, std::string& problem) {
    std::size_t at = 0;
    if (startsWith(bytes, 0, "ID3")) {
        if (bytes.size() < 10) {
            problem = "ends inside its ID3 tag";
            return false;
        }
        std::size_t size = 0;
        for (int i = 6; i < 10; ++i) {
            if (bytes[std::size_t(i)] & 0x80) {
                problem = "has a malformed ID3 tag size";
                return false;
            }
            // Seven bits per byte: 00 00 02 01 gives 2 * 128 + 1 = 257, so the audio is looked for
            // from offset 267, or 277 with a footer.
            size = (size << 7) | bytes[std::size_t(i)];
        }
        at = 10 + size + ((bytes[5] & 0x10) ? 10 : 0);  // a footer repeats the header
        // Some encoders pad the tag with zeros beyond its announced size.
        while (at < bytes.size() && at < 10 + size + 4096 && bytes[at] == 0) ++at;
        // A tag that announces more bytes than the file has also ends here.
        if (at >= bytes.size()) {
            problem = "is an ID3 tag without audio after it";
            return false;
        }
    }
    const std::size_t first = mp3FrameLength(bytes, at);
    if (first == 0) return false;
    if (at + first >= bytes.size()) return true;
    if (mp3FrameLength(bytes, at + first) != 0) return true;
    problem = "starts like MP3 audio but its second frame is not where the first one says";
    return false;
}

// Ogg Vorbis: the first page's first packet is the Vorbis identification header.
bool isOggVorbis(Bytes bytes, std::string& problem) {
    if (!startsWith(bytes, 0, "OggS")) return false;
    if (bytes.size() < 27 || bytes[4] != 0) {
        problem = "is a broken Ogg page";
        return false;
    }
    // Byte 26 counts the entries of the segment table, one byte each, which sits between the fixed
    // 27-byte header and the data: with one segment the packet starts at 28.
    const std::size_t packet = 27 + std::size_t(bytes[26]);
    if (startsWith(bytes, packet, "\x01vorbis")) return true;
    problem = startsWith(bytes, packet, "OpusHead") ? "is Ogg Opus, not Ogg Vorbis"
                                                    : "is an Ogg file without Vorbis audio";
    return false;
}

bool isWav(Bytes bytes, std::string& problem) {
    if (!startsWith(bytes, 0, "RIFF")) return false;
    if (!startsWith(bytes, 8, "WAVE")) {
        problem = "is a RIFF file but not WAVE audio";
        return false;
    }
    return true;
}

// What else the bytes may be, for the message.
std::string otherKind(Bytes bytes) {
    struct Known {
        const char* magic;
        const char* name;
    };
    static constexpr Known kKnown[] = {
        {"MThd", "a MIDI file"},
        {"RIFF", "a RIFF file"},
        {"fLaC", "a FLAC file"},
        {"FORM", "an AIFF file"},
        {"Extended Module", "a tracker module"},
        {"IMPM", "a tracker module"},
        {"\x89PNG", "a PNG picture"},
    };
    for (const Known& known : kKnown) {
        if (startsWith(bytes, 0, known.magic)) return std::string("is ") + known.name;
    }
    // This mark sits deep in the file rather than at its start, so the table above cannot hold it.
    if (startsWith(bytes, 1080, "M.K.")) return "is a tracker module";
    if (bytes.empty()) return "is empty";
    std::string head = "starts with the bytes";
    for (std::size_t i = 0; i < std::min<std::size_t>(bytes.size(), 4); ++i) {
        // Exactly a space, two hex digits and the terminator.
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02x", bytes[i]);
        head += hex;
    }
    return head;
}

}  // namespace

const char* musicFormatName(MusicFormat format) {
    switch (format) {
        case MusicFormat::Mp3:
            return "MP3";
        case MusicFormat::Ogg:
            return "Ogg Vorbis";
        case MusicFormat::Wav:
            return "WAV";
        case MusicFormat::None:
            break;
    }
    return "none";
}

MusicFormat musicFormatOf(Bytes bytes, std::string& problem) {
    problem.clear();
    if (isWav(bytes, problem)) return MusicFormat::Wav;
    if (problem.empty() && isOggVorbis(bytes, problem)) return MusicFormat::Ogg;
    if (problem.empty() && isMp3(bytes, problem)) return MusicFormat::Mp3;
    if (problem.empty()) problem = otherKind(bytes);
    problem += ", not MP3, Ogg Vorbis or WAV music";
    return MusicFormat::None;
}

}  // namespace ct
