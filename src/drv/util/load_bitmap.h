/// Reading an image stream into a bitmap through a bitmap reader, with the one report that says no
/// reader could read it.
///
/// The reader and the stream are borrowed for the call; the bitmap answered carries one reference for
/// the caller. A null reader or stream counts as a reader that answers null. When no bitmap results,
/// an error goes to the handler (thrown without one): "drv_util/bitmaputil.load_unsupported_bitmap_
/// format_nonempty" when a format was named, else "..._empty"; argument 0 is the info text, 1 the
/// stream's name, 2 the format name.
#pragma once

#include "eng/interf/bitmap_parser.h"
#include "util/base/msg.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/cont/bitmap.h"

inline constexpr v3d_UtilMsgDef v3d_DrvUtilUnsupportedBitmapNamed{
    "drv_util/bitmaputil.load_unsupported_bitmap_format_nonempty",
    "[0:]Cannot read unsupported bitmap format '[2]' from stream '[1]'."};
inline constexpr v3d_UtilMsgDef v3d_DrvUtilUnsupportedBitmap{"drv_util/bitmaputil.load_unsupported_bitmap_format_empty",
                                                             "[0:]Cannot read bitmap format from stream '[1]'."};

/// The bitmap that the reader reads from the stream in the format (empty: recognised from the data),
/// or null after the report.
v3d_CUtilPtr<v3d_CUtilBitmap> v3d_DrvUtilLoadBitmap(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                                    v3d_CDrvBitmapParser* reader, v3d_CUtilStream* stream,
                                                    const v3d_CUtilStr& format);
