/// The "create" actor: asks a factory actor once, at set-up, for a child and registers that child in
/// its scope under a configured name.
///
/// Configuration: "factory" (required), the name of an actor that answers `actorCallAdmin` "create"
/// with a new actor; "child_name" (required), the name of the child in the scope. The child is held
/// counted and lives as long as this actor; the registration belongs to this actor too. Nothing
/// else reaches the child from here: no steps, no activation, no tear-down, no parameters. The actor
/// has no name of its own and keeps its state.
///
/// Failure: a factory name that finds no actor is reported by the scope; without factory, or when the
/// factory makes nothing, there is no child and nothing is registered.
#pragma once

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"

class v3d_CModCoreCreate final : public v3d_CFrmActor {
public:
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;

    v3d_CFrmActor* GetChild() const noexcept { return m_child.Get(); }

private:
    v3d_CFrmAdminEntry m_childEntry;
    v3d_FrmActorPtr m_child;
};
