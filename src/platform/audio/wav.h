/// Reading and writing the RIFF WAVE images that the sound layer plays: the header walk is bounded by
/// the image, so a damaged or truncated image is refused or read only as far as it goes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace platform::audio {

/// The sound file types the layer tells apart; the values are those its callers store.
enum class FileType : int {
    Unknown = 0,
    Pcm = 1,    // WAVE with linear 8 or 16-bit PCM
    Adpcm = 2,  // WAVE with Microsoft or IMA ADPCM
    Mp3 = 13,   // MPEG audio layer 3, bare or with an ID3 tag
};

struct WavInfo {
    int formatTag = 0;
    int channels = 0;
    int rate = 0;
    int bitsPerSample = 0;
    int blockAlign = 0;
    /// The data chunk, cut to the image when the chunk claims more than is there.
    std::span<const std::uint8_t> data;
};

/// Nullopt when the image is no RIFF WAVE or has no "fmt " and "data" chunks within it.
std::optional<WavInfo> ParseWav(std::span<const std::uint8_t> image);

FileType DetectFileType(std::span<const std::uint8_t> image);

/// A 16-bit PCM WAVE image of interleaved samples.
std::vector<std::uint8_t> WritePcmWav(std::span<const std::int16_t> interleaved, int channels, int rate);

}  // namespace platform::audio
