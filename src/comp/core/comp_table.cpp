/*
 * Creates components by a linear search of a module's table, behind a build key check.
 */
#include "comp/core/comp_table.h"

#include <string_view>

v3d_CUtilPtr<v3d_CCompObj> v3d_CCompTableFactory::Create(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                                         const v3d_CUtilStr& typeName, const v3d_CUtilStr& buildKey) {
    if (v3d_CompCheckVersion(handler, info, typeName, buildKey, v3d_CompBuildKey)) {
        for (const v3d_CompTableEntry& entry : m_table) {
            // `create` answers a plain pointer, to a new object or a shared instance; the counted
            // pointer made by this return adds the reference.
            if (typeName.View() == std::string_view(entry.name)) return entry.create(m_env.Get());
        }
    }
    v3d_CompReportUnknownType(handler, info, typeName);
    return nullptr;
}

v3d_CUtilPtr<v3d_CCompFactory> v3d_CCompTableModule::CreateFactory(v3d_CUtilMsgHandler*, const v3d_CUtilStr&,
                                                                   v3d_CCompModuleEnv* env, int) {
    // Factories share the borrowed table, yet each holds its own reference to the environment.
    return new v3d_CCompTableFactory(m_table, env);
}
