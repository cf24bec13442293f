/// The shader environment: the services every shader module's factory and the shaders it makes draw
/// on, handed to each factory once (`v3d_CEngShaderFactory::SetEnv`) by the standard shader factory.
///
/// The environment owns one counted reference on each service; the answers borrow them for as long
/// as the caller holds the environment. The message handler, factory dispatcher, temporary allocator,
/// storage manager, resource manager and texture pool are always there; the bitmap parser, texture
/// factory, program factory and batch manager may be missing (null), and shaders that need one then
/// draw without it. The temporary allocator is the frame allocator of the render: whatever a shader
/// takes from it dies with the frame it took it in, without destructors.
///
/// Failure: `CreateShaderDef` reports an unknown type or bad parameters through the message handler
/// and leaves the result null. Main thread only.
#pragma once

#include "comp/core/comp_obj.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

class v3d_CCompFactoryDisp;
class v3d_CDrvBitmapParser;
class v3d_CDrvResMgr;
class v3d_CEngGfxBatchMgr;
class v3d_CEngShaderDef;
class v3d_CEngShaderProgFactory;
class v3d_CEngTexFactory;
class v3d_CEngUtilStdTexPool;
class v3d_CUtilMemStack;
class v3d_CUtilMsgHandler;
class v3d_CUtilQlmChunk;
class v3d_CUtilStorageMgr;

class v3d_CEngShaderEnv : public v3d_CCompObj {
public:
    ~v3d_CEngShaderEnv() override = default;

    virtual v3d_CUtilMsgHandler* GetMsgHandler() = 0;
    virtual v3d_CCompFactoryDisp* GetFactoryDisp() = 0;
    virtual v3d_CUtilMemStack* GetMemStack() = 0;
    virtual v3d_CUtilStorageMgr* GetStorageMgr() = 0;
    virtual v3d_CDrvResMgr* GetResMgr() = 0;
    /// Shared render-target textures.
    virtual v3d_CEngUtilStdTexPool* GetTexPool() = 0;
    virtual v3d_CDrvBitmapParser* GetBitmapParser() = 0;
    virtual v3d_CEngTexFactory* GetTexFactory() = 0;
    virtual v3d_CEngShaderProgFactory* GetShaderProgFactory() = 0;
    virtual v3d_CEngGfxBatchMgr* GetGfxBatchMgr() = 0;
    /// The actor scope (a `v3d_CFrmAdmin`) in which named objects are found.
    virtual v3d_CCompObj* GetNameScope() = 0;

    /// A child shader definition of a type name ("module|type") with its parameters; info names the
    /// caller in reports. result becomes the new definition, or null on failure.
    virtual void CreateShaderDef(v3d_CUtilPtr<v3d_CEngShaderDef>& result, const v3d_CUtilStr& info,
                                 const v3d_CUtilStr& typeName, v3d_CUtilQlmChunk* params) = 0;
};
