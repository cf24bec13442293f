#include "mod/io/driver_env.h"

#include "frm/actor/env.h"

v3d_CModIoDriverEnv::v3d_CModIoDriverEnv(const v3d_CFrmActor& actor) {
    const v3d_CFrmEnv* env = actor.GetEnv();
    if (env == nullptr) return;
    handler = env->GetMsgHandler();
    factory = env->GetFactoryDisp();
    memStack = env->GetMemStack();
    storage = env->GetStorageMgr();
    resMgr = env->GetResMgr();
}
