/// The engine object module "mod_engobj": its entry function, which the application shell registers under the module's
/// name, and its component table, the one place where the module's component names are listed:
/// the actors that make and drive the scene's positions and instances: object trees, animation modes, binders,
/// bones, responders, inform chains, wakers and notifiers.
///
/// The factory follows the convention of every module (comp/core/comp_table.h): the build key is
/// checked first, names are compared exactly and in table order, and an unknown name is reported and
/// gives null.
#pragma once

#include "comp/core/comp_table.h"
#include "comp/core/module.h"

/// The module's entry for the build tag, null for any other text.
v3d_CCompModuleEntry* v3d_ModEngObjEntry(const char* buildTag);

/// The table, in the order its names are compared.
v3d_CompTable v3d_ModEngObjComponents();
