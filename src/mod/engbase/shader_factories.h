/// The actors that make the render framework's shader and object factories from configuration and
/// hand them out by object call:
///
///     type "mod_engbase.stdshaderprogfactory" param { name "prog" }            // "get_shaderprogfactoryobj"
///     type "mod_engbase.stdgfxbatchmgr"       param { name "batch" }           // "get_gfxbatchmgrobj"
///     type "mod_engbase.stdshaderfactory"     param { name "shf" bitmapparser "" texfactory "tex"
///                                                     shaderprogfactory "prog" gfxbatchmgr "batch" }
///     type "mod_engbase.shadermgr"            param { name "shm" shaderfactory "shf" }
///     type "mod_engbase.stdobjfactory"        param { name "obj" exclude_pattern "" }
///
/// The standard shader factory and the shader manager both answer "get_shaderfactoryobj"; the manager
/// takes names "resource#shader" and makes them through the factory it wraps. The standard object
/// factory ("get_objfactoryobj") makes models and position generators by "module|type" names and gives
/// nothing for names matching its exclude pattern (an empty pattern excludes nothing).
///
/// All keys but "exclude_pattern" are required. Each object is made once in `InitActor`; an actor it
/// names that is missing or answers an object of the wrong class is reported with the key's position
/// (the shader manager's with its own name) and stands as null in the object made. The actors never
/// change their state and have no per-frame work.
#pragma once

#include "frm/eng/render/batch_mgr.h"
#include "frm/eng/res/shader_mgr.h"
#include "frm/eng/res/shader_prog_factory.h"
#include "frm/eng/res/std_factories.h"
#include "mod/engbase/obj_actor.h"
#include "mod/engbase/shader_env.h"

class v3d_CModEngBaseShaderMgr final : public v3d_CModEngBaseObjActor<v3d_CEngFrmShaderMgrFactory> {
public:
    v3d_CModEngBaseShaderMgr() noexcept : v3d_CModEngBaseObjActor("get_shaderfactoryobj") {}
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
};

class v3d_CModEngBaseStdShaderFactory final : public v3d_CModEngBaseObjActor<v3d_CEngFrmStdShaderFactory> {
public:
    v3d_CModEngBaseStdShaderFactory() noexcept : v3d_CModEngBaseObjActor("get_shaderfactoryobj") {}
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;

    /// The environment the factory was made over; null before set-up.
    v3d_CModEngBaseShaderEnv* GetShaderEnv() const noexcept { return m_env.Get(); }

private:
    v3d_CUtilPtr<v3d_CModEngBaseShaderEnv> m_env;
};

class v3d_CModEngBaseStdShaderProgFactory final : public v3d_CModEngBaseObjActor<v3d_CEngFrmStdShaderProgFactory> {
public:
    v3d_CModEngBaseStdShaderProgFactory() noexcept : v3d_CModEngBaseObjActor("get_shaderprogfactoryobj") {}
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
};

class v3d_CModEngBaseStdGfxBatchMgr final : public v3d_CModEngBaseObjActor<v3d_CEngUtilStdGfxBatchMgr> {
public:
    v3d_CModEngBaseStdGfxBatchMgr() noexcept : v3d_CModEngBaseObjActor("get_gfxbatchmgrobj") {}
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
};

class v3d_CModEngBaseStdObjFactory final : public v3d_CModEngBaseObjActor<v3d_CEngFrmStdObjFactory> {
public:
    v3d_CModEngBaseStdObjFactory() noexcept : v3d_CModEngBaseObjActor("get_objfactoryobj") {}
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
};
