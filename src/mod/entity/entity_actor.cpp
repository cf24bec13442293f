/*
 * Helps entity actors read actor names and call other actors that may be null. A name is read
 * together with its info and resolved later by Find(), so a caller can read its keys before the
 * first lookup. The senders differ only in the call slot that the value's type selects.
 */
#include "mod/entity/entity_actor.h"

v3d_CFrmActor* v3d_CModEntityActorName::Find(const v3d_CFrmAdmin* scope) const {
    return v3d_FrmFindActorReq(scope, info, name);
}

v3d_CModEntityActorName v3d_ModEntityReadActorName(v3d_CFrmConfig& cfg, const char* field, bool required) {
    v3d_CModEntityActorName read;
    cfg.ExtractStr(read.name, read.info, field, required, {});
    return read;
}

void v3d_ModEntitySend(v3d_CFrmActor* target, v3d_CUtilStr info, v3d_CFrmActor* sender, v3d_CUtilStr cmd) {
    // The hold keeps the target alive until the call returns, even if the command makes its owner
    // drop it.
    const v3d_CFrmActorHold held(target);
    if (held) held->call(info, sender, cmd);
}

void v3d_ModEntitySend(v3d_CFrmActor* target, v3d_CUtilStr info, v3d_CFrmActor* sender, v3d_CUtilStr cmd,
                       const v3d_FrmQuatf& value) {
    const v3d_CFrmActorHold held(target);
    if (held) held->callQuatf(info, sender, cmd, value);
}

void v3d_ModEntitySend(v3d_CFrmActor* target, v3d_CUtilStr info, v3d_CFrmActor* sender, v3d_CUtilStr cmd,
                       const v3d_FrmVec3f& value) {
    const v3d_CFrmActorHold held(target);
    if (held) held->callVec3f(info, sender, cmd, value);
}

void v3d_ModEntitySend(v3d_CFrmActor* target, v3d_CUtilStr info, v3d_CFrmActor* sender, v3d_CUtilStr cmd,
                       const v3d_FrmTranslQuatf& value) {
    const v3d_CFrmActorHold held(target);
    if (held) held->callTranslquatf(info, sender, cmd, value);
}

void v3d_ModEntitySend(v3d_CFrmActor* target, v3d_CUtilStr info, v3d_CFrmActor* sender, v3d_CUtilStr cmd,
                       v3d_CFrmActor* value) {
    const v3d_CFrmActorHold held(target);
    // Only the target is tested; a null value is passed on.
    if (held) held->callActor(info, sender, cmd, value);
}

v3d_FrmTranslQuatf v3d_ModEntityGetTotalTransf(v3d_CFrmActor* actor, const v3d_CUtilStr& info, v3d_CFrmActor* sender) {
    const v3d_CFrmActorHold held(actor);
    // The fallback has a zero rotation, not the identity, so callers that invert it must cope, as
    // the motion detector does.
    if (!held) return {};
    return held->translquatfCall(info, sender, "get_totaltransf");
}
