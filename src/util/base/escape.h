/// The one escaping scheme of the engine: the escapes of a C string literal, with "\u" (4 hex digits)
/// and "\l" (8 hex digits) for code points beyond 255, and its reverse for reading literals.
///
/// Writers drop invalid code points. Readers answer a code point, or a negative error: -1 end of input,
/// -2 a line break inside a literal, -3 another control character, -4 an unknown letter after a
/// backslash, -5 a missing hexadecimal digit, -6 a value that is no valid code point.
#pragma once

#include "util/base/char_seq.h"
#include "util/base/str.h"
#include "util/base/str_buf.h"

/// Errors of `v3d_UtilReadLitChar` and `v3d_UtilReadEscape`.
struct v3d_UtilLitError {
    static constexpr int End = -1;
    static constexpr int LineBreak = -2;
    static constexpr int Control = -3;
    static constexpr int UnknownEscape = -4;
    static constexpr int NotHexDigit = -5;
    static constexpr int InvalidCodePoint = -6;
};

/// Writes the escape sequence of c; nothing for an invalid code point.
void v3d_UtilEscapeChar(v3d_CUtilSeqPut<int>& sink, int c);
void v3d_UtilEscapeChar(v3d_CUtilStrBuf& sink, int c);
/// Writes c unchanged when it is 32 or more, ASCII or allowed non-ASCII, not a backslash and neither
/// quote (0 for none); otherwise its escape. An invalid c writes nothing.
void v3d_UtilPutCharLit(v3d_CUtilSeqPut<int>& sink, int c, bool nonAsciiAllowed, int quote1, int quote2);
void v3d_UtilPutCharLit(v3d_CUtilStrBuf& sink, int c, bool nonAsciiAllowed, int quote1, int quote2);
/// Every code point of the text through `v3d_UtilPutCharLit`; null writes nothing.
void v3d_UtilPutCharsLit(v3d_CUtilSeqPut<int>& sink, const char* text, bool nonAsciiAllowed, int quote1, int quote2);
void v3d_UtilPutCharsLit(v3d_CUtilStrBuf& sink, const char* text, bool nonAsciiAllowed, int quote1, int quote2);
v3d_CUtilStr v3d_UtilStrEscape(const v3d_CUtilStr& s, bool nonAsciiAllowed, int quote1, int quote2);
/// A double quote, the text escaped with the double quote as its only quote, a double quote.
v3d_CUtilStr v3d_UtilStrQuote(const v3d_CUtilStr& s, bool nonAsciiAllowed);

/// A code point escaped through `v3d_UtilPutCharLit` on its way to a target sink.
class v3d_CUtilSeqStrLitExpand final : public v3d_CUtilSeqPut<int> {
public:
    v3d_CUtilSeqStrLitExpand(v3d_CUtilSeqPut<int>& target, bool nonAsciiAllowed, int quote1, int quote2) noexcept
        : m_target(target), m_nonAsciiAllowed(nonAsciiAllowed), m_quote1(quote1), m_quote2(quote2) {}
    void Put(int c) override { v3d_UtilPutCharLit(m_target, c, m_nonAsciiAllowed, m_quote1, m_quote2); }

private:
    v3d_CUtilSeqPut<int>& m_target;
    bool m_nonAsciiAllowed;
    int m_quote1;
    int m_quote2;
};

/// One character of a literal's body: a backslash starts an escape.
int v3d_UtilReadLitChar(v3d_CUtilSeqGet<int>& source);
/// The character after a backslash.
int v3d_UtilReadEscape(v3d_CUtilSeqGet<int>& source);
