/// `Conversation` ("mod_engobj_zantor.conversation"): the data object that runs one conversation.
/// When a script starts it, it puts the game into the "cinematic" play state (through "^dispatch":
/// "client_play_push_state"), offers the available choices of a list on the radial menu through
/// "/client/menumanager", plays the cut-scene of the picked choice's record, and then shows the
/// record's goto list or, for a record with "quit", ends and leaves the play state again
/// ("client_play_pop_state"). One available choice plays at once, without a menu.
///
///     type "mod_engobj_zantor.conversation"
///     param { id 100700 choicelists
///       { id 100710 choices
///         { id 100711 keyword_enabled -1 keyword 100801 preview 100802 condition "always"
///           actions { action_enabled 100901 exhaust 1 enable_keywords 100902 quit 0
///                     goto_choicelist 100710 firstline 100803
///                     cutscene { canskip 1 actions { actiontype 0 speech 100500 delay_to_next 0.3 }
///                                                  { actiontype 5 delay 2.0 } } } } } }
///
/// Choice keys: "id", "keyword_enabled", "keyword", "preview", "actions" (required); "condition",
/// "criteriascript", "criteriaboolean", "criteriachapterrange" (chapters such as "1-3, 5"),
/// "actionselect" ("circular" or "random"). Record keys: "action_enabled", "enable_keywords",
/// "goto_choicelist", "firstline", "cutscene" (required); "exhaust", "quit". Cut-scene action kinds by
/// "actiontype": 0 "speech", "delay_to_next" (0.3); 1 "script"; 2 "camera"; 3 "character",
/// "metastate"; 4 "variable", "value"; 5 "delay"; 6 "soundref", "fadetime"; kinds 1, 2, 3 and 6 also
/// take "blocknext" and "blockexit". conversation_data.h gives the rules.
///
/// Updated by the object manager; a frame time below 1e-7 (a paused game) changes nothing. A goto
/// list that does not exist, a pick that names no choice, a list without available choices and, for two
/// or more choices, a missing menu manager leave it idle in the cinematic state, as do `Reset`, the
/// stop command and loading, which never pop that state. It saves nothing. Main thread only.
#pragma once

#include "game/story/conversation_data.h"
#include "game/world/data_object.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"

namespace story {

class MenuManager;

class Conversation final : public world::DataObjectBase {
public:
    Conversation();
    ~Conversation() override;

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    bool Update(float frameTime) override;
    void Load(world::SaveGame& save) override;

    /// -1 starts with the first list, another id with that list; an unknown id does nothing.
    void Start(world::Identity listId);
    /// Closes a menu it waits for and forgets where it stands; the play state stays.
    void Reset();
    /// Waits for the menu or plays a record.
    bool IsBusy() const noexcept { return m_waitingForMenu || m_currentAction != nullptr; }

    bool IsWaitingForMenu() const noexcept { return m_waitingForMenu; }
    conv::Action* GetCurrentAction() const noexcept { return m_currentAction; }
    int GetCurrentList() const noexcept { return m_currentList; }
    conv::ChoiceLists& GetLists() noexcept { return m_lists; }

private:
    void Begin(int index);
    void ShowList(int index);
    void Offer(conv::ChoiceList& list);
    void TakeMenuResult(float& frameTime);
    void FinishAction();
    /// The index of the first list of the id, or -1.
    int FindList(world::Identity id) const;
    void SendPlayState(const char* cmd);
    MenuManager* GetMenuManager();

    v3d_CUtilPtr<v3d_CFrmAdmin> m_scope;
    conv::ChoiceLists m_lists;
    v3d_CUtilEye<v3d_CFrmActor> m_dispatcher;
    v3d_CUtilEye<MenuManager> m_menuManager;
    int m_currentList = 0;
    conv::Action* m_currentAction = nullptr;
    bool m_waitingForMenu = false;
};

}  // namespace story
