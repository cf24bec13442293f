/*
 * Relays the informed actor it receives to a target of its own, and changes that target on
 * command. After set-up, a plain call looks its command up in the map and ends in SetTarget, while
 * "assign_inform" and "set_inform" end in Inform. The two paths meet in the remembered informed
 * actor, which Inform writes and SetTarget reads, and in the delegate's target, which SetTarget
 * writes and Inform sends to.
 */
#include "mod/engobj/inform_switch.h"

#include <string_view>

#include "comp/state/ser_helpers.h"
#include "frm/actor/actor_ser.h"
#include "frm/actor/admin_ser.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "mod/engobj/send.h"
#include "util/quilm/extract.h"

void v3d_CModEngObjOnInformSwitchDel::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeBase(ctx, info);
}

void v3d_CModEngObjOnInformSwitch::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CUtilStr delegName, delegInfo, target, targetInfo;
    v3d_CUtilQlmChunkArray entries;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    cfg.ExtractStr(delegName, delegInfo, "deleg_name", true, {});
    cfg.ExtractStr(target, targetInfo, "target", false, {});
    cfg.ExtractChunkArray(entries, "entries", false);
    cfg.Finish();
    cfg.Register(m_entry);
    m_deleg = new v3d_CModEngObjOnInformSwitchDel;
    m_deleg->SetCompType(GetTypeName() + "_del", GetTypeVersion());
    m_deleg->SetName(GetName());
    m_deleg->SetEnv(GetEnv());
    if (scope != nullptr) scope->Register(delegInfo, m_delegEntry, delegName, m_deleg.Get());
    // Needs the delegate, as SetTarget does nothing without one. No informed actor has arrived in
    // a fresh switch, so the first target is set without a send.
    SetTarget(v3d_FrmFindActorReq(scope, targetInfo, target));
    for (const v3d_CUtilQlmChunkPtr& chunk : entries) {
        v3d_CUtilStr entryCmd, entryTarget, entryInfo;
        v3d_CUtilQlmExtract extract(cfg.GetMsgHandler(), chunk);
        extract.Require("cmd", entryCmd);
        extract.ExtractStr(entryTarget, entryInfo, "target", false, {});
        extract.Finish();
        v3d_CFrmActor* found = v3d_FrmFindActorReq(scope, entryInfo, entryTarget);
        m_entries[std::string(entryCmd.View())] = found;
    }
}

v3d_FrmActorPtr v3d_CModEngObjOnInformSwitch::actorCall(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEngObjOnInformSwitch;
    static constexpr v3d_FrmValueRow<Self, v3d_FrmActorPtr> kRows[] = {
        {"get_target", [](Self& self, v3d_FrmCaller) -> v3d_FrmActorPtr { return self.GetTarget(); }},
    };
    v3d_FrmActorPtr answer;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::actorCall(info, sender, cmd);
}

void v3d_CModEngObjOnInformSwitch::call(V3D_FRM_SLOT_PARAMS()) {
    // The map is asked before the base class, so an entry hides a base command of the same name.
    const auto found = m_entries.find(std::string(cmd.View()));
    if (found != m_entries.end()) return SetTarget(found->second.Get());
    v3d_CFrmActor::call(info, sender, cmd);
}

void v3d_CModEngObjOnInformSwitch::callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) {
    using Self = v3d_CModEngObjOnInformSwitch;
    static constexpr v3d_FrmCmdRow<Self, v3d_CFrmActor*> kRows[] = {
        {"set_target", [](Self& self, v3d_FrmCaller, v3d_CFrmActor* target) { self.SetTarget(target); }},
        {"assign_inform",
         [](Self& self, v3d_FrmCaller, v3d_CFrmActor* inform) { self.Inform("assign_inform", inform); }},
        {"set_inform", [](Self& self, v3d_FrmCaller, v3d_CFrmActor* inform) { self.Inform("set_inform", inform); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callActor(info, sender, cmd, param);
}

// Stored before it is sent, so that a switch made by the target's handler hands on the new actor.
// Without a target the actor is still kept and reaches the next one through SetTarget.
void v3d_CModEngObjOnInformSwitch::Inform(const char* cmd, v3d_CFrmActor* inform) {
    m_inform = inform;
    v3d_ModEngObjSendActor(GetTarget(), GetName(), this, v3d_CUtilStr(cmd), inform);
}

// With the informed actor X and a switch from "day" to "night": day gets null, the delegate moves
// to night, night gets X. Without an informed actor only the delegate changes.
void v3d_CModEngObjOnInformSwitch::SetTarget(v3d_CFrmActor* target) {
    if (!m_deleg) return;
    // Both are held across the sends, whose handlers could otherwise destroy the switch or the
    // next target while they are still needed.
    const v3d_CFrmActorHold self(this);
    const v3d_CFrmActorHold next(target);
    if (v3d_CFrmActor* current = GetTarget(); current != nullptr && m_inform)
        v3d_ModEngObjSendActor(current, GetName(), this, "assign_inform", nullptr);
    m_deleg->SetTarget(target);
    if (m_inform && target != nullptr) v3d_ModEngObjSendActor(target, GetName(), this, "assign_inform", m_inform.Get());
}

void v3d_CModEngObjOnInformSwitch::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeBase(ctx, info);
    v3d_CompSer(ctx, GetName(), m_entry, m_delegEntry);
    // The delegate's class is known here, so it is stored without type strings.
    if (ctx.IsWriting()) {
        v3d_CompSerWriteSubObj(ctx, GetName(), m_deleg.Get(), true);
    } else if (v3d_CUtilPtr<v3d_CModEngObjOnInformSwitchDel> read =
                   v3d_CompSerReadSubObj<v3d_CModEngObjOnInformSwitchDel>(
                       ctx, GetName(), [] { return new v3d_CModEngObjOnInformSwitchDel; })) {
        m_deleg = read;
    }
    v3d_CompSer(ctx, GetName(), m_inform);
    int count = static_cast<int>(m_entries.size());
    // Carries the map size out on writing and is overwritten on reading; two entries give 2 and
    // then two pairs of name and target.
    v3d_CompSerCount(ctx, GetName(), count);
    if (ctx.IsWriting()) {
        for (auto& [name, target] : m_entries) {
            v3d_CUtilStr text{std::string_view(name)};
            v3d_CompSer(ctx, GetName(), text, target);
        }
        return;
    }
    // Entries from set-up would otherwise mix with the stored ones.
    m_entries.clear();
    for (int i = 0; i < count; ++i) {
        v3d_CUtilStr name;
        v3d_CUtilEye<v3d_CFrmActor> target;
        v3d_CompSer(ctx, GetName(), name, target);
        m_entries[std::string(name.View())] = target;
    }
}
