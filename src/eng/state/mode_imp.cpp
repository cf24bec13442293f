/*
 * Sends changes as commands through `Head()` and reads back from two places: commanded values from
 * the store record, phase and target from the simulation. Most setters compare with the present
 * value first and stay silent when nothing would change. Target commands also carry the phase at
 * the moment of the call, so it is read from the simulation before the command goes out.
 */
#include "eng/state/mode_imp.h"

#include <cmath>

#include "eng/interf/emp_values.h"

// The base is built first and takes the new id, which is why `GetId()` is usable in the body. The
// mode is created in the state before the manager learns of the handle.
v3d_CEngImpMode::v3d_CEngImpMode(v3d_CEngImpState& state, const v3d_CUtilStr& source, const v3d_CUtilStr& name)
    : v3d_CEngImpHandle(state, state.GetModeMgr().AllocId(), source, name) {
    Head().CreateMode(GetId(), source, name);
    State().GetModeMgr().Enter(GetId(), this);
}

// The destroy command goes out first, while the manager still has the handle entered under this
// id.
v3d_CEngImpMode::~v3d_CEngImpMode() {
    Head().DestroyMode(GetId());
    State().GetModeMgr().Leave(GetId());
}

// Null when the store has no record for the id. The getters then answer false or zero, so
// `SetEnable(true)` is still sent in that case while `SetEnable(false)` is not.
const EngEmp_ModeState* v3d_CEngImpMode::Stored() const {
    const v3d_CEngEmpStoreMode* rec = Store().GetMode(GetId());
    return rec != nullptr ? &rec->mode : nullptr;
}

void v3d_CEngImpMode::SetEnable(bool on) {
    if (on != GetEnable()) Head().SetModeEnable(GetId(), on);
}
bool v3d_CEngImpMode::GetEnable() const {
    const EngEmp_ModeState* mode = Stored();
    return mode != nullptr && mode->enable;
}
void v3d_CEngImpMode::SetProperty(int bits) {
    Head().SetModeProperty(GetId(), bits);
}
int v3d_CEngImpMode::GetProperty() const {
    const EngEmp_ModeState* mode = Stored();
    return mode != nullptr ? mode->bits : 0;
}
void v3d_CEngImpMode::JumpPhase(float phase) {
    // Phase alone is not enough. A mode passing 0.5 on its way to 1 has phase 0.5 but target 1, so
    // a jump to 0.5 must still be sent.
    if (Sim().GetModePhase(GetId()) == phase && Sim().GetModeTarget(GetId()) == phase) return;
    Head().JumpModePhase(GetId(), phase);
}
float v3d_CEngImpMode::GetPhase() {
    return Sim().GetModePhase(GetId());
}
void v3d_CEngImpMode::MarkJump() {
    Head().MarkModeJump(GetId());
}
int v3d_CEngImpMode::GetJumpCount() const {
    const EngEmp_ModeState* mode = Stored();
    return mode != nullptr ? mode->jumpCount : 0;
}
void v3d_CEngImpMode::SetVel(float vel) {
    if (vel != GetVel()) Head().SetModeVel(GetId(), vel);
}
float v3d_CEngImpMode::GetVel() const {
    const EngEmp_ModeState* mode = Stored();
    return mode != nullptr ? mode->velocity : 0.0F;
}
void v3d_CEngImpMode::SetTarget(float target) {
    const float phase = Sim().GetModePhase(GetId());
    if (target != Sim().GetModeTarget(GetId())) Head().SetModeTarget(GetId(), target, phase);
}
void v3d_CEngImpMode::SetTargetShortest(float target) {
    const int bits = Sim().GetModeProperty(GetId());
    const float phase = Sim().GetModePhase(GetId());
    float shortest = target;
    // One turn is 1.0, and the result lies from half a turn below the phase up to, but not
    // including, half a turn above. Phase 0.9 and target 0.1 give floor(-0.3) = -1, so the target
    // becomes 1.1: 0.2 forwards instead of 0.8 back. At exactly half a turn it goes backwards:
    // phase 0, target 0.5 gives -0.5. An endless target has no nearest turn and becomes 0.
    if (v3d_EngEmpHas(bits, v3d_EngEmpModeProp::Cyclic))
        shortest = std::fabs(target) == v3d_EngEmpEndless ? 0.0F : target - std::floor(target - phase + 0.5F);
    if (shortest != Sim().GetModeTarget(GetId())) Head().SetModeTarget(GetId(), shortest, phase);
}
float v3d_CEngImpMode::GetTarget() {
    return Sim().GetModeTarget(GetId());
}
void v3d_CEngImpMode::Stop() {
    const float phase = Sim().GetModePhase(GetId());
    // Stopping means making the current phase the target. A mode already at its target needs no
    // command.
    if (phase != Sim().GetModeTarget(GetId())) Head().SetModeTarget(GetId(), phase, phase);
}
bool v3d_CEngImpMode::IsActive() {
    return Sim().IsModeMoving(GetId());
}
float v3d_CEngImpMode::GetDist() {
    return Sim().GetModeRemaining(GetId());
}
float v3d_CEngImpMode::GetDuration() {
    return Sim().GetModeTimeToTarget(GetId());
}
