/*
 * Gives a directly made actor the identity that a factory would otherwise supply, derived from its
 * owner: "capsule" with "_int" becomes "capsule_int".
 */
#include "mod/core/companion.h"

#include "frm/actor/env.h"

void v3d_ModCoreSetUpCompanion(v3d_CFrmActor& companion, const v3d_CFrmActor& owner, const char* suffix) {
    v3d_CUtilStr typeName = owner.GetTypeName() + suffix;
    // The environment's shared copy of the text replaces the joined one; without an environment
    // the joined text is used as it is.
    if (owner.GetEnv() != nullptr) typeName = owner.GetEnv()->GetShared(typeName);
    companion.SetCompType(typeName, owner.GetTypeVersion());
    companion.SetName(owner.GetName());
    companion.SetEnv(owner.GetEnv());
}

void v3d_CModCoreCompanionDeleg::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeBase(ctx, info);
}
