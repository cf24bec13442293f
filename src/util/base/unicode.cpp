/*
 * Converts between UTF-8, UTF-16 and code points. Feed is the one UTF-8 reader: it takes single
 * bytes and keeps the unfinished sequence between calls, and both the character readers and the
 * UTF-8 to UTF-16 conversion are built on it. The UTF conversions drop what they cannot decode or
 * encode and answer the full size needed, even when the destination is too small.
 */
#include "util/base/unicode.h"

#include <array>
#include <cstring>

#include "util/base/str.h"
#include "util/base/str_buf.h"

namespace {

/// The length of the sequence a lead byte begins; 0 for a byte that begins none.
int SequenceLength(unsigned char lead) noexcept {
    if (lead < 0x80) return 1;
    if (lead < 0xC0) return 0;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    if (lead < 0xF8) return 4;
    if (lead < 0xFC) return 5;
    if (lead < 0xFE) return 6;
    return 0;
}

/// Decodes one code point from bytes that end at a zero byte or at `end` (when not null).
int DecodeAt(const char* bytes, const char* end, const char*& next) noexcept {
    v3d_CUtilUtf8Decoder decoder;
    const char* p = bytes;
    while ((end == nullptr || p < end) && *p != '\0') {
        switch (decoder.Feed(static_cast<unsigned char>(*p))) {
            case v3d_CUtilUtf8Decoder::Step::Pending: ++p; continue;
            case v3d_CUtilUtf8Decoder::Step::Done:
            case v3d_CUtilUtf8Decoder::Step::Invalid: next = p + 1; return decoder.GetCodePoint();
            // The offending byte is not consumed, because it may begin the next character.
            case v3d_CUtilUtf8Decoder::Step::Broken: next = p; return -1;
        }
    }
    next = p;
    // A text that ends inside a sequence gives -1; 0 marks a regular end.
    return decoder.IsPending() ? -1 : 0;
}

int AtPosition(const char* chars, int length, int& pos) noexcept {
    // Outside the text pos stays as it is. It also stays on a zero byte inside the text, so a loop
    // over all characters has to step past that byte itself.
    if (pos < 0 || pos >= length) return 0;
    const char* next = chars + pos;
    const int c = DecodeAt(chars + pos, chars + length, next);
    pos = static_cast<int>(next - chars);
    return c;
}

/// Copies a narrow text unchanged when it fits whole.
int CopyWhole(int capacity, char* destination, const char* text) noexcept {
    const std::size_t length = text != nullptr ? std::strlen(text) : 0;
    if (capacity > 0 && destination != nullptr) {
        std::memset(destination, 0, static_cast<std::size_t>(capacity));
        // NOLINTNEXTLINE(bugprone-not-null-terminated-result): the memset above leaves the terminator
        if (length < static_cast<std::size_t>(capacity) && length > 0) std::memcpy(destination, text, length);
    }
    return static_cast<int>(length + 1);
}

}  // namespace

v3d_CUtilUtf8Decoder::Step v3d_CUtilUtf8Decoder::Feed(unsigned char byte) noexcept {
    if (m_remain > 0) {
        if (byte < 0x80 || byte > 0xBF) {
            // Ends the sequence, so that the same byte can be fed again as the start of a new one.
            m_remain = 0;
            m_value = -1;
            return Step::Broken;
        }
        // At most 31 bits in all, so the value stays a non-negative int.
        m_value = static_cast<int>((static_cast<unsigned>(m_value) << 6) | (byte & 0x3Fu));
        return --m_remain == 0 ? Step::Done : Step::Pending;
    }
    const int length = SequenceLength(byte);
    if (length == 0) {
        m_value = -1;
        return Step::Invalid;
    }
    if (length == 1) {
        m_value = byte;
        return Step::Done;
    }
    // Keeps the payload bits of the lead byte. For E2 82 AC the length is 3 and the mask 15, so
    // the value runs 2, 0x82, 0x20AC.
    m_value = byte & ((1 << (7 - length)) - 1);
    m_remain = length - 1;
    return Step::Pending;
}

// Writes up to 6 bytes and no terminator, so out needs room for 6. Zero is encoded as one zero
// byte; a negative value writes nothing.
int v3d_UtilUtf8Encode(char* out, int c) noexcept {
    if (c < 0) return 0;
    const auto u = static_cast<std::uint32_t>(c);
    if (u < 0x80) {
        out[0] = static_cast<char>(u);
        return 1;
    }
    int length = 6;
    if (u < 0x800) {
        length = 2;
    } else if (u < 0x10000) {
        length = 3;
    } else if (u < 0x200000) {
        length = 4;
    } else if (u < 0x4000000) {
        length = 5;
    }
    static constexpr std::array<unsigned, 7> kLead = {0, 0, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
    // Each byte behind the lead carries 6 bits, the last one the lowest. 0x20AC has length 3 and
    // gives AC, then 82, then the lead E2.
    for (int i = length - 1; i > 0; --i) out[i] = static_cast<char>(0x80u | ((u >> (6 * (length - 1 - i))) & 0x3Fu));
    out[0] = static_cast<char>(kLead[static_cast<std::size_t>(length)] | (u >> (6 * (length - 1))));
    return length;
}

int v3d_UtilUtf16Encode(char16_t* out, int c) noexcept {
    if (!v3d_UtilIsValidUnicode(c)) return 0;
    if (c < 0x10000) {
        out[0] = static_cast<char16_t>(c);
        return 1;
    }
    // The offset has 20 bits, 10 for each unit: 0x1F600 leaves 0xF600 and gives D83D DE00.
    const int v = c - 0x10000;
    out[0] = static_cast<char16_t>(0xD800 + (v >> 10));
    out[1] = static_cast<char16_t>(0xDC00 + (v & 0x3FF));
    return 2;
}

int v3d_UtilUtf8ToUtf16(int capacity, char16_t* destination, int count, const char* source) noexcept {
    int needed = 0;
    v3d_CUtilUtf8Decoder decoder;
    for (int i = 0; i < count;) {
        const v3d_CUtilUtf8Decoder::Step step = decoder.Feed(static_cast<unsigned char>(source[i]));
        // A byte that broke a sequence is fed once more. The decoder is idle by then, so the loop
        // still moves on.
        if (step != v3d_CUtilUtf8Decoder::Step::Broken) ++i;
        if (step != v3d_CUtilUtf8Decoder::Step::Done) continue;
        std::array<char16_t, 2> units{};
        const int n = v3d_UtilUtf16Encode(units.data(), decoder.GetCodePoint());
        // Once a character does not fit, needed exceeds the capacity and nothing later is written,
        // so the output is a prefix of whole characters. Capacity 0 merely measures.
        if (needed + n <= capacity) {
            for (int k = 0; k < n; ++k) destination[needed + k] = units[static_cast<std::size_t>(k)];
        }
        needed += n;
    }
    return needed;
}

int v3d_UtilUtf16ToUtf8(int capacity, char* destination, int count, const char16_t* source) noexcept {
    int needed = 0;
    for (int i = 0; i < count;) {
        const int unit = source[i++];
        int c = unit;
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            c = -1;
        } else if (unit >= 0xD800 && unit <= 0xDBFF) {
            // The second unit is consumed only if it completes the pair; otherwise it is read on
            // its own in the next round. D83D DE00 gives 0x1F600.
            const int low = i < count ? source[i] : 0;
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            } else {
                c = -1;
            }
        }
        std::array<char, 6> bytes{};
        const int n = v3d_UtilUtf8Encode(bytes.data(), c);
        // An unpaired surrogate encodes to 0 bytes; testing n first keeps memcpy from being called
        // with a null destination when only measuring.
        if (n > 0 && needed + n <= capacity)
            std::memcpy(destination + needed, bytes.data(), static_cast<std::size_t>(n));
        needed += n;
    }
    return needed;
}

int v3d_UtilUtf8ToAnsi(int capacity, char* destination, const char* text) noexcept {
    return CopyWhole(capacity, destination, text);
}

int v3d_UtilAnsiToUtf8(int capacity, char* destination, const char* text) noexcept {
    return CopyWhole(capacity, destination, text);
}

// The cursor must point into a zero-terminated text. At the terminator it stays put and the answer
// is 0, however often it is called.
int v3d_UtilUnicodeGetChar(const char*& cursor) noexcept {
    const char* next = cursor;
    const int c = DecodeAt(cursor, nullptr, next);
    cursor = next;
    return c;
}

int v3d_UtilUnicodeGetCharAt(const v3d_CUtilStr& s, int& pos) noexcept {
    return AtPosition(s.GetChars(), s.GetLength(), pos);
}

int v3d_UtilStrBufGetCharAt(const v3d_CUtilStrBuf& b, int& pos) noexcept {
    return AtPosition(b.GetChars(), b.GetLength(), pos);
}

void v3d_UtilStrBufPutChar(v3d_CUtilStrBuf& b, int c) {
    if (c == 0) return;
    std::array<char, 6> bytes{};
    const int n = v3d_UtilUtf8Encode(bytes.data(), c);
    // A negative c encodes to 0 bytes, and appending an empty view changes nothing.
    b.Append(std::string_view(bytes.data(), static_cast<std::size_t>(n)));
}
