/*
 * Builds a whole WAV file in memory from float samples, then writes it beside the target and
 * renames it. Header and sample values are put out byte by byte, low byte first, so the result
 * does not depend on the machine's byte order.
 */
#include "Wav.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace sfxsynth {

namespace {

void put16(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
}

void put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

}  // namespace

// 1.0 becomes 32767 and -1.0 becomes -32767; louder samples are clipped instead of wrapping round.
int toPcm16(float sample) {
    const double scaled = std::lround(static_cast<double>(sample) * 32767.0);
    if (scaled > 32767.0) return 32767;
    if (scaled < -32768.0) return -32768;
    return static_cast<int>(scaled);
}

void writeWav(const std::string& path, const Audio& audio) {
    const uint32_t dataBytes = static_cast<uint32_t>(audio.samples.size() * 2);
    std::string bytes;
    bytes.reserve(44 + dataBytes);
    bytes += "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 44 of header less 8 is 36.
    put32(bytes, 36 + dataBytes);
    bytes += "WAVEfmt ";
    put32(bytes, 16);
    put16(bytes, 1);  // PCM
    put16(bytes, static_cast<uint16_t>(audio.channels));
    put32(bytes, static_cast<uint32_t>(audio.sampleRate));
    put32(bytes, static_cast<uint32_t>(audio.sampleRate * audio.channels * 2));
    put16(bytes, static_cast<uint16_t>(audio.channels * 2));
    put16(bytes, 16);
    bytes += "data";
    put32(bytes, dataBytes);
    for (float s : audio.samples) put16(bytes, static_cast<uint16_t>(static_cast<int16_t>(toPcm16(s))));

    // Beside the target, so the rename stays within one directory.
    const std::string temp = path + ".part";
    {
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        if (!file) throw std::runtime_error("cannot write " + temp);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!file) throw std::runtime_error("cannot write " + temp);
    }
    std::error_code error;
    std::filesystem::rename(temp, path, error);
    if (error) {
        // Leaves no stray temporary file behind when the move fails.
        std::remove(temp.c_str());
        throw std::runtime_error("cannot move " + temp + " to " + path + ": " + error.message());
    }
}

}  // namespace sfxsynth
