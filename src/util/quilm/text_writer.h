/// Writing a chunk tree as Quilm text, so that the text reader gives back the same tree: the same
/// fields in the same order and the same values of each kind (floats to six significant digits).
/// The text branch of the store entry point, which writes the byte-order mark before it.
///
/// Layout: a header comment, one field per line with nested chunks indented, value lists wrapped
/// at a line width, and the end symbol "$" without a line end behind it. Strings are escaped where
/// the encoding cannot hold a character or the reader would lose it (control characters, code 127,
/// U+FEFF, the double quote and the backslash); they are never wrapped.
///
/// Ownership: the tree is borrowed; with relabel set, the infos of its fields and sub-chunks are
/// replaced by the positions at which they were written ("path|line,column" in the written text,
/// the path being the stream's name), which a reader keeping positions gives back.
///
/// Failure: a field whose name the reader would not take is left out, and a float that is not finite
/// is written as 0; each is reported as a `v3d_CUtilQlmError` through the handler (thrown without
/// one), and writing goes on. Write errors are the stream's to report. The stream is flushed, not
/// closed.
#pragma once

#include "util/base/msg_handler.h"
#include "util/base/str.h"
#include "util/quilm/tree.h"
#include "util/stream/stream.h"

/// The layout; an empty text or a value below 1 stands for the default.
struct v3d_UtilQlmTextLayout {
    /// Default carriage return and line feed.
    v3d_CUtilStr lineEnd;
    /// Every "[format]" becomes the encoding's name and every line feed the line end.
    /// Default "# Automatically generated Vorak 3D Quilm 1x0 Text Stream. Format: [format]."
    v3d_CUtilStr header;
    /// Columns by which a sub-chunk's fields stand right of the field holding it; default 4.
    int childIndent = 0;
    /// Columns by which a wrapped value line stands right of its field; default 4.
    int continueIndent = 0;
    /// Default 80.
    int lineWidth = 0;
    /// A line holding at most this many characters behind its indentation takes one more value,
    /// however far right it stands; default 20.
    int shortLineWidth = 0;
};

/// Writes the chunk's fields as the top level of a text stream in the encoding (1, 3, 4 or 5; any
/// other code writes 1). A null stream writes nothing; a null chunk writes the header and the end.
/// The info is argument 0 of the reports.
void v3d_UtilQlmTextStoreChunk(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                               const v3d_UtilQlmTextLayout& layout, v3d_CUtilStream* stream, bool relabel, int encoding,
                               v3d_CUtilQlmChunk* chunk);
