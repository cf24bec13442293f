/*
 * Turns a fade between 0 and 1 into the shared bar height. The commands only set the fade's target
 * and speed; Action then steps it and publishes the height frame by frame. A load publishes by
 * itself, because Action skips a fade at rest.
 */
#include "game/gui/letterbox.h"

#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "game/gui/gui_render.h"
#include "game/world/save_game.h"

namespace gui {

void Letterbox::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    v3d_CUtilStr info;
    cfg.ExtractFloat(m_normalHeight, info, "pc_normal_screen", true, 0.0f);
    cfg.ExtractFloat(m_wideHeight, info, "pc_wide_screen", true, 0.0f);
    cfg.ExtractFloat(m_consoleNormalHeight, info, "xbox_normal_screen", true, 0.0f);
    cfg.ExtractFloat(m_consoleWideHeight, info, "xbox_wide_screen", true, 0.0f);
    cfg.Finish();
    cfg.Register(m_entry);
    SetActorState(v3d_FrmActorState::Active);
}

void Letterbox::DoneActor() {
    // The height is shared state that outlives this actor; without the reset the last published
    // bars would stay.
    GuiState().letterboxHeight = 0.0f;
    v3d_CFrmActor::DoneActor();
}

float Letterbox::FullHeight() const noexcept {
    return GUIRender_IsWideScreen() ? m_wideHeight : m_normalHeight;
}

void Letterbox::Publish() const noexcept {
    // With a phase of 0.5 and a wide height of 0.08, one bar takes 0.04 of the screen.
    GuiState().letterboxHeight = m_fade->phase * FullHeight();
}

void Letterbox::Action(float frameTime) {
    if (!m_fade->IsMoving()) return;
    m_fade->Step(frameTime);
    Publish();
}

void Letterbox::call(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmCmdRow<Letterbox> kRows[] = {
        {"show",
         [](Letterbox& self, v3d_FrmCaller) {
             self.m_fade->target = 1.0f;
             // From no bars to full ones takes about 3.3 seconds at this speed; hiding takes about
             // 1.1.
             self.m_fade->velocity = 0.3f;
         }},
        {"hide",
         [](Letterbox& self, v3d_FrmCaller) {
             self.m_fade->target = 0.0f;
             self.m_fade->velocity = 0.9f;
         }},
    };
    // A command without a row here goes on to the base class.
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void Letterbox::callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) {
    static constexpr v3d_FrmCmdRow<Letterbox, v3d_CCompObj*> kRows[] = {
        {"save",
         [](Letterbox& self, v3d_FrmCaller, v3d_CCompObj* obj) {
             if (world::SaveGame* save = world::AsSaveGame(obj)) Mode_Save(*self.m_fade, *save);
         }},
        {"load",
         [](Letterbox& self, v3d_FrmCaller, v3d_CCompObj* obj) {
             const world::SaveGame* save = world::AsSaveGame(obj);
             if (save == nullptr) return;
             Mode_Load(*self.m_fade, *save);
             self.Publish();
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callObj(info, sender, cmd, param);
}

}  // namespace gui
