/// Code points written to and read from byte streams in the text encodings of files
/// (util/base/text_encoding.h: 1 "ascii", 3 "utf8", 4 "utf16be", 5 "utf16le").
///
/// Writing: invalid code points (negative, surrogates, beyond U+10FFFF) and unknown encodings write
/// nothing. "ascii" writes code points below 128 as their byte, control characters included, and every
/// other one as an escape of ASCII bytes: a backslash and "x" with 2, "u" with 4 or "l" with 8
/// lower-case hexadecimal digits, for code points up to 255, up to U+FFFF and beyond. UTF-8 is written
/// in its shortest form; UTF-16 units in the encoding's byte order, with surrogate pairs beyond U+FFFF.
/// Reading answers -1 for what does not decode. All functions accept a null stream, which writes
/// nothing and reads -1. Bytes go through the stream's exact operations, so a read at the end gets
/// the stream's report and zero bytes.
#pragma once

#include "util/base/char_seq.h"
#include "util/base/str.h"
#include "util/stream/stream.h"

void v3d_UtilStreamPutCodePoint(v3d_CUtilStream* stream, int encoding, int c);
/// Each code point of the zero-terminated UTF-8 text that decodes to a value above 0; null writes nothing.
void v3d_UtilStreamPutChars(v3d_CUtilStream* stream, int encoding, const char* text);
void v3d_UtilStreamPutStr(v3d_CUtilStream* stream, int encoding, const v3d_CUtilStr& s);
/// U+FEFF in the encoding; nothing for "ascii" and unknown encodings.
void v3d_UtilStreamPutBom(v3d_CUtilStream* stream, int encoding);

/// Reads one code point. With "ascii" one byte (0 to 255); with "utf8" bytes until a code point is
/// complete; with the UTF-16 encodings units, surrogate pairs joined. With any other encoding (0 while
/// it is not known) it looks for a byte order mark: EF BB BF sets "utf8", FE FF "utf16be", FF FE
/// "utf16le" and answers U+FEFF; a mark begun but not completed answers -1; any other first byte sets
/// "ascii" and is the code point.
int v3d_UtilStreamGetCodePoint(v3d_CUtilStream* stream, int& encoding);

/// A code-point sink that writes each value as one byte (its low 8 bits) to a borrowed stream, which
/// must outlive it; null writes nothing.
class v3d_CUtilUnicodeStreamPut8 final : public v3d_CUtilSeqPut<int> {
public:
    explicit v3d_CUtilUnicodeStreamPut8(v3d_CUtilStream* stream) noexcept : m_stream(stream) {}
    void Put(int value) override;

private:
    v3d_CUtilStream* m_stream;
};
