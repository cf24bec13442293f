/// The texture change actor ("mod_engobj.texchange"): one texture slot of one engine instance, named,
/// so that others swap its texture by resource name ("set_tex") and play, seek and query it without
/// knowing the instance actor or the slot index.
///
///     type "mod_engobj.texchange"
///     param { name "screen" inst_actor "scene" inst_name "tv" tex_slot "picture" tex "s/news.dds" }
///
/// The instance is chosen once, at set-up, and watched weakly: once it is gone every query answers
/// 0, 0.0 or "" and every command does nothing. The slot is a slot name of the instance's model ("@n"
/// counts from the first slot after the named ones); a name the model lacks is reported and leaves no
/// slot (-1). Reports of "select_tex_slot" and "set_tex" carry the sender's name. Main thread only.
#pragma once

#include "eng/interf/eng_inst.h"
#include "eng/interf/eng_res.h"
#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "util/base/eye.h"

class v3d_CModEngObjTexChange final : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    int intCall(V3D_FRM_SLOT_PARAMS()) override;
    float floatCall(V3D_FRM_SLOT_PARAMS()) override;
    v3d_CUtilStr strCall(V3D_FRM_SLOT_PARAMS()) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callFloat(V3D_FRM_SLOT_PARAMS(, float param)) override;
    void callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) override;
    /// The base state, the registration, the instance (weak) and the slot.
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;

    int GetSlot() const noexcept { return m_slot; }

private:
    /// The texture in the slot, or null.
    v3d_CEngTex* Tex() const;
    int FindSlot(const v3d_CUtilStr& info, const v3d_CUtilStr& name) const;
    void Swap(const v3d_CUtilStr& info, const v3d_CUtilStr& name);

    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilEye<v3d_CEngInst> m_inst;
    int m_slot = -1;
};
