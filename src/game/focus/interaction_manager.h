/// The interaction manager ("mod_engobj_zantor.interactionmanager"): connects the focus to the
/// interaction menu. Each frame it reads which interactions of the focused object are shown and,
/// whenever that set changes, rebuilds the menu through its dispatcher ("imenu_clear", then per
/// interaction "imenu_new", "imenu_category", "imenu_desc", "imenu_icon", then "imenu_enable"). The
/// menu's "do_interaction" with an interaction id starts that interaction.
///
///     type "mod_engobj_zantor.interactionmanager"
///     param { name "interactions" dispatcher "menu_dispatch" focusfield "focusfield" }
///
/// It starts disabled (state 0): the configuration sends "enable". While disabled, and while the main
/// character is not free to act, nothing happens. A focus field that cannot be found is reported on
/// each attempt and counts as no focus. Main thread only.
#pragma once

#include <vector>

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

namespace focus {

class InteractionTable;

class InteractionManager final : public v3d_CFrmActor {
public:
    enum class State : int { Disabled = 0, NoFocus = 1, Focused = 3 };

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    /// Rebuilds the menu when the shown interactions changed.
    void Action(float frameTime) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callInt(V3D_FRM_SLOT_PARAMS(, int param)) override;

    State GetState() const noexcept { return m_state; }
    const std::vector<int>& GetLastShownIds() const noexcept { return m_lastShownIds; }

private:
    /// The focused object's table, or null; sets the state to 1 or 3.
    InteractionTable* FindFocusedTable();
    void RebuildMenu(const InteractionTable* table);
    void DoInteraction(int id);

    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilPtr<v3d_CFrmAdmin> m_scope;
    v3d_CUtilEye<v3d_CFrmActor> m_dispatcher;
    v3d_CUtilStr m_focusFieldName;
    v3d_CUtilStr m_focusFieldInfo;
    v3d_CUtilEye<v3d_CFrmActor> m_focusField;
    std::vector<int> m_lastShownIds;
    State m_state = State::Disabled;
};

}  // namespace focus
