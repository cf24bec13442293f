/// The top chunk of a Quilm file that names its own format: a "format" field with one string and a
/// "data" field whose first chunk holds the content. The engine's file kinds (models, visibility
/// cells, position generators, scene trees) all read their top through this, so that each reports a
/// missing or wrong format the same way.
///
/// Every field of the reader's current chunk is read in order; other fields are skipped. A "data"
/// field is read only when a "format" field before it named the kind's tag: then, if the field holds
/// a chunk, that chunk is begun, `readData` reads it, and the chunk is ended; otherwise "wrong" is
/// reported (argument 0 the info text, 1 the tag, 2 the format found, empty when none came before).
/// Without any "format" field "missing" is reported (0 the info text, 1 the tag). Reports go to the
/// handler (thrown without one); reading goes on after them, and `Finish` is the caller's.
#pragma once

#include <string_view>

#include "util/base/msg.h"
#include "util/base/str.h"
#include "util/quilm/seq.h"

/// The two reports of a kind's top chunk.
struct v3d_CUtilQlmFormatMsgs {
    const v3d_UtilMsgDef& wrong;
    const v3d_UtilMsgDef& missing;
};

template <class Handler, class ReadData>
void v3d_UtilQlmReadFormatTop(v3d_CUtilQlmSeqRead& reader, const Handler& handler, const v3d_CUtilStr& info,
                              std::string_view tag, const v3d_CUtilQlmFormatMsgs& msgs, ReadData&& readData) {
    bool formatFound = false;
    v3d_CUtilStr format;
    while (reader.HasRemainField()) {
        const v3d_CUtilStr field = reader.BeginField();
        if (field == "format") {
            format = reader.ReadStr();
            formatFound = true;
        } else if (field == "data") {
            if (!formatFound || format.View() != tag) {
                v3d_UtilMsgError(handler, msgs.wrong, info, tag, format);
            } else if (reader.GetRemainChunk() > 0) {
                reader.BeginChunk();
                readData();
                reader.EndChunk();
            }
        }
        reader.EndField();
    }
    if (!formatFound) v3d_UtilMsgError(handler, msgs.missing, info, tag);
}
