/// `LevelPlayerController` ("mod_engobj_zantor.levelplayercontroller"): knows which `Character` the
/// player controls in the current level and points the player's input at it.
///
///     type "mod_engobj_zantor.levelplayercontroller"
///     param { name "levelplayer" local_deleg_name "player_notify" character_deleg "/client/capsule_deleg"
///             new_main_char_notify_cmd "new_main_char" }
///
/// `callActor` "set_main_char" makes a character the main one: the input delegate is re-pointed at its
/// capsule delegate, its inventory goes to the inventory display, the old character becomes a
/// non-player ("set_npc_on" to its combat actor, its motion manager an NPC without near look-at) and the
/// new one the player, and the local delegate is told with the notice command. An actor that is no
/// `Character` is reported and changes nothing. Other commands: `call` "changelevel_ready" (the frame
/// time adjustment and the front end's level-change value back to 0), "skip_command" (a skip request
/// until the next frame), "quit" (the process ends at once with code 0, the log flushed, no shutdown);
/// `callStr` "move_player_char" (the main character jumps to the named actor's place); `callObj` "save"
/// and "load" with a `SaveGame`: "mainchar" (the main character's `Identity` as text, empty without
/// one) and "guirender"; a load sets the saved character when it differs and is registered, and hides
/// the subtitle.
///
/// Each frame it clears the skip request and, in the main menu's level, sets it again while "system_1",
/// "action_1" or Escape is down; switches "/client/wait_for_skip_fsm" on while the skip prompt has frames
/// left; and blinks the message and journal icons for up to 8 seconds of free play after the log or the
/// journal gained an entry.
///
/// The newest controller is the current one (`GetCurrent`) and serves the main-character port of
/// game/base while it lives. Main thread only.
#pragma once

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "game/base/ports.h"
#include "game/gui/gui_tex.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

namespace world {
class SaveGame;
}  // namespace world
class zt_CModFSM;

namespace character {

class Character;

class LevelPlayerController final : public v3d_CFrmActor, public base::MainCharacterPort {
public:
    /// The level whose skip keys the controller reads: the main menu's.
    static constexpr int kSkipKeyLevel = 1202653835;
    /// The only character for which the message icon shows.
    static constexpr int kMessageIconCharacter = 550869452;
    /// How long a notice icon shows after its log gained an entry, in seconds of free play.
    static constexpr float kNoticeTime = 8.0f;

    LevelPlayerController();
    ~LevelPlayerController() override;

    /// The current controller, or null.
    static LevelPlayerController* GetCurrent() noexcept;

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void Action(float frameTime) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) override;
    void callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) override;
    void callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) override;

    void SetMainChar(v3d_CFrmActor* actor);
    Character* GetMainChar() const noexcept;
    /// The main character; reports "No main character exist" (with the requester's name) without one.
    Character* GetMainCharacterReportError(v3d_CFrmActor* requester);
    /// The current controller's main character, reported as above; null without a controller.
    static Character* CurrentMainCharacterReportError(v3d_CFrmActor* requester);

    void Save(world::SaveGame& save);
    void Load(world::SaveGame& save);

    // The main-character port.
    v3d_CFrmActor* GetMainCharacter() override;
    bool IsMainCharacterFree() override;
    void RestartJournalNotice() override { m_journalIconTime = 0.0f; }
    void RestartMessageNotice() override { m_messageIconTime = 0.0f; }

    /// The skip request of this frame, which the wait-for-skip command reads.
    bool IsSkipRequested() const noexcept { return m_skipRequested; }
    void SetSkipRequested(bool skip) noexcept { m_skipRequested = skip; }
    /// Frames for which the skip prompt stays on; the wait-for-skip command sets 3.
    int GetSkipPromptFrames() const noexcept { return m_skipPromptFrames; }
    void SetSkipPromptFrames(int frames) noexcept { m_skipPromptFrames = frames; }

    float GetBlinkTime() const noexcept { return m_blinkTime; }
    float GetMessageIconTime() const noexcept { return m_messageIconTime; }
    float GetJournalIconTime() const noexcept { return m_journalIconTime; }
    const gui::Tex* GetMessageIcon() const noexcept { return m_messageIcon.Get(); }
    const gui::Tex* GetJournalIcon() const noexcept { return m_journalIcon.Get(); }

private:
    void ReadSkipInput();
    void StepSkipPrompt();
    void StepNotices(float frameTime);
    bool IsGameBusy();
    void PaintIcon(gui::Tex& icon, gui::SharedTex texture, float alpha);
    void RepointDelegation(Character& character, v3d_CFrmActor* local);
    void MovePlayerChar(const v3d_CUtilStr& actorName);
    void Quit();

    v3d_CUtilPtr<v3d_CFrmAdmin> m_scope;
    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilEye<Character> m_mainChar;
    v3d_CUtilStr m_localDelegName;
    /// Where the configuration names it, for the look-up's report.
    v3d_CUtilStr m_localDelegInfo;
    v3d_CUtilStr m_newMainCharNotifyCmd;
    v3d_CUtilEye<v3d_CFrmActor> m_characterDeleg;
    bool m_skipRequested = false;
    int m_skipPromptFrames = 0;
    v3d_CUtilPtr<gui::Tex> m_messageIcon;
    v3d_CUtilPtr<gui::Tex> m_journalIcon;
    float m_blinkTime = 0.0f;
    float m_messageIconTime = 0.0f;
    float m_journalIconTime = 0.0f;
    v3d_CUtilEye<zt_CModFSM> m_skipFsm;
    /// The skip prompt's two states, made once: the prompt is set every frame.
    const v3d_CUtilStr m_skipOn{"on"};
    const v3d_CUtilStr m_skipOff{"off"};
    v3d_CUtilEye<zt_CModFSM> m_playFsm;
    bool m_playFsmLookedUp = false;
};

}  // namespace character
