/// The delegate stage: passes every command, unchanged, to one target stage; the base of the filters
/// that do some work of their own with a few commands (reference-state checker, simulation stage,
/// sim-time filter, interpolation stage).
///
/// The target is borrowed (not counted): whoever builds the pipeline keeps it alive. Without a target
/// every command is ignored. The two position-alias operations are not passed on
/// (eng/emp/pass_on.h). Nothing here fails; the target's errors pass through.
#pragma once

#include "eng/interf/emp_base.h"

class v3d_CEngEmpDelegate : public v3d_CEngEmpBase {
public:
    v3d_CEngEmpDelegate() = default;
    explicit v3d_CEngEmpDelegate(v3d_CEngEmpBase* target) noexcept : m_target(target) {}

    /// The previous target is simply dropped; null stops passing commands on.
    void SetTarget(v3d_CEngEmpBase* target) noexcept { m_target = target; }
    v3d_CEngEmpBase* GetTarget() const noexcept { return m_target; }

    V3D_ENG_EMP_ALL_COMMANDS(V3D_ENG_EMP_DECLARE_OVERRIDE)

private:
    v3d_CEngEmpBase* m_target = nullptr;
};
