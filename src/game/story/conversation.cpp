/*
 * Drives one conversation as a small state machine stepped by Update. Begin enters the play state
 * and ShowList evaluates a list's choices; Offer then either plays a lone choice at once or hands
 * several to the menu and waits. While waiting, each unpaused frame polls the menu, and a matching
 * pick becomes the current action. Its cut-scene runs frame by frame, after which FinishAction
 * shows the goto list or leaves the play state. m_waitingForMenu and m_currentAction tell the
 * phases apart; both clear means idle.
 */
#include "game/story/conversation.h"

#include <vector>

#include "frm/actor/actor_path.h"
#include "frm/actor/config.h"
#include "game/base/actor_paths.h"
#include "game/story/menu_manager.h"

namespace story {

namespace {

constexpr const char* kCinematic = "cinematic";
constexpr float kPausedFrame = 1e-7f;

}  // namespace

Conversation::Conversation() = default;

Conversation::~Conversation() {
    // Asks the stored eye directly and not GetMenuManager, so that destruction starts no new path
    // search; a menu already gone is skipped.
    if (m_waitingForMenu)
        if (MenuManager* menu = m_menuManager.Get()) menu->CloseMenu();
}

void Conversation::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    m_scope = scope;
    v3d_CFrmConfig cfg(*this, scope, param);
    InitDataObject(scope, cfg);
    m_dispatcher = Actor_FindByPath(base::GameActorPath::kDispatchFromConversation, scope);
    m_menuManager = dynamic_cast<MenuManager*>(Actor_FindByPath(base::GameActorPath::kMenuManager, scope));
    v3d_CUtilQlmChunkArray lists;
    cfg.Require("choicelists", lists);
    m_lists = conv::ReadChoiceLists(cfg.GetMsgHandler(), lists);
    cfg.Finish();
    Reset();
}

MenuManager* Conversation::GetMenuManager() {
    // The menu manager may be set up after the conversation: look again while none was found.
    if (!m_menuManager)
        m_menuManager = dynamic_cast<MenuManager*>(Actor_FindByPath(base::GameActorPath::kMenuManager, m_scope.Get()));
    return m_menuManager.Get();
}

void Conversation::Start(world::Identity listId) {
    if (listId == world::kNoIdentity) {
        Begin(0);
        return;
    }
    const int index = FindList(listId);
    if (index >= 0) Begin(index);
}

void Conversation::Reset() {
    if (m_waitingForMenu) {
        if (MenuManager* menu = GetMenuManager()) menu->CloseMenu();
        m_waitingForMenu = false;
    }
    m_currentList = 0;
    m_currentAction = nullptr;
}

void Conversation::Begin(int index) {
    Reset();
    SendPlayState("client_play_push_state");
    ShowList(index);
}

void Conversation::ShowList(int index) {
    if (index < 0 || index >= static_cast<int>(m_lists.size())) return;
    m_currentList = index;
    conv::ChoiceList& list = *m_lists[static_cast<std::size_t>(index)];
    // Evaluated anew at each showing, since records played meanwhile change the game variables.
    // Offer reads the available and selected values set here.
    for (const std::unique_ptr<conv::Choice>& choice : list.choices) choice->Evaluate();
    Offer(list);
}

void Conversation::Offer(conv::ChoiceList& list) {
    std::vector<MenuChoice> entries;
    conv::Choice* last = nullptr;
    for (const std::unique_ptr<conv::Choice>& choice : list.choices) {
        if (!choice->available) continue;
        MenuChoice entry;
        entry.keyword = choice->keyword;
        entry.preview = choice->preview;
        entry.firstLine = choice->selected != nullptr ? choice->selected->firstLine : world::kNoIdentity;
        entry.choice = choice->id;
        entries.push_back(entry);
        last = choice.get();
    }
    if (entries.size() == 1) {
        m_currentAction = last->Choose();
        return;
    }
    if (entries.empty()) return;
    MenuManager* menu = GetMenuManager();
    if (menu == nullptr) return;
    const v3d_CFrmActorHold hold(menu);
    m_waitingForMenu = true;
    menu->SetChoices(entries);
    menu->AskChoices();
}

bool Conversation::Update(float frameTime) {
    if (frameTime < kPausedFrame) return false;
    const v3d_CFrmActorHold hold(this);
    // A pick sets frameTime to 0, so the new cut-scene starts its first action in this same frame
    // without being charged the time spent in the menu.
    if (m_waitingForMenu) TakeMenuResult(frameTime);
    if (m_currentAction == nullptr) return false;
    if (m_currentAction->cutScene.running) {
        m_currentAction->cutScene.Update(frameTime);
        return false;
    }
    // Reached one frame after the cut-scene ends: the update that clears running returns above.
    FinishAction();
    return false;
}

void Conversation::TakeMenuResult(float& frameTime) {
    MenuManager* menu = GetMenuManager();
    if (menu == nullptr) return;
    const world::Identity result = menu->GetResult();
    if (result == world::kNoIdentity) return;
    // Cleared before the pick is matched, so a result that names no choice ends the wait too.
    m_waitingForMenu = false;
    if (m_currentList < 0 || m_currentList >= static_cast<int>(m_lists.size())) return;
    for (const std::unique_ptr<conv::Choice>& choice : m_lists[static_cast<std::size_t>(m_currentList)]->choices) {
        if (choice->id != result) continue;
        m_currentAction = choice->Choose();
        frameTime = 0.0f;
        return;
    }
}

void Conversation::FinishAction() {
    conv::Action& done = *m_currentAction;
    // Cleared before ShowList, which may set it to the next record at once when that list has one
    // available choice; clearing afterwards would lose that record. done stays valid because
    // m_lists owns it.
    m_currentAction = nullptr;
    // quit wins over a goto list, which is then not looked up.
    if (done.quit) {
        SendPlayState("client_play_pop_state");
        return;
    }
    const int index = FindList(done.gotoChoiceList);
    if (index >= 0) ShowList(index);
}

int Conversation::FindList(world::Identity id) const {
    for (std::size_t i = 0; i < m_lists.size(); ++i)
        if (m_lists[i]->id == id) return static_cast<int>(i);
    return -1;
}

void Conversation::SendPlayState(const char* cmd) {
    const v3d_CFrmActorHold dispatcher(m_dispatcher.Get());
    if (dispatcher) dispatcher->callStr(GetName(), this, cmd, v3d_CUtilStr(kCinematic));
}

void Conversation::Load(world::SaveGame& /*save*/) {
    Reset();
}

}  // namespace story
