/// The fan-out stage: passes every command, unchanged, to a list of target stages.
///
/// Targets receive each command in the order in which they were added, all of them before the call
/// returns. The fan-out holds no reference on its targets (whoever builds the pipeline holds them); it
/// lists them through the fan-out node that every stage embeds, so a stage is in at most one fan-out,
/// adding it to another takes it out of the first, and a destroyed stage leaves the list by itself.
/// No target may be added or removed while a command is being passed. The two position-alias
/// operations are not passed on (eng/emp/pass_on.h). Nothing here fails; the targets' errors pass
/// through.
#pragma once

#include "eng/interf/emp_base.h"
#include "util/cont/dlist.h"

class v3d_CEngEmpDistrib : public v3d_CEngEmpBase {
public:
    v3d_CEngEmpDistrib() = default;
    /// Unlinks the targets, which live on.
    ~v3d_CEngEmpDistrib() override;

    /// Appends the stage at the tail, taking it out of whatever fan-out held it; the stage that is
    /// the tail already stays where it is.
    void AddTarget(v3d_CEngEmpBase* stage);
    int GetTargetCount() const noexcept { return m_targets.GetCount(); }

    V3D_ENG_EMP_ALL_COMMANDS(V3D_ENG_EMP_DECLARE_OVERRIDE)

private:
    v3d_CUtilDList m_targets;
};
