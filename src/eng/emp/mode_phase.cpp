/*
 * Moves animation phases toward their targets and keeps cyclic ones in [0, 1). Update picks one of
 * two clocks and hands it to AdvanceTo, which turns the elapsed time into a Step. The commands
 * alter the record as it stands, so time up to the command must already have been applied.
 * Wrapping takes the same whole turns from phase and finite target, so the distance still to run
 * survives it.
 */
#include "eng/emp/mode_phase.h"

#include <cmath>

#include "eng/interf/emp_values.h"

namespace {

bool IsCyclic(int bits) {
    return v3d_EngEmpHas(bits, v3d_EngEmpModeProp::Cyclic);
}

bool IsEndless(float target) {
    return std::fabs(target) == v3d_EngEmpEndless;
}

// x - floor(x) rounds to 1 for a tiny negative x; that phase is taken as 0, one turn further on.
float Fraction(float x, float& turns) {
    turns = std::floor(x);
    const float fraction = x - turns;
    if (fraction < 1.0f) return fraction;
    // For x = -1e-9 the floor is -1 and the difference rounds to 1, so turns goes from -1 to 0 and
    // the phase is 0.
    turns += 1.0f;
    return 0.0f;
}

// Phase 1.25 with target 3.5 becomes 0.25 with 2.5: still 2.25 to go.
void Wrap(float& phase, float& target) {
    float turns = 0;
    phase = Fraction(phase, turns);
    if (!IsEndless(target)) target -= turns;
}

}  // namespace

void EngEmp_ModeState_Init(EngEmp_ModeState& mode) {
    mode = EngEmp_ModeState{};
}

bool EngEmp_ModeState_IsLocal(const EngEmp_ModeState& mode) {
    return v3d_EngEmpHas(mode.bits, v3d_EngEmpModeProp::LocalClock);
}

bool EngEmp_ModeState_IsMoving(const EngEmp_ModeState& mode) {
    return mode.enable && mode.velocity != 0 && mode.phase != mode.target;
}

void EngEmp_ModeState_AdvanceTo(EngEmp_ModeState& mode, double clock) {
    if (EngEmp_ModeState_IsMoving(mode)) {
        // The clocks are subtracted as doubles and only the short difference is narrowed, so a
        // large clock value does not coarsen the step.
        EngEmp_ModeState_Step(mode.phase, mode.target, mode.bits, mode.velocity, static_cast<float>(clock - mode.time));
    }
    // Stored for a resting mode too; otherwise the time spent at rest would be added to its first
    // step once it moves.
    mode.time = clock;
}

void EngEmp_ModeState_Update(EngEmp_ModeState& mode, double simClock, double localClock) {
    EngEmp_ModeState_AdvanceTo(mode, EngEmp_ModeState_IsLocal(mode) ? localClock : simClock);
}

void EngEmp_ModeState_SetEnable(EngEmp_ModeState& mode, bool on) {
    // Switching a mode that has already reached its target changes no motion, so its copies are
    // not stale.
    if (mode.phase != mode.target) ++mode.changeCount;
    mode.enable = on;
}

void EngEmp_ModeState_SetProperty(EngEmp_ModeState& mode, int bits) {
    if (mode.phase != mode.target) ++mode.changeCount;
    // Time 0 relies on the target being set to the phase: a mode at rest merely takes over the
    // clock at its next update, while a moving one would run for the whole clock value.
    mode.time = 0;
    mode.bits = bits;
    mode.target = mode.phase;
    if (IsCyclic(bits)) Wrap(mode.phase, mode.target);
}

void EngEmp_ModeState_Jump(EngEmp_ModeState& mode, float phase) {
    ++mode.changeCount;
    mode.phase = phase;
    mode.target = phase;
}

void EngEmp_ModeState_MarkJump(EngEmp_ModeState& mode) {
    ++mode.changeCount;
    ++mode.jumpCount;
    mode.target = mode.phase;
}

void EngEmp_ModeState_SetVel(EngEmp_ModeState& mode, float velocity) {
    mode.velocity = velocity;
    if (mode.phase != mode.target) ++mode.changeCount;
}

void EngEmp_ModeState_SetTarget(EngEmp_ModeState& mode, float target, float refPhase) {
    ++mode.changeCount;
    // Rounds the phase difference to whole turns. With the phase already wrapped to 0.05 and
    // refPhase 0.95, floor(-0.9 + 0.5) is -1, so target 1.2 becomes 0.2.
    if (IsCyclic(mode.bits) && !IsEndless(target)) target += std::floor(mode.phase - refPhase + 0.5f);
    mode.target = target;
}

float EngEmp_ModeState_Remaining(const EngEmp_ModeState& mode) {
    if (IsEndless(mode.target)) return mode.target > 0 ? v3d_EngEmpEndless : -v3d_EngEmpEndless;
    return mode.target - mode.phase;
}

float EngEmp_ModeState_TimeToTarget(const EngEmp_ModeState& mode) {
    // Written as a negated comparison so that a velocity that is not a number also ends here,
    // before the division.
    if (IsEndless(mode.target) || !(mode.velocity > 0)) return v3d_EngEmpEndless;
    return std::fabs(mode.target - mode.phase) / mode.velocity;
}

// From 0.9 toward 1.3 at velocity 1 for 0.2 s the phase reaches 1.1, then wraps to 0.1 with target
// 0.3. The clamp comes before the wrap, while both values still count the same turns.
void EngEmp_ModeState_Step(float& phase, float& target, int bits, float velocity, float dt) {
    const float step = velocity * dt;
    if (target > phase) {
        phase += step;
        if (phase > target) phase = target;
    } else {
        phase -= step;
        if (phase < target) phase = target;
    }
    if (IsCyclic(bits)) Wrap(phase, target);
}

float EngEmp_ModeState_Interpolate(float a, float b, int bits, float t) {
    if (!IsCyclic(bits)) return a + (b - a) * t;
    float d = b - a;
    // Brings the difference into [-0.5, 0.5): from 0.9 to 0.1 it is -0.8, which becomes 0.2,
    // forward across the wrap. Exactly half a turn goes backward.
    d -= std::floor(d + 0.5f);
    float turns = 0;
    return Fraction(a + d * t, turns);
}

float EngEmp_ModeState_Unwrap(float a, int bits, float c) {
    if (!IsCyclic(bits)) return c;
    if (IsEndless(c)) return 0;
    // With a = 0.9 and c = 0.1, floor(-0.8 + 0.5) is -1 and the result is 1.1.
    return c - std::floor(c - a + 0.5f);
}
