/// The bitmap reader of the "drv_bitmap" module: reads TGA and DDS images (tga.h, dds.h) into bitmaps
/// for the configured reader lists.
///
///     formats [ { type "drv_bitmap.reader" param { } } ]
///
/// The format name picks the decoder: "tga" or "dds" (letter case and a leading dot do not matter);
/// an empty name lets the data decide: the DDS signature, else a plausible TGA header. Any other
/// name, or data of neither kind, is declined: the stream is left where it was and null answered, so
/// that the next reader may try. A file of a known kind that cannot be read gets one information
/// report through the handler of the request, "drv/bitmap/bitmap_reader.unreadable" (argument 0 the
/// info text, 1 the stream's name, 2 the format, 3 the reason), and null; the error is the loader's.
/// The reader keeps nothing between requests and takes no settings.
#pragma once

#include "eng/interf/bitmap_parser.h"
#include "util/base/msg.h"

inline constexpr v3d_UtilMsgDef v3d_DrvBitmapUnreadable{"drv/bitmap/bitmap_reader.unreadable",
                                                        "[0:]Image '[1]' is not a readable [2] file: [#3]."};

class v3d_CDrvBitmapReader final : public v3d_CDrvBitmapParser {
public:
    void Init(const v3d_CDrvParserEnv& env) override;
    v3d_CUtilPtr<v3d_CUtilBitmap> ReadBitmap(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                             v3d_CUtilStream& stream, const v3d_CUtilStr& format) override;
};
