/*
 * Keeps which character the player drives and hands control over when that changes: the old one's
 * combat and motion go back to the game, the new one's obey the player, and the delegation actor
 * and the inventory display follow. Commands arrive through the call slots, whose tables route
 * them to the methods below and leave unknown ones to the base actor. Each frame renews the skip
 * request, steps the skip prompt and blinks the notices for unread messages and journal entries.
 * `Load` restores the main character through `SetMainChar`, so a loaded character gets the same
 * hand-over.
 */
#include "game/character/level_player_controller.h"

#include <cmath>

#include "frm/actor/actor_path.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "game/action/fsm_actors.h"
#include "game/base/actor_paths.h"
#include "game/base/globals.h"
#include "game/character/character.h"
#include "game/character/motion_manager.h"
#include "game/gui/gui_render.h"
#include "game/gui/subtitle.h"
#include "game/input/cmd_converter.h"
#include "game/world/object_manager.h"
#include "game/world/save_game.h"
#include "platform/immediate_exit.h"
#include "platform/key_state.h"
#include "util/base/msg.h"

namespace character {

namespace {

constexpr v3d_UtilMsgDef kNoMainCharacter{"LevelPlayerController::GetMainCharacterReportError",
                                          "[0:] No main character exist. Requested by: \"[1]\"."};
constexpr v3d_UtilMsgDef kNotACharacter{
    "LevelPlayerController::SetMainChar",
    "[0:] The actor param given is not of type Character. Param actor info = \"[1]\"."};

constexpr const char* kNoSender = "NO SENDER.";
constexpr int kVirtualKeyEscape = 27;
// At 2 units a second the wrap comes after about 50000 seconds. A float near 100000 still has
// steps of 1/128, so the fraction in `BlinkValue` stays smooth; unbounded growth would coarsen it.
constexpr float kBlinkWrap = 100000.0f;
constexpr int kIconPriority = 39000;
constexpr int kRestPriority = 39002;

v3d_CUtilPtr<gui::Tex> MakeIcon(gui::SharedTex texture, float x) {
    v3d_CUtilPtr<gui::Tex> icon = new gui::Tex({x, 12.0f}, gui::GetSharedTex(texture), {50.0f, 50.0f});
    icon->SetAlign(gui::Align::kCentreX | gui::Align::kTop);
    return icon;
}

// Without a converter the action counts as off, so callers need no check of their own.
bool ActionOn(std::string_view name) {
    input::CmdConverter* converter = input::CmdConverter::GetInstance();
    return converter != nullptr && converter->IsActionOn(input::CmdConverter::FindAction(name));
}

/// The triangle wave of the blink time: 0 to 1 and back within a second.
float BlinkValue(float blinkTime) {
    // An even whole part rises and an odd one falls: 2.25 gives 0.25, 3.25 gives 0.75. The halves
    // meet at the whole numbers, so the alpha does not jump. `StepNotices` adds 2 per second,
    // hence one second for the two-unit wave.
    const float whole = std::floor(blinkTime);
    const float fraction = blinkTime - whole;
    return static_cast<long long>(whole) % 2 != 0 ? 1.0f - fraction : fraction;
}

/// Makes the character's parts act for the player or for the game.
void SetPlayerControl(Character& character, bool player, const v3d_CUtilStr& info, LevelPlayerController* sender) {
    // Combat and motion are switched separately, and a character that lacks one still has the
    // other switched.
    if (v3d_CFrmActor* combat = character.GetCombat()) {
        const v3d_CFrmActorHold hold(combat);
        hold->call(info, sender, player ? "set_npc_off" : "set_npc_on");
    }
    if (NewMotionManager* motion = character.GetMotionServer()) {
        motion->SetNpc(!player);
        motion->SetLookAtNear(player);
    }
}

}  // namespace

// The current controller is the main-character port's implementation: the newest controller, until it
// goes.
LevelPlayerController::LevelPlayerController() {
    base::GamePort<base::MainCharacterPort>::Set(this);
}

LevelPlayerController::~LevelPlayerController() {
    base::GamePort<base::MainCharacterPort>::Clear(this);
}

LevelPlayerController* LevelPlayerController::GetCurrent() noexcept {
    // The port is asked first because `MainCharacter` gives a reference and cannot answer "none".
    // The cast gives null when the port is filled by something other than this class.
    return base::GamePort<base::MainCharacterPort>::IsSet()
               ? dynamic_cast<LevelPlayerController*>(&base::MainCharacter())
               : nullptr;
}

void LevelPlayerController::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    m_scope = scope;
    v3d_CUtilStr delegName, delegInfo;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    cfg.ExtractStr(m_localDelegName, m_localDelegInfo, "local_deleg_name", true, {});
    cfg.ExtractStr(delegName, delegInfo, "character_deleg", true, {});
    m_newMainCharNotifyCmd = cfg.ExtractStr("new_main_char_notify_cmd", true, {});
    cfg.Finish();
    cfg.Register(m_entry);
    // Only the delegation actor is looked up here; the local one is kept by name and found at each
    // `SetMainChar`.
    m_characterDeleg = v3d_FrmFindActorReq(scope, delegInfo, delegName);
    SetActorState(v3d_FrmActorState::Active);
    m_messageIcon = MakeIcon(gui::SharedTex::kMobile, 224.0f);
    m_journalIcon = MakeIcon(gui::SharedTex::kJournal, 185.6f);
    m_blinkTime = 0.0f;
    m_messageIconTime = 0.0f;
    m_journalIconTime = 0.0f;
}

void LevelPlayerController::Action(float frameTime) {
    // Cleared before the input is read, so a request has to be renewed each frame; one made by
    // "skip_command" between two steps lasts until the next step.
    m_skipRequested = false;
    ReadSkipInput();
    StepSkipPrompt();
    StepNotices(frameTime);
}

void LevelPlayerController::ReadSkipInput() {
    // This gate holds for the keys only: "skip_command" sets the request whatever menuLevel is.
    if (!base::Globals().menuLevel) return;
    if (ActionOn("system_1") || ActionOn("action_1") || platform::IsVirtualKeyDown(kVirtualKeyEscape))
        m_skipRequested = true;
}

void LevelPlayerController::StepSkipPrompt() {
    // Searched again at each step while there is none, so the state machine may appear later than
    // this controller.
    if (!m_skipFsm)
        m_skipFsm = dynamic_cast<zt_CModFSM*>(Actor_FindByPath(base::GameActorPath::kSkipFsm, m_scope.Get()));
    // The counter rests at 1, and the test comes before the decrement: a value of 3 gives two
    // steps with the prompt on (3 to 2, 2 to 1), then off. Whoever wants the prompt to stay must
    // keep renewing the counter.
    const bool on = m_skipPromptFrames > 1;
    if (on) --m_skipPromptFrames;
    const v3d_CFrmActorHold fsm(m_skipFsm.Get());
    if (fsm) fsm->callStr(GetName(), this, "set_state", on ? m_skipOn : m_skipOff);
}

bool LevelPlayerController::IsGameBusy() {
    if (!m_playFsmLookedUp) {
        // Marked before the search, so a search that finds nothing is not repeated every frame;
        // the game then counts as not busy.
        m_playFsmLookedUp = true;
        m_playFsm = dynamic_cast<zt_CModFSM*>(Actor_FindByPath(base::GameActorPath::kPlayFsm, m_scope.Get()));
    }
    if (!m_playFsm) return false;
    const v3d_CUtilStr state = m_playFsm->GetFSM().GetCurrentName();
    return state == "cinematic" || state == "conversation" || state == "combat";
}

void LevelPlayerController::StepNotices(float frameTime) {
    const bool busy = IsGameBusy();
    // A pause holds the blink where it is; the notice times below do not look at the pause.
    if (!base::Globals().pause.Any()) {
        m_blinkTime += 2.0f * frameTime;
        if (m_blinkTime > kBlinkWrap) m_blinkTime = 0.0f;
    }
    const float blink = BlinkValue(m_blinkTime);
    const bool unreadMessage = base::Story().HasUnreadMessage();
    Character* main = GetMainChar();
    // The icon also needs a certain main character and world 1, but the time below runs without
    // them, so a message can use up its notice time unseen.
    if (!busy && m_messageIconTime < kNoticeTime && unreadMessage && main != nullptr &&
        main->GetIdentity().Get() == kMessageIconCharacter && base::Globals().activeWorld == 1) {
        PaintIcon(*m_messageIcon, gui::SharedTex::kMobile, blink);
    }
    // Runs on past `kNoticeTime` while a message is unread, whereas the journal's time advances
    // only when its icon is painted and so stops at the limit. Busy spells are taken from neither.
    if (unreadMessage && !busy) m_messageIconTime += frameTime;
    if (!busy && m_journalIconTime < kNoticeTime && base::Story().HasUnreadJournalEntry()) {
        PaintIcon(*m_journalIcon, gui::SharedTex::kJournal, blink);
        m_journalIconTime += frameTime;
    }
}

void LevelPlayerController::PaintIcon(gui::Tex& icon, gui::SharedTex texture, float alpha) {
    // Taken again at each paint: the interface renderer may have loaded its textures after the set-up.
    icon.texture = gui::GetSharedTex(texture);
    icon.SetAlpha(alpha);
    // The draw priority is shared by the whole interface, so it must be set before the paint.
    // Afterwards it gets a fixed value, not the one it had before; code that paints later with its
    // own priority has to set it again.
    gui::GuiState().drawPriority = kIconPriority;
    icon.Paint(0.0f);
    gui::GuiState().drawPriority = kRestPriority;
}

void LevelPlayerController::call(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmCmdRow<LevelPlayerController> kRows[] = {
        {"changelevel_ready",
         [](LevelPlayerController&, v3d_FrmCaller) {
             base::Globals().timeAdjustment = 0.0f;
             base::Globals().frontEnd.levelChange = 0.0f;
         }},
        {"skip_command", [](LevelPlayerController& self, v3d_FrmCaller) { self.m_skipRequested = true; }},
        {"quit", [](LevelPlayerController& self, v3d_FrmCaller) { self.Quit(); }},
    };
    // The base class gets only the commands that no row names.
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void LevelPlayerController::callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) {
    static constexpr v3d_FrmCmdRow<LevelPlayerController, const v3d_CUtilStr&> kRows[] = {
        {"move_player_char",
         [](LevelPlayerController& self, v3d_FrmCaller, const v3d_CUtilStr& name) { self.MovePlayerChar(name); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callStr(info, sender, cmd, param);
}

void LevelPlayerController::callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) {
    static constexpr v3d_FrmCmdRow<LevelPlayerController, v3d_CFrmActor*> kRows[] = {
        {"set_main_char",
         [](LevelPlayerController& self, v3d_FrmCaller, v3d_CFrmActor* actor) { self.SetMainChar(actor); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callActor(info, sender, cmd, param);
}

void LevelPlayerController::callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) {
    static constexpr v3d_FrmCmdRow<LevelPlayerController, world::SaveGame&> kRows[] = {
        {"save", [](LevelPlayerController& self, v3d_FrmCaller, world::SaveGame& save) { self.Save(save); }},
        {"load", [](LevelPlayerController& self, v3d_FrmCaller, world::SaveGame& save) { self.Load(save); }},
    };
    world::SaveGame* save = world::AsSaveGame(param);
    // The command is tested before the object: an unknown command goes to the base class with its
    // object untouched, while "save" or "load" with something other than a `SaveGame` is dropped
    // silently.
    if (v3d_FrmFindCmd(kRows, cmd) == nullptr) return v3d_CFrmActor::callObj(info, sender, cmd, param);
    if (save != nullptr) v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, *save);
}

void LevelPlayerController::MovePlayerChar(const v3d_CUtilStr& actorName) {
    Character* main = GetMainChar();
    if (main == nullptr) return;
    const v3d_CFrmActorHold place(v3d_FrmFindActorReq(m_scope.Get(), GetName(), actorName));
    if (!place) return;
    const v3d_FrmTranslQuatf transf = place->translquatfCall(GetName(), this, "get_totaltransf");
    const v3d_CFrmActorHold pos(main->GetPosActor());
    if (!pos) return;
    // Only the place's translation is handed over, not its rotation. The new position has to be
    // given before the jump is asked for.
    pos->callVec3f(GetName(), this, "update_transf_transl", transf.t);
    pos->call(GetName(), this, "jump_transf");
}

void LevelPlayerController::Quit() {
    if (v3d_CUtilMsgHandler* handler = GetMsgHandler()) {
        // The evaluators are flushed first, because nothing in this method can run after the exit;
        // without a handler the exit follows directly.
        for (v3d_CUtilMsgEval* eval = handler->GetFirstEval(); eval != nullptr; eval = eval->GetNextEval())
            eval->Flush();
    }
    platform::ExitImmediately(0);
}

void LevelPlayerController::SetMainChar(v3d_CFrmActor* actor) {
    // Found anew at each change, and before the actor is checked, because the notification at the
    // end needs it in both cases.
    const v3d_CFrmActorHold local(v3d_FrmFindActorReq(m_scope.Get(), m_localDelegInfo, m_localDelegName));
    auto* character = dynamic_cast<Character*>(actor);
    if (character == nullptr) {
        // A wrong or null actor is reported and the present main character stays in control.
        ReportError(kNotACharacter, GetName(), v3d_FrmGetActorName(actor));
    } else {
        const v3d_CFrmActorHold hold(character);
        // Must come before `m_mainChar` changes: it uses the present main character to tell
        // whether there is an old target to detach.
        RepointDelegation(*character, local.Get());
        // The old character is released before the new one is taken over. Setting the same
        // character again therefore ends with the player in control; the reverse order would leave
        // it to the game.
        if (Character* old = GetMainChar()) SetPlayerControl(*old, false, GetName(), this);
        m_mainChar = character;
        SetPlayerControl(*character, true, GetName(), this);
    }
    Character* main = GetMainChar();
    // Sent after a rejected actor too, then with the unchanged main character, which may be null.
    // An empty command turns the notification off.
    if (local && !m_newMainCharNotifyCmd.IsEmpty()) local->callActor(GetName(), this, m_newMainCharNotifyCmd, main);
}

void LevelPlayerController::RepointDelegation(Character& character, v3d_CFrmActor* local) {
    const v3d_CFrmActorHold deleg(m_characterDeleg.Get());
    // The old target has to lose its link to the local actor while the delegation still points at
    // it; after "set_deleg_target" it could no longer be reached from here.
    if (GetMainChar() != nullptr && deleg) {
        const v3d_FrmActorPtr target = deleg->actorCall(GetName(), this, "get_deleg_target");
        if (target) target->callActor(GetName(), this, "set_levelplayer_deleg_target", nullptr);
    }
    // Without the delegation actor the inventory display is not switched either.
    if (!deleg) return;
    if (v3d_CFrmActor* capsule = character.GetCapsuleDeleg())
        deleg->callActor(GetName(), this, "set_deleg_target", capsule);
    // Asked again, since the target is now the new character's capsule. A character without one
    // leaves the former target in place, which then gets its link back.
    const v3d_FrmActorPtr target = deleg->actorCall(GetName(), this, "get_deleg_target");
    if (target) target->callActor(GetName(), this, "set_levelplayer_deleg_target", local);
    base::InventoryDisplay().SetInventory(character.GetInventory());
}

Character* LevelPlayerController::GetMainChar() const noexcept {
    return m_mainChar.Get();
}

// The error does not replace the null result, so the caller still has to check it.
Character* LevelPlayerController::GetMainCharacterReportError(v3d_CFrmActor* requester) {
    Character* main = GetMainChar();
    if (main == nullptr) {
        ReportError(kNoMainCharacter, GetName(),
                    requester != nullptr ? v3d_FrmGetActorName(requester) : v3d_CUtilStr(kNoSender));
    }
    return main;
}

Character* LevelPlayerController::CurrentMainCharacterReportError(v3d_CFrmActor* requester) {
    LevelPlayerController* current = GetCurrent();
    // Without a current controller the result is null and nothing is reported, as there is no
    // actor to report through.
    return current != nullptr ? current->GetMainCharacterReportError(requester) : nullptr;
}

v3d_CFrmActor* LevelPlayerController::GetMainCharacter() {
    return GetMainChar();
}

bool LevelPlayerController::IsMainCharacterFree() {
    const Character* main = GetMainChar();
    // Having no main character counts as not free.
    return main != nullptr && main->IsFreeToAct();
}

void LevelPlayerController::Save(world::SaveGame& save) {
    Character* main = GetMainChar();
    // The field is written even without a main character, then as an empty text. A name is stored
    // because `Load` finds the character by its identity, not by a pointer.
    save.SetStr("mainchar",
                main != nullptr ? v3d_CUtilStr(world::Identity::GetName(main->GetIdentity())) : v3d_CUtilStr());
    const v3d_CUtilPtr<world::SaveGame> gui = save.NewPart();
    gui::GUIRender_SaveEffectParams(*gui);
    v3d_UtilQlmAddChunkField(save.GetChunk(), "guirender", gui->GetChunkPtr());
}

void LevelPlayerController::Load(world::SaveGame& save) {
    v3d_CUtilStr name;
    if (save.ReadStr("mainchar", name)) {
        const world::Identity id = world::Identity::FromName(name.View());
        Character* main = GetMainChar();
        // A character that is already the main one is left alone, which spares the hand-over and
        // its notification. An identity the object manager does not know keeps the present
        // character.
        if (main == nullptr || main->GetIdentity() != id) {
            world::ObjectManager* objects = world::ObjectManager::Get();
            if (world::DataObjectBase* object = objects != nullptr ? objects->GetObject(id) : nullptr)
                SetMainChar(object);
        }
    }
    // A save without this part leaves the effect parameters as they are.
    if (v3d_CUtilQlmChunk* gui = save.ReadChunk("guirender")) {
        const v3d_CUtilPtr<world::SaveGame> sub = save.PartOver(v3d_CUtilQlmChunkPtr(gui));
        gui::GUIRender_LoadEffectParams(*sub);
    }
    // Done on every load, whichever fields the save had, so a line begun before the load does not
    // stay.
    if (gui::Subtitle* subtitle = gui::Subtitle::Current()) subtitle->Reset();
}

}  // namespace character
