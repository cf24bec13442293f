/// The walking physics ("walkphys"): between what asks a character to move (input, scripts, walking
/// to a target) and the actor that performs motions on its position (a motion server or client).
/// Motions pile up until "update", which turns them into one "add_motion" to the motion actor.
///
///     type "mod_entity.walkphys"
///     param { name "phys" motion_actor "server" mode "walk" look_actor "look" vel_actor "vel"
///             gravity 9.81 jump_vel 4.0 notify_target "ctl" notify_cmd_move_forw "forw" ... }
///
/// Walk mode: gravity along the world up, a jump ("jump") only while the motion actor reports a floor,
/// the vertical speed stopped on the floor unless it points away from it, the requested rotation split
/// into a body turn about up (sent) and a look pitch about the own x axis (kept by the look actor, never
/// more than 90 degrees per request), and the requested translation without its part along up. Fly
/// mode: no gravity, the translation turned by the look. Direct mode passes the requested motion on
/// unchanged and resets look and speed. Mode none keeps the actor inactive and sends nothing. The
/// notify target hears when the forward direction of the requests changes sign or stops, and when the
/// floor contact begins or ends. The transformation vocabulary reaches the motion actor.
#pragma once

#include "mod/engbase/transf_base.h"
#include "mod/entity/entity_actor.h"
#include "util/base/eye.h"
#include "util/base/str.h"

class v3d_CModEntityWalkPhys final : public v3d_CModEntityActor<v3d_CModEngUtilTransfBase> {
public:
    enum class Mode { None = 0, Direct = 1, Walk = 2, Fly = 3 };

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void Action(float frameTime) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callFloat(V3D_FRM_SLOT_PARAMS(, float param)) override;
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;

    v3d_FrmTranslQuatf GetTransf(v3d_CFrmActor* requester) override;
    v3d_FrmTranslQuatf GetTotalTransf(v3d_CFrmActor* requester) override;
    void UpdateTransf(v3d_CFrmActor* requester, const v3d_FrmTranslQuatf& transf) override;
    void JumpTransf(v3d_CFrmActor* requester) override;
    v3d_FrmTranslQuatf GetMotionTransf(v3d_CFrmActor* requester) override;
    void AddMotion(v3d_CFrmActor* requester, const v3d_FrmTranslQuatf& motion) override;

    Mode GetMode() const noexcept { return m_mode; }

    /// At most a quarter turn: q with w made non-negative and raised to at least |(x, y, z)|, normalised.
    static v3d_FrmQuatf Clamp90(const v3d_FrmQuatf& q);

private:
    void SetMode(Mode mode);
    void Update();

    v3d_CUtilEye<v3d_CFrmActor> m_motionActor;
    v3d_CUtilEye<v3d_CFrmActor> m_lookActor;
    v3d_CUtilEye<v3d_CFrmActor> m_velActor;
    v3d_CUtilEye<v3d_CFrmActor> m_notifyTarget;
    float m_gravity = 0;
    float m_jumpVel = 0;
    v3d_CUtilStr m_cmdForw, m_cmdBack, m_cmdStop, m_cmdFloorBegin, m_cmdFloorEnd;
    Mode m_mode = Mode::None;
    float m_elapsed = 0;
    v3d_FrmTranslQuatf m_motion = v3d_FrmTranslQuatf::Identity();
    bool m_jump = false;
    int m_moveDir = 0;
    bool m_onFloor = false;
};
