/// The standard shader module "eng_shader_std": its entry function, which the application shell
/// registers under the module's name, and its component table.
///
/// Its one component, "shaderfactory", is the factory of the types "light", "paintlight" and "basic"
/// (shader_factory.h), made empty; the standard shader factory hands it its environment. The factory
/// follows the convention of every module (comp/core/comp_table.h).
#pragma once

#include "comp/core/comp_table.h"
#include "comp/core/module.h"

/// The module's entry for the build tag, null for any other text.
v3d_CCompModuleEntry* v3d_EngShaderStdEntry(const char* buildTag);

v3d_CompTable v3d_EngShaderStdComponents();
