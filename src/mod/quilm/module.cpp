/*
 * Lists the module's two component types by name in a constant table, from which one table module,
 * built on the first call, admits callers by build tag.
 */
#include "mod/quilm/module.h"

#include "comp/core/comp_table.h"
#include "mod/quilm/childif.h"
#include "mod/quilm/data.h"

namespace {

constexpr v3d_CompTableEntry kComponents[] = {
    v3d_CompEntry<v3d_CModQlmData>("data"),
    v3d_CompEntry<v3d_CModQlmChildIf>("childif"),
};

}  // namespace

v3d_CCompModuleEntry* v3d_ModQlmEntry(const char* buildTag) {
    static v3d_CCompTableModule module("mod_qlm", kComponents);
    return module.Admit(buildTag);
}
