/// The standard shader and object factories: both take names of the form component type, "|", rest,
/// create the named module's factory as a component on first use, keep it for their own life, and
/// pass the request on with the rest of the name.
///
/// Ownership: the module factories are held counted in a map; a creation that failed keeps nothing and
/// is tried again on the next request. The object factory holds its message handler, dispatcher and
/// resource manager counted and borrows the stack allocator and storage manager from whoever set it
/// up. Failure: a name without "|" and a component of the wrong class are errors to the message
/// handler (thrown without one), as are the dispatcher's own reports; the result is then null. The
/// object factory gives null silently for names matching its exclude pattern. Main thread only.
#pragma once

#include <map>
#include <string>

#include "comp/core/res_mgr.h"
#include "comp/util/factory_disp.h"
#include "eng/interf/eng_obj.h"
#include "eng/interf/shader.h"
#include "eng/interf/shader_env.h"
#include "util/base/msg.h"

class v3d_CEngFrmStdShaderFactory final : public v3d_CEngShaderFactory {
public:
    static constexpr v3d_UtilMsgDef kNoSep{"eng/frm/eng_frm_stdshaderfactory.no_sep",
                                           "[0:]Engine shader type \"[1]\" has no separator \"|\". "};

    explicit v3d_CEngFrmStdShaderFactory(v3d_CEngShaderEnv* env);

    /// Replaces the environment; module factories made so far keep theirs.
    void SetEnv(v3d_CEngShaderEnv* env, const v3d_CUtilStr& info) override;
    void CreateDef(v3d_CUtilPtr<v3d_CEngShaderDef>& result, const v3d_CUtilStr& info, const v3d_CUtilStr& resBase,
                   const v3d_CUtilStr& typeName, v3d_CEngShaderFactory* childFactory,
                   const v3d_CUtilQlmChunk* params) override;

private:
    v3d_CUtilPtr<v3d_CEngShaderEnv> m_env;
    std::map<std::string, v3d_CUtilPtr<v3d_CEngShaderFactory>, std::less<>> m_factories;
};

class v3d_CEngFrmStdObjFactory final : public v3d_CEngObjFactory {
public:
    static constexpr v3d_UtilMsgDef kNoSep{"eng/frm/eng_frm_stdobjfactory.no_sep",
                                           "[0:]Engine object type \"[1]\" has no separator \"|\". "};

    v3d_CEngFrmStdObjFactory(const v3d_CEngObjFactoryEnv& env, const v3d_CUtilStr& info,
                             const v3d_CUtilStr& excludePattern);

    /// Replaces the environment and the info text; the exclude pattern stays.
    void SetEnv(const v3d_CEngObjFactoryEnv& env, const v3d_CUtilStr& info) override;
    void CreateObj(v3d_CUtilPtr<v3d_CEngObj>& result, const v3d_CUtilStr& info, const v3d_CUtilStr& resBase,
                   const v3d_CUtilStr& name, v3d_CCompObj* arg0, v3d_CCompObj* arg1) override;

private:
    v3d_CEngObjFactoryEnv m_env;
    // The environment's counted services are held, so that the module factories made later find them.
    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
    v3d_CUtilPtr<v3d_CCompFactoryDisp> m_factoryDisp;
    v3d_CUtilPtr<v3d_CDrvResMgr> m_resMgr;
    v3d_CUtilStr m_info;
    v3d_CUtilStr m_exclude;
    std::map<std::string, v3d_CUtilPtr<v3d_CEngObjFactory>, std::less<>> m_factories;
};
