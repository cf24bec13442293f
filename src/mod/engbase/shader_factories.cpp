/*
 * Builds shader and object factories while their actors are set up. Each `InitActor` reads its
 * keys, registers the actor and then stores the finished object in `m_obj`. The shader manager and
 * the standard shader factory also fetch objects from other actors at that moment, so the actors
 * they name must already be able to answer.
 */
#include "mod/engbase/shader_factories.h"

#include "frm/actor/config.h"
#include "frm/actor/env.h"

namespace {

/// The environment's services, each null without an environment.
v3d_CEngObjFactoryEnv ObjFactoryEnvOf(const v3d_CFrmEnv* env) {
    v3d_CEngObjFactoryEnv out;
    if (env == nullptr) return out;
    out.msgHandler = env->GetMsgHandler();
    out.factoryDisp = env->GetFactoryDisp();
    out.memStack = env->GetMemStack();
    out.storageMgr = env->GetStorageMgr();
    out.resMgr = env->GetResMgr();
    return out;
}

}  // namespace

void v3d_CModEngBaseShaderMgr::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CUtilStr factoryPath;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name().Require("shaderfactory", factoryPath).Finish();
    cfg.Register(m_entry);
    // The path was read without its file position, so the actor's own name serves as info in
    // reports.
    const v3d_CUtilPtr<v3d_CEngShaderFactory> factory =
        v3d_ModEngBaseFetchObj<v3d_CEngShaderFactory>(*this, scope, GetName(), factoryPath, "get_shaderfactoryobj");
    const v3d_CEngObjFactoryEnv env = ObjFactoryEnvOf(GetEnv());
    m_obj = new v3d_CEngFrmShaderMgrFactory(env.msgHandler, env.resMgr, factory.Get());
}

void v3d_CModEngBaseStdShaderFactory::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CUtilStr bitmapPath, bitmapInfo, texPath, texInfo, progPath, progInfo, batchPath, batchInfo;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    // Each key yields a value and its position; the position goes along with the later fetch, so a
    // fault is reported at the key that caused it.
    cfg.ExtractStr(bitmapPath, bitmapInfo, "bitmapparser", true, {});
    cfg.ExtractStr(texPath, texInfo, "texfactory", true, {});
    cfg.ExtractStr(progPath, progInfo, "shaderprogfactory", true, {});
    cfg.ExtractStr(batchPath, batchInfo, "gfxbatchmgr", true, {});
    cfg.Finish();
    cfg.Register(m_entry);

    m_env = new v3d_CModEngBaseShaderEnv;
    m_env->bitmapParser =
        v3d_ModEngBaseFetchObj<v3d_CDrvBitmapParser>(*this, scope, bitmapInfo, bitmapPath, "get_bitmapparserobj");
    m_env->texFactory = v3d_ModEngBaseFetchObj<v3d_CEngTexFactory>(*this, scope, texInfo, texPath, "get_texfactoryobj");
    m_env->shaderProgFactory =
        v3d_ModEngBaseFetchObj<v3d_CEngShaderProgFactory>(*this, scope, progInfo, progPath, "get_shaderprogfactoryobj");
    m_env->gfxBatchMgr =
        v3d_ModEngBaseFetchObj<v3d_CEngGfxBatchMgr>(*this, scope, batchInfo, batchPath, "get_gfxbatchmgrobj");
    // Without an environment these five services stay null, while the objects fetched above are
    // kept.
    if (const v3d_CFrmEnv* env = GetEnv()) {
        m_env->msgHandler = env->GetMsgHandler();
        m_env->factoryDisp = env->GetFactoryDisp();
        m_env->memStack = env->GetMemStack();
        m_env->storageMgr = env->GetStorageMgr();
        m_env->resMgr = env->GetResMgr();
    }
    // Must follow the block above, since the pool is given the message handler found there.
    m_env->texPool = new v3d_CEngUtilStdTexPool(m_env->msgHandler.Get(), GetName());
    m_env->nameScope = scope;
    // Made last, over an environment whose members are all filled in.
    m_obj = new v3d_CEngFrmStdShaderFactory(m_env.Get());
}

void v3d_CModEngBaseStdShaderProgFactory::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name().Finish();
    cfg.Register(m_entry);
    const v3d_CEngObjFactoryEnv env = ObjFactoryEnvOf(GetEnv());
    // Needs only the message handler and the resource manager; both are null without an
    // environment.
    m_obj = new v3d_CEngFrmStdShaderProgFactory(env.msgHandler, env.resMgr);
}

void v3d_CModEngBaseStdGfxBatchMgr::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name().Finish();
    cfg.Register(m_entry);
    m_obj = new v3d_CEngUtilStdGfxBatchMgr;
}

void v3d_CModEngBaseStdObjFactory::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CUtilStr exclude;
    v3d_CFrmConfig cfg(*this, scope, param);
    // "exclude_pattern" is the one optional key; when it is left out, `exclude` stays empty.
    cfg.Name().Get("exclude_pattern", exclude).Finish();
    cfg.Register(m_entry);
    m_obj = new v3d_CEngFrmStdObjFactory(ObjFactoryEnvOf(GetEnv()), cfg.GetConfigNameInfo(), exclude);
}
