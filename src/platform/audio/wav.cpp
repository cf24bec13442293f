/*
 * Walks the chunks of a RIFF WAVE image in memory to find its format and sample data, tells sound
 * file types apart, and builds 16-bit PCM images in the same layout. Type detection tries the
 * chunk walk first and looks for MP3 marks when that yields no usable WAVE. Reading copies no
 * samples: the data span points into the caller's image, which has to outlive it.
 */
#include "platform/audio/wav.h"

#include <cstring>

namespace platform::audio {
namespace {

// Each byte is widened before its shift: a top byte of 0x80 or more, shifted by 24 as a plain int,
// would not fit.
std::uint32_t Le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

std::uint16_t Le16(const std::uint8_t* p) {
    return std::uint16_t(p[0] | p[1] << 8);
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
}

void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}

// Besides the sync bits, the reserved version and rate values and the bitrate indexes 0 and 15 are
// refused, so that fewer random bytes pass. FF FB 90 00 passes: layer bits 1, version bits 3,
// bitrate index 9, rate index 0.
bool IsMp3FrameHeader(std::span<const std::uint8_t> image, std::size_t at) {
    if (at + 4 > image.size()) return false;
    const std::uint8_t* h = image.data() + at;
    const bool sync = h[0] == 0xFF && (h[1] & 0xE0) == 0xE0;
    const bool layer3 = ((h[1] >> 1) & 0x3) == 0x1;
    const bool version = ((h[1] >> 3) & 0x3) != 0x1;
    const int bitrate = h[2] >> 4;
    const int rate = (h[2] >> 2) & 0x3;
    return sync && layer3 && version && bitrate != 0 && bitrate != 0xF && rate != 0x3;
}

}  // namespace

std::optional<WavInfo> ParseWav(std::span<const std::uint8_t> image) {
    if (image.size() < 12 || std::memcmp(image.data(), "RIFF", 4) != 0 || std::memcmp(image.data() + 8, "WAVE", 4) != 0)
        return std::nullopt;
    WavInfo info;
    bool haveFormat = false;
    std::size_t at = 12;
    while (at + 8 <= image.size()) {
        const std::uint8_t* chunk = image.data() + at;
        const std::uint64_t size = Le32(chunk + 4);
        const std::size_t body = at + 8;
        const std::size_t available = image.size() - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16 || available < 16) return std::nullopt;
            info.formatTag = Le16(chunk + 8);
            info.channels = Le16(chunk + 10);
            // Clearing the top bit keeps the rate from turning negative as an int.
            info.rate = int(Le32(chunk + 12) & 0x7FFFFFFF);
            info.blockAlign = Le16(chunk + 20);
            info.bitsPerSample = Le16(chunk + 22);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) return std::nullopt;
            info.data = image.subspan(body, std::size_t(std::min<std::uint64_t>(size, available)));
            return info;
        }
        // Tested before the step, so the offset passes the end by no more than the pad byte.
        // Chunks are padded to even length: a 5-byte body advances by 6.
        if (size > available) break;
        at = body + std::size_t(size) + (size & 1);
    }
    return std::nullopt;
}

FileType DetectFileType(std::span<const std::uint8_t> image) {
    if (const auto wav = ParseWav(image)) {
        switch (wav->formatTag) {
            case 1: return FileType::Pcm;
            case 2:
            case 0x11: return FileType::Adpcm;
            case 0x55: return FileType::Mp3;
            default: return FileType::Unknown;
        }
    }
    // An ID3v2 tag header takes ten bytes; no audio frame is looked for behind it.
    if (image.size() >= 10 && std::memcmp(image.data(), "ID3", 3) == 0) return FileType::Mp3;
    if (IsMp3FrameHeader(image, 0)) return FileType::Mp3;
    return FileType::Unknown;
}

std::vector<std::uint8_t> WritePcmWav(std::span<const std::int16_t> interleaved, int channels, int rate) {
    const auto dataBytes = std::uint32_t(interleaved.size() * 2);
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own 8-byte header: four samples give 8 data bytes, 44 here and
    // 52 in all. Samples are two bytes each, so no pad byte is needed.
    Put32(out, 36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(out, 16);
    Put16(out, 1);
    Put16(out, std::uint16_t(channels));
    Put32(out, std::uint32_t(rate));
    Put32(out, std::uint32_t(rate * channels * 2));
    Put16(out, std::uint16_t(channels * 2));
    Put16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Put32(out, dataBytes);
    for (const std::int16_t s : interleaved) Put16(out, std::uint16_t(s));
    return out;
}

}  // namespace platform::audio
