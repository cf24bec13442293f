/// The channel modules: "eng_texchan_std" (components "inst_tex", "named_tex", "given_tex"; tex_chans.h),
/// "eng_attrchan_std" (components "model_coords", "given_attr"; attr_chans.h) and "eng_attrchan_effect",
/// registered without components so that configurations naming the module load. Their entry functions,
/// which the application shell registers under the modules' names, and their component tables.
///
/// The factories follow the convention of every module (comp/core/comp_table.h): the build key is
/// checked first, and any other name is reported and gives null.
#pragma once

#include "comp/core/comp_table.h"
#include "comp/core/module.h"

/// Each module's entry for the build tag, null for any other text.
v3d_CCompModuleEntry* v3d_EngTexChanStdEntry(const char* buildTag);
v3d_CCompModuleEntry* v3d_EngAttrChanStdEntry(const char* buildTag);
v3d_CCompModuleEntry* v3d_EngAttrChanEffectEntry(const char* buildTag);

v3d_CompTable v3d_EngTexChanStdComponents();
v3d_CompTable v3d_EngAttrChanStdComponents();
