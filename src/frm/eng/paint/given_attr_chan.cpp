/*
 * Hands out the matrix and stream stored by the owner, whatever the job, vertex count or mesh.
 */
#include "frm/eng/paint/given_attr_chan.h"

void v3d_CEngUtilGivenAttrChanGfx::GetTexMatrix(v3d_CUtilMat4x4<float>& out, v3d_CEngRenderJob*) {
    out = texMatrix;
}

void v3d_CEngUtilGivenAttrChanGfx::GetStream(int, v3d_CDrvGfxStream& out, v3d_CEngRenderJob*,
                                             const v3d_CEngModelMesh*) {
    // Field by field, because assigning the whole stream would overwrite the pass's semantic too.
    out.source = stream.source;
    out.sourceKey[0] = stream.sourceKey[0];
    out.sourceKey[1] = stream.sourceKey[1];
    out.type = stream.type;
    out.stride = stream.stride;
    out.data = stream.data;
}
