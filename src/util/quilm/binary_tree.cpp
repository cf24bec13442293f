/*
 * Ties whole trees to the sequential binary reader and writer: a load or store builds one such
 * object on the stream, runs the tree walk through it and then calls its `Finish`, while the probe
 * only compares the stream's first bytes with the tag.
 */
#include "util/quilm/binary_tree.h"

#include "util/quilm/binary_format.h"
#include "util/quilm/binary_reader.h"
#include "util/quilm/binary_writer.h"
#include "util/quilm/seq.h"
#include "util/stream/ahead_stream.h"

bool v3d_UtilQlmProbeBinary(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                            v3d_CUtilPtr<v3d_CUtilStream>& ahead, v3d_CUtilStream* stream) {
    if (stream == nullptr) return false;
    v3d_CUtilPtr<v3d_CUtilAheadStream> looking(new v3d_CUtilAheadStream(handler, info, stream));
    // Handed out before the comparison, which already takes bytes from the stream: the caller
    // needs this object to get them back.
    ahead = looking;
    // The tag views a literal, so its bytes end in the zero byte that belongs to the tag.
    return looking->StartsWith(v3d_UtilQlmBinaryTag.data());
}

void v3d_UtilQlmStoreChunkBinary(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, v3d_CUtilStream* stream,
                                 bool relabel, v3d_CUtilQlmChunk* chunk) {
    v3d_CUtilPtr<v3d_CUtilQlmBinaryWriteSeq> writer(new v3d_CUtilQlmBinaryWriteSeq(handler, info, stream));
    v3d_UtilQlmWriteTreeSeq(*writer, chunk);
    // Until this call the tree exists only in the writer's memory.
    writer->Finish();
    if (relabel) v3d_UtilQlmSetInfoTree(chunk, v3d_UtilStreamGetName(stream));
}

void v3d_UtilQlmLoadChunkBinary(v3d_CUtilQlmChunkPtr& chunk, v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                v3d_CUtilStream* stream, bool keepPositions, bool tagConsumed) {
    v3d_CUtilPtr<v3d_CUtilQlmBinarySeqRead> reader(
        new v3d_CUtilQlmBinarySeqRead(handler, info, stream, keepPositions, tagConsumed));
    v3d_UtilQlmReadTreeSeq(chunk, *reader);
    reader->Finish();
}
