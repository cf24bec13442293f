/// Sound decoding through FFmpeg's libraries: a sound file image (WAVE PCM or ADPCM, MP3) into a 16-bit
/// PCM WAVE image of its own rate and channels (more than two are mixed down to stereo), and a
/// pull decoder that reads through the caller's functions, for streams.
///
/// Damaged input is decoded as far as it goes; an image that yields no sound at all is refused (empty
/// result). Decoding stops after `kMaxDecodedFrames` frames, so no input makes it run away.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "platform/audio/wav.h"

namespace platform::audio {

inline constexpr std::uint64_t kMaxDecodedFrames = std::uint64_t(1) << 28;

/// Empty when nothing could be decoded.
std::vector<std::uint8_t> DecodeToWav(std::span<const std::uint8_t> image);

/// Reads interleaved 16-bit PCM from a source given as two functions.
class PcmDecoder {
public:
    /// Bytes read into the buffer (0 at the end or on failure).
    using Read = std::function<std::size_t(void* buffer, std::size_t count)>;
    /// Seeks: whence 0 from the start, 1 from the current place, 2 from the end. Answers the new
    /// position, or -1 when the source cannot seek there.
    using Seek = std::function<std::int64_t(std::int64_t offset, int whence)>;
    /// The source's size in bytes, or -1 when unknown.
    using Size = std::function<std::int64_t()>;

    /// Null when the source holds no decodable sound.
    static std::unique_ptr<PcmDecoder> Open(Read read, Seek seek, Size size);
    ~PcmDecoder();
    PcmDecoder(const PcmDecoder&) = delete;
    PcmDecoder& operator=(const PcmDecoder&) = delete;

    int Channels() const;
    int Rate() const;
    /// Up to `out.size() / Channels()` frames; fewer only at the end (0 there).
    std::size_t ReadFrames(std::span<std::int16_t> out);
    /// Continues at a frame counted from the start; false when the source cannot seek (the decoder
    /// then stands at its end).
    bool SeekToFrame(std::uint64_t frame);

    struct State;

private:
    explicit PcmDecoder(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

}  // namespace platform::audio
