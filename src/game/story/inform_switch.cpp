/*
 * Points a delegate at one of several actors and keeps a single consumer attached to whichever
 * actor is current. The target is stored in the delegate alone, and the switch asks the delegate
 * for it. Commands are matched against small row tables or the stored name table and fall back to
 * the base actor when nothing matches. Those that change the target end in SwitchTo, which moves
 * the consumer across. InitActor or a reading Serialize has to run first, since they supply the
 * delegate and the scope.
 */
#include "game/story/inform_switch.h"

#include <string_view>

#include "comp/state/ser_helpers.h"
#include "frm/actor/actor_ser.h"
#include "frm/actor/admin_ser.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "mod/engobj/send.h"

namespace {

constexpr std::string_view kSwitchToCamera = "switchto_camera";

}  // namespace

void zt_CModEngObjOnInformSwitchDel::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeBase(ctx, info);
}

// The delegate is created before the first SwitchTo, which does nothing without one. A new switch
// has no consumer yet, so its first target is stored without being sent a command.
void zt_CModEngObjOnInformSwitch::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CUtilStr delegName, delegInfo, target, targetInfo;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    cfg.ExtractStr(delegName, delegInfo, "deleg_name", true, {});
    cfg.ExtractStr(target, targetInfo, "target", false, {});
    cfg.Finish();
    cfg.Register(m_entry);
    m_deleg = new zt_CModEngObjOnInformSwitchDel;
    // The type name is derived from the switch's own: "mod_engobj_zantor.oninformswitch" gives
    // "mod_engobj_zantor.oninformswitch_del".
    m_deleg->SetCompType(GetTypeName() + "_del", GetTypeVersion());
    m_deleg->SetName(GetName());
    m_deleg->SetEnv(GetEnv());
    if (scope != nullptr) scope->Register(delegInfo, m_delegEntry, delegName, m_deleg.Get());
    SwitchTo(v3d_FrmFindActorReq(scope, targetInfo, target));
    m_scope = scope;
}

v3d_FrmActorPtr zt_CModEngObjOnInformSwitch::actorCall(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmValueRow<zt_CModEngObjOnInformSwitch, v3d_FrmActorPtr> kRows[] = {
        {"get_target",
         [](zt_CModEngObjOnInformSwitch& self, v3d_FrmCaller) { return v3d_FrmActorPtr(self.GetTarget()); }},
    };
    // The matched row decides, not the value: with no target set, "get_target" answers null here
    // and the base is not asked.
    v3d_FrmActorPtr answer;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::actorCall(info, sender, cmd);
}

void zt_CModEngObjOnInformSwitch::call(V3D_FRM_SLOT_PARAMS()) {
    const std::string_view name = cmd.View();
    // "$<command>|<argument>": only the switch to a camera is known in this form.
    if (name.starts_with('$')) {
        // In "$switchto_camera|cam_b" the bar is at 16, so the 15 characters from 1 are the
        // command and the text from 17 is the actor name. A '$' name without a bar goes on to the
        // table below.
        if (const std::size_t bar = name.find('|'); bar != std::string_view::npos) {
            if (name.substr(1, bar - 1) == kSwitchToCamera) SwitchToNamed(info, name.substr(bar + 1));
            return;
        }
    }
    // The table comes before the base, so an entry hides a base command of the same name. An entry
    // with a null target leaves the switch without one.
    const auto found = m_table.find(std::string(name));
    if (found != m_table.end()) return SwitchTo(found->second.Get());
    v3d_CFrmActor::call(info, sender, cmd);
}

void zt_CModEngObjOnInformSwitch::callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) {
    static constexpr v3d_FrmCmdRow<zt_CModEngObjOnInformSwitch, const v3d_CUtilStr&> kRows[] = {
        {"switchto_camera", [](zt_CModEngObjOnInformSwitch& self, v3d_FrmCaller caller,
                               const v3d_CUtilStr& name) { self.SwitchToNamed(caller.info, name.View()); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callStr(info, sender, cmd, param);
}

void zt_CModEngObjOnInformSwitch::callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) {
    static constexpr v3d_FrmCmdRow<zt_CModEngObjOnInformSwitch, v3d_CFrmActor*> kRows[] = {
        {"set_target", [](zt_CModEngObjOnInformSwitch& self, v3d_FrmCaller, v3d_CFrmActor* a) { self.SwitchTo(a); }},
        {"assign_inform", [](zt_CModEngObjOnInformSwitch& self, v3d_FrmCaller,
                             v3d_CFrmActor* a) { self.SetInform(a, "assign_inform"); }},
        {"set_inform",
         [](zt_CModEngObjOnInformSwitch& self, v3d_FrmCaller, v3d_CFrmActor* a) { self.SetInform(a, "set_inform"); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callActor(info, sender, cmd, param);
}

void zt_CModEngObjOnInformSwitch::SetInform(v3d_CFrmActor* inform, const char* command) {
    // Stored before it is sent, so a call that comes back during the send already sees the new
    // consumer. A null clears it, and later switches then send nothing.
    m_inform = inform;
    v3d_ModEngObjSendActor(GetTarget(), GetName(), this, command, inform);
}

void zt_CModEngObjOnInformSwitch::SwitchToNamed(const v3d_CUtilStr& info, std::string_view name) {
    SwitchTo(v3d_FrmFindActorReq(m_scope.Get(), info, name));
}

void zt_CModEngObjOnInformSwitch::SwitchTo(v3d_CFrmActor* target) {
    if (!m_deleg) return;
    // The sends below run other actors' code, so the switch and the new target are held until the
    // end.
    const v3d_CFrmActorHold self(this);
    const v3d_CFrmActorHold next(target);
    // The old target lets go first, so two targets never have the consumer from this switch at
    // once. From cam_a to cam_b: cam_a gets null, the delegate turns to cam_b, cam_b gets the
    // consumer.
    if (v3d_CFrmActor* current = GetTarget(); current != nullptr && m_inform)
        v3d_ModEngObjSendActor(current, GetName(), this, "assign_inform", nullptr);
    m_deleg->SetTarget(target);
    if (m_inform && target != nullptr) v3d_ModEngObjSendActor(target, GetName(), this, "assign_inform", m_inform.Get());
}

void zt_CModEngObjOnInformSwitch::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeBase(ctx, info);
    v3d_CompSer(ctx, GetName(), m_entry, m_delegEntry);
    // The scope is not stored itself; it comes from the entry, which therefore has to be read
    // first.
    if (!ctx.IsWriting()) m_scope = m_entry.GetAdmin();
    if (ctx.IsWriting()) {
        v3d_CompSerWriteSubObj(ctx, GetName(), m_deleg.Get(), true);
    } else if (v3d_CUtilPtr<zt_CModEngObjOnInformSwitchDel> read =
                   v3d_CompSerReadSubObj<zt_CModEngObjOnInformSwitchDel>(
                       ctx, GetName(), [] { return new zt_CModEngObjOnInformSwitchDel; })) {
        m_deleg = read;
    }
    // The consumer is restored directly, without SwitchTo, so reading sends no "assign_inform".
    v3d_CompSer(ctx, GetName(), m_inform);
    int count = static_cast<int>(m_table.size());
    v3d_CompSerCount(ctx, GetName(), count);
    if (ctx.IsWriting()) {
        for (auto& [name, target] : m_table) {
            v3d_CUtilStr text{std::string_view(name)};
            v3d_CompSer(ctx, GetName(), text, target);
        }
        return;
    }
    for (int i = 0; i < count; ++i) {
        v3d_CUtilStr name;
        v3d_CUtilEye<v3d_CFrmActor> target;
        v3d_CompSer(ctx, GetName(), name, target);
        // Entries are added to what the table holds; a name that is already there takes the stored
        // target.
        m_table[std::string(name.View())] = target;
    }
}
