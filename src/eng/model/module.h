/// The standard mesh model module "eng_model_std": its entry function, which the application shell
/// registers under the module's name, its entry and component factory, and its component table.
///
/// Its one component, "modelfactory", is the factory of standard mesh models (model_factory.h), made
/// empty; configuration hands it its environment. The factory follows the convention of every module
/// (comp/core/comp_table.h): the build key is checked first, and any other name is reported and gives
/// null.
///
/// The entry and the factory are the shared table module and table factory over this module's table;
/// the entry lives as long as the process, each factory as long as its holders.
#pragma once

#include "comp/core/comp_table.h"
#include "comp/core/module.h"

/// The module's factory: the table factory over the module's table.
class v3d_CEngModelStdCompFactory final : public v3d_CCompTableFactory {
public:
    explicit v3d_CEngModelStdCompFactory(v3d_CCompModuleEnv* env);
};

/// The module's entry: answers "eng_model_std" and makes a v3d_CEngModelStdCompFactory.
class v3d_CEngModelStdModuleEntry final : public v3d_CCompTableModule {
public:
    v3d_CEngModelStdModuleEntry();

    v3d_CUtilPtr<v3d_CCompFactory> CreateFactory(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                                 v3d_CCompModuleEnv* env, int reserved) override;
};

/// The module's entry for the build tag, null for any other text.
v3d_CCompModuleEntry* v3d_EngModelStdEntry(const char* buildTag);

/// The table, in the order its names are compared.
v3d_CompTable v3d_EngModelStdComponents();
