/// The standard position-generator module "eng_posgen_std": its entry function, which the application
/// shell registers under the module's name, and its component table.
///
/// Its components are object factories, made empty; configuration hands them their environment and
/// the text after the first "|" of a generator name: "posgenfactory_boneanim" (bone_anim.h),
/// "posgenfactory_boneskel" (bone_skel.h), "posgenfactory_select" (select.h) and
/// "posgenfactory_posanim" (path.h). The build key is checked first, and any other name is reported
/// and gives null (comp/core/comp_table.h).
#pragma once

#include "comp/core/comp_table.h"
#include "comp/core/module.h"

/// The module's entry for the build tag, null for any other text.
v3d_CCompModuleEntry* v3d_EngPosGenStdEntry(const char* buildTag);

/// The table, in the order its names are compared.
v3d_CompTable v3d_EngPosGenStdComponents();
