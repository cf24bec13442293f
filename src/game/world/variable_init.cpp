/*
 * Seeds the game state's variables from a list of ids in one pass during set-up, skipping those
 * already there.
 */
#include "game/world/variable_init.h"

#include "frm/actor/config.h"
#include "game/world/game_state.h"

namespace world {

void VariableInit::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    v3d_CUtilArray<int> ids;
    cfg.ExtractIntArray(ids, "id", true);
    v3d_CUtilStr type = "bool";
    cfg.Get("type", type);
    VariableSet& vars = GameState::Get()->vars;
    if (type == "bool") {
        bool value = false;
        cfg.Require("variable_value", value);
        // Just the bool table is asked, so an int of the same id does not count; an id listed
        // twice is set once.
        for (int id : ids)
            if (!vars.HasBool(id)) vars.SetBool(id, value);
    } else if (type == "int") {
        int value = 0;
        cfg.Get("variable_value", value);
        for (int id : ids)
            if (!vars.ints.Contains(id)) vars.SetInt(id, value);
    }
    cfg.Finish();
    SetActorState(v3d_FrmActorState::Destroy);
}

}  // namespace world
