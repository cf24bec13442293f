/*
 * Sends each Quilm load, sequential open and store to the binary or the text implementation.
 * Reading decides by probing the stream; the probe also yields a second stream, which only the
 * text branch reads. Storing decides by the caller's format code. The overloads without a format
 * argument call the full ones and drop the code.
 */
#include "util/quilm/load_store.h"

#include "util/base/text_encoding.h"
#include "util/quilm/binary_reader.h"
#include "util/quilm/binary_tree.h"
#include "util/quilm/text_reader.h"
#include "util/quilm/text_writer.h"
#include "util/stream/stream_text.h"

namespace {

// Shared by both conversions, so the name given for the binary code is also the one parsed back to
// it.
constexpr const char* kBinaryName = "binary";

}  // namespace

v3d_CUtilStr v3d_UtilQlmFormatToStr(int format) {
    return format == v3d_UtilQlmFormatBinary ? v3d_CUtilStr(kBinaryName) : v3d_UtilEncodingName(format);
}

int v3d_UtilQlmStrToFormat(const v3d_CUtilStr& text) {
    return text == kBinaryName ? v3d_UtilQlmFormatBinary : v3d_UtilParseEncoding(text);
}

void v3d_UtilQlmLoadChunk(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, v3d_CUtilStream* stream,
                          bool keepPositions, int& format, v3d_CUtilQlmChunkPtr& chunk) {
    // Cleared before the null check, so a caller who reuses its variables never sees the format or
    // tree of an earlier load.
    format = 0;
    chunk.Reset();
    if (stream == nullptr) return;
    v3d_CUtilPtr<v3d_CUtilStream> ahead;
    if (v3d_UtilQlmProbeBinary(handler, info, ahead, stream)) {
        format = v3d_UtilQlmFormatBinary;
        v3d_UtilQlmLoadChunkBinary(chunk, handler, info, stream, keepPositions, true);
    } else {
        v3d_UtilQlmTextLoadChunk(handler, info, ahead.Get(), keepPositions, format, chunk);
    }
}

v3d_CUtilQlmChunkPtr v3d_UtilQlmLoadChunk(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                          v3d_CUtilStream* stream, bool keepPositions) {
    int format = 0;
    v3d_CUtilQlmChunkPtr chunk;
    v3d_UtilQlmLoadChunk(handler, info, stream, keepPositions, format, chunk);
    return chunk;
}

void v3d_UtilQlmOpenSeqRead(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, v3d_CUtilStream* stream,
                            bool keepPositions, int& format, v3d_CUtilPtr<v3d_CUtilQlmSeqRead>& reader) {
    format = 0;
    reader.Reset();
    // A null stream is not turned away here as it is in the load, because the caller is to get a
    // reader even then.
    v3d_CUtilPtr<v3d_CUtilStream> ahead;
    if (v3d_UtilQlmProbeBinary(handler, info, ahead, stream)) {
        format = v3d_UtilQlmFormatBinary;
        v3d_UtilQlmOpenSeqReadBinary(reader, handler, info, stream, keepPositions, true);
    } else {
        v3d_UtilQlmTextOpenSeqRead(handler, info, ahead.Get(), keepPositions, format, reader);
    }
}

v3d_CUtilPtr<v3d_CUtilQlmSeqRead> v3d_UtilQlmOpenSeqRead(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                                         v3d_CUtilStream* stream, bool keepPositions) {
    int format = 0;
    v3d_CUtilPtr<v3d_CUtilQlmSeqRead> reader;
    v3d_UtilQlmOpenSeqRead(handler, info, stream, keepPositions, format, reader);
    return reader;
}

void v3d_UtilQlmStoreChunk(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, v3d_CUtilStream* stream,
                           bool relabel, int format, v3d_CUtilQlmChunk* chunk) {
    if (format == v3d_UtilQlmFormatBinary) {
        v3d_UtilQlmStoreChunkBinary(handler, info, stream, relabel, chunk);
        return;
    }
    // A code that is no encoding falls back to ascii, for example the 0 that
    // v3d_UtilQlmStrToFormat gives for an unknown name.
    const int encoding = v3d_UtilIsKnownEncoding(format) ? format : v3d_kEncodingAscii;
    // The mark must precede all text, so it goes out before the text writer runs.
    if (encoding != v3d_kEncodingAscii) v3d_UtilStreamPutBom(stream, encoding);
    v3d_UtilQlmTextStoreChunk(handler, info, v3d_UtilQlmTextLayout{}, stream, relabel, encoding, chunk);
}
