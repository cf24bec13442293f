#include "util/quilm/binary_input.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <string_view>

#include "util/stream/byte_order.h"

namespace {

constexpr std::int64_t kMinBlock = 64;
constexpr std::int64_t kMaxBlock = 64 * 1024;

// Signed LEB128 as the format reads it: at most five 7-bit groups, then a last byte whose bit 6 is
// the sign. Unsigned arithmetic, so that the groups wrap instead of overflowing.
template <class Next>
std::int32_t Decode(Next next) {
    std::uint32_t result = 0;
    unsigned shift = 0;
    std::uint8_t b = next();
    while ((b & 0x80) != 0 && shift < 32) {
        result += static_cast<std::uint32_t>(b & 0x7F) << shift;
        shift += 7;
        b = next();
    }
    if (shift < 32) result += static_cast<std::uint32_t>((b & 0x3F) - (b & 0x40)) << shift;
    return static_cast<std::int32_t>(result);
}

}  // namespace

v3d_CUtilQlmBinaryInput::v3d_CUtilQlmBinaryInput(v3d_CUtilStream* stream) : m_stream(stream) {
    m_hitEnd = stream == nullptr;
}

std::uint8_t v3d_CUtilQlmBinaryInput::RefillByte() {
    Refill();
    return *m_pos++;
}

void v3d_CUtilQlmBinaryInput::Refill() {
    if (m_block.empty()) {
        const std::int64_t remain = m_stream != nullptr ? m_stream->GetRemain() : 0;
        m_block.resize(static_cast<std::size_t>(std::clamp(remain, kMinBlock, kMaxBlock)));
    }
    std::uint8_t* data = m_block.data();
    const int size = static_cast<int>(m_block.size());
    if (!m_hitEnd) {
        const int got = m_stream->ReadPartial(size, data);
        if (got > 0) {
            m_pos = data;
            m_end = data + got;
            return;
        }
        // The exact read lets the stream report the cut in its own way; its byte is dropped.
        m_hitEnd = true;
        std::fill(m_block.begin(), m_block.end(), std::uint8_t{0});
        m_pos = m_end = data;
        std::uint8_t ignored = 0;
        m_stream->Read(1, &ignored);
    }
    m_pos = data;
    m_end = data + size;
}

std::int32_t v3d_CUtilQlmBinaryInput::DecodeFast() noexcept {
    const std::uint8_t* p = m_pos;
    const std::int32_t value = Decode([&p] { return *p++; });
    m_pos = p;
    return value;
}

std::int32_t v3d_CUtilQlmBinaryInput::DecodeSlow() {
    return Decode([this] { return Byte(); });
}

std::uint32_t v3d_CUtilQlmBinaryInput::Deltas(int* out, int n, std::uint32_t last) {
    int i = 0;
    while (i < n) {
        // A stretch of ints that surely lies in the block, at six bytes at most each, is decoded
        // without a bounds test; one or two bytes, the common cases, take no loop.
        const int sure = static_cast<int>(std::min<std::int64_t>(n - i, (m_end - m_pos) / 6));
        if (sure == 0) {
            last += static_cast<std::uint32_t>(DecodeSlow());
            out[i++] = static_cast<int>(last);
            continue;
        }
        const std::uint8_t* p = m_pos;
        for (const int stop = i + sure; i < stop; ++i) {
            const std::uint8_t b = p[0];
            const std::uint8_t c = p[1];
            std::int32_t value;
            if ((b & c & 0x80) == 0) {
                // One byte or two, chosen without a branch: in runs of indices they alternate
                // at random.
                const std::uint32_t two = b >> 7;  // 1 when a second byte follows
                const std::uint32_t mask = 0u - two;
                const auto low = static_cast<std::uint32_t>((b & 0x3F) - (b & 0x40));
                const std::uint32_t high = (b & 0x7Fu) + (static_cast<std::uint32_t>((c & 0x3F) - (c & 0x40)) << 7);
                value = static_cast<std::int32_t>((low & ~mask) | (high & mask));
                p += 1 + two;
            } else {
                value = Decode([&p] { return *p++; });
            }
            last += static_cast<std::uint32_t>(value);
            out[i] = static_cast<int>(last);
        }
        m_pos = p;
    }
    return last;
}

void v3d_CUtilQlmBinaryInput::FloatsBE(float* out, int n) {
    int i = 0;
    while (i < n) {
        // Whole floats in the block are decoded where they lie; one that straddles its end, or
        // the first after it, comes through `Bytes`.
        const int here = static_cast<int>(std::min<std::int64_t>(n - i, (m_end - m_pos) / 4));
        if (here == 0) {
            std::uint8_t bytes[4];
            Bytes(bytes, 4);
            out[i++] = std::bit_cast<float>(v3d_UtilDecodeU32BE(bytes));
            continue;
        }
        const std::uint8_t* p = m_pos;
        for (const int stop = i + here; i < stop; ++i, p += 4) out[i] = std::bit_cast<float>(v3d_UtilDecodeU32BE(p));
        m_pos = p;
    }
}

void v3d_CUtilQlmBinaryInput::Bytes(std::uint8_t* out, std::int64_t n) {
    while (n > 0) {
        if (m_pos == m_end) {
            const std::int64_t block = m_block.empty() ? kMaxBlock : static_cast<std::int64_t>(m_block.size());
            if (!m_hitEnd && n >= block) {
                const int piece = static_cast<int>(std::min<std::int64_t>(n, std::numeric_limits<int>::max()));
                const int got = m_stream->ReadPartial(piece, out);
                if (got > 0) {
                    out += got;
                    n -= got;
                    continue;
                }
            }
            Refill();
        }
        const std::int64_t k = std::min<std::int64_t>(n, m_end - m_pos);
        std::memcpy(out, m_pos, static_cast<std::size_t>(k));
        m_pos += k;
        out += k;
        n -= k;
    }
}

void v3d_CUtilQlmBinaryInput::Skip(std::int64_t n) {
    while (n > 0 && !m_hitEnd) {
        if (m_pos == m_end) Refill();
        const std::int64_t k = std::min<std::int64_t>(n, m_end - m_pos);
        m_pos += k;
        n -= k;
    }
}

void v3d_CUtilQlmBinaryInput::Keep(const std::uint8_t* bytes, std::size_t n) {
    // Grown and filled by plain copies: a standard vector over the engine's allocator would copy its
    // bytes one at a time, on every growth too.
    const std::size_t size = m_scratch.size();
    if (m_scratch.capacity() - size < n) {
        decltype(m_scratch) grown;
        grown.reserve(std::max(2 * m_scratch.capacity(), size + n));
        grown.resize(size + n);
        if (size > 0) std::memcpy(grown.data(), m_scratch.data(), size);
        m_scratch.swap(grown);
    } else {
        m_scratch.resize(size + n);
    }
    if (n > 0) std::memcpy(m_scratch.data() + size, bytes, n);
}

v3d_CUtilStr v3d_CUtilQlmBinaryInput::StrZ() {
    m_scratch.clear();
    for (;;) {
        if (m_pos == m_end) Refill();
        const auto* zero =
            static_cast<const std::uint8_t*>(std::memchr(m_pos, 0, static_cast<std::size_t>(m_end - m_pos)));
        if (zero == nullptr) {
            // A long string: room for what the stream still holds, up to a few blocks, in one go.
            if (m_scratch.empty())
                m_scratch.reserve(static_cast<std::size_t>(std::min<std::int64_t>(Remain(), 4 * kMaxBlock)));
            Keep(m_pos, static_cast<std::size_t>(m_end - m_pos));
            m_pos = m_end;
            continue;
        }
        const auto* begin = reinterpret_cast<const char*>(m_pos);
        const std::size_t length = static_cast<std::size_t>(zero - m_pos);
        m_pos = zero + 1;
        if (m_scratch.empty()) return v3d_CUtilStr(std::string_view(begin, length));
        Keep(reinterpret_cast<const std::uint8_t*>(begin), length);
        return v3d_CUtilStr(std::string_view(m_scratch.data(), m_scratch.size()));
    }
}

bool v3d_CUtilQlmBinaryInput::AtEnd() {
    return m_hitEnd || (m_pos == m_end && m_stream->IsAtEnd());
}

std::int64_t v3d_CUtilQlmBinaryInput::Remain() {
    if (m_hitEnd) return 0;
    return (m_end - m_pos) + std::max<std::int64_t>(m_stream->GetRemain(), 0);
}

void v3d_CUtilQlmBinaryInput::GiveBack() {
    if (!m_hitEnd && m_pos < m_end && m_stream->IsOpen()) m_stream->SetPos(m_stream->GetPos() - (m_end - m_pos));
    if (!m_hitEnd) m_pos = m_end = nullptr;
}
