#pragma once
// What a music file holds, told by its content: only the formats the game ships (MP3, Ogg
// Vorbis, WAV) reach the mixer, each with the decoder of that format. Anything else (a MIDI
// or tracker file under a .mp3 name, a truncated header, random bytes) is refused before
// the mixer sees it: the mixer would otherwise guess a decoder from the bytes, and some of
// its decoders can spin on a hostile file while holding the audio lock.
#include <cstdint>
#include <span>
#include <string>

namespace ct {

enum class MusicFormat { None, Mp3, Ogg, Wav };

const char* musicFormatName(MusicFormat format);

// The format of these bytes, or None with `problem` saying why they are not music the game
// plays ("is a MIDI file, not MP3, Ogg Vorbis or WAV", ...).
MusicFormat musicFormatOf(std::span<const std::uint8_t> bytes, std::string& problem);

}  // namespace ct
