/// A video that a video texture plays: what a video reader opens (eng/interf/video_parser.h) and the
/// graphics driver's `CreateVideoTex` draws from. A counted component; the system itself holds no
/// decoder, so no operation is fixed here: a reader and a driver that know one agree on a derived
/// class, and a driver given a video it does not know makes no texture of it.
#pragma once

#include "comp/core/comp_obj.h"

class v3d_CDrvVideo : public v3d_CCompObj {
public:
    ~v3d_CDrvVideo() override = default;
};
