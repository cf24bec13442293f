/*
 * Both factories route a name by splitting it at the "|" separator: the left part selects a module
 * factory, the right part goes to that module as its own name. The module is looked up in a map
 * keyed by component type and is created and given its environment only on a miss. The environment
 * must therefore be set before the first request, since modules are built with it.
 */
#include "frm/eng/res/std_factories.h"

#include "comp/core/factory.h"
#include "util/pattern/wildcard.h"

// ---- shader factory

v3d_CEngFrmStdShaderFactory::v3d_CEngFrmStdShaderFactory(v3d_CEngShaderEnv* env) : m_env(env) {}

void v3d_CEngFrmStdShaderFactory::SetEnv(v3d_CEngShaderEnv* env, const v3d_CUtilStr&) {
    m_env = env;
}

void v3d_CEngFrmStdShaderFactory::CreateDef(v3d_CUtilPtr<v3d_CEngShaderDef>& result, const v3d_CUtilStr& info,
                                            const v3d_CUtilStr& resBase, const v3d_CUtilStr& typeName,
                                            v3d_CEngShaderFactory* childFactory, const v3d_CUtilQlmChunk* params) {
    // Cleared first, so that each early return below leaves the caller with null.
    result = nullptr;
    // Without an environment there is no handler to report to, so this case gives null silently,
    // as does an empty name.
    if (!m_env || typeName.IsEmpty()) return;
    v3d_CUtilMsgHandler* handler = m_env->GetMsgHandler();
    const int sep = typeName.FindChar('|');
    // For "abc|def" sep is 3, the component type is "abc" and the module gets the text from index
    // 4, "def". A "|" in front gives 0 and passes this test with an empty component type.
    if (sep < 0) {
        v3d_UtilMsgError(handler, kNoSep, info, typeName);
        return;
    }
    const v3d_CUtilStr compType = typeName.GetLeft(sep);
    v3d_CUtilPtr<v3d_CEngShaderFactory> module;
    if (const auto found = m_factories.find(compType.View()); found != m_factories.end()) {
        module = found->second;
    } else {
        module = v3d_CompCreateTyped<v3d_CEngShaderFactory>(handler, info, m_env->GetFactoryDisp(), compType,
                                                            v3d_CompBuildKey);
        if (module) {
            // The module gets its environment here, before its first request; later hits in the
            // map skip this step.
            module->SetEnv(m_env.Get(), info);
            m_factories.emplace(std::string(compType.View()), module);
        }
    }
    if (module) module->CreateDef(result, info, resBase, typeName.GetSubFrom(sep + 1), childFactory, params);
}

// ---- object factory

v3d_CEngFrmStdObjFactory::v3d_CEngFrmStdObjFactory(const v3d_CEngObjFactoryEnv& env, const v3d_CUtilStr& info,
                                                   const v3d_CUtilStr& excludePattern)
    : m_exclude(excludePattern) {
    SetEnv(env, info);
}

void v3d_CEngFrmStdObjFactory::SetEnv(const v3d_CEngObjFactoryEnv& env, const v3d_CUtilStr& info) {
    m_env = env;
    m_handler = env.msgHandler;
    m_factoryDisp = env.factoryDisp;
    m_resMgr = env.resMgr;
    m_info = info;
}

void v3d_CEngFrmStdObjFactory::CreateObj(v3d_CUtilPtr<v3d_CEngObj>& result, const v3d_CUtilStr& info,
                                         const v3d_CUtilStr& resBase, const v3d_CUtilStr& name, v3d_CCompObj* arg0,
                                         v3d_CCompObj* arg1) {
    result = nullptr;
    // The pattern is tested against the whole name, component type included, and before the
    // separator check, so an excluded name without "|" raises no error.
    if (!m_exclude.IsEmpty() && v3d_UtilWildcardMatch(m_handler.Get(), m_info, m_exclude.View(), name.View())) return;
    const int sep = name.FindChar('|');
    if (sep < 0) {
        v3d_UtilMsgError(m_handler, kNoSep, info, name);
        return;
    }
    const v3d_CUtilStr compType = name.GetLeft(sep);
    v3d_CUtilPtr<v3d_CEngObjFactory> module;
    if (const auto found = m_factories.find(compType.View()); found != m_factories.end()) {
        module = found->second;
    } else {
        module = v3d_CompCreateTyped<v3d_CEngObjFactory>(m_handler.Get(), info, m_env.factoryDisp, compType,
                                                         v3d_CompBuildKey);
        if (module) {
            // The module gets a copy of the stored environment with the handler this factory holds
            // counted, and the info of the request that caused its creation rather than m_info.
            v3d_CEngObjFactoryEnv env = m_env;
            env.msgHandler = m_handler.Get();
            module->SetEnv(env, info);
            m_factories.emplace(std::string(compType.View()), module);
        }
    }
    if (module) module->CreateObj(result, info, resBase, name.GetSubFrom(sep + 1), arg0, arg1);
}
