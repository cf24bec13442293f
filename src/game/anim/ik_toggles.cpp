/*
 * Lets commands flip two settings that belong to the process, not to the actor receiving them.
 * Each actor looks its command up in a small static table, whose handler changes the shared value
 * in place and reports the result. Two actors of one kind therefore act on the same switch, and a
 * second toggle undoes the first.
 */
#include "game/anim/ik_toggles.h"

#include "frm/actor/call_helpers.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "game/base/singletons.h"
#include "util/base/msg.h"

namespace anim {

namespace {

// Both switches are told under one key; the texts tell them apart.
constexpr v3d_UtilMsgDef kIkSwitched{"vorak_ext/mod/engobj/mod_boneskelextend.foot_locked", "[0:] IK switched [1]."};
constexpr v3d_UtilMsgDef kCollisionSwitched{"vorak_ext/mod/engobj/mod_boneskelextend.foot_locked",
                                            "[0:] Physics collision switched [1]."};

const char* OnOff(bool on) {
    return on ? "on" : "off";
}

}  // namespace

IkToggles& GetIkToggles() noexcept {
    return base::GameValue<IkToggles>();
}

void ResetIkToggles() noexcept {
    // Only looks for existing switches and creates none: if there are none yet, the first use
    // starts from the defaults anyway.
    if (IkToggles* toggles = base::FindGameValue<IkToggles>()) *toggles = {};
}

void IKDebugActor::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name().Finish();
    cfg.Register(m_entry);
}

void IKDebugActor::call(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmCmdRow<IKDebugActor> kRows[] = {
        {"toggle_ik",
         [](IKDebugActor& self, v3d_FrmCaller) {
             // Has to be a reference: a copy would flip and be reported while the shared switch
             // stayed as it was.
             bool& ik = GetIkToggles().ik;
             ik = !ik;
             v3d_UtilMsgInfo(self.GetMsgHandler(), kIkSwitched, self.GetName(), OnOff(ik));
         }},
    };
    // Commands without a row here go on to the base actor.
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

}  // namespace anim

void zt_CPhysicsCollider::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    v3d_CUtilStr state;
    v3d_CUtilStr stateInfo;
    cfg.ExtractStr(state, stateInfo, "state", true, {});
    cfg.Finish();
    cfg.Register(m_entry);
    // Two steps: the configured name is resolved to an actor in this scope, then that actor is
    // asked for its state object. stateInfo accompanies both calls.
    v3d_CFrmActor* stateActor = v3d_FrmFindActorReq(scope, stateInfo, state);
    m_state = FrmActorUtil_CallObj<v3d_CEngState>(cfg.GetMsgHandler(), stateInfo, stateActor, this, "get_stateobj");
}

void zt_CPhysicsCollider::call(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmCmdRow<zt_CPhysicsCollider> kRows[] = {
        {"toggle_physics_collision",
         [](zt_CPhysicsCollider& self, v3d_FrmCaller) {
             bool& collision = anim::GetIkToggles().physicsCollision;
             collision = !collision;
             v3d_UtilMsgInfo(self.GetMsgHandler(), anim::kCollisionSwitched, self.GetName(), anim::OnOff(collision));
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}
