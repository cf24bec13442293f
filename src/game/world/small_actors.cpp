/*
 * Sets up four kinds of actor from their configuration, mostly within InitActor. CreatePosition
 * looks up a world state and makes a position that GetPos later hands out, while InitPosition
 * sends placement commands to a target and then gives itself up for release. Nullactor gets its
 * command slots from one macro, and Bookmark leaves its reading to its base. Each InitActor reads
 * through a v3d_CFrmConfig; where Finish is called, unread fields are reported.
 */
#include "game/world/small_actors.h"

#include <string>
#include <string_view>

#include "eng/interf/eng_state.h"
#include "frm/actor/admin_ser.h"
#include "frm/actor/config.h"
#include "frm/eng/ser/eng_ser.h"
#include "mod/engobj/actor_refs.h"
#include "util/cont/array.h"
#include "util/quilm/tree.h"

namespace world {

namespace {

constexpr v3d_UtilMsgDef kBadPosRot{"mod_engobj_zantor.createposition.posrot",
                                    "[0:]\"posrot\" needs seven floats (translation and rotation), not [1]."};

constexpr int kPosRotCount = 7;

/// The field of that name in the configuration, or null; reports nothing.
const v3d_CUtilQlmField* FindParamField(const v3d_CUtilQlmChunk* param, std::string_view name) {
    if (param == nullptr) return nullptr;
    for (const v3d_CUtilQlmFieldPtr& field : param->m_Fields)
        if (field->m_Name.View() == name) return field.Get();
    return nullptr;
}

}  // namespace

void CreatePosition::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    cfg.Register(m_entry);

    v3d_CUtilStr enableInfo, posRotInfo, stateName, stateInfo;
    int enable = 0;
    v3d_CUtilArray<float> posRot;
    cfg.ExtractInt(enable, enableInfo, "enable", true, 0);
    cfg.ExtractFloatArray(posRot, posRotInfo, "posrot", true);
    cfg.ExtractStr(stateName, stateInfo, "state", true, {});
    // The fields are taken from the chunk as they stand, so others are not reported; the extractor has
    // reported a missing or wrong-typed one, which leaves the actor without position.
    const v3d_CUtilQlmField* enableField = FindParamField(param, "enable");
    const v3d_CUtilQlmField* posRotField = FindParamField(param, "posrot");
    // A missing field is left to the extractor's report; a present one with six floats, say, is
    // reported here with the count 6.
    if (posRotField != nullptr && posRot.GetCount() != kPosRotCount) {
        ReportError(kBadPosRot, posRotInfo, v3d_CUtilStr(std::to_string(posRot.GetCount()).c_str()));
    }
    // Looked up even when a field is already known to be wrong, so that one run reports a bad
    // state as well.
    const v3d_CUtilPtr<v3d_CEngState> state =
        v3d_ModEngObjStateOf(*this, stateInfo, v3d_FrmFindActorReq(scope, stateInfo, stateName));
    // "enable" defaults to 0, which looks the same as a written 0, so the field itself is checked
    // and must hold exactly one int.
    const bool complete =
        enableField != nullptr && enableField->m_Ints.GetCount() == 1 && posRot.GetCount() == kPosRotCount;
    // Returning here leaves `m_pos` null, which is what GetPos then answers.
    if (!state || !complete) return;

    m_pos = state->NewPos(GetName(), {});
    m_pos->SetEnable(enable != 0);
    const v3d_EngTranslQuatf transf{{posRot[0], posRot[1], posRot[2]}, {posRot[3], posRot[4], posRot[5], posRot[6]}};
    m_pos->SetTransf(transf);
}

v3d_CUtilPtr<v3d_CEngPos> CreatePosition::GetPos(v3d_CFrmActor*) {
    return m_pos;
}

void CreatePosition::DumpInfo(v3d_FrmLines& lines) {
    DumpPosInfo(lines);
}

void CreatePosition::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr&) {
    const v3d_CUtilStr info = GetName();
    // Base, entry, position is the stored order, so changing it changes the layout of the data.
    SerializePosBase(ctx, info);
    m_entry.Serialize(ctx, info);
    EngSer_PosPtr(ctx, info, m_pos);
}

void InitPosition::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    v3d_CUtilStr targetName, targetInfo;
    v3d_FrmVec3f transl, rot;
    cfg.ExtractStr(targetName, targetInfo, "target", true, {});
    cfg.Get("xpos", transl.x, 0.0f).Get("ypos", transl.y, 0.0f).Get("zpos", transl.z, 0.0f);
    cfg.Get("xrot", rot.x, 0.0f).Get("yrot", rot.y, 0.0f).Get("zrot", rot.z, 0.0f).Finish();

    const v3d_CFrmActorHold target(v3d_FrmFindActorReq(scope, targetInfo, targetName));
    // Only a transform actor knows the placement commands; another is reported where it is named.
    if (target && dynamic_cast<v3d_CModEngUtilTransfBase*>(target.Get()) == nullptr) {
        v3d_CompReportWrongType(cfg.GetMsgHandler(), targetInfo, target->GetTypeName(),
                                v3d_CompGetTypeName(target.Get()),
                                v3d_CompGetStaticTypeName<v3d_CModEngUtilTransfBase>());
    } else if (target) {
        const v3d_CUtilStr info = GetName();
        target->callVec3f(info, this, "update_transf_transl", transl);
        target->callFloat(info, this, "add_motion_absrot_x", rot.x);
        target->callFloat(info, this, "add_motion_absrot_y", rot.y);
        target->callFloat(info, this, "add_motion_absrot_z", rot.z);
        // Sent last, once the translation and the three rotations have been handed over.
        target->call(info, this, "jump_transf");
    }
    // Reached on every path, so a missing or wrong target does not leave the actor behind.
    SetActorState(v3d_FrmActorState::Destroy);
}

void Nullactor::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    // The name is optional here, and without a Finish call unread fields go unreported.
    cfg.Name(false);
    cfg.Register(m_entry);
}

// Defines one method per entry of V3D_FRM_CALLS, the same list that declares them in the class, so
// declarations and definitions stay in step.
#define NULLACTOR_SLOT(name, R, params, args, sig)            \
    R Nullactor::name(V3D_FRM_SLOT_PARAMS params) {           \
        v3d_FrmUnused(info, sender, cmd V3D_FRM_EXPAND args); \
        return v3d_FrmCallDefault<R>();                       \
    }
V3D_FRM_CALLS(NULLACTOR_SLOT)
#undef NULLACTOR_SLOT

void Bookmark::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    InitDataObject(scope, cfg);
    // Has to follow InitDataObject, or the fields read there would still count as unread.
    cfg.Finish();
}

}  // namespace world
