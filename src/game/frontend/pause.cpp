/*
 * Decides each frame whether the game shows as paused and why, and brings the overlay, the sound
 * and the input states into line. Commands and device messages only set or clear pause flags in
 * the globals; Action reads them, picks one reason by priority, then draws and updates the rest.
 * What was in force in the previous frame is kept in the front end's shared pause state, so that
 * sound and input states are switched on a change and not again each frame.
 */
#include "game/frontend/pause.h"

#include "drv/interf/gfx_eng.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "game/base/globals.h"
#include "game/base/singletons.h"
#include "game/frontend/front_end_values.h"
#include "game/frontend/screen_support.h"
#include "game/gui/font_mgr.h"
#include "game/gui/gui_render.h"
#include "game/input/cmd_converter.h"
#include "game/render/gui_gfx.h"
#include "game/sound/sound_driver.h"
#include "game/sound/sound_engine.h"

namespace frontend {

namespace {

constexpr int kOverlayPriority = 39004;
constexpr int kControllerLostPriority = 39008;
constexpr std::uint32_t kOverlayColor = 0x99000000u;

// Looks the converter up without creating it; while there is none, the switch is dropped.
void SwitchInputState(const char* state, bool on) {
    input::CmdConverter* converter = base::GameSingleton<input::CmdConverter>::Find();
    if (converter == nullptr) return;
    if (on) {
        converter->ActivateState(v3d_CUtilStr(state));
    } else {
        converter->DeactivateState(v3d_CUtilStr(state));
    }
}

// A missing graphics driver counts as a lost device.
bool IsDeviceLost() {
    v3d_CDrvGfxEng* gfx = render::GuiGfx_GetDriver();
    return gfx == nullptr || gfx->IsDeviceLost();
}

}  // namespace

Pause::~Pause() = default;

Pause* Pause::GetInstance() {
    return base::GameSingleton<Pause>::Get();
}

void Pause::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    cfg.Finish();
    cfg.Register(m_entry);
    gui::Label* label = new gui::Label({320.0f, 240.0f}, gui::GetFontOfType(1), gui::Align::kLeft);
    label->SetAlign(gui::Align::kCentreX | gui::Align::kCentreY);
    FrontEndShared().pause.label = label;
    FrontEndShared().pause.textId = 0;
    SetActorState(v3d_FrmActorState::Active);
}

// Answers 0 as long as the screen fader is above 0, even with a pause flag set.
int Pause::GetValue() noexcept {
    if (base::Globals().ScreenFader.level > 0.0f) return 0;
    return base::Globals().pause.Any() ? 1 : 0;
}

// Lets the first pause command after a controller loss only dismiss the notice. If the player had
// already paused, one toggle clears the lost flag and leaves PlayerPause set, and the next toggle
// ends the pause.
bool Pause::AcknowledgeLostController() {
    base::PauseFlags& flags = base::Globals().pause;
    if (!flags.ControllerLostPause) return false;
    flags.ControllerLostPause = false;
    return true;
}

int Pause::intCall(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmValueRow<Pause, int> kRows[] = {
        {"get_value", [](Pause& self, v3d_FrmCaller) { return self.GetValue(); }},
    };
    int answer = 0;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::intCall(info, sender, cmd);
}

void Pause::call(V3D_FRM_SLOT_PARAMS()) {
    using Self = Pause;
    static constexpr v3d_FrmCmdRow<Self> kRows[] = {
        {"toggle_value",
         [](Self&, v3d_FrmCaller) {
             if (AcknowledgeLostController()) return;
             base::GameGlobals& g = base::Globals();
             // The player cannot toggle in a menu level or while the front end holds its own
             // pause.
             if (!g.menuLevel && !g.pause.FrontEndPause) g.pause.PlayerPause = !g.pause.PlayerPause;
         }},
        {"set_value_on",
         [](Self&, v3d_FrmCaller) {
             if (!AcknowledgeLostController()) base::Globals().pause.PlayerPause = true;
         }},
        {"set_value_off",
         [](Self&, v3d_FrmCaller) {
             if (!AcknowledgeLostController()) base::Globals().pause.PlayerPause = false;
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void Pause::callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) {
    using Self = Pause;
    static constexpr v3d_FrmCmdRow<Self, v3d_CCompObj*> kRows[] = {
        {"input_dev_lost",
         [](Self&, v3d_FrmCaller, v3d_CCompObj*) {
             if (FrontEndShared().startPromptPassed) base::Globals().pause.ControllerLostPause = true;
         }},
        {"input_dev_found",
         [](Self&, v3d_FrmCaller, v3d_CCompObj*) {
             // With the fader below 0.5 the flag stays set until a pause command acknowledges it.
             if (base::Globals().ScreenFader.level >= 0.5f) base::Globals().pause.ControllerLostPause = false;
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callObj(info, sender, cmd, param);
}

void Pause::Action(float frameTime) {
    base::GameGlobals& g = base::Globals();
    base::PauseFlags& flags = g.pause;
    FrontEndValues& values = FrontEndShared();
    flags.DeviceLostPause = IsDeviceLost();
    // Cleared before the reasons are weighed, so in a menu level only a lost device or a lost
    // controller can count.
    if (g.menuLevel) {
        flags.FrontEndPause = false;
        flags.PlayerPause = false;
    }
    bool shown = false;
    int textId = 0;
    // The first flag set wins: lost device, lost controller, front end, player. With a lost device
    // and a player pause together, textId stays 0, yet the overlay is still drawn below because
    // that test looks at the flags.
    if (flags.DeviceLostPause) {
        shown = true;
        if (input::CmdConverter* converter = base::GameSingleton<input::CmdConverter>::Find())
            converter->callInt(GetName(), this, "Ctrl", 0);
    } else if (flags.ControllerLostPause) {
        if (values.startPromptPassed) {
            shown = true;
            textId = kControllerLostText;
            // GetValue would answer 0 during a fade, so the fade is cut off to let the pause
            // count.
            if (g.ScreenFader.level > 0.0f) g.ScreenFader.level = 0.0f;
        }
    } else if (flags.FrontEndPause) {
        shown = true;
    } else if (flags.PlayerPause) {
        shown = true;
        textId = kPausedText;
    }
    FrontEndValues::PauseState& state = values.pause;
    if (state.label) {
        if (textId == 0) {
            state.label->SetText({});
        } else if (textId != state.textId) {
            state.label->SetText(GuiText(textId));
        }
    }
    // Stored after the comparison above, which writes the label only when the number changes.
    state.textId = textId;
    if (flags.ControllerLostPause || flags.PlayerPause || flags.FrontEndPause) ShowOverlay(textId, frameTime);
    UpdateSound(shown);
    UpdateInputStates(textId);
}

void Pause::ShowOverlay(int textId, float frameTime) {
    gui::GuiRenderState& gs = gui::GuiState();
    gs.refWidth = 640.0f;
    gs.refHeight = 480.0f;
    gs.drawPriority = base::Globals().pause.ControllerLostPause ? kControllerLostPriority : kOverlayPriority;
    gui::GUIRender_DrawClippedRect(nullptr, 0.0f, 0.0f, 640.0f, 480.0f, 0.0f, 0.0f, 1.0f, 1.0f, kOverlayColor);
    // Holds the label by an owning pointer while it paints.
    const v3d_CUtilPtr<gui::Label> label(FrontEndShared().pause.label.Get());
    if (textId != 0 && label) label->Paint(frameTime);
    // Leaves 39002 for whatever draws next; the priority from before the call is not restored.
    gs.drawPriority = 39002;
}

// Acts only when the shown state changes and the engine is not already in the wanted state. The
// new state is recorded even without a sound engine, so a change missed that way is not made up
// for later.
void Pause::UpdateSound(bool shown) {
    FrontEndValues::PauseState& state = FrontEndShared().pause;
    if (shown != state.wasShown && sound::SoundEng::Find() != nullptr && sound::GetSoundEngState().paused != shown) {
        if (shown) {
            sound::SoundEng_Pause();
        } else {
            sound::SoundEng_Resume();
        }
    }
    state.wasShown = shown;
}

void Pause::UpdateInputStates(int textId) {
    const base::PauseFlags& flags = base::Globals().pause;
    FrontEndValues& values = FrontEndShared();
    FrontEndValues::PauseState& state = values.pause;
    if (values.startPromptPassed && flags.ControllerLostPause != state.wasControllerLost) {
        SwitchInputState("lostcontroller", flags.ControllerLostPause);
        state.wasControllerLost = flags.ControllerLostPause;
    }
    // A front end pause over a player pause gives textId 0, so the "pause" state is switched off.
    // When the front end pause ends, PlayerPause and pauseStateActive differ, and the state comes
    // back on with the paused text. If the controller is lost first, that text is not chosen, so a
    // player pause does not switch the state on.
    if (flags.FrontEndPause || flags.PlayerPause != state.pauseStateActive) {
        if (flags.PlayerPause && textId == kPausedText) {
            SwitchInputState("pause", true);
            state.pauseStateActive = true;
        } else if (state.pauseStateActive) {
            SwitchInputState("pause", false);
            state.pauseStateActive = false;
        }
    }
}

}  // namespace frontend
