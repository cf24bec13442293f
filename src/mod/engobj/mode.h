/// The animation mode actor ("mod_engobj.mode"): one engine mode, an animation clock whose phase
/// moves toward a target at a velocity, made a named actor that others take with "get_modeobj".
///
///     type "mod_engobj.mode"
///     param { name "m" state "state_world" cyclic 1 vel 0.5 auto_play_forw 1 }
///
/// The mode is created at set-up when the state actor gives a state and is held for the actor's
/// life. Queries answer the mode's values ("get_phase", "get_target", "is_active", ...); commands
/// play, stop, jump and retarget it ("play_forw", "jump_phase", "set_target_shortest", ...). A target
/// of plus or minus the largest float plays without end. Without a mode, queries answer 0 and every
/// command but "destroy" does nothing. Both auto-play keys set is reported and plays forwards.
#pragma once

#include "eng/interf/eng_mode.h"
#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "util/base/ptr.h"

class v3d_CModEngObjMode final : public v3d_CFrmActor {
public:
    static constexpr v3d_UtilMsgDef kForwAndBack{"mod/mod_engobj/mod_engobj_mode.auto_forw_and_back",
                                                 "[0:]\"auto_forw\" and \"auto_back\" are mutual exclusive."};

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    /// The mode, the name, Cyclic, LocTime, Phase, Vel and Target ("+infinity" / "-infinity").
    void DumpInfo(v3d_FrmLines& lines) override;
    int intCall(V3D_FRM_SLOT_PARAMS()) override;
    float floatCall(V3D_FRM_SLOT_PARAMS()) override;
    v3d_FrmObjPtr objCall(V3D_FRM_SLOT_PARAMS()) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callInt(V3D_FRM_SLOT_PARAMS(, int param)) override;
    void callFloat(V3D_FRM_SLOT_PARAMS(, float param)) override;
    /// The base state, the registration and the mode.
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;

    v3d_CEngMode* GetMode() const noexcept { return m_mode.Get(); }

private:
    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilPtr<v3d_CEngMode> m_mode;
};
