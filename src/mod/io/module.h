/// The I/O module "mod_io": its entry function, which the application shell registers under the
/// module's name, and its component table, the one place where the module's component names are
/// listed (the driver holders, the graphics actor, the input actors and the information overlay).
///
/// The factory follows the convention of every module (comp/core/comp_table.h): the build key is
/// checked first, names are compared exactly and in table order, and an unknown name is reported and
/// gives null. Every actor of the module takes its settings from a configuration data actor
/// (mod/io/ext_config.h).
#pragma once

#include "comp/core/comp_table.h"
#include "comp/core/module.h"

/// The module's entry for the build tag, null for any other text.
v3d_CCompModuleEntry* v3d_ModIoEntry(const char* buildTag);

/// The table, in the order its names are compared.
v3d_CompTable v3d_ModIoComponents();
