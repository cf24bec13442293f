/// Reading Quilm text into a chunk tree: the text branch of the load entry points.
///
/// The text is a list of fields, a field a name followed by its ints, floats, quoted strings and
/// sub-chunks in braces; "@" drops the next item (a field, a value or a sub-chunk, which is still
/// read and checked), "&" joins string literals, "$" ends the stream. Every field name and string
/// value of one load is shared: equal texts end up in one block.
///
/// Ownership: the caller receives the root through its counted pointer; the stream stays open and
/// is read in blocks, so its position afterwards lies behind the last character used.
///
/// Positions: with keep positions each field's info is the position of its name and each sub-chunk's
/// the position of its brace ("path|line,column", the path being the stream's name); the root's info
/// is always the stream's name.
///
/// Failure: every lexical and syntax error is a `v3d_CUtilQlmError` keyed "quilm.text.lex.<case>"
/// with argument 0 its position, reported through the handler and survived: inside braces reading
/// goes on (a misplaced token skips to the closing brace); a misplaced token at the top level, or
/// chunks nested deeper than `v3d_UtilQlmMaxDepth`, end the reading, and the tree read so far is the
/// result. Without a handler the first report is thrown and no tree is returned.
#pragma once

#include "util/base/msg_handler.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/quilm/seq.h"
#include "util/quilm/tree.h"
#include "util/stream/stream.h"

/// Sets the encoding to 0 and the chunk to null; a null stream ends there. Otherwise reads the whole
/// stream and gives the encoding that its first bytes chose (0 for an empty stream, which gives an
/// empty root). The info is not used: reports point into the stream itself.
void v3d_UtilQlmTextLoadChunk(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, v3d_CUtilStream* stream,
                              bool keepPositions, int& encoding, v3d_CUtilQlmChunkPtr& chunk);

/// Reads the whole tree as `v3d_UtilQlmTextLoadChunk` does and gives a sequential reader over it, made
/// with the handler and the info.
void v3d_UtilQlmTextOpenSeqRead(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, v3d_CUtilStream* stream,
                                bool keepPositions, int& encoding, v3d_CUtilPtr<v3d_CUtilQlmSeqRead>& reader);
