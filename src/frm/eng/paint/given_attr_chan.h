/// An attribute channel whose texture matrix and stream its owner sets directly: how a shader hands
/// data it computed itself (projected coordinates of a mirror, generated texture coordinates) to the
/// passes of a child shader through the render job's attribute channel list.
///
/// Counted, made and written by its owner; the stream's data is borrowed and must live until the passes
/// that read it have drawn. Nothing fails.
#pragma once

#include "drv/interf/gfx_draw_rec.h"
#include "eng/interf/channel.h"
#include "util/math/mat4x4.h"

class v3d_CEngUtilGivenAttrChanGfx final : public v3d_CEngAttrChanGfx {
public:
    int GetNeeds() override { return 0; }
    void GetTexMatrix(v3d_CUtilMat4x4<float>& out, v3d_CEngRenderJob* job) override;
    /// Copies source, key, element type, stride and data; semantic and set index are the pass's.
    void GetStream(int vertexCount, v3d_CDrvGfxStream& out, v3d_CEngRenderJob* job,
                   const v3d_CEngModelMesh* model) override;

    v3d_CUtilMat4x4<float> texMatrix = v3d_CUtilMat4x4<float>::Identity();
    /// Absent (null data) until set.
    v3d_CDrvGfxStream stream;
};
