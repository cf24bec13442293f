/// The motion server ("motionserver"): the authoritative mover of one engine position. Relative
/// motions ("add_motion" and its family, "add_perform_motion") pile up in the position's own frame and
/// are performed by one collision-aware move on "update", "flush_motion", "add_perform_motion" and
/// before a transformation query answers.
///
///     type "mod_entity.motionserver"
///     param { name "server" state "state" pos_actor "body" box_actor "box" coll_enable 1 collprec 0.001
///             maxmoveout 0.5 updir 0. 0. 1. floor_eps 0.05 floor_step 0.3 squeeze_limit 0.01
///             squeeze_cmd_begin "" squeeze_cmd_end "" floor_cmd_begin "on_floor" floor_target "ctl" }
///
/// A move carries the position along with the floor it stood on (the floor's turn about up only),
/// sweeps the box's ellipsoid through the scene (without box or with collision off it just moves),
/// picks as the new floor the contact whose normal lies closest to up within the step height, and
/// tells the floor and touch watches, the contact target ("coll_cmd", once per contact) and the
/// squeeze target ("[0:]Squeeze begin." / "[0:]Squeeze end." follow as information). Parameters go to
/// the inform target (normally the motion client) on "assign_inform". A position with a generator,
/// modes or parents is reported at every move and moved anyway. Calls that reach the server while it
/// moves (a contact, touch, floor or squeeze receiver asking for the transformation) answer the
/// position as it stands and start no second move; motion added meanwhile waits for the next move.
/// Per move the working arrays live in one frame of the temporary allocator; nothing else allocates
/// unless a watch changes. Not active; it has no step.
#pragma once

#include "eng/interf/eng_box.h"
#include "eng/interf/eng_pos.h"
#include "eng/interf/eng_state.h"
#include "mod/engbase/pos_base.h"
#include "mod/engbase/resp_registry.h"
#include "mod/entity/entity_actor.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

class v3d_CModEntityMotionServer final : public v3d_CModEntityActor<v3d_CModEngUtilPosBase> {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void DoneActor() override;
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;

    int intCall(V3D_FRM_SLOT_PARAMS()) override;
    v3d_FrmVec3f vec3fCall(V3D_FRM_SLOT_PARAMS()) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callTranslquatf(V3D_FRM_SLOT_PARAMS(, const v3d_FrmTranslQuatf& param)) override;
    void callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) override;

    v3d_FrmTranslQuatf GetTransf(v3d_CFrmActor* requester) override;
    v3d_FrmTranslQuatf GetTotalTransf(v3d_CFrmActor* requester) override;
    void UpdateTransf(v3d_CFrmActor* requester, const v3d_FrmTranslQuatf& transf) override;
    void JumpTransf(v3d_CFrmActor* requester) override;
    v3d_FrmTranslQuatf GetMotionTransf(v3d_CFrmActor* requester) override;
    void AddMotion(v3d_CFrmActor* requester, const v3d_FrmTranslQuatf& motion) override;
    void SetPos(v3d_CFrmActor* requester, v3d_CEngPos* pos) override;
    v3d_CUtilPtr<v3d_CEngPos> GetPos(v3d_CFrmActor* requester) override;

    /// The collision-aware move of the pending motion (also of none).
    void Move();
    const v3d_FrmTranslQuatf& GetPendingMotion() const noexcept { return m_motion; }
    bool IsSqueezed() const noexcept { return m_squeezed; }
    v3d_CEngPos* GetFloor() const noexcept { return m_floor.Get(); }
    const v3d_FrmTranslQuatf& GetFloorTransf() const noexcept { return m_floorTransf; }
    bool IsCollEnabled() const noexcept { return m_collEnable; }

private:
    void PerformPending();
    void AttachBox();
    /// Turns the collision box on or off and reports its id.
    void SetCollEnable(bool on);
    int GetBoxId() const;
    /// The parameter report: all ten values, or only the box id or the floor id.
    enum class Report { All, BoxId, FloorId };
    void Inform(Report which);
    void Squeeze(bool now);

    v3d_CUtilPtr<v3d_CEngState> m_state;
    v3d_CUtilPtr<v3d_CModEngUtilResp> m_resp;
    v3d_CUtilEye<v3d_CFrmActor> m_ctrlTarget;
    float m_collPrec = 0;
    float m_maxMoveOut = 0;
    int m_ilkMask = 0;
    int m_ilkValue = 0;
    v3d_FrmVec3f m_upDir{};
    float m_floorEps = 0;
    float m_floorStep = 0;
    float m_squeezeLimit = 0;
    v3d_CUtilStr m_squeezeBegin, m_squeezeEnd;
    v3d_CUtilStr m_informPosId, m_informBoxId, m_informCollPrec, m_informMaxMoveOut, m_informIlkMask, m_informIlkValue,
        m_informUpDir, m_informFloorEps, m_informFloorStep, m_informFloorPosId;
    v3d_CUtilPtr<v3d_CEngPos> m_pos;
    v3d_CUtilPtr<v3d_CEngBox> m_box;
    bool m_collEnable = false;
    v3d_FrmTranslQuatf m_motion = v3d_FrmTranslQuatf::Identity();
    bool m_squeezed = false;
    v3d_CUtilEye<v3d_CEngPos> m_floor;
    v3d_FrmTranslQuatf m_floorTransf{};
    v3d_FrmVec3f m_floorOrtho{};
    v3d_CUtilEye<v3d_CFrmActor> m_informTarget;
    v3d_CModEngUtilPosWatch m_floorWatch;
    v3d_CModEngUtilPosWatch m_touchWatch;
    v3d_CUtilStr m_collCmd;
    v3d_CUtilEye<v3d_CFrmActor> m_collTarget;
    v3d_FrmVec3f m_collOrtho{};
    bool m_moving = false;
};
