/// The special shader module "eng_shader_special": its entry function, which the application shell
/// registers under the module's name, and its component table.
///
/// Its one component, "shaderfactory", is the factory of the special shader types (shader_factory.h),
/// made empty; the standard shader factory hands it its environment. The build key is checked first,
/// and any other component name is reported and gives null (comp/core/comp_table.h).
///
/// The entry is a table module over that table (comp/core/comp_table.h); it lives as long as the
/// process, each factory it makes as long as its holders.
#pragma once

#include "comp/core/comp_table.h"
#include "comp/core/module.h"

/// The module's entry for the build tag, null for any other text.
v3d_CCompModuleEntry* v3d_EngShaderSpecialEntry(const char* buildTag);

/// The table, in the order its names are compared.
v3d_CompTable v3d_EngShaderSpecialComponents();
