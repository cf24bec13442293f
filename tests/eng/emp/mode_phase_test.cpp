/*
 * Tests the arithmetic that moves a mode's phase toward its target, on plain state structs without
 * a stage around them. A state carries its own time; AdvanceTo and Update take absolute clock
 * values and move the phase by velocity times the time passed. The setters change the target,
 * velocity or properties and raise the counters that tell others about a change. Cyclic modes keep
 * the phase from 0 up to but not including 1 and shift a finite target by the same whole turns.
 */
#include "eng/emp/mode_phase.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "eng/interf/emp_values.h"

namespace {

// Kept as plain ints, because the state holds its properties as a bit mask of that type.
constexpr int kCyclic = static_cast<int>(v3d_EngEmpModeProp::Cyclic);
constexpr int kLocal = static_cast<int>(v3d_EngEmpModeProp::LocalClock);

// Fills the fields directly and not through the setters, so the counters and the time still have
// their starting values and the tests can count from there.
EngEmp_ModeState Running(float phase, float target, float velocity, int bits = 0) {
    EngEmp_ModeState m;
    m.bits = bits;
    m.phase = phase;
    m.target = target;
    m.velocity = velocity;
    m.enable = true;
    return m;
}

TEST(ModePhaseTest, NewModeStandsStillEvenWhenEnabledWithVelocity) {
    // After Init the phase equals the target, so there is no way to go, whatever the velocity;
    // only the time moves on.
    EngEmp_ModeState m;
    EngEmp_ModeState_Init(m);
    EngEmp_ModeState_SetEnable(m, true);
    EngEmp_ModeState_SetVel(m, 3);
    EngEmp_ModeState_AdvanceTo(m, 5);
    EXPECT_EQ(m.phase, 0);
    EXPECT_EQ(m.time, 5);
    EXPECT_EQ(m.changeCount, 0);  // phase equals target throughout
}

TEST(ModePhaseTest, PhaseRunsTowardTargetAndStopsThere) {
    EngEmp_ModeState m = Running(0, 1, 2);
    // The argument is a point in time, not a step: 0.25 seconds at velocity 2 give 0.5. At time
    // 1.0 the phase would be 2 without the stop at the target.
    EngEmp_ModeState_AdvanceTo(m, 0.25);
    EXPECT_FLOAT_EQ(m.phase, 0.5f);
    EngEmp_ModeState_AdvanceTo(m, 1.0);
    EXPECT_EQ(m.phase, 1.0f);
    EXPECT_FALSE(EngEmp_ModeState_IsMoving(m));
    EngEmp_ModeState_AdvanceTo(m, 3.0);
    EXPECT_EQ(m.phase, 1.0f);
    EXPECT_EQ(m.time, 3.0);
}

TEST(ModePhaseTest, StepCases) {
    const float inf = v3d_EngEmpEndless;
    const struct {
        float phase, target;
        int bits;
        float velocity, dt;
        float wantPhase, wantTarget;
    } cases[] = {
        {0, 1, 0, 2, 0.25f, 0.5f, 1},                  // toward a higher target
        {1, 0, 0, 2, 0.25f, 0.5f, 0},                  // toward a lower target
        {0.5f, 0.6f, 0, 1, 1, 0.6f, 0.6f},             // clamped at the target
        {0.5f, 0.4f, 0, 1, 1, 0.4f, 0.4f},             // clamped from above
        {0.5f, 1, 0, -1, 0.25f, 0.25f, 1},             // a negative velocity moves away
        {0.75f, inf, kCyclic, 1, 0.5f, 0.25f, inf},    // wraps, the endless target stays
        {0.75f, 3.5f, kCyclic, 1, 0.5f, 0.25f, 2.5f},  // wraps, a finite target follows
        {0.25f, -inf, kCyclic, 1, 0.5f, 0.75f, -inf},  // backwards across 0
    };
    for (const auto& c : cases) {
        // Step changes the phase and target in place, so it works on copies of the const row. In
        // the finite cyclic case 0.75 + 0.5 = 1.25 wraps to 0.25, and the target drops by the same
        // turn from 3.5 to 2.5.
        float p = c.phase, g = c.target;
        EngEmp_ModeState_Step(p, g, c.bits, c.velocity, c.dt);
        EXPECT_FLOAT_EQ(p, c.wantPhase) << c.phase << " -> " << c.target;
        EXPECT_FLOAT_EQ(g, c.wantTarget) << c.phase << " -> " << c.target;
    }
}

TEST(ModePhaseTest, CyclicWrapNeverYieldsOne) {
    // -1e-9 minus its floor (-1) rounds to 1 in single precision; the phase must stay below 1.
    float p = 0, g = -1;
    // One second at 1e-9 toward -1 puts the phase just below 0, the value whose wrap would round
    // up to 1.
    EngEmp_ModeState_Step(p, g, kCyclic, 1e-9f, 1);
    EXPECT_GE(p, 0.0f);
    EXPECT_LT(p, 1.0f);
    EXPECT_LT(EngEmp_ModeState_Interpolate(0.0f, -1e-9f, kCyclic, 1), 1.0f);
}

TEST(ModePhaseTest, LocalModeFollowsTheLocalClock) {
    EngEmp_ModeState m = Running(0, 10, 1, kLocal);
    // The two clocks differ, so the resulting phase shows which one was used: 2 for the local
    // clock, 5 for the simulation.
    EngEmp_ModeState_Update(m, /*sim*/ 5, /*local*/ 2);
    EXPECT_FLOAT_EQ(m.phase, 2);
    EngEmp_ModeState sim = Running(0, 10, 1);
    EngEmp_ModeState_Update(sim, 5, 2);
    EXPECT_FLOAT_EQ(sim.phase, 5);
}

TEST(ModePhaseTest, CyclicTargetUnwrapsByTheSendersPhase) {
    EngEmp_ModeState m = Running(0.9f, 0.9f, 1, kCyclic);
    // The sender's phase 0.2 lies nearest to 0.9 when read as 1.2, one turn on, so the target
    // moves up by one turn as well: 2.2 becomes 3.2.
    EngEmp_ModeState_SetTarget(m, 2.2f, 0.2f);
    EXPECT_FLOAT_EQ(m.target, 3.2f);  // 2.2 + floor(0.9 - 0.2 + 0.5)
    EngEmp_ModeState_SetTarget(m, v3d_EngEmpEndless, 0.2f);
    EXPECT_EQ(m.target, v3d_EngEmpEndless);
}

TEST(ModePhaseTest, SetPropertyStopsOnceAndRestartsTime) {
    EngEmp_ModeState m = Running(1.25f, 4, 1);
    m.time = 7;
    // Turning the mode cyclic wraps 1.25 to 0.25 and drops the target onto the phase, which stops
    // it. All of this counts as one change.
    EngEmp_ModeState_SetProperty(m, kCyclic);
    EXPECT_EQ(m.changeCount, 1);
    EXPECT_EQ(m.time, 0);
    EXPECT_FLOAT_EQ(m.phase, 0.25f);
    EXPECT_FLOAT_EQ(m.target, 0.25f);
    // With the target on the phase the update only carries the time from 0 to 9.
    EngEmp_ModeState_Update(m, 9, 0);
    EXPECT_FLOAT_EQ(m.phase, 0.25f);
    EXPECT_EQ(m.time, 9);
}

TEST(ModePhaseTest, ChangeCountRules) {
    EngEmp_ModeState still;  // phase equals target
    EngEmp_ModeState_SetEnable(still, true);
    EngEmp_ModeState_SetVel(still, 1);
    EXPECT_EQ(still.changeCount, 0);
    // Enable and velocity changes count only while the mode has a way to go; setting a target
    // counts even when it is the same as before.
    EngEmp_ModeState_SetTarget(still, 0, 0);  // always counts, even unchanged
    EXPECT_EQ(still.changeCount, 1);

    EngEmp_ModeState moving = Running(0, 1, 1);
    // The mode is already enabled, yet the call counts because phase and target differ.
    EngEmp_ModeState_SetEnable(moving, true);
    EngEmp_ModeState_SetVel(moving, 2);
    EXPECT_EQ(moving.changeCount, 2);
    // A jump moves the target along with the phase, so the mode stands still at the new place.
    EngEmp_ModeState_Jump(moving, 0.5f);
    EXPECT_EQ(moving.changeCount, 3);
    EXPECT_EQ(moving.target, 0.5f);
    EngEmp_ModeState_MarkJump(moving);
    EXPECT_EQ(moving.changeCount, 4);
    EXPECT_EQ(moving.jumpCount, 1);
}

TEST(ModePhaseTest, MarkJumpStopsTheMode) {
    EngEmp_ModeState m = Running(0.3f, 1, 1);
    EngEmp_ModeState_MarkJump(m);
    // The target is pulled back to the current phase, not the phase pushed on to the target.
    EXPECT_EQ(m.target, 0.3f);
    EXPECT_FALSE(EngEmp_ModeState_IsMoving(m));
}

TEST(ModePhaseTest, NotANumberVelocityCountsAsMoving) {
    // Any ordered comparison with a NaN is false, so a plain test for a velocity above zero would
    // report this mode as standing still.
    EXPECT_TRUE(EngEmp_ModeState_IsMoving(Running(0, 1, std::nanf(""))));
}

TEST(ModePhaseTest, RemainingAndTimeToTarget) {
    EXPECT_FLOAT_EQ(EngEmp_ModeState_Remaining(Running(0.25f, 1, 2)), 0.75f);
    // Distance over velocity, 0.75 / 2 = 0.375. The next line gives the same time for the way
    // down, since the time carries no sign.
    EXPECT_FLOAT_EQ(EngEmp_ModeState_TimeToTarget(Running(0.25f, 1, 2)), 0.375f);
    EXPECT_FLOAT_EQ(EngEmp_ModeState_TimeToTarget(Running(1, 0.25f, 2)), 0.375f);
    // An endless way is capped at the largest finite float and keeps its direction, so later
    // arithmetic does not meet an infinity.
    EXPECT_EQ(EngEmp_ModeState_Remaining(Running(0.25f, -v3d_EngEmpEndless, 2)), -FLT_MAX);
    EXPECT_EQ(EngEmp_ModeState_TimeToTarget(Running(0.25f, v3d_EngEmpEndless, 2)), FLT_MAX);
    // With velocity 0 the target is never reached, and with a negative one the phase moves away
    // from it; both give the largest float instead of a division by zero or a negative time.
    EXPECT_EQ(EngEmp_ModeState_TimeToTarget(Running(0.25f, 1, 0)), FLT_MAX);
    EXPECT_EQ(EngEmp_ModeState_TimeToTarget(Running(0.25f, 1, -1)), FLT_MAX);
}

TEST(ModePhaseTest, InterpolateAndUnwrap) {
    // A cyclic blend takes the short way, 0.9 to 1.1, whose half is 1.0 and wraps to 0. Without
    // the property the same numbers meet at 0.5.
    EXPECT_FLOAT_EQ(EngEmp_ModeState_Interpolate(0.9f, 0.1f, kCyclic, 0.5f), 0.0f);
    EXPECT_FLOAT_EQ(EngEmp_ModeState_Interpolate(0.9f, 0.1f, 0, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(EngEmp_ModeState_Interpolate(0.2f, 0.4f, kCyclic, 0.5f), 0.3f);
    // Gives the second phase the whole turn that brings it nearest to the first: 0.1 seen from 0.9
    // is 1.1, and 0.9 seen from 0.1 is -0.1. The result may therefore lie outside 0 to 1.
    EXPECT_FLOAT_EQ(EngEmp_ModeState_Unwrap(0.9f, kCyclic, 0.1f), 1.1f);
    EXPECT_FLOAT_EQ(EngEmp_ModeState_Unwrap(0.1f, kCyclic, 0.9f), -0.1f);
    EXPECT_FLOAT_EQ(EngEmp_ModeState_Unwrap(0.1f, 0, 0.9f), 0.9f);
    // An endless value has no place within a turn, so a cyclic mode gets 0 for it and not an
    // infinity or a NaN.
    EXPECT_EQ(EngEmp_ModeState_Unwrap(0.1f, kCyclic, v3d_EngEmpEndless), 0.0f);
}

}  // namespace
