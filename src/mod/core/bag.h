/// The bag ("mod_core.bag"): a set of actors that other actors hand in with "insert_actor", each
/// removed at the bag's next `Action` after it has set itself to recycle or destroy.
///
/// The members live in an actor manager behind the bag manager "mod_core.bag_mgr", registered under
/// "deleg_name", through which commands reach every member (container.h). "destroy_all" puts every
/// member that is not recycled among those the next `Action` removes; "is_empty" answers 1 while the
/// bag holds no member. An actor that already has a manager's id is reported ("id_twice") and left
/// where it is.
///
///     bag { name "crates" deleg_name "crates_all" }
#pragma once

#include "frm/actor/bag.h"
#include "mod/core/container.h"

/// The bag's companion; nothing beyond the actor-manager bag.
class v3d_CModCoreBagMgr : public v3d_CFrmActorMgrBag {
public:
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override { SerializeBase(ctx, info); }
};

class v3d_CModCoreBag : public v3d_CModCoreContainer<v3d_CModCoreBagMgr> {
public:
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    /// Drops the recycled members, then steps the others and removes those to destroy.
    void Action(float frameTime) override;

    void callActor(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd, v3d_CFrmActor* param) override;
};
