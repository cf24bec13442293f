/// The mode handle: an animation clock whose phase moves toward a target at a velocity, optionally
/// cyclic, which positions, instances, sounds, position generators and shaders read by id.
///
/// Commanded values (enable, property bits, velocity, jump count) come from the store; the phase and
/// target from the simulation, brought first to the mode's clock (the simulation clock, or the local
/// clock with `v3d_EngEmpModeProp::LocalClock`). Velocity is phase units per second. A target of plus
/// or minus the largest float is endless. Setters send their command only when the value changes
/// unless they say "always"; comparisons are plain float comparisons, so a NaN always sends.
#pragma once

#include "eng/interf/eng_handle.h"

class v3d_CEngMode : public v3d_CEngHandle {
public:
    virtual void SetEnable(bool on) = 0;
    virtual bool GetEnable() const = 0;
    /// `v3d_EngEmpModeProp` bits; sends always.
    virtual void SetProperty(int bits) = 0;
    virtual int GetProperty() const = 0;
    /// Moves the phase there at once; sends unless phase and target both equal it already.
    virtual void JumpPhase(float phase) = 0;
    virtual float GetPhase() = 0;
    /// Counts a jump; sends always.
    virtual void MarkJump() = 0;
    virtual int GetJumpCount() const = 0;
    virtual void SetVel(float vel) = 0;
    virtual float GetVel() const = 0;
    /// Sends the target together with the current simulated phase when the target changes.
    virtual void SetTarget(float target) = 0;
    /// For a cyclic mode, the value congruent to target modulo 1 nearest the phase (0 for an endless
    /// target); otherwise target itself.
    virtual void SetTargetShortest(float target) = 0;
    virtual float GetTarget() = 0;
    /// Holds the mode at its current phase.
    virtual void Stop() = 0;
    /// Enabled, moving and not yet at its target.
    virtual bool IsActive() = 0;
    /// Target minus phase; plus or minus the largest float for an endless target.
    virtual float GetDist() = 0;
    /// Seconds to the target; the largest float for an endless target or a velocity not above 0.
    virtual float GetDuration() = 0;
};
