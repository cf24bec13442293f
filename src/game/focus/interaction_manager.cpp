/*
 * Polls the focused object's shown interactions, mirrors them into a menu actor by commands, and
 * starts an interaction when one is chosen. `Action` compares the ids with those of the last build
 * and calls `RebuildMenu` on a difference; `DoInteraction` checks the chosen id against the
 * current focus again. Both get the table through `FindFocusedTable`, which also updates
 * `m_state`.
 */
#include "game/focus/interaction_manager.h"

#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "game/focus/focus_base.h"
#include "game/focus/focus_field_manager.h"
#include "game/focus/interaction_table.h"
#include "game/world/object_manager.h"

namespace focus {

void InteractionManager::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    m_scope = scope;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    v3d_CUtilStr dispatcherName, dispatcherInfo;
    cfg.ExtractStr(dispatcherName, dispatcherInfo, "dispatcher", true, {});
    cfg.ExtractStr(m_focusFieldName, m_focusFieldInfo, "focusfield", true, {});
    cfg.Finish();
    cfg.Register(m_entry);
    // The dispatcher is looked up once, here, while the focus field is looked up on first need by
    // `FindFocusedTable`, which is why the scope is kept.
    if (!dispatcherName.IsEmpty()) m_dispatcher = v3d_FrmFindActorReq(scope, dispatcherInfo, dispatcherName);
    SetActorState(v3d_FrmActorState::Active);
}

void InteractionManager::Action(float) {
    if (m_state == State::Disabled) return;
    const InteractionTable* table = FindFocusedTable();
    std::vector<int> shown = table != nullptr ? InteractionTable::GetShownIds(*table) : std::vector<int>{};
    // The comparison includes order: going from {3, 5} to {5, 3} rebuilds the menu as well.
    if (shown == m_lastShownIds) return;
    // The ids are stored before the menu is called, and also when there is no menu, so an
    // unchanged set is not tried again on the next frame.
    m_lastShownIds = std::move(shown);
    RebuildMenu(table);
}

void InteractionManager::RebuildMenu(const InteractionTable* table) {
    const v3d_CFrmActorHold menu(m_dispatcher.Get());
    if (!menu) return;
    menu->call(GetName(), this, "imenu_clear");
    // Without a focus the menu stays cleared and gets no "imenu_enable"; a focused table that
    // shows nothing still gets it, with no entries.
    if (table == nullptr && m_lastShownIds.empty()) return;
    // The ids are copied: the menu's commands may change the focus.
    const std::vector<int> ids = m_lastShownIds;
    for (const int id : ids) {
        InteractionDisplayInfo entry;
        // The table is looked up again for each id, since the commands sent for the previous one
        // may have moved the focus; an id the current table cannot describe is left out.
        const InteractionTable* current = FindFocusedTable();
        if (current == nullptr || !InteractionTable::GetDisplayInfo(*current, id, entry)) continue;
        menu->callInt(GetName(), this, "imenu_new", id);
        menu->callStr(GetName(), this, "imenu_category", entry.category);
        menu->callStr(GetName(), this, "imenu_desc", world::Identity::ToStr(entry.desc));
        menu->callStr(GetName(), this, "imenu_icon", entry.icon);
    }
    menu->call(GetName(), this, "imenu_enable");
}

// Overwrites `m_state` even when it is `Disabled`, so `Action` and `DoInteraction` test for that
// state before calling. An actor that is not a `FocusFieldManager` fails the cast and counts as no
// focus.
InteractionTable* InteractionManager::FindFocusedTable() {
    if (!m_focusField && m_scope) m_focusField = v3d_FrmFindActorReq(m_scope.Get(), m_focusFieldInfo, m_focusFieldName);
    auto* field = dynamic_cast<FocusFieldManager*>(m_focusField.Get());
    FocusBase* focus = field != nullptr ? field->GetFocus() : nullptr;
    m_state = focus != nullptr ? State::Focused : State::NoFocus;
    return focus != nullptr ? &focus->GetInteractions() : nullptr;
}

void InteractionManager::DoInteraction(int id) {
    if (m_state == State::Disabled || Focus_MainCharacterBusy()) return;
    InteractionTable* table = FindFocusedTable();
    if (table == nullptr) return;
    const std::vector<int> shown = InteractionTable::GetShownIds(*table);
    // The menu can lag behind the table: if it was built from {4, 7} and 4 is no longer shown,
    // choosing 4 does nothing.
    if (std::find(shown.begin(), shown.end(), id) == shown.end()) return;
    // The focused object is held: its script may end the focus or the object.
    const v3d_CFrmActorHold hold(dynamic_cast<FocusFieldManager*>(m_focusField.Get())->GetFocus());
    InteractionTable::DoInteraction(id, *table, *world::ObjectManager::Get());
}

void InteractionManager::call(V3D_FRM_SLOT_PARAMS()) {
    using Self = InteractionManager;
    // "disable" keeps the last ids, so "enable" has to forget them; otherwise an unchanged set
    // would compare equal and the cleared menu would stay empty.
    static constexpr v3d_FrmCmdRow<Self> kRows[] = {
        {"enable",
         [](Self& self, v3d_FrmCaller) {
             self.m_state = State::NoFocus;
             self.m_lastShownIds.clear();
         }},
        {"disable",
         [](Self& self, v3d_FrmCaller) {
             self.m_state = State::Disabled;
             const v3d_CFrmActorHold menu(self.m_dispatcher.Get());
             if (menu) menu->call(self.GetName(), &self, "imenu_clear");
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void InteractionManager::callInt(V3D_FRM_SLOT_PARAMS(, int param)) {
    static constexpr v3d_FrmCmdRow<InteractionManager, int> kRows[] = {
        {"do_interaction", [](InteractionManager& self, v3d_FrmCaller, int id) { self.DoInteraction(id); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callInt(info, sender, cmd, param);
}

}  // namespace focus
