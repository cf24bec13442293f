/// The motion client ("motionclient"): shows the motion of one position on the client image at once
/// while a motion server makes the authoritative move in the scene state.
///
///     type "mod_entity.motionclient"
///     param { name "client" motion_target "link" motion_cmd "add_perform_motion" seq_cmd "seq"
///             infocollect "" extconfig_actor "cfg" extconfig_entry_info "motion.info"
///             extconfig_entry_period "motion.period" extconfig_entry_limit "motion.limit" }
///
/// Relative motions ("add_motion" and its family) wait until "perform_motion", which predicts them
/// with collision on the image, shown as the image's offset of the position on top of what it
/// received, and sends them numbered to the motion target (`callTranslquatf` motion_cmd, then `callInt`
/// seq_cmd with the number) as the send rule allows: the more motions are unacknowledged, the longer
/// it waits, and none goes while limit of them are. "ack_motion_seq" forgets the motions up to a
/// number; "update_anti_raw" rebuilds the offset from the received state and the motions still
/// unacknowledged; "update_anti_cur" carries the shown position with the server's floor. The
/// collision parameters come from the server's parameter report ("set_motion_posid" and the rest).
/// Without image or position the motions are still sent; non-finite motions are not predicted and
/// non-finite offsets become the identity. Prediction and rebuild work in one frame of the temporary
/// allocator. Active from set-up; it cannot be stored (the actor base reports that).
#pragma once

#include "eng/interf/client_image.h"
#include "frm/actor/info_collect.h"
#include "frm/eng/coll/frm_coll.h"
#include "mod/engbase/transf_base.h"
#include "mod/entity/entity_actor.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/cont/deque.h"
#include "util/math/mat3x3.h"

/// One sent and unacknowledged motion.
struct v3d_CModEntityMotionClientEntry {
    double time = 0;
    v3d_FrmTranslQuatf motion = v3d_FrmTranslQuatf::Identity();
};

class v3d_CModEntityMotionClient final : public v3d_CModEntityActor<v3d_CModEngUtilTransfBase> {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void Action(float frameTime) override;
    int intCall(V3D_FRM_SLOT_PARAMS()) override;
    v3d_FrmVec3f vec3fCall(V3D_FRM_SLOT_PARAMS()) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callInt(V3D_FRM_SLOT_PARAMS(, int param)) override;
    void callFloat(V3D_FRM_SLOT_PARAMS(, float param)) override;
    void callVec3f(V3D_FRM_SLOT_PARAMS(, const v3d_FrmVec3f& param)) override;
    void callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) override;

    v3d_FrmTranslQuatf GetTransf(v3d_CFrmActor* requester) override;
    void UpdateTransf(v3d_CFrmActor* requester, const v3d_FrmTranslQuatf& transf) override;
    void JumpTransf(v3d_CFrmActor* requester) override;
    v3d_FrmTranslQuatf GetMotionTransf(v3d_CFrmActor* requester) override;
    void AddMotion(v3d_CFrmActor* requester, const v3d_FrmTranslQuatf& motion) override;

    int GetPendingCount() const noexcept { return m_pending.GetCount(); }
    int GetSeq() const noexcept { return m_seq; }
    int GetPredictedFloorId() const noexcept { return m_predFloorId; }
    int GetServerFloorId() const noexcept { return m_serverFloorId; }
    float GetPeriod() const noexcept { return m_period; }
    int GetLimit() const noexcept { return m_limit; }
    bool GetInfo() const noexcept { return m_info; }

private:
    void Reset();
    void ResetAnti();
    void Correct(v3d_FrmTranslQuatf t);
    /// One motion on e, with collision on the image when there is a box; contacts are appended.
    void Step(v3d_CUtilMemStack& stack, v3d_FrmTranslQuatf& e, const v3d_FrmTranslQuatf& m,
              v3d_CEngFrmCollTouches& contacts);
    void Predict();
    void PerformMotion();
    void Ack(int v);
    void UpdateAntiRaw();
    void UpdateAntiCur();
    /// Follows the image position of that id from now on, without the corrections of the last one.
    void SetPosId(int id);
    void SetServerFloor(int id);
    void UpdateInfo();
    v3d_FrmTranslQuatf Shown(int posId);
    v3d_CUtilMemStack* GetStack();

    double m_clock = 0;
    float m_period = 0;
    int m_limit = 0;
    float m_collPrec = 0;
    float m_maxMoveOut = 0;
    int m_ilkMask = 0;
    int m_ilkValue = 0;
    v3d_FrmVec3f m_upDir{};
    float m_floorEps = 0;
    float m_floorStep = 0;
    v3d_CUtilStr m_motionCmd, m_seqCmd;
    bool m_info = false;
    v3d_CUtilPtr<v3d_CFrmInfoCollect> m_infoCollect;
    v3d_CUtilEye<v3d_CFrmActor> m_motionTarget;
    int m_seq = 0;
    v3d_CUtilEye<v3d_CEngClientImage> m_image;
    int m_posId = 0;
    int m_boxId = 0;
    v3d_CUtilDeque<v3d_CModEntityMotionClientEntry> m_pending;
    v3d_FrmTranslQuatf m_raw = v3d_FrmTranslQuatf::Identity();
    v3d_FrmTranslQuatf m_cur = v3d_FrmTranslQuatf::Identity();
    v3d_FrmTranslQuatf m_motion = v3d_FrmTranslQuatf::Identity();
    int m_serverFloorId = 0;
    v3d_FrmTranslQuatf m_serverFloorTransf{};
    int m_onFloor = 0;
    int m_predFloorId = 0;
    v3d_FrmTranslQuatf m_predFloorTransf{};
    v3d_FrmVec3f m_floorOrtho{};
};
