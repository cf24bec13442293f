/// The pause actor ("mod_engobj_zantor.pause"): turns the five pause flags (game/base/globals.h) into
/// what the player sees and hears, and owns the player's own pause.
///
///     type "mod_engobj_zantor.pause"
///     param { name "pause_switch" }
///
/// There is one per process: the factory answers the same actor every time (`GetInstance`). Placed at
/// "/client/pause_switch", its `intCall` "get_value" is what the shell asks to freeze the frame: 1 while
/// any pause flag is set, but 0 while the screen fader is above 0, so game time runs on during a fade.
///
/// Commands: `call` "toggle_value", "set_value_on", "set_value_off" (the player's pause; while a
/// controller is reported lost they only acknowledge that), `callObj` "input_dev_lost" (only after the
/// start prompt was passed) and "input_dev_found" (only while the screen is at least half faded).
///
/// Each step it reads the device state of the interface's graphics driver (no driver counts as a lost
/// device), darkens the screen under a label while the player's pause, a lost controller or a menu
/// holds the game, pauses or resumes the sound engine when the shown state changes, and switches the
/// converter's input states "pause" and "lostcontroller". Without a sound engine or a converter those
/// steps are skipped. Main thread only.
#pragma once

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"

namespace frontend {

class Pause final : public v3d_CFrmActor {
public:
    /// Interface texts of the label.
    static constexpr int kPausedText = 24;
    static constexpr int kControllerLostText = 25;

    ~Pause() override;

    /// The process-wide pause actor, made on first use.
    static Pause* GetInstance();
    static Pause* Get() { return GetInstance(); }

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void Action(float frameTime) override;
    int intCall(V3D_FRM_SLOT_PARAMS()) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) override;

    /// What "get_value" answers.
    static int GetValue() noexcept;

private:
    /// Clears a lost controller; false when none was lost.
    static bool AcknowledgeLostController();
    void ShowOverlay(int textId, float frameTime);
    void UpdateSound(bool shown);
    void UpdateInputStates(int textId);

    v3d_CFrmAdminEntry m_entry;
};

}  // namespace frontend
