/*
 * Builds string and tag operations on a stream's exact read and write. The text readers and
 * matchers fetch one byte at a time through a helper that answers 0 when it has no stream, and a
 * zero byte ends a string. Because an exact read past the end also yields zeros, the matchers look
 * at the stream's state as well as the byte. The writers hand over whole blocks.
 */
#include "util/stream/stream_str.h"

#include <cstring>
#include <limits>

#include "util/mem/hooks.h"

std::uint8_t v3d_UtilStreamReadByteOrZero(v3d_CUtilStream* stream) {
    std::uint8_t byte = 0;
    if (stream != nullptr) stream->Read(1, &byte);
    return byte;
}

void v3d_UtilStreamReadTextZ(v3d_CUtilStrBuf& text, v3d_CUtilStream* stream) {
    if (stream == nullptr) return;
    // The open check follows the read, so a byte fetched by a read that closed the stream is
    // dropped.
    for (std::uint8_t byte = v3d_UtilStreamReadByteOrZero(stream); byte != 0 && stream->IsOpen();
         byte = v3d_UtilStreamReadByteOrZero(stream)) {
        text.AppendChar(static_cast<char>(byte));
    }
}

void v3d_UtilStreamReadStrZ(v3d_CUtilStr& out, v3d_CUtilStream* stream) {
    v3d_CUtilStrBuf text;
    v3d_UtilStreamReadTextZ(text, stream);
    out = v3d_CUtilStr(text);
}

bool v3d_UtilStreamMatchText(v3d_CUtilStream* stream, const char* text) {
    if (stream == nullptr) return false;
    if (text == nullptr) return true;
    for (const char* p = text; *p != 0; ++p) {
        if (!stream->IsOpen() || stream->IsAtEnd()) return false;
        // The cast matters where char is signed: a text byte 0xE9 would otherwise compare as -23
        // against 233.
        if (v3d_UtilStreamReadByteOrZero(stream) != static_cast<std::uint8_t>(*p)) return false;
    }
    return true;
}

bool v3d_UtilStreamMatchTextZ(v3d_CUtilStream* stream, const char* text) {
    if (stream == nullptr) return false;
    if (!v3d_UtilStreamMatchText(stream, text) || stream->IsAtEnd()) return false;
    if (v3d_UtilStreamReadByteOrZero(stream) != 0) return false;
    return stream->IsOpen();
}

void v3d_UtilStreamPutByte(v3d_CUtilStream* stream, std::uint8_t byte) {
    if (stream != nullptr) stream->Write(1, &byte);
}

void v3d_UtilStreamWriteText(v3d_CUtilStream* stream, const char* text) {
    if (stream != nullptr) stream->Write(static_cast<int>(std::strlen(text)), text);
}

void v3d_UtilStreamWriteStr(v3d_CUtilStream* stream, const v3d_CUtilStr& s) {
    if (stream != nullptr) stream->Write(s.GetLength(), s.GetChars());
}

void v3d_UtilStreamWriteStrZ(v3d_CUtilStream* stream, const v3d_CUtilStr& s) {
    // Counts on the terminator standing right after the last character: "abc" goes out as 4 bytes.
    if (stream != nullptr) stream->Write(s.GetLength() + 1, s.GetChars());
}

void v3d_UtilStreamWriteNewline(v3d_CUtilStream* stream) {
    v3d_UtilStreamWriteStr(stream, "\r\n");
}

void v3d_UtilStreamWriteLine(v3d_CUtilStream* stream, const v3d_CUtilStr& s) {
    v3d_UtilStreamWriteStr(stream, s);
    v3d_UtilStreamWriteNewline(stream);
}

void v3d_UtilStreamReadBytesZ(std::uint8_t*& buffer, v3d_CUtilStream* stream, std::int64_t n) {
    // The largest n accepted is 2147483646, for which 2147483647 bytes are allocated.
    if (n < 0 || n >= std::numeric_limits<std::int32_t>::max()) v3d_UtilMemHookTable.OutOfMem();
    const auto count = static_cast<int>(n);
    v3d_UtilMemHookTable.FreeArray(buffer);
    // Cleared before the allocation, which may throw, so the caller never holds the freed block.
    buffer = nullptr;
    buffer = static_cast<std::uint8_t*>(v3d_UtilMemHookTable.AllocArray(static_cast<std::size_t>(count) + 1));
    if (stream != nullptr) {
        stream->Read(count, buffer);
    } else {
        std::memset(buffer, 0, static_cast<std::size_t>(count));
    }
    // With n = 0 this is the buffer's only byte.
    buffer[count] = 0;
}
