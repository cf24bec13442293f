/// `Letterbox` ("mod_engobj_zantor.letterbox"): fades black bars in at the top and the bottom of the
/// screen, as for cut scenes, and out again.
///
///     type "mod_engobj_zantor.letterbox"
///     param { name "letterbox" pc_normal_screen 0.12 pc_wide_screen 0.08
///             xbox_normal_screen 0.0 xbox_wide_screen 0.0 }
///
/// The bar height is a fade (`Mode`) from 0 (none) to 1 (full); each step that moves it publishes the
/// height of one bar in screen fractions (`GuiState().letterboxHeight`): the fade times the height for
/// the display, the wide one from 1.6:1 on. The interface renderer draws the bars from that value.
/// The two "xbox_" heights are read and kept; nothing uses them.
///
/// Commands: "show" (target 1 at 0.3 a second), "hide" (target 0 at 0.9 a second). Object commands
/// with a `SaveGame`: "save" writes the fade, "load" reads it and publishes its height at once; an
/// object of another class does nothing, and a field the save lacks keeps its value. Main thread only.
#pragma once

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "game/gui/fade_mode.h"
#include "util/base/ptr.h"

namespace gui {

class Letterbox final : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    /// The bars go with the letterbox.
    void DoneActor() override;
    void Action(float frameTime) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) override;

    /// The full bar height for the display in use.
    float FullHeight() const noexcept;
    Mode& GetFade() const noexcept { return *m_fade; }

private:
    void Publish() const noexcept;

    v3d_CFrmAdminEntry m_entry;
    float m_normalHeight = 0.0f;
    float m_wideHeight = 0.0f;
    float m_consoleNormalHeight = 0.0f;
    float m_consoleWideHeight = 0.0f;
    v3d_CUtilPtr<Mode> m_fade = new Mode;
};

}  // namespace gui
