/// The switched child ("mod_qlm.childif"): an actor that creates its one child at set-up only when an
/// int field of a data actor is not 0 (or, with "not", when it is 0), and passes `DoneActor`, `Action`
/// and `SetActive` on to that child.
///
/// The switch is read once, at set-up, by sending the data actor "select_field_req" with the field
/// path and then "field_access_int", so a missing field or data actor reads as 0 after the data
/// actor's and the lookup's reports. The child is owned counted; without one the actor does nothing
/// and keeps the state its creator gave it, with one it becomes active.
///
///     childif { extconfig_actor "options" extconfig_entry_switch "debug.overlay"
///               child_type "mod_core.group" child_param { ... } }
#pragma once

#include "frm/actor/actor.h"

class v3d_CModQlmChildIf : public v3d_CFrmActor {
public:
    v3d_CModQlmChildIf() noexcept;
    ~v3d_CModQlmChildIf() override;

    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void DoneActor() override;
    void Action(float frameTime) override;
    void SetActive(bool active) override;

    /// The child, or null.
    v3d_CFrmActor* GetChild() const noexcept { return m_child.Get(); }

private:
    /// Whether the data actor's field holds an int other than 0.
    bool ReadSwitch(v3d_CFrmAdmin* scope, const v3d_CUtilStr& actorName, const v3d_CUtilStr& path);

    v3d_FrmActorPtr m_child;
};
