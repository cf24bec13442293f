/*
 * Puts a delegate under remote control: this actor takes the control commands under its own name,
 * while a companion under a second name forwards calls to the target. InitActor makes and
 * configures the companion; after that the commands read or change the companion directly, and no
 * copy of its target or switch is kept here. A command missing from the tables goes to the base
 * class, not to the target.
 */
#include "mod/core/deleg_ctrl.h"

#include "frm/actor/actor_ser.h"
#include "frm/actor/admin_ser.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"

void v3d_CModCoreDeleg::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    v3d_CUtilStr delegName, delegInfo, targetName, targetInfo;
    bool enable = true;
    bool quiet = false;
    cfg.Name();
    cfg.ExtractStr(delegName, delegInfo, "deleg_name", true, {});
    cfg.ExtractStr(targetName, targetInfo, "deleg_target", false, {});
    cfg.Get("enable", enable, true).Get("ignore_no_target", quiet, false).Finish();

    // Made even when there is no scope, so that the control commands have something to act on; the
    // delegate then has no registered name and no configured target.
    m_deleg = new v3d_CModCoreDelegDel;
    v3d_ModCoreSetUpCompanion(*m_deleg, *this, "_del");
    cfg.Register(m_entry);
    if (scope != nullptr) {
        scope->Register(delegInfo, m_delegEntry, delegName, m_deleg.Get());
        // The configured name is resolved only here, so the target must be registered before this
        // actor is set up. A later target has to come through "set_deleg_target".
        v3d_CFrmActor* target = scope->FindActorReq(targetInfo, targetName);
        m_deleg->SetTarget(target);
        // Both targets start as the same actor, but the commands below call SetTarget alone.
        m_deleg->SetLocalTarget(target);
    }
    m_deleg->SetEnabled(enable);
    m_deleg->SetQuietNoTarget(quiet);
}

int v3d_CModCoreDeleg::intCall(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) {
    using Self = v3d_CModCoreDeleg;
    // The answer 0 stands for a delegate that is switched off and also for one that does not
    // exist.
    static constexpr v3d_FrmValueRow<Self, int> kRows[] = {
        {"get_enable", [](Self& self, v3d_FrmCaller) { return self.m_deleg && self.m_deleg->IsEnabled() ? 1 : 0; }},
    };
    int answer = 0;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::intCall(info, sender, cmd);
}

v3d_FrmActorPtr v3d_CModCoreDeleg::actorCall(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) {
    using Self = v3d_CModCoreDeleg;
    static constexpr v3d_FrmValueRow<Self, v3d_FrmActorPtr> kRows[] = {
        {"get_deleg_target",
         [](Self& self, v3d_FrmCaller) -> v3d_FrmActorPtr {
             // Null means no target or no delegate. The answer is a counted pointer, so the target
             // lives at least as long as the caller keeps it.
             return self.m_deleg ? self.m_deleg->GetTarget() : nullptr;
         }},
    };
    v3d_FrmActorPtr answer;
    // The test is whether the command was found, not what it answered, so a null target is
    // returned as the answer and does not fall through to the base class.
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::actorCall(info, sender, cmd);
}

void v3d_CModCoreDeleg::call(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) {
    using Self = v3d_CModCoreDeleg;
    static constexpr v3d_FrmCmdRow<Self> kRows[] = {
        {"set_deleg_target_none",
         [](Self& self, v3d_FrmCaller) {
             // Clears the target but leaves the enable switch alone, so a target set later works
             // under the same setting.
             if (self.m_deleg) self.m_deleg->SetTarget(nullptr);
         }},
        {"set_enable_off",
         [](Self& self, v3d_FrmCaller) {
             if (self.m_deleg) self.m_deleg->SetEnabled(false);
         }},
        {"set_enable_on",
         [](Self& self, v3d_FrmCaller) {
             if (self.m_deleg) self.m_deleg->SetEnabled(true);
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void v3d_CModCoreDeleg::callActor(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd,
                                  v3d_CFrmActor* param) {
    using Self = v3d_CModCoreDeleg;
    static constexpr v3d_FrmCmdRow<Self, v3d_CFrmActor*> kRows[] = {
        {"set_deleg_target",
         [](Self& self, v3d_FrmCaller, v3d_CFrmActor* target) {
             // A null actor here has the same effect as "set_deleg_target_none".
             if (self.m_deleg) self.m_deleg->SetTarget(target);
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callActor(info, sender, cmd, param);
}

void v3d_CModCoreDeleg::DumpInfo(v3d_FrmLines& lines) {
    // Without a delegate or a target the name helper is given null, so the dump has its target
    // line in every case.
    const v3d_CFrmActor* target = m_deleg ? m_deleg->GetTarget() : nullptr;
    lines.PushBack(v3d_CUtilStr("Target=\"") + v3d_FrmGetActorName(target) + "\"");
}

void v3d_CModCoreDeleg::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeBase(ctx, info);
    v3d_CompSer(ctx, GetName(), m_entry, m_delegEntry);
    // Reading goes through the companion helper because it checks the class of the stored actor.
    // One of another class leaves m_deleg null, a case that the commands and DumpInfo test for.
    v3d_ModCoreSerCompanion(ctx, *this, m_deleg);
}
