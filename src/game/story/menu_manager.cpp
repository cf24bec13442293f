/*
 * Shows a list of choices in a menu by sending text commands to a dispatcher actor, and later
 * collects the identity of the one that was picked. The command tables of call, callStr and
 * strCall forward to the same public methods that C++ callers use. AskChoices drops the old
 * result, then sends a clear, four commands per entry and an enable. GetResult is meant to be
 * asked repeatedly after that: it moves the pick from the game string into m_result, which answers
 * from then on until it is reset.
 */
#include "game/story/menu_manager.h"

#include "frm/actor/actor_path.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "game/base/ports.h"
#include "game/world/game_state.h"

namespace story {

void MenuManager::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    v3d_CUtilStr dispatcher;
    cfg.Name().Require("dispatcher", dispatcher, v3d_CUtilStr()).Finish();
    cfg.Register(m_entry);
    // The path is resolved only here; the later sends just read the stored eye.
    m_dispatcher = Actor_FindByPath(dispatcher.View(), scope);
}

void MenuManager::call(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmCmdRow<MenuManager> kRows[] = {
        {"clear_result", [](MenuManager& self, v3d_FrmCaller) { self.ClearResult(); }},
        {"ask_choices", [](MenuManager& self, v3d_FrmCaller) { self.AskChoices(); }},
    };
    // A command that no row matches goes on to the base class, so the commands of a plain actor
    // keep working.
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void MenuManager::callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) {
    static constexpr v3d_FrmCmdRow<MenuManager, const v3d_CUtilStr&> kRows[] = {
        {"set_result", [](MenuManager& self, v3d_FrmCaller,
                          const v3d_CUtilStr& text) { self.SetResult(world::Identity::FromName(text.View())); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callStr(info, sender, cmd, param);
}

v3d_CUtilStr MenuManager::strCall(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmValueRow<MenuManager, v3d_CUtilStr> kRows[] = {
        {"get_result", [](MenuManager& self, v3d_FrmCaller) { return world::Identity::ToStr(self.GetResult()); }},
    };
    v3d_CUtilStr answer;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::strCall(info, sender, cmd);
}

void MenuManager::AskChoices() {
    // The flag and the old result go even when there are no entries to show.
    world::GameState::Get()->vars.EraseBool(world::Identity(kOfferedFlag));
    m_result = world::kNoIdentity;
    if (m_choices.empty()) return;
    Send("radial_clear");
    // An entry's texts are copied before the next is sent: the dispatcher may run anything.
    const std::vector<MenuChoice> entries = m_choices;
    for (const MenuChoice& entry : entries) PopulateChoice(entry);
    Send("radial_enable");
}

void MenuManager::PopulateChoice(const MenuChoice& entry) {
    const v3d_CUtilStr keyword = base::Texts().GetText(entry.keyword.Get());
    v3d_CUtilStr text = base::Texts().GetText(entry.preview.Get());
    if (text.IsEmpty()) text = base::Texts().GetText(entry.firstLine.Get());
    if (text.IsEmpty()) text = keyword;
    Send("radial_addkeyword", keyword);
    Send("radial_addtext", text);
    Send("radial_addcmd", v3d_CUtilStr("set_menu_choice"));
    // The identity travels as text and comes back the same way, to be parsed by FromName in
    // GetResult.
    Send("radial_addparam", world::Identity::ToStr(entry.choice));
}

world::Identity MenuManager::GetResult() {
    if (m_result != world::kNoIdentity) return m_result;
    v3d_CUtilStr picked;
    world::GameState::Get()->TakeString(v3d_CUtilStr(kChoiceVariable), picked);
    m_result = world::Identity::FromName(picked.View());
    // Sent once per pick, because the next call already returns at the first line with the stored
    // result.
    if (m_result != world::kNoIdentity) Send("radial_disable");
    return m_result;
}

void MenuManager::CloseMenu() {
    m_choices.clear();
    m_result = world::kNoIdentity;
    Send("radial_clear");
}

void MenuManager::Send(const char* cmd) {
    // The eye is read anew for each command, so a dispatcher that goes away halfway through a menu
    // simply ends the sending.
    const v3d_CFrmActorHold target(m_dispatcher.Get());
    if (target) target->call(GetName(), this, cmd);
}

void MenuManager::Send(const char* cmd, const v3d_CUtilStr& text) {
    const v3d_CFrmActorHold target(m_dispatcher.Get());
    if (target) target->callStr(GetName(), this, cmd, text);
}

}  // namespace story
