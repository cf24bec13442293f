/// The shader environment that the standard shader factory actor builds and the standard shader
/// factory hands to every shader module's factory: the actor environment's services, a texture pool of
/// its own, the optional bitmap parser, texture factory, program factory and batch manager, and the
/// actor's name scope (eng/interf/shader_env.h says what users may rely on).
///
/// Ownership: every member is counted; the optional ones may be null. A child shader asked for through
/// `CreateShaderDef` is made by a standard shader factory over this environment that lives for the one
/// request, so that the environment never holds a factory that holds it. Failure: the creation reports
/// as the standard shader factory does (a type without "|", an unknown module or type) and gives null.
/// Main thread only.
#pragma once

#include "comp/core/res_mgr.h"
#include "comp/util/factory_disp.h"
#include "eng/interf/bitmap_parser.h"
#include "eng/interf/eng_obj.h"
#include "eng/interf/shader_env.h"
#include "eng/interf/shader_prog.h"
#include "frm/eng/render/batch_mgr.h"
#include "frm/eng/render/tex_pool.h"
#include "util/base/msg_handler.h"
#include "util/mem/mem_stack.h"
#include "util/stream/storage.h"

class v3d_CModEngBaseShaderEnv final : public v3d_CEngShaderEnv {
public:
    v3d_CUtilMsgHandler* GetMsgHandler() override { return msgHandler.Get(); }
    v3d_CCompFactoryDisp* GetFactoryDisp() override { return factoryDisp.Get(); }
    v3d_CUtilMemStack* GetMemStack() override { return memStack.Get(); }
    v3d_CUtilStorageMgr* GetStorageMgr() override { return storageMgr.Get(); }
    v3d_CDrvResMgr* GetResMgr() override { return resMgr.Get(); }
    v3d_CEngUtilStdTexPool* GetTexPool() override { return texPool.Get(); }
    v3d_CDrvBitmapParser* GetBitmapParser() override { return bitmapParser.Get(); }
    v3d_CEngTexFactory* GetTexFactory() override { return texFactory.Get(); }
    v3d_CEngShaderProgFactory* GetShaderProgFactory() override { return shaderProgFactory.Get(); }
    v3d_CEngGfxBatchMgr* GetGfxBatchMgr() override { return gfxBatchMgr.Get(); }
    v3d_CCompObj* GetNameScope() override { return nameScope.Get(); }

    void CreateShaderDef(v3d_CUtilPtr<v3d_CEngShaderDef>& result, const v3d_CUtilStr& info,
                         const v3d_CUtilStr& typeName, v3d_CUtilQlmChunk* params) override;

    v3d_CUtilPtr<v3d_CUtilMsgHandler> msgHandler;
    v3d_CUtilPtr<v3d_CCompFactoryDisp> factoryDisp;
    v3d_CUtilPtr<v3d_CUtilMemStack> memStack;
    v3d_CUtilPtr<v3d_CUtilStorageMgr> storageMgr;
    v3d_CUtilPtr<v3d_CDrvResMgr> resMgr;
    v3d_CUtilPtr<v3d_CEngUtilStdTexPool> texPool;
    v3d_CUtilPtr<v3d_CDrvBitmapParser> bitmapParser;
    v3d_CUtilPtr<v3d_CEngTexFactory> texFactory;
    v3d_CUtilPtr<v3d_CEngShaderProgFactory> shaderProgFactory;
    v3d_CUtilPtr<v3d_CEngGfxBatchMgr> gfxBatchMgr;
    v3d_CUtilPtr<v3d_CCompObj> nameScope;
};
