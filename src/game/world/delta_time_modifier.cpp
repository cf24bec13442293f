/*
 * Answers how much to add to the normal time factor of 1, from a step on a fixed ladder and the
 * process-wide adjustment. Commands move the step or request a single huge skip, and
 * `TakeAdjustment` combines them when the value is asked for. Saving covers only the global
 * adjustment, so loading changes neither the step nor a pending skip.
 */
#include "game/world/delta_time_modifier.h"

#include <algorithm>
#include <cmath>

#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "game/base/globals.h"
#include "game/world/save_game.h"

namespace world {

void DeltaTimeModifier::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name().Finish();
    cfg.Register(m_entry);
    m_step = kNeutralStep;
    m_hugeSkip = false;
}

float DeltaTimeModifier::floatCall(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmValueRow<DeltaTimeModifier, float> kRows[] = {
        {"get_adjustment", [](DeltaTimeModifier& self, v3d_FrmCaller) { return self.TakeAdjustment(); }},
    };
    float answer = 0.0f;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::floatCall(info, sender, cmd);
}

void DeltaTimeModifier::call(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmCmdRow<DeltaTimeModifier> kRows[] = {
        {"update", [](DeltaTimeModifier&, v3d_FrmCaller) {}},
        {"increase_time",
         [](DeltaTimeModifier& self, v3d_FrmCaller) {
             // Stops at index 13, the last of the 14 steps, which keeps the lookup in
             // `TakeAdjustment` within the array.
             self.m_step = std::min(self.m_step + 1, static_cast<int>(kSteps.size()) - 1);
         }},
        {"decrease_time", [](DeltaTimeModifier& self, v3d_FrmCaller) { self.m_step = std::max(self.m_step - 1, 0); }},
        {"huge_skip", [](DeltaTimeModifier& self, v3d_FrmCaller) { self.m_hugeSkip = true; }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void DeltaTimeModifier::callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) {
    static constexpr v3d_FrmCmdRow<DeltaTimeModifier, v3d_CCompObj*> kRows[] = {
        {"save",
         [](DeltaTimeModifier&, v3d_FrmCaller, v3d_CCompObj* obj) {
             if (SaveGame* game = AsSaveGame(obj)) game->SetFloat("modifier", base::Globals().timeAdjustment);
         }},
        {"load",
         [](DeltaTimeModifier&, v3d_FrmCaller, v3d_CCompObj* obj) {
             SaveGame* game = AsSaveGame(obj);
             if (game == nullptr) return;
             float saved = 0.0f;
             // A damaged value that is not finite would stop or break every later frame: it counts as absent.
             base::Globals().timeAdjustment = game->ReadFloat("modifier", saved) && std::isfinite(saved) ? saved : 0.0f;
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callObj(info, sender, cmd, param);
}

// Asking has a side effect: the first call after "huge_skip" uses the skip up, and the next one
// answers normally.
float DeltaTimeModifier::TakeAdjustment() {
    if (m_hugeSkip) {
        m_hugeSkip = false;
        // Bypasses both the ladder and the global adjustment.
        return kHugeSkip;
    }
    // Step 7 (0.5) with an adjustment of 0.25 gives 0.75, so time runs at 1.75 times normal. Step
    // 5 (-0.5) with -0.8 would give -1.3 and is raised to -1, a standstill.
    return std::max(kSteps[static_cast<std::size_t>(m_step)] + base::Globals().timeAdjustment, -1.0f);
}

}  // namespace world
