/*
 * Adapts the core extern to locations: it adds an immediate delete, keeps tear-down and activation
 * from the child, and clears shared leftovers after an unload.
 */
#include "game/world/extern_child.h"

#include "frm/actor/cmd_table.h"
#include "frm/actor/env.h"
#include "game/base/hooks.h"
#include "game/world/location_model.h"

void zt_Extern::DoneActor() {}

void zt_Extern::SetActive(bool) {}

void zt_Extern::call(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmCmdRow<zt_Extern> kRows[] = {
        {"delete_immediately",
         [](zt_Extern& self, v3d_FrmCaller caller) {
             // Names the base class to reach its own "delete"; the zero-length step after it
             // carries the request out without advancing time.
             self.v3d_CModCoreExtern::call(caller.info, caller.sender, "delete");
             self.Action(0.0f);
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CModCoreExtern::call(info, sender, cmd);
}

void zt_Extern::OnChildUnloaded() {
    if (v3d_CFrmEnv* env = GetEnv()) env->ClearStrPool();
    base::ChildReloadHooks().Run();
    // Definitions made from the old block keep it alive for as long as they are shown.
    world::LocationModel_SetBlock(nullptr);
}
