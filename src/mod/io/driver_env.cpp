/*
 * Copies an actor's environment services into a plain struct and reads a driver's settings, so
 * that driver holders share both steps.
 */
#include "mod/io/driver_env.h"

#include "frm/actor/env.h"
#include "util/quilm/extract.h"

v3d_CModIoDriverEnv::v3d_CModIoDriverEnv(const v3d_CFrmActor& actor) {
    const v3d_CFrmEnv* env = actor.GetEnv();
    if (env == nullptr) return;
    handler = env->GetMsgHandler();
    factory = env->GetFactoryDisp();
    memStack = env->GetMemStack();
    storage = env->GetStorageMgr();
    resMgr = env->GetResMgr();
}

v3d_CModIoDriverSettings v3d_ModIoReadDriverSettings(v3d_CUtilMsgHandler* handler, const v3d_CUtilQlmChunkPtr& chunk,
                                                     bool switchable) {
    v3d_CModIoDriverSettings out;
    v3d_CUtilQlmExtract settings(handler, chunk);
    // For holders that can't be switched off the field isn't looked at, and enable keeps its
    // default of true.
    if (switchable) settings.Get("enable", out.enable, true);
    settings.ExtractStr(out.type, out.typeInfo, "type", true, {});
    settings.Require("param", out.param);
    return out;
}
