#include "frm/eng/render/extra_passes.h"

v3d_CUtilArray<v3d_CEngRenderPass>& EngUtil_ExtraPasses() {
    // Made on first use, so that no other static's set-up depends on the order of files.
    static v3d_CUtilArray<v3d_CEngRenderPass> passes;
    return passes;
}
