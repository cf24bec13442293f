/// The camera control ("mod_engbase.cameractrl"): turns the total transformation of a source actor
/// into a camera transformation and sends it to a target, typically a view port, on "update".
///
///     type "mod_engbase.cameractrl"
///     param { name "cc" rawtransf_src "cam" look_src "" transf_target "viewport_world"
///             transf_cmd "update_transf" coll_size 0.0 displace_camera 0.0 0.0 0.0 follow_time 0.0 }
///
/// Plain: the source's total transformation R, turned by the look source's "get_look" L, goes out as it
/// is. Observe (after "set_observe_on", with a displacement d): the eye is placed at R.t + R.q·d, kept
/// out of the scene's geometry by a sphere of "coll_size" swept from R.t along R.q·d through the client
/// image, and followed: each "update" covers timer / "follow_time" of the remaining way, the timer
/// being the time `Action` counted since the previous observe update. A reset timer jumps.
///
/// Ownership: sources and target are watched, the client image too; nothing is held. The control
/// answers the last camera as its transformation and takes none ("update_transf" is not supported).
/// Keys are required; missing ones and actors not found are reported with their file position and
/// leave defaults or no actor. Without a client image, or with no temporary allocator, the sweep is
/// left out and the eye stands at R.t + R.q·d. Main thread only.
#pragma once

#include "eng/interf/client_image.h"
#include "frm/actor/admin.h"
#include "mod/engbase/transf_base.h"
#include "util/base/eye.h"
#include "util/base/str.h"

class v3d_CModEngBaseCameraCtrl final : public v3d_CModEngUtilTransfBase {
public:
    /// Seconds of the follow timer that mean it is not running.
    static constexpr float kNoTimer = 3.4028235e38F;

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    /// Advances the follow timer while it runs.
    void Action(float frameTime) override;

    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callInt(V3D_FRM_SLOT_PARAMS(, int param)) override;
    void callFloat(V3D_FRM_SLOT_PARAMS(, float param)) override;
    void callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) override;

    v3d_FrmTranslQuatf GetTransf(v3d_CFrmActor* requester) override;
    void UpdateTransf(v3d_CFrmActor* requester, const v3d_FrmTranslQuatf& transf) override;

    float GetFollowTimer() const noexcept { return m_timer; }
    bool IsObserving() const noexcept { return m_observe; }

private:
    void Update();
    void Reset();
    /// Turns observing on or off; the next update looks again at once.
    void SetObserve(bool observe);
    /// Where the eye may stand: the sweep from the source along d, or the end of d without a scene.
    v3d_FrmVec3f PlaceEye(const v3d_FrmVec3f& from, const v3d_FrmVec3f& d);

    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilEye<v3d_CFrmActor> m_rawSrc;
    v3d_CUtilEye<v3d_CFrmActor> m_lookSrc;
    v3d_CUtilEye<v3d_CFrmActor> m_target;
    v3d_CUtilStr m_targetCmd;
    v3d_FrmVec3f m_displace;
    float m_collSize = 0;
    float m_followTime = 0;
    v3d_CUtilEye<v3d_CEngClientImage> m_image;
    int m_excludePosId = 0;
    bool m_observe = false;
    float m_timer = kNoTimer;
    v3d_FrmTranslQuatf m_camera;
};
