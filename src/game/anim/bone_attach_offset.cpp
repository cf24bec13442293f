#include "game/anim/bone_attach_offset.h"

#include "eng/interf/eng_state.h"
#include "frm/actor/admin_ser.h"
#include "frm/actor/config.h"
#include "frm/eng/ser/eng_ser.h"
#include "mod/engbase/cmd_table.h"
#include "util/base/msg.h"
#include "util/base/number_text.h"
#include "util/math/quat_convert.h"

namespace {

constexpr v3d_UtilMsgDef kNotFound{"mod/engobj/mod_engobj_boneskel.attach_not_found",
                                   "[0:]Attachment bone \"[1]\" not found."};

}  // namespace

v3d_CUtilQuat<float> BoneAttachOffset::OffsetRotation(float x, float y, float z) {
    return v3d_UtilQuatFromEuler(x, y, z).GetNormalized();
}

void BoneAttachOffset::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CUtilStr parent, parentInfo, parentName, skel, skelInfo, bone, boneInfo, prefix, prefixInfo;
    float xpos = 0, ypos = 0, zpos = 0, xrot = 0, yrot = 0, zrot = 0;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    cfg.ExtractStr(parent, parentInfo, "parent_actor", true, {});
    cfg.Require("parent_name", parentName);
    cfg.ExtractStr(skel, skelInfo, "skel_actor", true, {});
    cfg.ExtractStr(bone, boneInfo, "bone_name", true, {});
    cfg.ExtractStr(prefix, prefixInfo, "select_posgen_prefix", true, {});
    cfg.Get("xpos", xpos, 0.0f).Get("ypos", ypos, 0.0f).Get("zpos", zpos, 0.0f);
    cfg.Get("xrot", xrot, 0.0f).Get("yrot", yrot, 0.0f).Get("zrot", zrot, 0.0f);
    cfg.Finish();
    cfg.Register(m_entry);
    const v3d_EngTranslQuatf offset{{xpos, ypos, zpos}, OffsetRotation(xrot, yrot, zrot)};

    const v3d_CUtilPtr<v3d_CEngPos> second =
        v3d_ModEngUtilSelectPosObj(parentInfo, this, v3d_FrmFindActorReq(scope, parentInfo, parent), parentName);
    const v3d_CUtilPtr<v3d_CEngPos> skelPos =
        v3d_ModEngUtilGetPosObj(skelInfo, this, v3d_FrmFindActorReq(scope, skelInfo, skel));
    v3d_CEngState* state = skelPos ? skelPos->GetState() : nullptr;
    if (state == nullptr) return;
    v3d_CEngPosGen* gen = skelPos->GetPosGen();
    const int index = gen != nullptr ? gen->FindMode(bone) : -1;
    if (index < 0) return ReportError(kNotFound, boneInfo, bone);

    const v3d_CUtilStr selectName = prefix + v3d_UtilIntToStr(index);
    const v3d_CUtilPtr<v3d_CEngPosGen> select = state->GetPosGen(prefixInfo, selectName);
    const v3d_CUtilPtr<v3d_CEngPos> follower = state->NewPos(prefixInfo, selectName);
    v3d_ModEngGuarded(*this, [&] {
        follower->SetPosGen(select.Get());
        follower->SetParentAt(0, skelPos.Get());
        follower->SetEnable(true);
        const v3d_CUtilPtr<v3d_CEngPos> offsetPos = state->NewPos(boneInfo, bone);
        offsetPos->SetParentAt(0, follower.Get());
        offsetPos->SetTransf(offset);
        // Placed, not moved there: no blend from an earlier transformation.
        offsetPos->IncJumpCount();
        offsetPos->SetEnable(true);
        if (!second) {
            m_pos = offsetPos;
            return;
        }
        m_pos = state->NewPos(boneInfo, bone);
        m_pos->SetTransf({{0, 0, 0}, {0, 0, 0, 1}});
        m_pos->SetParentAt(0, offsetPos.Get());
        m_pos->SetParentAt(1, second.Get());
        m_pos->SetEnable(true);
    });
}

void BoneAttachOffset::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr&) {
    const v3d_CUtilStr info = GetName();
    SerializePosBase(ctx, info);
    m_entry.Serialize(ctx, info);
    EngSer_PosPtr(ctx, info, m_pos);
}

v3d_CUtilPtr<v3d_CEngPos> BoneAttachOffset::GetPos(v3d_CFrmActor*) {
    return m_pos;
}
