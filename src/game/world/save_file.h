/// The layout of a save file: one chunk in the binary Quilm form, followed by the raw thumbnail when the
/// chunk says that one was captured.
///
///     version 3  hasbitmap 1  date 1767000000  chapter 2.0  locnameid 100417  descid -1  sx 256  sy 256
///     actors { name "/client/levelmanager" data { level 100200 } } ...
///     <sx x sy pixels, 4 bytes each in the bitmap's memory order (red, green, blue, alpha), top row first>
///
/// The header is the fields up to "sy", written in this order because the list of saves reads them one
/// after another and stops there; "hasbitmap" must come before "descid", and "sx", "sy" directly after.
/// A reader takes a thumbnail only when both sides are 1 to 256 and its bytes fit behind the chunk.
///
/// The functions here read and write streams and files; they never decide what a save means. Reports go
/// to the handler given; a damaged or missing file is answered, never thrown past the caller.
#pragma once

#include "game/world/identity.h"
#include "game/world/save_game.h"
#include "game/world/save_slot.h"
#include "util/base/msg_handler.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/cont/bitmap.h"
#include "util/quilm/tree.h"
#include "util/stream/stream.h"

namespace world {

/// What a save's header says, as it is written.
struct SaveHeader {
    int version = 0;
    /// Seconds since 1970-01-01 UTC; the low 32 bits of the time of saving.
    int date = 0;
    float chapter = 0.0f;
    Identity locationName = kNoIdentity;
    Identity description = kNoIdentity;
    /// The captured thumbnail, or null when none was captured; borrowed from the caller for the write.
    const v3d_CUtilBitmap* thumbnail = nullptr;
};

namespace SaveFile {

/// Appends the header fields to the empty chunk of the save, in the file's order, the identities
/// through the save's identity calls; "actors" comes next, and "idnames" last.
void WriteHeader(SaveGame& save, const SaveHeader& header);

/// Writes the chunk in the binary form and the thumbnail behind it into a temporary file beside the
/// path, which replaces the file of exactly that name exactly when all of it was written and closed
/// without error; answers whether it did. False when anything failed (reported to the handler): the
/// temporary file is removed and the earlier file, if any, stays byte for byte. A float that is not
/// finite is written as 0 and reported as information; it fails nothing.
bool Write(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& path, v3d_CUtilQlmChunk& chunk,
           const v3d_CUtilBitmap* thumbnail);

/// Reads a save's header into the entry's version, date, chapter, location, description and thumbnail
/// fields. False when the file is missing (not reported) or its header cannot be read: damaged, empty,
/// or a field the header does not have before "descid" (reported as information, since listing probes
/// every slot). A thumbnail whose sides are not 1 to 256, or whose bytes the file cannot hold, is not
/// taken: the entry has none. (Whether the pixels lie behind the chunk is told by `ReadThumbnail`, so
/// that listing reads no more than the headers.)
bool ReadHeader(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& path, SaveSlot& slot);

}  // namespace SaveFile

enum class SaveFileLoad {
    Read,     // the whole chunk was read
    Missing,  // the file is missing or cannot be opened
    Damaged,  // the chunk could not be read whole: nothing of it may be used
};

/// Reads the whole chunk of a save (binary or text form); its infos are the file's path. A damaged
/// chunk is reported to the handler and answered as `Damaged`, with chunk null.
namespace SaveFile {

SaveFileLoad LoadChunk(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& path, v3d_CUtilQlmChunkPtr& chunk);

/// The last width x height x 4 bytes of the file as a bitmap; null when the sides are not 1 to 256,
/// the file is missing, its chunk cannot be read or those bytes do not all lie behind it.
v3d_CUtilPtr<v3d_CUtilBitmap> ReadThumbnail(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& path, int width,
                                            int height);

}  // namespace SaveFile

}  // namespace world
