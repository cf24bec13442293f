/// Sound encoding through libavcodec, for the generators that make the game's sound files and for
/// tests: 16-bit PCM into an MP3 file or an ADPCM WAVE file. Empty when the encoder is missing or fails.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace platform::audio {

enum class Encoding {
    Mp3,        // MPEG audio layer 3, 128 kbit/s
    AdpcmWave,  // WAVE with Microsoft ADPCM
};

std::vector<std::uint8_t> EncodeSound(std::span<const std::int16_t> interleaved, int channels, int rate,
                                      Encoding encoding);

}  // namespace platform::audio
