/*
 * Turns text commands into operations on one engine mode. Set-up reads the keys, registers the
 * actor and asks the state actor for a state, which makes the mode. From then on a slot looks its
 * command up in a table of lambdas and runs the row found on the held mode; a command found in no
 * table of that slot goes on to the base actor. The tables are split by argument and result type,
 * so a text is known only in the slot whose table lists it.
 */
#include "mod/engobj/mode.h"

#include <cfloat>

#include "comp/state/ser_helpers.h"
#include "frm/actor/admin_ser.h"
#include "frm/actor/config.h"
#include "frm/eng/ser/eng_ser.h"
#include "mod/engbase/cmd_table.h"
#include "mod/engbase/pos_base.h"
#include "mod/engobj/actor_refs.h"
#include "util/base/number_text.h"

namespace {

using Mode = v3d_CEngMode&;

// TargetText compares with this value exactly, so the play commands and the auto-play set-up must
// use this very constant to be dumped as infinity.
constexpr float kEndless = FLT_MAX;
constexpr int kCyclic = 1;
// Bit 1 of the property word, so its readers shift right by one to answer 0 or 1: property 3 gives
// 3 & 2 = 2, then 2 >> 1 = 1. kCyclic is bit 0 and needs no shift.
constexpr int kLocTime = 2;

// Reads, changes and writes back the whole word, so the other bits stay: clearing kCyclic in
// property 3 gives 3 & ~1 = 2.
void SetBits(Mode m, int bits, bool on) {
    m.SetProperty(on ? (m.GetProperty() | bits) : (m.GetProperty() & ~bits));
}

// Moves the phase and marks the move as a jump. Each half can also be had alone: "update_phase"
// moves without the mark, "jump" marks without moving.
void JumpTo(Mode m, float phase) {
    m.JumpPhase(phase);
    m.MarkJump();
}

// clang-format off
// The rows act on the actor's mode, which the slots hand them when there is one.
using Engine = v3d_CEngMode;
constexpr v3d_FrmValueRow<Engine, int> kIntCalls[] = {
    {"is_active",    [](Mode m, v3d_FrmCaller) { return m.IsActive() ? 1 : 0; }},
    {"get_enable",   [](Mode m, v3d_FrmCaller) { return m.GetEnable() ? 1 : 0; }},
    {"get_property", [](Mode m, v3d_FrmCaller) { return m.GetProperty(); }},
    {"get_cyclic",   [](Mode m, v3d_FrmCaller) { return m.GetProperty() & kCyclic; }},
    {"get_loctime",  [](Mode m, v3d_FrmCaller) { return (m.GetProperty() & kLocTime) >> 1; }},
};

// "get_target" hands out the bare number, so a caller that tests for endless play has to compare
// with the largest float; only the dump turns it into text.
constexpr v3d_FrmValueRow<Engine, float> kFloatCalls[] = {
    {"get_phase",    [](Mode m, v3d_FrmCaller) { return m.GetPhase(); }},
    {"get_vel",      [](Mode m, v3d_FrmCaller) { return m.GetVel(); }},
    {"get_target",   [](Mode m, v3d_FrmCaller) { return m.GetTarget(); }},
    {"get_dist",     [](Mode m, v3d_FrmCaller) { return m.GetDist(); }},
    {"get_duration", [](Mode m, v3d_FrmCaller) { return m.GetDuration(); }},
};

// The two "other" commands switch ends around 0.5, and the test is strict: a phase of 0.7 jumps to
// 0, one of exactly 0.5 jumps to 1. "set_target_other" looks at the target and not at the phase,
// so it can be turned round while the phase is still on its way. After "play_forw" the endless
// target counts as above 0.5 and the next target is 0.
constexpr v3d_FrmCmdRow<Engine> kCalls[] = {
    {"set_cyclic_off",            [](Mode m, v3d_FrmCaller) { SetBits(m, kCyclic, false); }},
    {"set_cyclic_on",             [](Mode m, v3d_FrmCaller) { SetBits(m, kCyclic, true); }},
    {"set_loctime_off",           [](Mode m, v3d_FrmCaller) { SetBits(m, kLocTime, false); }},
    {"set_loctime_on",            [](Mode m, v3d_FrmCaller) { SetBits(m, kLocTime, true); }},
    {"jump",                      [](Mode m, v3d_FrmCaller) { m.MarkJump(); }},
    {"set_enable_on",             [](Mode m, v3d_FrmCaller) { m.SetEnable(true); }},
    {"set_enable_off",            [](Mode m, v3d_FrmCaller) { m.SetEnable(false); }},
    {"stop",                      [](Mode m, v3d_FrmCaller) { m.Stop(); }},
    {"jump_phase_start",          [](Mode m, v3d_FrmCaller) { JumpTo(m, 0.0F); }},
    {"jump_phase_end",            [](Mode m, v3d_FrmCaller) { JumpTo(m, 1.0F); }},
    {"jump_phase_other",          [](Mode m, v3d_FrmCaller) { JumpTo(m, m.GetPhase() > 0.5F ? 0.0F : 1.0F); }},
    {"play_forw",                 [](Mode m, v3d_FrmCaller) { m.SetTarget(kEndless); }},
    {"play_back",                 [](Mode m, v3d_FrmCaller) { m.SetTarget(-kEndless); }},
    {"set_target_start",          [](Mode m, v3d_FrmCaller) { m.SetTarget(0.0F); }},
    {"set_target_end",            [](Mode m, v3d_FrmCaller) { m.SetTarget(1.0F); }},
    {"set_target_other",          [](Mode m, v3d_FrmCaller) { m.SetTarget(m.GetTarget() > 0.5F ? 0.0F : 1.0F); }},
    {"set_target_back",           [](Mode m, v3d_FrmCaller) { m.SetTarget(-1.0F); }},
    {"set_target_shortest_start", [](Mode m, v3d_FrmCaller) { m.SetTargetShortest(0.0F); }},
};

// The numbers go to the mode as they come; no range is checked here.
constexpr v3d_FrmCmdRow<Engine, float> kFloatCmds[] = {
    {"update_phase",        [](Mode m, v3d_FrmCaller, float x) { m.JumpPhase(x); }},
    {"jump_phase",          [](Mode m, v3d_FrmCaller, float x) { JumpTo(m, x); }},
    {"set_vel",             [](Mode m, v3d_FrmCaller, float v) { m.SetVel(v); }},
    {"set_target",          [](Mode m, v3d_FrmCaller, float t) { m.SetTarget(t); }},
    {"set_target_shortest", [](Mode m, v3d_FrmCaller, float t) { m.SetTargetShortest(t); }},
};
// clang-format on

v3d_CUtilStr TargetText(float target) {
    if (target == kEndless) return "+infinity";
    if (target == -kEndless) return "-infinity";
    return v3d_UtilFloatToStr(target);
}

}  // namespace

void v3d_CModEngObjMode::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CUtilStr stateName, stateInfo, backInfo;
    bool cyclic = false, locTime = false, forw = false, back = false, enable = true;
    float phase = 0.0F, vel = 0.0F;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    cfg.ExtractStr(stateName, stateInfo, "state", true, {});
    cfg.Get("cyclic", cyclic, false).Get("loctime", locTime, false).Get("phase", phase, 0.0F).Get("vel", vel, 0.0F);
    cfg.Get("auto_play_forw", forw, false);
    // Read with ExtractBool because the report about both auto-play keys needs the info text of
    // this one.
    cfg.ExtractBool(back, backInfo, "auto_play_back", false, false);
    cfg.Get("enable", enable, true);
    cfg.Finish();
    const int property = (cyclic ? kCyclic : 0) | (locTime ? kLocTime : 0);
    if (forw && back) ReportError(kForwAndBack, backInfo);
    cfg.Register(m_entry);

    // Looked up only after the registration, so the actor can be found by name even when no state
    // comes back.
    const v3d_CUtilPtr<v3d_CEngState> state =
        v3d_ModEngObjStateOf(*this, stateInfo, v3d_FrmFindActorReq(scope, stateInfo, stateName));
    // Leaves m_mode null, which the slots test before they run a row.
    if (!state) return;
    m_mode = state->NewMode(stateInfo, {});
    m_mode->SetProperty(property);
    m_mode->SetEnable(enable);
    m_mode->SetVel(vel);
    // A phase of 0 is skipped, so a mode that starts there is not marked as having jumped.
    if (phase != 0.0F) JumpTo(*m_mode, phase);
    // Forwards is tested first and so wins when both keys are set. With neither, the target stays
    // as NewMode left it.
    if (forw) {
        m_mode->SetTarget(kEndless);
    } else if (back) {
        m_mode->SetTarget(-kEndless);
    }
}

// The same seven lines come out with or without a mode; without one the values are 0, so a reader
// of the dump can rely on their order.
void v3d_CModEngObjMode::DumpInfo(v3d_FrmLines& lines) {
    v3d_CEngMode* m = m_mode.Get();
    lines.PushBack(v3d_DescribeObj(m));
    lines.PushBack(v3d_CUtilStr("Name=\"") + GetName() + "\".");
    lines.PushBack(v3d_CUtilStr("Cyclic=") + v3d_UtilIntToStr(m != nullptr ? m->GetProperty() & kCyclic : 0));
    lines.PushBack(v3d_CUtilStr("LocTime=") + v3d_UtilIntToStr(m != nullptr ? (m->GetProperty() & kLocTime) >> 1 : 0));
    lines.PushBack(v3d_CUtilStr("Phase=") + v3d_UtilFloatToStr(m != nullptr ? m->GetPhase() : 0.0F));
    lines.PushBack(v3d_CUtilStr("Vel=") + v3d_UtilFloatToStr(m != nullptr ? m->GetVel() : 0.0F));
    lines.PushBack(v3d_CUtilStr("Target=") + TargetText(m != nullptr ? m->GetTarget() : 0.0F));
}

int v3d_CModEngObjMode::intCall(V3D_FRM_SLOT_PARAMS()) {
    // The table is searched before the mode is tested: a known command is answered with 0 when
    // there is no mode and does not reach the base actor.
    if (const auto* row = v3d_FrmFindCmd(kIntCalls, cmd)) return m_mode ? row->read(*m_mode, {info, sender}) : 0;
    return v3d_CFrmActor::intCall(info, sender, cmd);
}

float v3d_CModEngObjMode::floatCall(V3D_FRM_SLOT_PARAMS()) {
    if (const auto* row = v3d_FrmFindCmd(kFloatCalls, cmd)) return m_mode ? row->read(*m_mode, {info, sender}) : 0.0F;
    return v3d_CFrmActor::floatCall(info, sender, cmd);
}

v3d_FrmObjPtr v3d_CModEngObjMode::objCall(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEngObjMode;
    // The row acts on the actor and not on the mode, so the command is answered without a mode
    // too, with null.
    static constexpr v3d_FrmValueRow<Self, v3d_FrmObjPtr> kRows[] = {
        {"get_modeobj", [](Self& self, v3d_FrmCaller) -> v3d_FrmObjPtr { return self.m_mode.Get(); }},
    };
    v3d_FrmObjPtr answer;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::objCall(info, sender, cmd);
}

void v3d_CModEngObjMode::call(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEngObjMode;
    // Kept apart from kCalls because "destroy" needs the actor itself; it therefore works without
    // a mode.
    static constexpr v3d_FrmCmdRow<Self> kOwn[] = {
        {"destroy", [](Self& self, v3d_FrmCaller) { self.SetActorState(v3d_FrmActorState::Destroy); }},
    };
    if (v3d_FrmRunCmd(kOwn, *this, {info, sender}, cmd)) return;
    if (const auto* row = v3d_FrmFindCmd(kCalls, cmd)) {
        if (m_mode) row->run(*m_mode, {info, sender});
        return;
    }
    v3d_CFrmActor::call(info, sender, cmd);
}

void v3d_CModEngObjMode::callInt(V3D_FRM_SLOT_PARAMS(, int param)) {
    // Replaces the whole property word, unlike the on and off commands: a value of 2 sets the
    // local time bit and clears the cyclic one.
    static constexpr v3d_FrmCmdRow<Engine, int> kRows[] = {
        {"set_property", [](Mode m, v3d_FrmCaller, int property) { m.SetProperty(property); }},
    };
    if (const auto* row = v3d_FrmFindCmd(kRows, cmd)) {
        if (m_mode) row->run(*m_mode, {info, sender}, param);
        return;
    }
    v3d_CFrmActor::callInt(info, sender, cmd, param);
}

void v3d_CModEngObjMode::callFloat(V3D_FRM_SLOT_PARAMS(, float param)) {
    if (const auto* row = v3d_FrmFindCmd(kFloatCmds, cmd)) {
        if (m_mode) row->run(*m_mode, {info, sender}, param);
        return;
    }
    v3d_CFrmActor::callFloat(info, sender, cmd, param);
}

void v3d_CModEngObjMode::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr&) {
    // Taken before the base state is handled, so every part below is labelled with the name held
    // on entry. The order of the calls is the order of the stored data.
    const v3d_CUtilStr info = GetName();
    SerializeBase(ctx, info);
    m_entry.Serialize(ctx, info);
    EngSer_ModePtr(ctx, info, m_mode);
}
