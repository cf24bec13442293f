/// The delta-time modifier ("mod_engobj_zantor.deltatimemodifier"): scales the game's time. The frame
/// of the shell multiplies each frame time by 1 + its answer to "get_adjustment".
///
///     type "mod_engobj_zantor.deltatimemodifier"
///     param { name "deltatimemodifier" }
///
/// A ladder of 14 steps runs from a standstill (-1) through normal time (0, the step at set-up) to 33
/// times as fast (32); "increase_time" and "decrease_time" move along it and stop at its ends. The
/// process-wide time adjustment (game/base/globals.h), which scripts and the death screen set, is added
/// to the step, and the sum never falls below -1, so scaled time never runs backwards. "huge_skip"
/// makes the next answer one million, a jump forward of one frame. Only the time adjustment is saved
/// ("modifier", one float); a load without it sets it to 0. A "save" or "load" whose object is not a
/// `SaveGame` is ignored.
#pragma once

#include <array>

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"

namespace world {

class DeltaTimeModifier final : public v3d_CFrmActor {
public:
    /// The adjustment of each step, slowest first.
    static constexpr std::array<float, 14> kSteps = {-1.0f, -0.992f, -0.98f, -0.95f, -0.9f, -0.5f, 0.0f,
                                                     0.5f,  1.0f,    2.0f,   4.0f,   8.0f,  16.0f, 32.0f};
    static constexpr int kNeutralStep = 6;
    static constexpr float kHugeSkip = 1000000.0f;

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    float floatCall(V3D_FRM_SLOT_PARAMS()) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) override;

    /// What "get_adjustment" answers; clears a pending huge skip.
    float TakeAdjustment();
    int GetStep() const noexcept { return m_step; }

private:
    v3d_CFrmAdminEntry m_entry;
    int m_step = kNeutralStep;
    bool m_hugeSkip = false;
};

}  // namespace world
