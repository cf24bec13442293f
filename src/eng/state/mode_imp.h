/// The mode handle of an engine state: commanded values from the store, phase and target from the
/// simulation. Made by the state's `NewMode`; the last release destroys the mode in the state.
#pragma once

#include "eng/interf/eng_mode.h"
#include "eng/state/handle_base.h"

class v3d_CEngImpMode final : public v3d_CEngImpHandle<v3d_CEngMode> {
public:
    /// Takes the next id and creates the mode in the state.
    v3d_CEngImpMode(v3d_CEngImpState& state, const v3d_CUtilStr& source, const v3d_CUtilStr& name);
    ~v3d_CEngImpMode() override;

    void SetEnable(bool on) override;
    bool GetEnable() const override;
    void SetProperty(int bits) override;
    int GetProperty() const override;
    void JumpPhase(float phase) override;
    float GetPhase() override;
    void MarkJump() override;
    int GetJumpCount() const override;
    void SetVel(float vel) override;
    float GetVel() const override;
    void SetTarget(float target) override;
    void SetTargetShortest(float target) override;
    float GetTarget() override;
    void Stop() override;
    bool IsActive() override;
    float GetDist() override;
    float GetDuration() override;

private:
    const EngEmp_ModeState* Stored() const;
};
