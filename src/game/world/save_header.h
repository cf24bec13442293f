/// Reading the header of a save file for the list of saves, and its thumbnail, without reading the
/// saved actors.
///
/// The header fields are read one after another in file order with the sequential Quilm reader (the
/// binary form, or the text form, which is read whole): "version", "hasbitmap" (its presence, not its
/// value, says that a thumbnail follows), "date", "chapter", "locnameid", "descid"; without a thumbnail
/// reading stops after "descid", with one it goes on with "sx" and "sy" and stops there. A field of
/// any other name, a field without its value, or any report of the reader (a damaged or truncated
/// file) makes the header unreadable: such a file is not listed. A thumbnail counts only when both
/// sides are 1 to 256 pixels and its bytes fit in the file; otherwise the save is listed without one.
///
/// The header is read from a copy of the file's first bytes (of a text save, of the whole file), so
/// that no report of a damaged file reaches the log: the reports go to the forward handler as
/// information, when one is given.
#pragma once

#include <cstdint>
#include <vector>

#include "game/world/identity.h"
#include "util/base/msg_handler.h"
#include "util/stream/stream.h"

struct SaveHeader {
    /// The header was read; only such a save is listed.
    bool read = false;
    /// The file holds a "version"; a save without one is never usable.
    bool hasVersion = false;
    int version = 0;
    bool hasThumbnail = false;
    /// Seconds since 1970-01-01 UTC, the low 32 bits as written, read as a signed int.
    int date = 0;
    float chapter = 0.0f;
    Identity locNameId;
    Identity descId;
    int width = 0;
    int height = 0;
};

/// The header of the save at the stream's position; `read` false for a null stream.
SaveHeader ReadSaveHeader(v3d_CUtilStream* stream, v3d_CUtilMsgHandler* forward = nullptr);

/// The thumbnail's pixels (width x height x 4 bytes, rows from the top), the last bytes of the file;
/// empty when the header has no thumbnail or the file is shorter.
std::vector<std::uint8_t> ReadSaveThumbnail(v3d_CUtilStream* stream, const SaveHeader& header);
