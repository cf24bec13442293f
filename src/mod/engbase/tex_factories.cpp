/*
 * Builds the render framework's texture and wave factories from actor configuration. Each actor
 * reads its keys through a v3d_CFrmConfig in a fixed order and is registered under its name; those
 * that make a factory store it in m_obj after fetching the parser or child factory it works on
 * from other actors. The standard texture actor leaves reading and registering to a free function,
 * so that other actors can use the same settings.
 */
#include "mod/engbase/tex_factories.h"

#include "frm/actor/config.h"
#include "frm/actor/env.h"

void v3d_ModEngBaseReadStdTexFactory(v3d_CFrmActor& actor, v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param,
                                     v3d_CFrmAdminEntry& entry, v3d_CEngFrmStdTexFactoryEnv& env,
                                     v3d_CEngFrmCubeTexEnv& cube) {
    // An actor without an environment leaves the handler and the resource manager as the caller's
    // env had them.
    if (const v3d_CFrmEnv* actorEnv = actor.GetEnv()) {
        env.msgHandler = actorEnv->GetMsgHandler();
        env.resMgr = actorEnv->GetResMgr();
    }

    v3d_CUtilStr bitmapPath, bitmapInfo;
    v3d_CFrmConfig cfg(actor, scope, param);
    cfg.Name();
    // ExtractStr yields the path together with an info text, which the lookup below takes as its
    // caller info, so that a failure can be traced to this key.
    cfg.ExtractStr(bitmapPath, bitmapInfo, "bitmapparser", true, {});
    env.bitmapParser =
        v3d_ModEngBaseFetchObj<v3d_CDrvBitmapParser>(actor, scope, bitmapInfo, bitmapPath, "get_bitmapparserobj");
    cfg.Require("prefix_special", env.prefixSpecial)
        .Require("patexp_anim", env.patexpAnim)
        .Get("patexp_allowscale", env.patexpAllowScale)
        .Get("patexp_rect", env.patexpRect)
        .Require("patexp_mipmap", env.patexpMipmap)
        .Require("patexp_compress", env.patexpCompress)
        .Require("patexp_dynamic", env.patexpDynamic)
        .Require("patexp_signed", env.patexpSigned)
        .Require("patexp_comp1", env.patexpComp1)
        .Require("patexp_comp2", env.patexpComp2)
        .Require("patexp_comp3", env.patexpComp3)
        .Require("patexp_comp4", env.patexpComp4)
        .Require("patexp_cube", env.patexpCube);
    // The index is the face number in cube.faces, negative before positive on each axis: 0 is -x,
    // 1 is +x, 5 is +z. Reordering the keys would swap faces.
    static constexpr const char* kFaceKeys[6] = {"ext_cube_negx", "ext_cube_posx", "ext_cube_negy",
                                                 "ext_cube_posy", "ext_cube_negz", "ext_cube_posz"};
    for (int face = 0; face < 6; ++face) cfg.Require(kFaceKeys[face], cube.faces[face]);
    cfg.Finish();
    cfg.Register(entry);
}

void v3d_CModEngBaseStdTexFactory::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    const v3d_CUtilPtr<v3d_CEngFrmStdTexFactoryEnv> env(new v3d_CEngFrmStdTexFactoryEnv);
    v3d_CEngFrmCubeTexEnv cube;
    v3d_ModEngBaseReadStdTexFactory(*this, scope, param, m_entry, *env, cube);
    m_obj = new v3d_CEngFrmStdTexFactory(env.Get(), cube);
}

void v3d_CModEngBaseTexPoolFactory::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CUtilStr childPath;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name().Require("child_texfactory", childPath).Finish();
    cfg.Register(m_entry);
    // The child path was read without an info text of its own, so the lookup carries that of the
    // config name. The child has to be fetched first because the factory is built around it.
    const v3d_CUtilPtr<v3d_CEngTexFactory> child = v3d_ModEngBaseFetchObj<v3d_CEngTexFactory>(
        *this, scope, cfg.GetConfigNameInfo(), childPath, "get_texfactoryobj");
    m_obj = new v3d_CEngFrmTexPoolFactory(child.Get());
}

void v3d_CModEngBaseVideoTexFactory::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CUtilStr childPath, parserPath, parserInfo, prefix;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name().Require("child_texfactory", childPath);
    cfg.ExtractStr(parserPath, parserInfo, "videoparser", true, {});
    // Looked up between two keys: the parser is fetched before the prefix is read, the child only
    // after registration.
    const v3d_CUtilPtr<v3d_CDrvVideoParser> parser =
        v3d_ModEngBaseFetchObj<v3d_CDrvVideoParser>(*this, scope, parserInfo, parserPath, "get_videoparserobj");
    cfg.Require("prefix", prefix).Finish();
    cfg.Register(m_entry);
    const v3d_CUtilPtr<v3d_CEngTexFactory> child = v3d_ModEngBaseFetchObj<v3d_CEngTexFactory>(
        *this, scope, cfg.GetConfigNameInfo(), childPath, "get_texfactoryobj");
    m_obj = new v3d_CEngFrmVideoTexFactory(child.Get(), parser.Get(), prefix);
}

void v3d_CModEngBaseStdWaveFactory::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CUtilStr parserPath, parserInfo;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    cfg.ExtractStr(parserPath, parserInfo, "waveparser", true, {});
    cfg.Finish();
    cfg.Register(m_entry);
    const v3d_CUtilPtr<v3d_CDrvWaveParser> parser =
        v3d_ModEngBaseFetchObj<v3d_CDrvWaveParser>(*this, scope, parserInfo, parserPath, "get_waveparserobj");
    const v3d_CFrmEnv* env = GetEnv();
    // Without an environment the factory is still made, with a null handler and a null resource
    // manager.
    m_obj = new v3d_CEngFrmStdWaveFactory(env != nullptr ? env->GetMsgHandler() : nullptr,
                                          env != nullptr ? env->GetResMgr() : nullptr, parser.Get());
}

void v3d_CModEngBasePhysFactory::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    int enable = 1;
    v3d_CUtilStr type;
    v3d_CUtilQlmChunkPtr physParam;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    // Unlike the other actors here, this one is registered before its remaining keys are read.
    cfg.Register(m_entry);
    cfg.Get("enable", enable).Require("type", type).Require("param", physParam).Finish();
}
