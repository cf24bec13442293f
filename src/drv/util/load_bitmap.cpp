/*
 * Makes a single read attempt and turns a missing bitmap into one report, worded by whether the
 * caller named a format.
 */
#include "drv/util/load_bitmap.h"

#include "util/stream/stream.h"

v3d_CUtilPtr<v3d_CUtilBitmap> v3d_DrvUtilLoadBitmap(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                                    v3d_CDrvBitmapParser* reader, v3d_CUtilStream* stream,
                                                    const v3d_CUtilStr& format) {
    v3d_CUtilPtr<v3d_CUtilBitmap> bitmap;
    if (reader != nullptr && stream != nullptr) bitmap = reader->ReadBitmap(handler, info, *stream, format);
    if (bitmap) return bitmap;
    // Both definitions receive the same three arguments below; the text for an empty format has no
    // [2].
    const v3d_UtilMsgDef& def = format.IsEmpty() ? v3d_DrvUtilUnsupportedBitmap : v3d_DrvUtilUnsupportedBitmapNamed;
    v3d_UtilMsgError(handler, def, info, v3d_UtilStreamGetName(stream), format);
    return nullptr;
}
