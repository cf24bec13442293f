/// A position that follows one bone of an animated skeleton, displaced by a fixed offset, and may also
/// hang from a second parent ("mod_action_zantor.boneattachoffset"). Other actors take its position
/// ("get_posobj") and attach to it; the engine keeps it up to date.
///
///     type "mod_action_zantor.boneattachoffset"
///     param { name "sword_grip" parent_actor "" parent_name "" skel_actor "hero_skel" bone_name "r_hand"
///             select_posgen_prefix "eng_posgen_std.posgenfactory_select|" xpos 0.1 zrot 1.5707964 }
///
/// At set-up it builds, in the skeleton position's engine state: a bone position over a selection
/// generator (the prefix followed by the bone index) with the skeleton position as parent, the offset
/// position under it (translation xpos, ypos, zpos; rotation rotX(xrot) rotY(yrot) rotZ(zrot),
/// radians), and, with a second parent, an attach position of the offset position and that parent.
/// A missing skeleton actor or position ends set-up silently; a bone the skeleton lacks is reported;
/// either way "get_posobj" answers no position. A missing second parent only leaves it out.
#pragma once

#include "eng/interf/eng_pos.h"
#include "mod/engobj/bone_actors.h"
#include "util/math/quat.h"
#include "util/math/transl_quat.h"

namespace anim {

/// The core bone attachment ("mod_engobj.boneattach") with the offset position placed on the bone.
class BoneAttachOffset final : public v3d_CModEngObjBoneAttach {
public:
    /// The offset's rotation from its three angles: rotX(x) rotY(y) rotZ(z), of length 1.
    static v3d_CUtilQuat<float> OffsetRotation(float x, float y, float z);

private:
    void ReadPlacement(v3d_CFrmConfig& cfg) override;
    v3d_CUtilPtr<v3d_CEngPos> PlaceOnBone(v3d_CEngState& state, v3d_CEngPos& bonePos, const v3d_CUtilStr& boneInfo,
                                          const v3d_CUtilStr& bone) override;

    v3d_EngTranslQuatf m_offset{{0, 0, 0}, {0, 0, 0, 1}};
};

}  // namespace anim
