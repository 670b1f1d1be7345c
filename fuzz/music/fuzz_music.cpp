// libFuzzer target for the music check: any bytes are told MP3, Ogg Vorbis or WAV, or are
// refused with a reason, and what is taken for a format starts as that format does.
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/audio/MusicFormat.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string problem;
    const ct::MusicFormat format = ct::musicFormatOf({data, size}, problem);
    fuzz::require((format == ct::MusicFormat::None) != problem.empty());
    auto starts = [&](std::size_t at, const char* magic) {
        const std::size_t length = std::strlen(magic);
        return size >= at + length && std::memcmp(data + at, magic, length) == 0;
    };
    if (format == ct::MusicFormat::Wav) fuzz::require(starts(0, "RIFF") && starts(8, "WAVE"));
    if (format == ct::MusicFormat::Ogg) fuzz::require(starts(0, "OggS") && size >= 27 + 7);
    if (format == ct::MusicFormat::Mp3) fuzz::require(starts(0, "ID3") || (size >= 4 && data[0] == 0xff));
    return 0;
}
