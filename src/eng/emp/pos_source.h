/// What the spatial registries and the scene queries read of the simulated scene: the world
/// transforms of positions with their one-shot change notices, and the phases of modes.
///
/// The simulation stage (eng/emp/sim_stage.h) answers it; a registry holds it borrowed from whoever
/// builds the pipeline, and tests of the registries may answer it themselves. Ids without an object
/// give the stated defaults; nothing here fails. Single-threaded.
#pragma once

#include "eng/interf/emp_commands.h"
#include "util/mem/mem_stack.h"
#include "util/mem/mem_stack_array.h"

class v3d_CUtilNotify;

class v3d_CEngEmpPosSource {
public:
    virtual ~v3d_CEngEmpPosSource() = default;

    /// Tells the observer once at the position's next change (a transform, a parent, a mode, its
    /// generator); nothing for a missing position.
    virtual void AddPosNotify(int posId, v3d_CUtilNotify* observer) = 0;
    /// The first world transform, evaluated now; the zero transform for a missing or invalid
    /// position and for one that has no world transform.
    virtual v3d_EngTranslQuatf GetPosTotalTransf(int posId) = 0;
    /// Appends every world transform (bones of a skeleton, for instance) to out, on the stack: one
    /// zero transform for a missing position, none for an invalid one.
    virtual void GetPosTotalTransfArray(int posId, v3d_CUtilMemStack& stack,
                                        v3d_CUtilMemStackArray<v3d_EngTranslQuatf>& out) = 0;
    /// The mode's phase at the current clocks; 0 for a missing mode.
    virtual float GetModePhase(int modeId) = 0;
};
