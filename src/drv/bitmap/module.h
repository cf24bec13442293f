/// The bitmap reader's module "drv_bitmap": its entry function, which the application shell registers
/// under the module's name, and its component table ("reader", the TGA and DDS reader).
#pragma once

#include "comp/core/comp_table.h"
#include "comp/core/module.h"

/// The module's entry for the build tag, null for any other text.
v3d_CCompModuleEntry* v3d_DrvBitmapEntry(const char* buildTag);

/// The table, in the order its names are compared.
v3d_CompTable v3d_DrvBitmapComponents();
