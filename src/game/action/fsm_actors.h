/// The two actors of the state machines (fsm.h): the definition ("fsm_def") and the machine ("fsm").
///
///     type "mod_action_zantor.fsm_def"
///     param {
///         name "play_modes" default "walk"
///         states
///             { name "walk" next "talk" "fight"
///               on_exit { actor "hud" cmd "hide" except_states "talk" } }
///             { name "talk" next "walk"
///               on_enter { actor "camera" cmd "set_mode" param "dialog" call_on_load 1 } }
///     }
///     type "mod_action_zantor.fsm"
///     param { name "play_fsm" def_actor "play_modes" }
///
/// The definition is built once, in `InitActor`: states get their indices by find-or-add, the
/// "default" first (so it is 0), then each state's name, its "next" names and its events' "except_states"
/// in configuration order; a state that is only named has no transitions and no events. An event's
/// "actor" is looked up in the definition's scope, which reports a name it does not find; such an
/// event never sends anything. Unknown keys of a state or event chunk are not reported; those of the
/// actor's own chunk are.
///
/// The machine starts in its definition's default state. A "def_actor" that names no definition is
/// reported; the machine then has no states and its commands change nothing.
///
/// Commands of "fsm" (the result codes are dropped): `callStr` "set_state", "push_state", "pop_state"
/// (with a name: only while the machine is in that state); `call` "pop_state", "clear_stack";
/// `callObj` "save" and "load".
#pragma once

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "game/action/fsm.h"
#include "util/base/ptr.h"

class zt_CModFSMDef final : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    /// "State machine definition:" and one line of "name(index) " for every state in index order.
    void DumpInfo(v3d_FrmLines& lines) override;

    /// Null before `InitActor`.
    const zt_FSMDefPtr& GetDefinition() const noexcept { return m_def; }

private:
    void ReadState(v3d_CUtilQlmChunk* chunk);
    zt_StateEventPtr ReadEvent(v3d_CUtilQlmChunk* chunk);
    /// Find-or-add, reporting at info a definition that has run out of indices.
    int StateIndex(const v3d_CUtilStr& name, const v3d_CUtilStr& info);

    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilPtr<v3d_CFrmAdmin> m_scope;
    zt_FSMDefPtr m_def;
};

class zt_CModFSM final : public v3d_CFrmActor {
public:
    zt_CModFSM();

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    /// "State:" and the current state's name.
    void DumpInfo(v3d_FrmLines& lines) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) override;
    /// "save" and "load" with a `SaveGame`; any other object is ignored.
    void callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) override;

    zt_CFSM& GetFSM() noexcept { return *m_fsm; }

private:
    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilPtr<v3d_CFrmAdmin> m_scope;
    v3d_CUtilPtr<zt_CFSM> m_fsm;
};
