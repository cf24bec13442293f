/// Whole Quilm trees in the binary form, and telling a binary stream from a text one by its header.
///
/// These are what the load and store entry points call for the binary form. None of them closes the
/// stream. Storing writes the tree through a `v3d_CUtilQlmBinaryWriteSeq` and loading reads it through
/// a `v3d_CUtilQlmBinarySeqRead` (util/quilm/binary_writer.h, binary_reader.h); their reports are
/// these functions' reports, and a failed load still gives a chunk: the part read, down to an empty one.
#pragma once

#include "util/base/msg_handler.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/quilm/tree.h"
#include "util/stream/stream.h"

/// Looks at the start of the stream through a new read-ahead stream, handed out in ahead, and
/// answers whether the first 21 bytes are the binary tag with its zero byte. The bytes looked at are
/// taken from the stream: after true, go on with the stream itself (it stands behind the tag); after
/// false, with the read-ahead stream, which gives the bytes back first. A null stream is false and
/// leaves ahead null.
bool v3d_UtilQlmProbeBinary(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                            v3d_CUtilPtr<v3d_CUtilStream>& ahead, v3d_CUtilStream* stream);

/// Writes the header and the chunk (a null chunk as an empty one) to the stream. With relabel the
/// tree's chunks and fields get synthetic positions after the stream's name (`v3d_UtilQlmSetInfoTree`).
void v3d_UtilQlmStoreChunkBinary(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, v3d_CUtilStream* stream,
                                 bool relabel, v3d_CUtilQlmChunk* chunk);

/// Reads one tree from the stream, the tag too unless the caller has consumed it, and leaves the
/// stream right behind the root record. Never null. With keepPositions every chunk and field has the
/// stream's name as its info.
void v3d_UtilQlmLoadChunkBinary(v3d_CUtilQlmChunkPtr& chunk, v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                v3d_CUtilStream* stream, bool keepPositions, bool tagConsumed);
