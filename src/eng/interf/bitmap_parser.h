/// A bitmap reader: turns an image file delivered as a stream into a bitmap. Configuration supplies
/// readers as components; a reader list asks its readers in order and answers the first bitmap.
///
/// `Init` runs once, before any request; the reader keeps counted references to what it needs of its
/// arguments. A request borrows the stream for the call and reads it from its current position.
/// Failure: a reader that does not know the format, or finds the data broken, answers null; reporting
/// an unreadable image is left to the loader (`v3d_DrvUtilLoadBitmap`), so readers report only what
/// only they can tell, through the handler they are given. Main thread only.
#pragma once

#include "comp/core/comp_obj.h"
#include "eng/interf/parser_env.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/cont/bitmap.h"

class v3d_CUtilMsgHandler;
class v3d_CUtilStream;

class v3d_CDrvBitmapParser : public v3d_CCompObj {
public:
    ~v3d_CDrvBitmapParser() override = default;

    virtual void Init(const v3d_CDrvParserEnv& env) = 0;
    /// The image of the stream, or null. format names the expected format (such as a file extension);
    /// empty: the reader recognises it from the data or declines.
    virtual v3d_CUtilPtr<v3d_CUtilBitmap> ReadBitmap(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                                     v3d_CUtilStream& stream, const v3d_CUtilStr& format) = 0;
};
