/// The follower ("followtransf"): moves a target actor towards an aim actor each step, by sending the
/// target relative motions ("add_motion") that close the gap within a translation time and a rotation
/// time.
///
///     type "mod_entity.followtransf"
///     param { name "follow" aim_name "spot" target_name "camera" transl_time 0.5 quat_time 0.25 activate_now 1 }
///
/// Each step measures the aim in the target's frame (both by "get_totaltransf"; an all-zero quaternion
/// on either side keeps the offset still to cover), moves the remaining offset a fraction
/// f = dt / (time / 2) of the way there (1 once time / 2 is not above dt, so a time of 0 sends the whole
/// offset), sends f of it and keeps the part not sent. Missing or vanished aim or target: no step, no
/// report. "activate", "deactivate" and `intCall` "is_active" switch and tell the actor state (active
/// from set-up unless "activate_now" is 0); "stop" discards the remaining offset; the set_... commands
/// change aim, target and times.
#pragma once

#include "mod/entity/entity_actor.h"
#include "util/base/eye.h"

class v3d_CModEntityFollowTransf final : public v3d_CModEntityActor<> {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void Action(float frameTime) override;
    int intCall(V3D_FRM_SLOT_PARAMS()) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callFloat(V3D_FRM_SLOT_PARAMS(, float param)) override;
    void callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) override;
    /// The name registration, aim, target, both times and the remaining offset.
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;

    const v3d_FrmTranslQuatf& GetRest() const noexcept { return m_rest; }

private:
    v3d_CUtilEye<v3d_CFrmActor> m_aim;
    v3d_CUtilEye<v3d_CFrmActor> m_target;
    float m_translTime = 0;
    float m_quatTime = 0;
    v3d_FrmTranslQuatf m_rest = v3d_FrmTranslQuatf::Identity();
};
