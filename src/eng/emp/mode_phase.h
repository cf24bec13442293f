/// The value of a mode, the engine's animation clock, and the rules by which its phase moves: a phase
/// that runs toward a target at a velocity, on the simulation or the local clock, wrapping into [0, 1)
/// when the mode is cyclic.
///
/// Every holder of a mode (store, simulation stage, delta generator, interpolation stage, the mode
/// handle) keeps one `EngEmp_ModeState` and applies the same operations, so that senders and receivers
/// agree to the bit: before it applies a mode command a holder brings the mode up to its clocks with
/// `EngEmp_ModeState_Update`. A plain value; nothing here fails. A target of plus or minus the largest
/// float (`v3d_EngEmpEndless`) moves without end. Float comparisons treat a value that is not a number
/// as different from everything, so a velocity that is not a number counts as moving.
#pragma once

struct EngEmp_ModeState {
    /// The clock value at which the phase was last brought up to date.
    double time = 0;
    /// `v3d_EngEmpModeProp` bits.
    int bits = 0;
    float phase = 0;
    bool enable = false;
    /// Phase units per second.
    float velocity = 0;
    float target = 0;
    /// Raised whenever the motion changes, so that receivers know their copy is stale.
    int changeCount = 0;
    /// Raised by `EngEmp_ModeState_MarkJump`; receivers never interpolate across a change of it.
    int jumpCount = 0;

    bool operator==(const EngEmp_ModeState&) const = default;
};

/// Everything 0 and disabled.
void EngEmp_ModeState_Init(EngEmp_ModeState& mode);
/// Runs on the local clock rather than the simulation clock.
bool EngEmp_ModeState_IsLocal(const EngEmp_ModeState& mode);
/// Enabled, with a velocity other than 0 and a phase other than the target.
bool EngEmp_ModeState_IsMoving(const EngEmp_ModeState& mode);
/// Moves a moving mode by the time since it was last brought up to date; the time becomes clock.
void EngEmp_ModeState_AdvanceTo(EngEmp_ModeState& mode, double clock);
/// `EngEmp_ModeState_AdvanceTo` the clock the mode runs on.
void EngEmp_ModeState_Update(EngEmp_ModeState& mode, double simClock, double localClock);

// The mode commands; each holder calls `EngEmp_ModeState_Update` first.
void EngEmp_ModeState_SetEnable(EngEmp_ModeState& mode, bool on);
/// Also stops the mode (target = phase) and restarts its time at 0; a cyclic mode wraps its phase.
void EngEmp_ModeState_SetProperty(EngEmp_ModeState& mode, int bits);
void EngEmp_ModeState_Jump(EngEmp_ModeState& mode, float phase);
void EngEmp_ModeState_MarkJump(EngEmp_ModeState& mode);
void EngEmp_ModeState_SetVel(EngEmp_ModeState& mode, float velocity);
/// refPhase is the sender's phase when it chose the target: a cyclic receiver whose phase lies whole
/// turns away shifts the target by as many turns.
void EngEmp_ModeState_SetTarget(EngEmp_ModeState& mode, float target, float refPhase);

/// Target minus phase; plus or minus the largest float toward an endless target.
float EngEmp_ModeState_Remaining(const EngEmp_ModeState& mode);
/// Seconds to the target; the largest float for an endless target or a velocity not above 0.
float EngEmp_ModeState_TimeToTarget(const EngEmp_ModeState& mode);

/// Moves phase toward target by velocity x dt, stopping at the target; a cyclic mode then wraps the
/// phase into [0, 1) and shifts a finite target by the same whole turns. A negative velocity moves away
/// from the target.
void EngEmp_ModeState_Step(float& phase, float& target, int bits, float velocity, float dt);
/// The phase at fraction t from a to b; a cyclic mode goes the shorter way across the wrap.
float EngEmp_ModeState_Interpolate(float a, float b, int bits, float t);
/// A cyclic target c moved by whole turns to lie within half a turn of phase a; 0 for an endless c.
float EngEmp_ModeState_Unwrap(float a, int bits, float c);
