/// The bytes of a stream through a read-ahead block, for the binary Quilm reader, which takes most of
/// its data a byte or a few bytes at a time.
///
/// The input borrows its stream (the reader holds the reference) and reads ahead with `ReadPartial`.
/// `GiveBack` seeks the stream back over what was read ahead but not handed out, so that the stream
/// stands right behind what the reader consumed; nothing else seeks.
///
/// Failure: at the stream's end, or once the stream stops giving bytes, the exact `Read` is asked once
/// for the missing byte, so that the stream reports the truncation in its own way (and zero-fills);
/// from then on the input hands out zero bytes without touching the stream again, and `HitEnd` is
/// true. Zero bytes end every string and make every count 0, so a reader on a cut stream comes to an
/// end. Without a stream the input is at its end from the start and reports nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "util/base/str.h"
#include "util/mem/hooks.h"
#include "util/stream/stream.h"

class v3d_CUtilQlmBinaryInput {
public:
    explicit v3d_CUtilQlmBinaryInput(v3d_CUtilStream* stream);
    v3d_CUtilQlmBinaryInput(const v3d_CUtilQlmBinaryInput&) = delete;
    v3d_CUtilQlmBinaryInput& operator=(const v3d_CUtilQlmBinaryInput&) = delete;

    std::uint8_t Byte() { return m_pos < m_end ? *m_pos++ : RefillByte(); }
    /// A compact int, reading at most six bytes; the bits of a sixth byte fall outside the 32 bits.
    std::int32_t Compact() { return m_end - m_pos >= 6 ? DecodeFast() : DecodeSlow(); }
    /// n compact ints into out[0..n-1], each the difference to the one before (wrapping), starting
    /// from last; answers the last value. The same bytes and results as n calls of `Compact`.
    std::uint32_t Deltas(int* out, int n, std::uint32_t last);
    /// n big-endian IEEE singles into out[0..n-1]: the bytes and results of `Bytes` and a decode.
    void FloatsBE(float* out, int n);
    /// Exactly n bytes (zeros past the end); larger blocks go straight from the stream into out.
    void Bytes(std::uint8_t* out, std::int64_t n);
    /// Passes over n bytes.
    void Skip(std::int64_t n);
    /// The bytes up to a zero byte, which is consumed.
    v3d_CUtilStr StrZ();

    /// Nothing is buffered and the stream stands at its end (or is not open).
    bool AtEnd();
    /// Bytes the stream can still give: those buffered and those behind them; 0 after `HitEnd`.
    std::int64_t Remain();
    /// Whether the stream can still give n bytes; asks the stream only when the buffer holds fewer.
    bool Holds(std::int64_t n) { return (!m_hitEnd && n <= m_end - m_pos) || n <= Remain(); }
    bool HitEnd() const noexcept { return m_hitEnd; }

    /// Moves the stream back to right behind the last byte handed out and drops the buffer.
    void GiveBack();

private:
    std::uint8_t RefillByte();
    void Refill();
    std::int32_t DecodeFast() noexcept;
    std::int32_t DecodeSlow();
    /// Appends to the scratch buffer.
    void Keep(const std::uint8_t* bytes, std::size_t n);

    v3d_CUtilStream* m_stream;
    std::vector<std::uint8_t, v3d_CUtilMemAllocator<std::uint8_t>> m_block;
    const std::uint8_t* m_pos = nullptr;
    const std::uint8_t* m_end = nullptr;
    bool m_hitEnd = false;
    std::vector<char, v3d_CUtilMemAllocator<char>> m_scratch;
};
