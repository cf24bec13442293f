/// The entity module "mod_entity": its entry function, which the application shell registers under the module's
/// name, and its component table, the one place where the module's component names are listed:
/// the actors that move or watch scene objects: relays, marks, stores, search, motion detection and input,
/// the motion client and server, and walking.
///
/// The factory follows the convention of every module (comp/core/comp_table.h): the build key is
/// checked first, names are compared exactly and in table order, and an unknown name is reported and
/// gives null.
#pragma once

#include "comp/core/comp_table.h"
#include "comp/core/module.h"

/// The module's factory: the table factory over the module's table.
class v3d_CModEntityCompFactory final : public v3d_CCompTableFactory {
public:
    explicit v3d_CModEntityCompFactory(v3d_CCompModuleEnv* env);
};

/// The module's entry: answers "mod_entity" and makes a v3d_CModEntityCompFactory; it lives as long as the process.
class v3d_CModEntityModuleEntry final : public v3d_CCompTableModule {
public:
    v3d_CModEntityModuleEntry();

    v3d_CUtilPtr<v3d_CCompFactory> CreateFactory(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                                 v3d_CCompModuleEnv* env, int reserved) override;
};

/// The module's entry for the build tag, null for any other text.
v3d_CCompModuleEntry* v3d_ModEntityEntry(const char* buildTag);

/// The table, in the order its names are compared.
v3d_CompTable v3d_ModEntityComponents();
