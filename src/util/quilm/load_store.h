/// The three entry points through which every Quilm stream is read and written: load a whole tree,
/// open a sequential reader, store a tree. They tell the binary form from text by the binary header
/// at the stream's position, and carry a format code: `v3d_UtilQlmFormatBinary` for the binary form,
/// otherwise a text encoding (1 "ascii", 3 "utf8", 4 "utf16be", 5 "utf16le").
///
/// None of them closes the stream. Loading reads from the stream's position; a binary load leaves
/// the stream right behind the tree, so that data stored after it can be read next. The info (the
/// caller's name) is argument 0 of the binary reader's and of the writers' reports; the text reader
/// reports at positions in the stream itself. Keep positions fills the infos of what is read,
/// relabel replaces the infos of what is stored by where it was written.
///
/// Failure: the readers' and writers' reports go to the handler (thrown without one); a null stream
/// loads a null chunk with format 0 and reports nothing.
#pragma once

#include "util/base/msg_handler.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/quilm/seq.h"
#include "util/quilm/tree.h"
#include "util/stream/stream.h"

inline constexpr int v3d_UtilQlmFormatBinary = 0x8000;

/// "binary" for the binary code, else the encoding's name ("" for a code that is none).
v3d_CUtilStr v3d_UtilQlmFormatToStr(int format);
/// The inverse, exact and case-sensitive; 0 for any other text.
int v3d_UtilQlmStrToFormat(const v3d_CUtilStr& text);

/// The tree at the stream's position and the format it was found in.
void v3d_UtilQlmLoadChunk(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, v3d_CUtilStream* stream,
                          bool keepPositions, int& format, v3d_CUtilQlmChunkPtr& chunk);
v3d_CUtilQlmChunkPtr v3d_UtilQlmLoadChunk(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                          v3d_CUtilStream* stream, bool keepPositions);

/// A sequential reader: over the stream itself for the binary form; for text, over the tree read
/// whole first. A null stream gives a reader without fields.
void v3d_UtilQlmOpenSeqRead(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, v3d_CUtilStream* stream,
                            bool keepPositions, int& format, v3d_CUtilPtr<v3d_CUtilQlmSeqRead>& reader);
v3d_CUtilPtr<v3d_CUtilQlmSeqRead> v3d_UtilQlmOpenSeqRead(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                                         v3d_CUtilStream* stream, bool keepPositions);

/// The binary form for the binary code; otherwise text in the encoding, any code that is none
/// writing "ascii", with the byte-order mark first for every encoding but "ascii".
void v3d_UtilQlmStoreChunk(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, v3d_CUtilStream* stream,
                           bool relabel, int format, v3d_CUtilQlmChunk* chunk);
