/// The resource update module "drv_resupdate": its entry function, which the application shell
/// registers under the module's name, and its component table ("resmgr").
///
/// The factory follows the convention of every module (comp/core/comp_table.h): the build key is checked
/// first, names are compared exactly, and an unknown name is reported and gives null.
#pragma once

#include "comp/core/comp_table.h"
#include "comp/core/module.h"

/// The module's entry for the build tag, null for any other text.
v3d_CCompModuleEntry* v3d_DrvResUpdateEntry(const char* buildTag);

/// The table, in the order its names are compared.
v3d_CompTable v3d_DrvResUpdateComponents();
