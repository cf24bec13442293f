/*
 * Keeps a list of engine modes and turns one movement speed into a velocity for each of them.
 * InitActor makes the registry and objCall hands it out; its users then add modes with Register
 * and drive them with SetSpeed. The speed is not stored, so a mode registered later keeps its own
 * velocity until the next SetSpeed.
 */
#include "game/world/mode_manager.h"

#include <cmath>
#include <limits>

#include "eng/interf/emp_values.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"

namespace world {

void ModeManagerDef::Register(v3d_CEngMode* mode, float factor, const v3d_CUtilStr& name, int tag,
                              float referenceSpeed) {
    if (mode == nullptr) return;
    ModeEntry entry{mode, factor, mode->GetVel(), tag, referenceSpeed, name};
    for (ModeEntry& present : m_entries) {
        if (present.mode.Get() == mode) {
            present = std::move(entry);
            return;
        }
    }
    m_entries.push_back(std::move(entry));
}

void ModeManagerDef::SetSpeed(float speed, float scale) {
    constexpr float kEndless = std::numeric_limits<float>::max();
    for (const ModeEntry& entry : m_entries) {
        // With speed 3, scale 1, reference speed 1.5 and base velocity 2, d is 3 * 1 / 1.5 * 2 =
        // 4, and a factor of 0.5 makes the velocity 2. With reference speed 0, d is 3 and scale
        // plays no part.
        const float d =
            entry.referenceSpeed == 0.0f ? speed : speed * scale / entry.referenceSpeed * entry.baseVelocity;
        // The velocity set below has no sign, so a cyclic mode gets its direction from the target
        // alone. Speed 0 counts as forward, with velocity 0.
        if ((entry.mode->GetProperty() & static_cast<int>(v3d_EngEmpModeProp::Cyclic)) != 0)
            entry.mode->SetTarget(speed < 0.0f ? -kEndless : kEndless);
        entry.mode->SetVel(std::fabs(d) * entry.factor);
    }
}

const ModeEntry* ModeManagerDef::Find(const v3d_CEngMode* mode) const noexcept {
    for (const ModeEntry& entry : m_entries)
        if (entry.mode.Get() == mode) return &entry;
    return nullptr;
}

const ModeEntry* ModeManagerDef::Find(const v3d_CUtilStr& name) const noexcept {
    // Names may repeat, unlike modes, so the walk starts at the end to meet the latest added entry
    // first.
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it)
        if (it->name == name) return &*it;
    return nullptr;
}

void ModeManager::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name().Finish();
    cfg.Register(m_entry);
    m_def = new ModeManagerDef;
}

v3d_FrmObjPtr ModeManager::objCall(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmValueRow<ModeManager, v3d_FrmObjPtr> kRows[] = {
        {"get_modemgr", [](ModeManager& self, v3d_FrmCaller) { return v3d_FrmObjPtr(self.m_def.Get()); }},
    };
    v3d_FrmObjPtr answer;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::objCall(info, sender, cmd);
}

}  // namespace world
