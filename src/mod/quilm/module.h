/// The Quilm data module `mod_qlm`: its entry function and the components it makes, "data" (the
/// Quilm data actor, data.h) and "childif" (the switched child, childif.h).
///
/// The application shell admits the module under the name "mod_qlm"; from then on the type names
/// "mod_qlm.data" and "mod_qlm.childif" are created here. The factory follows the convention of every
/// module table (comp/core/comp_table.h): a wrong build key or an unknown name is reported and gives
/// null.
#pragma once

#include "comp/core/module.h"

/// The module's entry for the build tag of this build, null for any other tag.
v3d_CCompModuleEntry* v3d_ModQlmEntry(const char* buildTag);
