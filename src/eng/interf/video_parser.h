/// A video reader: opens a named video for the graphics driver's video textures
/// (`v3d_CDrvGfxEng::CreateVideoTex`). Configuration supplies readers as components; a reader list
/// asks its readers in order and answers the first video.
///
/// `Init` runs once, before any request. The video answered carries one reference for the caller.
/// Failure: a reader that cannot open the video leaves the result null; it reports only through the
/// handler it was given at `Init`. Main thread only.
#pragma once

#include "comp/core/comp_obj.h"
#include "eng/interf/parser_env.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

class v3d_CDrvVideo;

class v3d_CDrvVideoParser : public v3d_CCompObj {
public:
    ~v3d_CDrvVideoParser() override = default;

    virtual void Init(const v3d_CDrvParserEnv& env) = 0;
    /// result becomes the opened video, or null.
    virtual void OpenVideo(v3d_CUtilPtr<v3d_CDrvVideo>& result, const v3d_CUtilStr& info, const v3d_CUtilStr& name) = 0;
};
