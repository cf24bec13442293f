/*
 * Forwards a command to a target actor under a hold, so that the null test and the call see the
 * same pinned object, and reads counted objects from a serialization context.
 */
#include "mod/engobj/send.h"

#include "comp/state/ser_helpers.h"

void v3d_ModEngObjSendCall(v3d_CFrmActor* target, v3d_CUtilStr info, v3d_CFrmActor* sender, v3d_CUtilStr cmd) {
    const v3d_CFrmActorHold hold(target);
    if (hold) hold->call(info, sender, cmd);
}

void v3d_ModEngObjSendActor(v3d_CFrmActor* target, v3d_CUtilStr info, v3d_CFrmActor* sender, v3d_CUtilStr cmd,
                            v3d_CFrmActor* param) {
    const v3d_CFrmActorHold hold(target);
    // The parameter is held as well, since the command could release it; a null one is still
    // passed on.
    const v3d_CFrmActorHold held(param);
    if (hold) hold->callActor(info, sender, cmd, param);
}

void v3d_ModEngObjSendObj(v3d_CFrmActor* target, v3d_CUtilStr info, v3d_CFrmActor* sender, v3d_CUtilStr cmd,
                          v3d_CCompObj* param) {
    const v3d_CFrmActorHold hold(target);
    if (hold) hold->callObj(info, sender, cmd, param);
}

v3d_CUtilPtr<v3d_CCompSerObj> v3d_ModEngObjReadObj(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    return v3d_CompSerReadObj(ctx, info);
}
