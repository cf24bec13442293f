#include "util/base/escape.h"

#include <array>

#include "util/base/char_class.h"
#include "util/base/unicode.h"

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

/// The short escapes of C, by code point; 0 where there is none.
char ShortEscape(int c) noexcept {
    switch (c) {
        case 0: return '0';
        case 7: return 'a';
        case 8: return 'b';
        case 9: return 't';
        case 10: return 'n';
        case 11: return 'v';
        case 12: return 'f';
        case 13: return 'r';
        case '"':
        case '\'':
        case '?':
        case '\\': return static_cast<char>(c);
        default: return 0;
    }
}

template <class Put>
void Escape(Put&& put, int c) {
    if (!v3d_UtilIsValidUnicode(c)) return;
    put('\\');
    if (const char letter = ShortEscape(c); letter != 0) {
        put(letter);
        return;
    }
    int digits = 8;
    if (c < 256) {
        put('x');
        digits = 2;
    } else if (c < 65536) {
        put('u');
        digits = 4;
    } else {
        put('l');
    }
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) put(kHexDigits[(c >> shift) & 0xF]);
}

bool WrittenUnchanged(int c, bool nonAsciiAllowed, int quote1, int quote2) noexcept {
    return c >= 32 && (c < 128 || nonAsciiAllowed) && c != '\\' && c != quote1 && c != quote2;
}

template <class Put>
void PutLit(Put&& put, int c, bool nonAsciiAllowed, int quote1, int quote2) {
    if (!v3d_UtilIsValidUnicode(c)) return;
    if (WrittenUnchanged(c, nonAsciiAllowed, quote1, quote2)) {
        put(c);
    } else {
        Escape(put, c);
    }
}

template <class Put>
void PutText(Put&& put, const char* text, bool nonAsciiAllowed, int quote1, int quote2) {
    if (text == nullptr) return;
    // An invalid sequence is dropped and the text goes on behind it.
    for (int c = v3d_UtilUnicodeGetChar(text); c != 0; c = v3d_UtilUnicodeGetChar(text)) {
        PutLit(put, c, nonAsciiAllowed, quote1, quote2);
    }
}

auto ToSink(v3d_CUtilSeqPut<int>& sink) {
    return [&sink](int c) { sink.Put(c); };
}

auto ToBuf(v3d_CUtilStrBuf& buf) {
    return [&buf](int c) { v3d_UtilStrBufPutChar(buf, c); };
}

int ReadHex(v3d_CUtilSeqGet<int>& source, int digits) {
    std::uint32_t value = 0;
    for (int i = 0; i < digits; ++i) {
        const int c = source.Get();
        if (c == 0) return v3d_UtilLitError::End;
        const int d = v3d_UtilHexDigitValue(c);
        if (d < 0) return v3d_UtilLitError::NotHexDigit;
        value = value << 4 | static_cast<std::uint32_t>(d);
    }
    if (value > 0x10FFFF || !v3d_UtilIsValidUnicode(static_cast<int>(value))) return v3d_UtilLitError::InvalidCodePoint;
    return static_cast<int>(value);
}

}  // namespace

void v3d_UtilEscapeChar(v3d_CUtilSeqPut<int>& sink, int c) {
    Escape(ToSink(sink), c);
}

void v3d_UtilEscapeChar(v3d_CUtilStrBuf& sink, int c) {
    Escape(ToBuf(sink), c);
}

void v3d_UtilPutCharLit(v3d_CUtilSeqPut<int>& sink, int c, bool nonAsciiAllowed, int quote1, int quote2) {
    PutLit(ToSink(sink), c, nonAsciiAllowed, quote1, quote2);
}

void v3d_UtilPutCharLit(v3d_CUtilStrBuf& sink, int c, bool nonAsciiAllowed, int quote1, int quote2) {
    PutLit(ToBuf(sink), c, nonAsciiAllowed, quote1, quote2);
}

void v3d_UtilPutCharsLit(v3d_CUtilSeqPut<int>& sink, const char* text, bool nonAsciiAllowed, int quote1, int quote2) {
    PutText(ToSink(sink), text, nonAsciiAllowed, quote1, quote2);
}

void v3d_UtilPutCharsLit(v3d_CUtilStrBuf& sink, const char* text, bool nonAsciiAllowed, int quote1, int quote2) {
    PutText(ToBuf(sink), text, nonAsciiAllowed, quote1, quote2);
}

v3d_CUtilStr v3d_UtilStrEscape(const v3d_CUtilStr& s, bool nonAsciiAllowed, int quote1, int quote2) {
    v3d_CUtilStrBuf buf;
    v3d_UtilPutCharsLit(buf, s.GetChars(), nonAsciiAllowed, quote1, quote2);
    return v3d_CUtilStr(buf);
}

v3d_CUtilStr v3d_UtilStrQuote(const v3d_CUtilStr& s, bool nonAsciiAllowed) {
    v3d_CUtilStrBuf buf;
    buf.AppendChar('"');
    v3d_UtilPutCharsLit(buf, s.GetChars(), nonAsciiAllowed, '"', 0);
    buf.AppendChar('"');
    return v3d_CUtilStr(buf);
}

int v3d_UtilReadLitChar(v3d_CUtilSeqGet<int>& source) {
    const int c = source.Get();
    if (c == 0) return v3d_UtilLitError::End;
    if (c == '\n' || c == '\r') return v3d_UtilLitError::LineBreak;
    // An invalid sequence from the source counts as a control character: it can not stand in a literal.
    if (c < 32) return v3d_UtilLitError::Control;
    if (c == '\\') return v3d_UtilReadEscape(source);
    return c;
}

int v3d_UtilReadEscape(v3d_CUtilSeqGet<int>& source) {
    const int c = source.Get();
    switch (c) {
        case 0: return v3d_UtilLitError::End;
        case '"':
        case '\'':
        case '?':
        case '\\': return c;
        case '0': return 0;
        case 'a': return 7;
        case 'b': return 8;
        case 'f': return 12;
        case 'n': return 10;
        case 'r': return 13;
        case 't': return 9;
        case 'v': return 11;
        case 'x': return ReadHex(source, 2);
        case 'u': return ReadHex(source, 4);
        case 'l': return ReadHex(source, 8);
        default: return v3d_UtilLitError::UnknownEscape;
    }
}
