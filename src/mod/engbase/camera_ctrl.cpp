/*
 * Computes a camera transformation on "update" and sends it to the target actor. Action only
 * counts time; Update reads the sources, chooses between the plain and the observed camera, lets
 * PlaceEye find the eye and stores the result in m_camera, which GetTransf answers. The follow
 * timer links the two: an observed update sets it to 0 and Action adds to it until the next one.
 * Commands that change what is being looked at set it to kNoTimer, which makes the next observed
 * update jump instead of glide.
 */
#include "mod/engbase/camera_ctrl.h"

#include "eng/interf/transf_interpolate.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "frm/actor/env.h"
#include "frm/eng/coll/frm_coll.h"
#include "util/mem/mem_stack.h"

namespace {

// True only when all seven numbers are exactly zero. A real transformation at the origin is not
// null, since its identity rotation has w = 1.
bool IsNull(const v3d_FrmTranslQuatf& t) {
    return t.t.x == 0 && t.t.y == 0 && t.t.z == 0 && t.q.x == 0 && t.q.y == 0 && t.q.z == 0 && t.q.w == 0;
}

v3d_CFrmActor* Find(v3d_CFrmAdmin* scope, v3d_CFrmConfig& cfg, const char* key) {
    v3d_CUtilStr name, info;
    cfg.ExtractStr(name, info, key, true, {});
    return v3d_FrmFindActorReq(scope, info, name);
}

}  // namespace

void v3d_CModEngBaseCameraCtrl::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    m_rawSrc.Set(Find(scope, cfg, "rawtransf_src"));
    m_lookSrc.Set(Find(scope, cfg, "look_src"));
    m_target.Set(Find(scope, cfg, "transf_target"));
    cfg.Require("transf_cmd", m_targetCmd).Require("coll_size", m_collSize, 0.0F);
    cfg.Require("displace_camera", m_displace, {0, 0, 0}).Require("follow_time", m_followTime, 0.0F).Finish();
    Reset();
    SetActorState(v3d_FrmActorState::Active);
    cfg.Register(m_entry);
}

void v3d_CModEngBaseCameraCtrl::Action(float frameTime) {
    // kNoTimer must stay as it is: it marks a stopped timer, and only an observed update starts
    // counting again from 0.
    if (m_timer != kNoTimer) m_timer += frameTime;
}

void v3d_CModEngBaseCameraCtrl::call(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEngBaseCameraCtrl;
    static constexpr v3d_FrmCmdRow<Self> kRows[] = {
        {"update", [](Self& self, v3d_FrmCaller) { self.Update(); }},
        {"reset", [](Self& self, v3d_FrmCaller) { self.Reset(); }},
        {"set_observe_on", [](Self& self, v3d_FrmCaller) { self.SetObserve(true); }},
        {"set_observe_off", [](Self& self, v3d_FrmCaller) { self.SetObserve(false); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CModEngUtilTransfBase::call(info, sender, cmd);
}

void v3d_CModEngBaseCameraCtrl::callInt(V3D_FRM_SLOT_PARAMS(, int param)) {
    using Self = v3d_CModEngBaseCameraCtrl;
    static constexpr v3d_FrmCmdRow<Self, int> kRows[] = {
        {"set_exclude_posid",
         [](Self& self, v3d_FrmCaller, int posId) {
             self.m_excludePosId = posId;
             self.m_timer = kNoTimer;
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param))
        v3d_CModEngUtilTransfBase::callInt(info, sender, cmd, param);
}

void v3d_CModEngBaseCameraCtrl::callFloat(V3D_FRM_SLOT_PARAMS(, float param)) {
    using Self = v3d_CModEngBaseCameraCtrl;
    // The displacement commands leave the timer alone, so while observing with a running timer the
    // camera glides to the new place.
    static constexpr v3d_FrmCmdRow<Self, float> kRows[] = {
        {"set_displace_camera_x", [](Self& self, v3d_FrmCaller, float v) { self.m_displace.x = v; }},
        {"set_displace_camera_y", [](Self& self, v3d_FrmCaller, float v) { self.m_displace.y = v; }},
        {"set_displace_camera_z", [](Self& self, v3d_FrmCaller, float v) { self.m_displace.z = v; }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param))
        v3d_CModEngUtilTransfBase::callFloat(info, sender, cmd, param);
}

void v3d_CModEngBaseCameraCtrl::callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) {
    using Self = v3d_CModEngBaseCameraCtrl;
    static constexpr v3d_FrmCmdRow<Self, v3d_CCompObj*> kRows[] = {
        {"set_clientimageobj",
         [](Self& self, v3d_FrmCaller, v3d_CCompObj* image) {
             self.m_image.Set(dynamic_cast<v3d_CEngClientImage*>(image));
             self.m_timer = kNoTimer;
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param))
        v3d_CModEngUtilTransfBase::callObj(info, sender, cmd, param);
}

// The timer stops even when the mode does not change, so a repeated "set_observe_on" also makes
// the next update jump.
void v3d_CModEngBaseCameraCtrl::SetObserve(bool observe) {
    m_observe = observe;
    m_timer = kNoTimer;
}

v3d_FrmTranslQuatf v3d_CModEngBaseCameraCtrl::GetTransf(v3d_CFrmActor* /*requester*/) {
    return m_camera;
}

void v3d_CModEngBaseCameraCtrl::UpdateTransf(v3d_CFrmActor* requester, const v3d_FrmTranslQuatf& transf) {
    UpdateTransfUnsupported(requester, transf);
}

// Returns the run-time state to its start but keeps the configuration, the displacement and the
// client image.
void v3d_CModEngBaseCameraCtrl::Reset() {
    m_observe = false;
    m_excludePosId = 0;
    m_camera = {};
    m_timer = kNoTimer;
}

void v3d_CModEngBaseCameraCtrl::Update() {
    v3d_FrmTranslQuatf raw;
    if (const v3d_CFrmActorHold src(m_rawSrc.Get()); src)
        raw = src->translquatfCall(GetName(), this, "get_totaltransf");
    v3d_FrmQuatf look = v3d_FrmQuatf::Identity();
    if (const v3d_CFrmActorHold src(m_lookSrc.Get()); src) look = src->quatfCall(GetName(), this, "get_look");
    // The order matters, since quaternion products do not commute. An all-zero rotation stays
    // all-zero here, so the null test below still recognises a null source transformation.
    raw.q = raw.q * look;

    const bool zeroDisplace = m_displace.x == 0 && m_displace.y == 0 && m_displace.z == 0;
    if (IsNull(raw) || zeroDisplace || !m_observe) {
        m_camera = raw;
        // Stopping the timer here makes the first observed update after a plain one jump to its
        // place rather than glide from the plain camera.
        m_timer = kNoTimer;
    } else {
        const v3d_FrmVec3f d = raw.q.ToMatrix3().Mul(m_displace);
        const v3d_FrmVec3f eye = PlaceEye(raw.t, d);
        // This test also guards the division below: with a follow time of 0 any counted time is
        // enough, so the camera jumps. kNoTimer, the largest float, reaches every follow time in
        // the same way.
        if (m_timer >= m_followTime || IsNull(m_camera)) {
            m_camera = {eye, raw.q};
        } else {
            // Here f is below 1. With a follow time of 0.5 and 0.1 counted, f is 0.2, so an eye 10
            // units away moves 2 units and leaves 8 for later updates. A second update with no
            // Action between them has f = 0 and leaves the camera where it is.
            const float f = m_timer / m_followTime;
            m_camera.t = m_camera.t + (eye - m_camera.t) * f;
            m_camera.q = v3d_EngTransfInterpolate(m_camera.q, raw.q, f);
        }
        m_timer = 0;
    }

    const v3d_CFrmActorHold target(m_target.Get());
    if (target && !m_targetCmd.IsEmpty()) target->callTranslquatf(GetName(), this, m_targetCmd, m_camera);
}

v3d_FrmVec3f v3d_CModEngBaseCameraCtrl::PlaceEye(const v3d_FrmVec3f& from, const v3d_FrmVec3f& d) {
    v3d_FrmVec3f eye = from + d;
    v3d_CEngClientImage* image = m_image.Get();
    v3d_CUtilMemStack* stack = GetEnv() != nullptr ? GetEnv()->GetMemStack() : nullptr;
    // Without a scene there is nothing to stop at: the query is never made on a null image.
    if (m_collSize <= 0 || image == nullptr || stack == nullptr) return eye;
    // The frame is declared before the touches, so they are destroyed before it ends.
    const v3d_CUtilMemStackFrame frame(*stack);
    v3d_CEngFrmCollTouches touches;
    v3d_EngVec3f displacement;
    // The query starts at the source, not at the displaced eye, and its position argument is read
    // back below as the eye. The touches and the displacement it fills are not used.
    v3d_EngVec3f position = from;
    const v3d_CUtilMat3x3<float> shape{{m_collSize, 0, 0, 0, m_collSize, 0, 0, 0, m_collSize}};
    FrmColl_QueryA(touches, displacement, *stack, position, *image, -1, 0, {0, 0, 0}, shape, m_excludePosId, 0, 0, 0,
                   d);
    eye = position;
    return eye;
}
