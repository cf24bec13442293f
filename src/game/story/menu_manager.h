/// `MenuManager` ("mod_engobj_zantor.menumanager", found at "/client/menumanager"): how conversations
/// and scripts ask the player to pick one of several choices. It fills the radial menu by sending text
/// commands to its dispatcher and hands back the identity of the picked choice, which the radial menu's
/// "set_menu_choice" leaves, through the configuration's routes, in the game string "menu_choice".
///
///     type "mod_engobj_zantor.menumanager"
///     param { name "menumanager" dispatcher "/client/dispatch" }
///
/// Commands: `call` "clear_result" and "ask_choices", `callStr` "set_result" (the text of a choice's
/// identity), `strCall` "get_result" (the text of the picked choice, empty while none is known).
/// States: idle (no choices, no result), offering (after `AskChoices` with entries), answered (the game
/// string has arrived and `GetResult` was asked: "radial_disable" is sent), idle again after
/// `CloseMenu` or the next `AskChoices`. A dispatcher that is missing or gone means that nothing is
/// sent; the result still arrives through the game string. Main thread only.
#pragma once

#include <span>
#include <vector>

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "game/world/identity.h"
#include "util/base/eye.h"

namespace story {

/// One offered entry: the texts it shows and the identity that picking it hands back.
struct MenuChoice {
    world::Identity keyword = world::kNoIdentity;
    /// The longer text; the first line's text stands in when this one has none, then the keyword's.
    world::Identity preview = world::kNoIdentity;
    world::Identity firstLine = world::kNoIdentity;
    world::Identity choice = world::kNoIdentity;
};

class MenuManager final : public v3d_CFrmActor {
public:
    /// The game string in which the picked choice arrives.
    static constexpr const char* kChoiceVariable = "menu_choice";
    /// The game bool that offering choices erases.
    static constexpr int kOfferedFlag = 4;

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) override;
    v3d_CUtilStr strCall(V3D_FRM_SLOT_PARAMS()) override;

    /// The entries to offer next, copied.
    void SetChoices(std::span<const MenuChoice> choices) { m_choices.assign(choices.begin(), choices.end()); }
    /// Forgets the result and shows the entries (nothing is sent without entries).
    void AskChoices();
    /// Forgets the entries and the result and clears the radial menu.
    void CloseMenu();
    /// The picked choice, -1 while none is known; takes the game string on first sight of it.
    world::Identity GetResult();
    void ClearResult() noexcept { m_result = world::kNoIdentity; }
    void SetResult(world::Identity result) noexcept { m_result = result; }

    const std::vector<MenuChoice>& GetChoices() const noexcept { return m_choices; }
    v3d_CFrmActor* GetDispatcher() const noexcept { return m_dispatcher.Get(); }

private:
    void PopulateChoice(const MenuChoice& entry);
    void Send(const char* cmd);
    void Send(const char* cmd, const v3d_CUtilStr& text);

    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilEye<v3d_CFrmActor> m_dispatcher;
    std::vector<MenuChoice> m_choices;
    world::Identity m_result = world::kNoIdentity;
};

}  // namespace story
