/// Strings and single bytes between memory and a stream: zero-terminated strings (how every binary
/// format of the engine stores text), CR LF lines, fixed tags compared against a stream's bytes, and a
/// byte block read into a fresh zero-terminated buffer.
///
/// Every function accepts a null stream and then neither reads nor writes; readers answer 0, false or
/// the empty string. Nothing here reports: a read past the end or a failed write is the stream's to
/// report (and its exact `Read` zero-fills), which is what ends the readers on truncated data.
#pragma once

#include <cstdint>

#include "util/base/str.h"
#include "util/base/str_buf.h"
#include "util/stream/stream.h"

/// One byte through the exact `Read`.
std::uint8_t v3d_UtilStreamReadByteOrZero(v3d_CUtilStream* stream);
/// Appends bytes up to a zero byte, which is consumed and not appended. Ends early, keeping what it
/// read, when the stream stops being open, so that a broken stream cannot make it loop.
void v3d_UtilStreamReadTextZ(v3d_CUtilStrBuf& text, v3d_CUtilStream* stream);
/// The zero-terminated text at the position as a string.
void v3d_UtilStreamReadStrZ(v3d_CUtilStr& out, v3d_CUtilStream* stream);

/// Reads the text's bytes one by one while they match, and answers whether all did; false as soon as
/// the stream is not open or at its end. A null or empty text matches without reading. What was read
/// stays consumed.
bool v3d_UtilStreamMatchText(v3d_CUtilStream* stream, const char* text);
/// The text followed by a zero byte, and the stream still open after it. Reads at most the text's
/// length plus one byte.
bool v3d_UtilStreamMatchTextZ(v3d_CUtilStream* stream, const char* text);

void v3d_UtilStreamPutByte(v3d_CUtilStream* stream, std::uint8_t byte);
/// The text's bytes without the terminator; the text must not be null.
void v3d_UtilStreamWriteText(v3d_CUtilStream* stream, const char* text);
/// The string's bytes; an empty string writes nothing.
void v3d_UtilStreamWriteStr(v3d_CUtilStream* stream, const v3d_CUtilStr& s);
/// The string's bytes and a zero byte.
void v3d_UtilStreamWriteStrZ(v3d_CUtilStream* stream, const v3d_CUtilStr& s);
/// The bytes 0x0D 0x0A.
void v3d_UtilStreamWriteNewline(v3d_CUtilStream* stream);
void v3d_UtilStreamWriteLine(v3d_CUtilStream* stream, const v3d_CUtilStr& s);

/// Replaces the buffer (from the hook table's array group, null allowed) by a new one of n + 1 bytes:
/// n bytes read with the exact `Read` (zero bytes without a stream) and a zero byte. A negative n, or
/// one whose n + 1 does not fit a signed 32-bit int, calls `OutOfMem` and leaves the buffer as it was.
/// Callers check n against what the stream can hold before asking.
void v3d_UtilStreamReadBytesZ(std::uint8_t*& buffer, v3d_CUtilStream* stream, std::int64_t n);
