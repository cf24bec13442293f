/// What the framework's texture outputs load with: the resource manager that delivers image files, the
/// bitmap reader that decodes those the textures upload themselves, and the rule by which animated and
/// cube texture names number their files.
///
/// The load environment holds its services counted; any of them may be missing, and a texture then
/// loads nothing. Images are decoded through the drivers' image loader, which reports a stream that no
/// reader can read to the environment's message handler. A texture that ends up without an image says
/// so in one information line (`v3d_EngFrmMsgTexNotLoaded`), since the pack manager reports no missing
/// file and the driver none that it cannot read. Main thread only.
#pragma once

#include "comp/core/res_mgr.h"
#include "eng/interf/bitmap_parser.h"
#include "util/base/msg.h"
#include "util/base/msg_handler.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/cont/bitmap.h"
#include "util/stream/stream.h"

class v3d_CUtilNotify;

/// A texture drawn without its image: [0] who asked for it, [1] the file, [2] the formats its kind reads.
inline constexpr v3d_UtilMsgDef v3d_EngFrmMsgTexNotLoaded{
    "frm/output/frm_tex_std.tex_not_loaded",
    "[0:]Texture \"[1]\" is missing or not in a format it is read in ([2]); it is drawn without it."};
/// The formats of the kinds that the graphics driver reads, and of the cube faces that the bitmap
/// reader reads.
inline constexpr const char* v3d_EngFrmDriverTexFormats = "DDS or PNG";
inline constexpr const char* v3d_EngFrmCubeFaceFormats = "TGA or DDS";

struct v3d_CEngFrmTexLoadEnv {
    v3d_CUtilPtr<v3d_CUtilMsgHandler> msgHandler;
    v3d_CUtilPtr<v3d_CDrvResMgr> resMgr;
    v3d_CUtilPtr<v3d_CDrvBitmapParser> bitmapParser;

    /// The named resource as a stream, or null; the watcher (may be null) hears of a later change.
    v3d_CUtilPtr<v3d_CUtilStream> Open(v3d_CUtilNotify* watcher, const v3d_CUtilStr& info, const v3d_CUtilStr& name,
                                       bool missingIsError, v3d_DrvResGenerosity generosity) const;
    /// The stream's image, or null.
    v3d_CUtilPtr<v3d_CUtilBitmap> Decode(const v3d_CUtilStr& info, v3d_CUtilStream* stream) const;
    /// `v3d_EngFrmMsgTexNotLoaded` for the file, as an information line.
    void ReportNotLoaded(const v3d_CUtilStr& info, const v3d_CUtilStr& name, const char* formats) const;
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
