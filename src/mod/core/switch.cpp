/*
 * Keeps an on/off value and turns it into one of two commands for a target. The command rows all
 * end in Set or SendCurrent, and SendCurrent picks the command from the value stored at that
 * moment. Set-up and Serialize work on the value directly, so neither of them sends anything.
 * Commands without a row here go on to the base class.
 */
#include "mod/core/switch.h"

#include "comp/state/ser_helpers.h"
#include "frm/actor/actor_ser.h"
#include "frm/actor/admin_ser.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "mod/core/target.h"

namespace {

v3d_CUtilStr QuotedLine(const char* label, const v3d_CUtilStr& text) {
    return v3d_CUtilStr(label) + "=\"" + text + "\".";
}

}  // namespace

void v3d_CModCoreSwitch::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CUtilStr target, targetInfo;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name().ExtractStr(target, targetInfo, "target", true, {});
    cfg.Require("cmd_off", m_offCmd).Require("cmd_on", m_onCmd).Get("value", m_on, false).Finish();
    cfg.Register(m_entry);
    m_target = v3d_FrmFindActorReq(scope, targetInfo, target);
}

void v3d_CModCoreSwitch::DumpInfo(v3d_FrmLines& lines) {
    lines.PushBack(m_on ? "Value=on." : "Value=off.");
    lines.PushBack(QuotedLine("Target", v3d_FrmGetActorName(m_target.Get())));
    lines.PushBack(QuotedLine("CmdOff", m_offCmd));
    lines.PushBack(QuotedLine("CmdOn", m_onCmd));
}

int v3d_CModCoreSwitch::intCall(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModCoreSwitch;
    static constexpr v3d_FrmValueRow<Self, int> kRows[] = {
        {"get_value", [](Self& self, v3d_FrmCaller) { return self.m_on ? 1 : 0; }},
    };
    int answer = 0;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::intCall(info, sender, cmd);
}

void v3d_CModCoreSwitch::call(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModCoreSwitch;
    static constexpr v3d_FrmCmdRow<Self> kRows[] = {
        {"refresh", [](Self& self, v3d_FrmCaller) { self.SendCurrent(); }},
        {"set_value_on", [](Self& self, v3d_FrmCaller) { self.Set(true, false); }},
        {"set_value_off", [](Self& self, v3d_FrmCaller) { self.Set(false, false); }},
        {"toggle_value", [](Self& self, v3d_FrmCaller) { self.Set(!self.m_on, true); }},
        {"set_value_on_refresh", [](Self& self, v3d_FrmCaller) { self.Set(true, true); }},
        {"set_value_off_refresh", [](Self& self, v3d_FrmCaller) { self.Set(false, true); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void v3d_CModCoreSwitch::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeBase(ctx, info);
    v3d_CompSer(ctx, GetName(), m_entry, m_target, m_offCmd, m_onCmd, m_on);
}

// The value is stored before the command goes out, so a target that asks "get_value" while
// handling it reads the new one. With the value on, Set(true, false) returns at once and Set(true,
// true) sends the on command again. A toggle passes the opposite value, so it gets past the test
// in either case.
void v3d_CModCoreSwitch::Set(bool on, bool always) {
    if (on == m_on && !always) return;
    m_on = on;
    SendCurrent();
}

// The send is the last step here and in Set: the target may destroy this actor during the call, so
// no member may be touched afterwards.
void v3d_CModCoreSwitch::SendCurrent() {
    const v3d_CUtilStr& cmd = m_on ? m_onCmd : m_offCmd;
    if (!cmd.IsEmpty()) v3d_ModCoreSendCall(m_target.Get(), GetName(), this, cmd);
}
