/// The core module "mod_core": its entry function, which the application shell registers under the
/// module's name, and its component table.
///
/// Every type name "mod_core.<component>" is created through the table in module.cpp, the one place
/// where the module's component names are listed. The factory follows the convention of every module
/// (comp/core/comp_table.h): the build key is checked first, names are compared exactly and in table
/// order, and an unknown name is reported and gives null.
#pragma once

#include "comp/core/comp_table.h"
#include "comp/core/module.h"

/// The module's entry for the build tag, null for any other text.
v3d_CCompModuleEntry* v3d_ModCoreEntry(const char* buildTag);

/// The table, in the order its names are compared.
v3d_CompTable v3d_ModCoreComponents();
