#include "frm/eng/render/extra_passes.h"

v3d_CUtilArray<v3d_CEngRenderPass>& EngUtil_ExtraPasses() {
    // Made on first use, so that no other static's set-up depends on the order of files, and never
    // destroyed: the game's records take their entries out as they go, also at the process's end,
    // after the statics made later than they were.
    static auto* const passes = new v3d_CUtilArray<v3d_CEngRenderPass>;
    return *passes;
}
