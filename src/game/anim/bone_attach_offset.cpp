/*
 * Reads six offset values into one transformation and later places an enabled position with it
 * under a bone. ReadPlacement has to run before PlaceOnBone, which otherwise places the identity.
 */
#include "game/anim/bone_attach_offset.h"

#include "eng/interf/eng_state.h"
#include "frm/actor/config.h"
#include "util/math/quat_convert.h"

namespace anim {

v3d_CUtilQuat<float> BoneAttachOffset::OffsetRotation(float x, float y, float z) {
    // Normalizing removes rounding error, so the offset only turns and never scales. Angles (0, 0,
    // 1.5707964) give about (0, 0, 0.707, 0.707).
    return v3d_UtilQuatFromEuler(x, y, z).GetNormalized();
}

void BoneAttachOffset::ReadPlacement(v3d_CFrmConfig& cfg) {
    float xpos = 0, ypos = 0, zpos = 0, xrot = 0, yrot = 0, zrot = 0;
    cfg.Get("xpos", xpos, 0.0f).Get("ypos", ypos, 0.0f).Get("zpos", zpos, 0.0f);
    cfg.Get("xrot", xrot, 0.0f).Get("yrot", yrot, 0.0f).Get("zrot", zrot, 0.0f);
    m_offset = {{xpos, ypos, zpos}, OffsetRotation(xrot, yrot, zrot)};
}

v3d_CUtilPtr<v3d_CEngPos> BoneAttachOffset::PlaceOnBone(v3d_CEngState& state, v3d_CEngPos& bonePos,
                                                        const v3d_CUtilStr& boneInfo, const v3d_CUtilStr& bone) {
    const v3d_CUtilPtr<v3d_CEngPos> offset = state.NewPos(boneInfo, bone);
    offset->SetParentAt(0, &bonePos);
    offset->SetTransf(m_offset);
    // Placed, not moved there: no blend from an earlier transformation.
    offset->IncJumpCount();
    offset->SetEnable(true);
    return offset;
}

}  // namespace anim
