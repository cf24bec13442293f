/// The pool ("mod_core.pool"): a set of actors that the pool makes itself, through a factory actor,
/// and keeps for reuse once they have set themselves to recycle.
///
/// "produce" hands out the earliest recycled member, set back to deactive, before it asks the factory
/// actor ("create", with the pool's scope) for a new one, which it then takes in; every actor handed
/// out is sent the configured "appear_cmd". "pre_produce" members are made at set-up and kept as
/// recycled, without the command. The members live behind the pool manager "mod_core.pool_mgr"
/// (container.h); `Action` steps them and removes those that set themselves to destroy, and
/// "destroy_all" removes every member that is not recycled at the next `Action`. Without a factory,
/// or when it gives nothing, "produce" answers null once the recycled members are used up.
///
///     pool { name "sparks" deleg_name "sparks_all" factory "spark_factory" appear_cmd "start" }
#pragma once

#include "frm/actor/bag.h"
#include "mod/core/container.h"
#include "util/base/eye.h"

/// The pool's companion; nothing beyond the actor-manager bag.
class v3d_CModCorePoolMgr : public v3d_CFrmActorMgrBag {
public:
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override { SerializeBase(ctx, info); }
};

class v3d_CModCorePool : public v3d_CModCoreContainer<v3d_CModCorePoolMgr> {
public:
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    /// "Factory='name'." and the members.
    void DumpInfo(v3d_FrmLines& lines) override;
    /// Steps the members and removes those to destroy; recycled ones stay for reuse.
    void Action(float frameTime) override;

    v3d_FrmActorPtr actorCall(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) override;
    void call(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) override;

    /// A recycled member or a new one from the factory, sent the appear command; null when neither.
    v3d_FrmActorPtr Produce();

private:
    /// A new actor from the factory actor, or null.
    v3d_FrmActorPtr Make();

    v3d_CUtilEye<v3d_CFrmActor> m_factory;
    v3d_CUtilStr m_appearCmd;
};
