/*
 * Relays motions to one motion actor and can keep repeating the last one. Incoming commands store
 * a motion and go through one forwarding method, which the frame step also uses while the lock is
 * on; the direct command goes around both the store and the filter. The stored motion, its sender
 * and the lock flag are separate state, so a command may change one and leave the others.
 */
#include "game/input/motion_input_lock.h"

#include "comp/state/ser_helpers.h"
#include "frm/actor/admin_ser.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"

namespace input {

void MotionInputLock::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CUtilStr actorName, actorInfo;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    cfg.ExtractStr(actorName, actorInfo, "motionactor", true, {});
    m_motionCommand = cfg.ExtractStr("motioncommand", false, "add_motion");
    cfg.Finish();
    cfg.Register(m_entry);
    m_motionActor = v3d_FrmFindActorReq(scope, actorInfo, actorName);
    if (m_motionActor) SetActorState(v3d_FrmActorState::Active);
}

void MotionInputLock::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeBase(ctx, info);
    v3d_CompSer(ctx, GetName(), m_entry);
}

// The frame time plays no part: each step repeats the whole stored motion, however long the frame
// was.
void MotionInputLock::Action(float) {
    if (m_locked) Forward();
}

// Locking here sends nothing by itself; the repeat starts with the next step. Unlocking keeps the
// stored motion, so a later lock takes it up again.
void MotionInputLock::call(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmCmdRow<MotionInputLock> kRows[] = {
        {"lock_inputmotion", [](MotionInputLock& self, v3d_FrmCaller) { self.m_locked = true; }},
        {"unlock_inputmotion", [](MotionInputLock& self, v3d_FrmCaller) { self.m_locked = false; }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void MotionInputLock::callTranslquatf(V3D_FRM_SLOT_PARAMS(, const v3d_FrmTranslQuatf& param)) {
    using Motion = const v3d_FrmTranslQuatf&;
    static constexpr v3d_FrmCmdRow<MotionInputLock, Motion> kRows[] = {
        {"add_motion_direct",
         [](MotionInputLock& self, v3d_FrmCaller caller, Motion motion) {
             const v3d_CFrmActorHold target(self.m_motionActor.Get());
             if (target) target->callTranslquatf(self.GetName(), caller.sender, "add_direct_motion", motion);
         }},
        {"lock_motion",
         [](MotionInputLock& self, v3d_FrmCaller, Motion motion) {
             // The stored sender is left alone, so this motion goes out under the sender of the
             // last added one.
             self.m_motion = motion;
             self.m_locked = true;
             self.Forward();
         }},
        {"add_motion",
         [](MotionInputLock& self, v3d_FrmCaller caller, Motion motion) { self.Add(motion, caller.sender); }},
    };
    if (v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) return;
    // The configured command, compared after the fixed ones.
    if (cmd == m_motionCommand) return Add(param, sender);
    v3d_CFrmActor::callTranslquatf(info, sender, cmd, param);
}

// Stores even a motion that the filter then refuses. An identity motion added while locked
// therefore ends the repeats, though the lock stays on.
void MotionInputLock::Add(const v3d_FrmTranslQuatf& motion, v3d_CFrmActor* sender) {
    m_motion = motion;
    m_sender = sender;
    Forward();
}

void MotionInputLock::Forward() {
    // A NaN equals neither zero nor the identity, so the finite test is needed besides the two
    // comparisons.
    if (!m_motion.IsFinite() || m_motion.IsAllZero() || m_motion == v3d_FrmTranslQuatf::Identity()) return;
    // The target gets copies, because its reaction may send a new motion back here and overwrite
    // the members during the call.
    const v3d_FrmTranslQuatf motion = m_motion;
    const v3d_CUtilStr command = m_motionCommand;
    const v3d_CFrmActorHold target(m_motionActor.Get());
    if (target) target->callTranslquatf(GetName(), m_sender.Get(), command, motion);
}

}  // namespace input
