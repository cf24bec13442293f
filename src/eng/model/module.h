/// The standard mesh model module "eng_model_std": its entry function, which the application shell
/// registers under the module's name, and its component table.
///
/// Its one component, "modelfactory", is the factory of standard mesh models (model_factory.h), made
/// empty; configuration hands it its environment. The factory follows the convention of every module
/// (comp/core/comp_table.h): the build key is checked first, and any other name is reported and gives
/// null.
///
/// The entry is a table module over that table (comp/core/comp_table.h); it lives as long as the
/// process, each factory it makes as long as its holders.
#pragma once

#include "comp/core/comp_table.h"
#include "comp/core/module.h"

/// The module's entry for the build tag, null for any other text.
v3d_CCompModuleEntry* v3d_EngModelStdEntry(const char* buildTag);

/// The table, in the order its names are compared.
v3d_CompTable v3d_EngModelStdComponents();
