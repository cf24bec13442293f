/// The stencil shadow-volume shader module "eng_shader_shvol": its entry function, which the
/// application shell registers under the module's name, its entry and component factory, and its
/// component table.
///
/// Its one component, "shaderfactory", is the factory of the four shadow-volume shader types
/// (shvol_factory.h), made without environment; the shader manager hands it one. The build key is
/// checked first, and any other name is reported and gives null (comp/core/comp_table.h).
///
/// The entry and the factory are the shared table module and table factory over this module's table;
/// the entry lives as long as the process, each factory as long as its holders.
#pragma once

#include "comp/core/comp_table.h"
#include "comp/core/module.h"

/// The module's factory: the table factory over the module's table.
class v3d_CEngShaderShVolCompFactory final : public v3d_CCompTableFactory {
public:
    explicit v3d_CEngShaderShVolCompFactory(v3d_CCompModuleEnv* env);
};

/// The module's entry: answers "eng_shader_shvol" and makes a v3d_CEngShaderShVolCompFactory.
class v3d_CEngShaderShVolModuleEntry final : public v3d_CCompTableModule {
public:
    v3d_CEngShaderShVolModuleEntry();

    v3d_CUtilPtr<v3d_CCompFactory> CreateFactory(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                                 v3d_CCompModuleEnv* env, int reserved) override;
};

/// The module's entry for the build tag, null for any other text.
v3d_CCompModuleEntry* v3d_EngShaderShVolEntry(const char* buildTag);

/// The table, in the order its names are compared.
v3d_CompTable v3d_EngShaderShVolComponents();
