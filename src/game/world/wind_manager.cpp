/*
 * Computes a gusting wind force from a running time and keeps it across saves. Action sets `force`
 * anew at each step; the "save" and "load" commands arrive in callObj and pass the vectors of one
 * table to Write and Read. The time is not saved, so a load starts it over.
 */
#include "game/world/wind_manager.h"

#include <cmath>

#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "game/base/singletons.h"
#include "game/world/save_game.h"
#include "platform/random.h"

namespace world {

namespace {

constexpr float kTimeWrap = 10000.0f;

struct SavedVector {
    const char* name;
    WindManager::Vec3f WindManager::*member;
};
// Save and load both walk this table, so a vector added here is covered by both.
constexpr SavedVector kSaved[] = {
    {"forcemax", &WindManager::forceMax},
    {"forcemin", &WindManager::forceMin},
    {"force", &WindManager::force},
};

void Write(v3d_CUtilQlmChunk* chunk, const char* name, const WindManager::Vec3f& v) {
    v3d_CUtilQlmField* field = QlmChunk_GetOrAddField(chunk, name);
    // Emptied first, so that saving into the same chunk twice leaves three floats and not six.
    QlmField_Clear(field);
    for (const float f : {v.x, v.y, v.z}) field->m_Floats.PushBack(f);
}

/// The field's vector, when it holds three finite floats.
bool Read(const v3d_CUtilQlmChunk& chunk, const char* name, WindManager::Vec3f& out) {
    const v3d_CUtilQlmField* field = chunk.FindField(name);
    if (field == nullptr || field->m_Floats.GetCount() < 3) return false;
    const float* f = field->m_Floats.GetData();
    if (!std::isfinite(f[0]) || !std::isfinite(f[1]) || !std::isfinite(f[2])) return false;
    out = {f[0], f[1], f[2]};
    return true;
}

}  // namespace

WindManager* WindManager::Get() {
    return base::GameSingleton<WindManager>::Get();
}

WindManager* WindManager::Find() noexcept {
    return base::GameSingleton<WindManager>::Find();
}

void WindManager::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name().Finish();
    cfg.Register(m_entry);
    SetActorState(v3d_FrmActorState::Active);
}

void WindManager::Action(float dt) {
    m_time += dt;
    // Lulls come at the lowest part of two slow waves: near 14.1, where the time divided by 3 is
    // about 4.71, the first sine is close to -1 and the force is zero.
    if (std::sin(m_time / 3.0f) < -0.95f || std::sin(m_time / 7.0f) < -0.9f) {
        force = {0, 0, 0};
    } else {
        // The sum lies between -3 and 3, so the wind can also blow against `forceMax`. With a gust
        // of 1.5 and r of 1.2 the force is 1.8 times `forceMax`.
        const float gust = std::sin(m_time) + std::sin(0.2f * m_time) + std::sin(m_time / 13.0f);
        const float r = 1.0f + static_cast<float>(platform::NextRandom()) / static_cast<float>(platform::kRandomMax);
        force = forceMax * (r * gust);
    }
    if (m_time > kTimeWrap) m_time = 0.0f;
}

void WindManager::callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) {
    static constexpr v3d_FrmCmdRow<WindManager, v3d_CCompObj*> kRows[] = {
        {"save",
         [](WindManager& self, v3d_FrmCaller, v3d_CCompObj* obj) {
             auto* game = AsSaveGame(obj);
             if (game == nullptr) return;
             for (const SavedVector& v : kSaved) Write(game->GetChunk(), v.name, self.*v.member);
         }},
        {"load",
         [](WindManager& self, v3d_FrmCaller, v3d_CCompObj* obj) {
             auto* game = AsSaveGame(obj);
             if (game == nullptr) return;
             // A vector that Read rejects keeps its present value, and the others still load.
             for (const SavedVector& v : kSaved) Read(*game->GetChunk(), v.name, self.*v.member);
             self.m_time = 0.0f;
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callObj(info, sender, cmd, param);
}

}  // namespace world
