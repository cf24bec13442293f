/// A video that a video texture plays: what a video reader opens (eng/interf/video_parser.h) and the
/// graphics driver's `CreateVideoTex` draws from. A counted component; the system itself holds no
/// decoder, so the decoding is not fixed here: a reader and a driver that know one agree on a derived
/// class, and a driver given a video it does not know makes no texture of it. What every user of a
/// video may ask (size, length, position) has a neutral answer here.
#pragma once

#include "comp/core/comp_obj.h"

class v3d_CDrvVideo : public v3d_CCompObj {
public:
    ~v3d_CDrvVideo() override = default;

    /// The picture size in pixels; 0 by 0 for a video that shows none.
    virtual void GetSize(int& width, int& height) {
        width = 0;
        height = 0;
    }
    /// Seconds; 0 when unknown.
    virtual float GetLength() { return 0.0f; }
    /// Stops at the position, in seconds.
    virtual void Goto(float pos) { (void)pos; }
    /// Plays from the position, in seconds.
    virtual void PlayFrom(float pos) { (void)pos; }
};
