/// What the framework's texture outputs load with: the resource manager that delivers image files, the
/// bitmap reader that decodes those the textures upload themselves, and the rule by which animated and
/// cube texture names number their files.
///
/// The load environment holds its services counted; any of them may be missing, and a texture then
/// loads nothing. Images are decoded through the drivers' image loader, which reports a stream that no
/// reader can read to the environment's message handler. Main thread only.
#pragma once

#include "comp/core/res_mgr.h"
#include "eng/interf/bitmap_parser.h"
#include "util/base/msg_handler.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/cont/bitmap.h"
#include "util/stream/stream.h"

class v3d_CUtilNotify;

struct v3d_CEngFrmTexLoadEnv {
    v3d_CUtilPtr<v3d_CUtilMsgHandler> msgHandler;
    v3d_CUtilPtr<v3d_CDrvResMgr> resMgr;
    v3d_CUtilPtr<v3d_CDrvBitmapParser> bitmapParser;

    /// The named resource as a stream, or null; the watcher (may be null) hears of a later change.
    v3d_CUtilPtr<v3d_CUtilStream> Open(v3d_CUtilNotify* watcher, const v3d_CUtilStr& info, const v3d_CUtilStr& name,
                                       bool missingIsError, v3d_DrvResGenerosity generosity) const;
    /// The stream's image, or null.
    v3d_CUtilPtr<v3d_CUtilBitmap> Decode(const v3d_CUtilStr& info, v3d_CUtilStream* stream) const;
};

/// A texture name split at its first run of one marker character ("#" for the frames of an animation,
/// "?" for the faces of a cube): the text before the run, the run's length (0 without a marker) and the
/// text after it, in which a second run stays as it is. Legal when there is exactly one run.
struct v3d_CEngFrmNameRun {
    v3d_CUtilStr prefix;
    int length = 0;
    v3d_CUtilStr suffix;
    bool legal = false;

    static v3d_CEngFrmNameRun Split(const v3d_CUtilStr& name, char marker);
    /// prefix, text, suffix.
    v3d_CUtilStr With(std::string_view text) const;
};
