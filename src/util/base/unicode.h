/// Code points over UTF-8 bytes, and conversion between UTF-8, UTF-16 and the system's narrow texts.
///
/// Text inside the engine is UTF-8. Decoding accepts overlong forms and the old five- and six-byte
/// forms as they come; a byte that cannot stand where it stands yields the invalid code point -1 and
/// is passed over alone, so the bytes behind it are read again as they are. Converters drop what a
/// decoder marks invalid, what the target encoding cannot represent, and a sequence cut off by the end
/// of the input. Narrow (system) texts are UTF-8 bytes here and pass unchanged, so path bytes that are
/// not UTF-8 reach the file system as they are. Only appending to a buffer allocates; nothing throws but
/// exhaustion.
#pragma once

#include <cstddef>
#include <cstdint>

class v3d_CUtilStr;
class v3d_CUtilStrBuf;

/// 0 to U+D7FF and U+E000 to U+10FFFF.
constexpr bool v3d_UtilIsValidUnicode(int c) noexcept {
    return (c >= 0 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0x10FFFF);
}
constexpr bool v3d_UtilIsAsciiCodePoint(int c) noexcept {
    return c >= 0 && c <= 127;
}
/// Below 0x80, or a lead byte 0xC0 to 0xFD.
constexpr bool v3d_UtilIsCharStartByte(unsigned char b) noexcept {
    return b < 0x80 || (b >= 0xC0 && b <= 0xFD);
}

/// A UTF-8 decoder fed one byte at a time, for texts that come in pieces (streams).
class v3d_CUtilUtf8Decoder {
public:
    /// What one byte gives.
    enum class Step {
        Pending,  // inside a sequence: feed the next byte
        Done,     // `GetCodePoint` is complete
        Invalid,  // the byte can not begin a sequence; it is consumed, the code point is -1
        Broken,   // the byte interrupts a sequence: the code point is -1 and the byte must be fed again
    };

    Step Feed(unsigned char byte) noexcept;
    int GetCodePoint() const noexcept { return m_value; }
    /// True inside a sequence; what the end of the input then cuts off.
    bool IsPending() const noexcept { return m_remain > 0; }
    void Reset() noexcept { m_remain = 0; }

private:
    int m_value = 0;
    int m_remain = 0;
};

/// Writes the shortest UTF-8 form of 0 to 0x7FFFFFFF (up to 6 bytes) and answers the byte count;
/// negative values write nothing. `out` needs room for 6 bytes.
int v3d_UtilUtf8Encode(char* out, int c) noexcept;
/// Writes one unit for U+0000 to U+D7FF and U+E000 to U+FFFF, a surrogate pair for U+10000 to
/// U+10FFFF, nothing for anything else; answers the unit count. `out` needs room for 2 units.
int v3d_UtilUtf16Encode(char16_t* out, int c) noexcept;

/// Decodes count bytes and writes at most capacity units; answers the units the whole text needs, so
/// capacity 0 asks for the size.
int v3d_UtilUtf8ToUtf16(int capacity, char16_t* destination, int count, const char* source) noexcept;
/// Decodes count units and writes at most capacity bytes; answers the bytes the whole text needs.
int v3d_UtilUtf16ToUtf8(int capacity, char* destination, int count, const char16_t* source) noexcept;
/// The zero-terminated UTF-8 text as the system's narrow text. The destination (capacity bytes) is
/// zeroed first and filled only when the whole text and its terminator fit; answers the bytes needed,
/// terminator included.
int v3d_UtilUtf8ToAnsi(int capacity, char* destination, const char* text) noexcept;
/// The reverse, with the same rules.
int v3d_UtilAnsiToUtf8(int capacity, char* destination, const char* text) noexcept;

/// The next code point; the cursor moves over what was consumed but never over the terminator.
/// 0 at the terminator; -1 for an invalid sequence, also for one that the terminator cuts short.
int v3d_UtilUnicodeGetChar(const char*& cursor) noexcept;
/// The same from a byte position; bytes outside 0..length-1 read as 0. pos moves over what was consumed.
int v3d_UtilUnicodeGetCharAt(const v3d_CUtilStr& s, int& pos) noexcept;
int v3d_UtilStrBufGetCharAt(const v3d_CUtilStrBuf& b, int& pos) noexcept;
/// Appends the UTF-8 bytes of c; the code point 0 appends nothing.
void v3d_UtilStrBufPutChar(v3d_CUtilStrBuf& b, int c);
