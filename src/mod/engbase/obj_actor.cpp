#include "mod/engbase/obj_actor.h"

v3d_CFrmActor* v3d_ModEngBaseFind(const v3d_CFrmAdmin* scope, const v3d_CUtilStr& info, const v3d_CUtilStr& path) {
    return scope != nullptr ? scope->FindActorReq(info, path.View()) : nullptr;
}
