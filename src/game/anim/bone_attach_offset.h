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
#include "frm/actor/admin.h"
#include "mod/engbase/pos_base.h"
#include "util/base/ptr.h"

class BoneAttachOffset final : public v3d_CModEngUtilPosBase {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    /// The position base part, the registration and the attach position.
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;
    v3d_CUtilPtr<v3d_CEngPos> GetPos(v3d_CFrmActor* requester) override;

    /// The offset's rotation from its three angles: rotX(x) rotY(y) rotZ(z), of length 1.
    static v3d_CUtilQuat<float> OffsetRotation(float x, float y, float z);

private:
    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilPtr<v3d_CEngPos> m_pos;
};
