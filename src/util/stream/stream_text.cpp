/*
 * Translates between code points and encoded bytes on a stream. Writing collects bytes in a small
 * buffer object that lives for one call: code points are encoded into it, it is emptied whenever
 * it runs short of room, and a final flush sends the rest. Reading keeps no state between calls
 * except the caller's encoding variable: a call with an unknown encoding may set it, and later
 * calls decode by it. Bytes consumed by a failed decode are not given back.
 */
#include "util/stream/stream_text.h"

#include <cstdint>

#include "util/base/text_encoding.h"
#include "util/base/unicode.h"
#include "util/stream/byte_order.h"
#include "util/stream/stream_value.h"

namespace {

constexpr int kByteOrderMark = 0xFEFF;

/// The bytes of a run of code points, handed to the stream in few writes. The owner calls `Flush` at
/// the end: a stream without a handler throws from `Write`, which a destructor must not do.
class EncodedText {
public:
    explicit EncodedText(v3d_CUtilStream& stream) noexcept : m_stream(stream) {}
    // A copy would hold the same pending bytes and write them a second time.
    EncodedText(const EncodedText&) = delete;
    EncodedText& operator=(const EncodedText&) = delete;

    void Put(int encoding, int c) {
        if (!v3d_UtilIsValidUnicode(c)) return;
        // Checked once per code point, so the encoders below need no bounds checks: with 246 bytes
        // used the longest form still fits exactly, with 247 the buffer is emptied first.
        if (m_used > kCapacity - kLongest) Flush();
        switch (encoding) {
            case v3d_kEncodingAscii: PutAscii(c); break;
            case v3d_kEncodingUtf8: m_used += v3d_UtilUtf8Encode(reinterpret_cast<char*>(m_bytes + m_used), c); break;
            case v3d_kEncodingUtf16Be:
            case v3d_kEncodingUtf16Le: PutUtf16(encoding == v3d_kEncodingUtf16Be, c); break;
            default: break;
        }
    }

    void Flush() {
        if (m_used > 0) m_stream.Write(m_used, m_bytes);
        // Reset only after the write, so the bytes stay pending if Write throws.
        m_used = 0;
    }

private:
    static constexpr int kCapacity = 256;
    static constexpr int kLongest = 10;  // "\l" and 8 digits

    void PutAscii(int c) {
        if (c < 128) {
            m_bytes[m_used++] = static_cast<std::uint8_t>(c);
            return;
        }
        const auto [letter, digits] = c <= 0xFF     ? std::pair{'x', 2}
                                      : c <= 0xFFFF ? std::pair{'u', 4}
                                                    : std::pair{'l', 8};
        m_bytes[m_used++] = '\\';
        m_bytes[m_used++] = static_cast<std::uint8_t>(letter);
        for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
            m_bytes[m_used++] = static_cast<std::uint8_t>("0123456789abcdef"[(c >> shift) & 0xF]);
        }
    }

    void PutUtf16(bool bigEndian, int c) {
        char16_t units[2];
        // U+1F600 yields the units D83D DE00, so the bytes are D8 3D DE 00 big-endian and 3D D8 00
        // DE little-endian. Byte order applies inside a unit, not to the order of the pair.
        const int count = v3d_UtilUtf16Encode(units, c);
        for (int i = 0; i < count; ++i) {
            if (bigEndian) {
                v3d_UtilEncodeU16BE(m_bytes + m_used, units[i]);
            } else {
                v3d_UtilEncodeU16LE(m_bytes + m_used, units[i]);
            }
            m_used += 2;
        }
    }

    v3d_CUtilStream& m_stream;
    std::uint8_t m_bytes[kCapacity];
    int m_used = 0;
};

int GetUtf8(v3d_CUtilStream& stream) {
    v3d_CUtilUtf8Decoder decoder;
    for (;;) {
        // A zero byte read past the end cannot continue a UTF-8 sequence, so truncated input ends
        // the loop.
        switch (decoder.Feed(v3d_UtilStreamReadU8(stream))) {
            case v3d_CUtilUtf8Decoder::Step::Pending: continue;
            case v3d_CUtilUtf8Decoder::Step::Done: return decoder.GetCodePoint();
            // A stream cannot take back the byte that broke the sequence; it is lost with it.
            case v3d_CUtilUtf8Decoder::Step::Invalid:
            case v3d_CUtilUtf8Decoder::Step::Broken: return -1;
        }
    }
}

int GetUtf16(v3d_CUtilStream& stream, bool bigEndian) {
    const auto unit = [&] { return bigEndian ? v3d_UtilStreamReadU16BE(stream) : v3d_UtilStreamReadU16LE(stream); };
    const int first = unit();
    if (first < 0xD800 || first > 0xDFFF) return first;
    // A low surrogate cannot come first. Only its own two bytes are consumed, so the next call
    // starts at the following unit.
    if (first > 0xDBFF) return -1;
    const int second = unit();
    if (second < 0xDC00 || second > 0xDFFF) return -1;
    // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
    return 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
}

int DetectByteOrderMark(v3d_CUtilStream& stream, int& encoding) {
    const int first = v3d_UtilStreamReadU8(stream);
    const auto follows = [&](int b) { return v3d_UtilStreamReadU8(stream) == b; };
    switch (first) {
        case 0xEF:
            // The encoding is set only once the whole mark has matched, so after -1 the next call
            // looks for a mark again. The test stops at the first mismatch: EF 41 consumes two
            // bytes, not three.
            if (!follows(0xBB) || !follows(0xBF)) return -1;
            encoding = v3d_kEncodingUtf8;
            return kByteOrderMark;
        case 0xFE:
            if (!follows(0xFF)) return -1;
            encoding = v3d_kEncodingUtf16Be;
            return kByteOrderMark;
        case 0xFF:
            if (!follows(0xFE)) return -1;
            encoding = v3d_kEncodingUtf16Le;
            return kByteOrderMark;
        default: encoding = v3d_kEncodingAscii; return first;
    }
}

}  // namespace

void v3d_UtilStreamPutCodePoint(v3d_CUtilStream* stream, int encoding, int c) {
    if (stream == nullptr) return;
    EncodedText out(*stream);
    out.Put(encoding, c);
    out.Flush();
}

void v3d_UtilStreamPutChars(v3d_CUtilStream* stream, int encoding, const char* text) {
    if (stream == nullptr || text == nullptr) return;
    EncodedText out(*stream);
    const char* cursor = text;
    for (;;) {
        // Kept to notice a decode that made no progress. A negative result with a moved cursor
        // skips the bad input and goes on; with an unmoved cursor it would repeat forever, so it
        // ends the text.
        const char* before = cursor;
        const int c = v3d_UtilUnicodeGetChar(cursor);
        if (c > 0) {
            out.Put(encoding, c);
        } else if (c == 0 || cursor == before) {
            break;
        }
    }
    out.Flush();
}

void v3d_UtilStreamPutStr(v3d_CUtilStream* stream, int encoding, const v3d_CUtilStr& s) {
    v3d_UtilStreamPutChars(stream, encoding, s.GetChars());
}

void v3d_UtilStreamPutBom(v3d_CUtilStream* stream, int encoding) {
    if (encoding == v3d_kEncodingUnknown || encoding == v3d_kEncodingAscii) return;
    v3d_UtilStreamPutCodePoint(stream, encoding, kByteOrderMark);
}

int v3d_UtilStreamGetCodePoint(v3d_CUtilStream* stream, int& encoding) {
    if (stream == nullptr) return -1;
    switch (encoding) {
        case v3d_kEncodingAscii: return v3d_UtilStreamReadU8(*stream);
        case v3d_kEncodingUtf8: return GetUtf8(*stream);
        case v3d_kEncodingUtf16Be: return GetUtf16(*stream, true);
        case v3d_kEncodingUtf16Le: return GetUtf16(*stream, false);
        default: return DetectByteOrderMark(*stream, encoding);
    }
}

void v3d_CUtilUnicodeStreamPut8::Put(int value) {
    if (m_stream == nullptr) return;
    // Only the low 8 bits survive: 0x141 goes out as 0x41.
    const auto byte = static_cast<std::uint8_t>(value);
    m_stream->Write(1, &byte);
}
