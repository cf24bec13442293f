/// `GameState`: the one holder of the game's story variables, a `VariableSet`. Script commands,
/// conversations, the menu manager, the inventory and the front end use `GameState::Get()->vars`
/// directly; configuration and other actors use its commands; the save-game manager saves and loads
/// it like any actor.
///
///     type "mod_engobj_zantor.gamestate"
///     param { name "gamestate" }
///
/// Commands: `callStr` "gamestate_select" (the name that "gamestate_set" and "gamestate_get" address),
/// "gamestate_set" (the string variable of that name), and "setstr", "setfloat", "setint", "setbool"
/// with "name|value" (split at the first "|"; an empty part or no "|" changes nothing; ints and bools
/// are named by `Identity::FromName`, numbers read as `atoi` and `atof` read them in decimal);
/// `callInt` "gamestate_set" (the int variable of the selected name) and "save_game" and "load_game"
/// (accepted, no effect); `callFloat` "gamestate_set"; `strCall` "gamestate_select" and
/// "gamestate_get"; `intCall` and `floatCall` "gamestate_get" (0 when missing); `actorCall`
/// "gamestate_get_ptr"; `callObj` "save" and "load" with a `SaveGame`. The selected name is not saved.
///
/// Loading replaces all four tables and then runs the after-load hooks (game/base/hooks.h), through
/// which every character's inventory rebuilds its items from the variables. One per process, made on
/// first use; the factory answers the same one. Variables named by words keep their words in the save
/// (docs/save_format.md); a float that is not finite is saved as 0 and reported naming it.
#pragma once

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "game/world/variable_set.h"
#include "util/base/str.h"

namespace world {

class SaveGame;

class GameState final : public v3d_CFrmActor {
public:
    /// The live game state, made on first use.
    static GameState* Get();
    /// The live game state or null; never makes one.
    static GameState* Find() noexcept;

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    int intCall(V3D_FRM_SLOT_PARAMS()) override;
    float floatCall(V3D_FRM_SLOT_PARAMS()) override;
    v3d_CUtilStr strCall(V3D_FRM_SLOT_PARAMS()) override;
    v3d_FrmActorPtr actorCall(V3D_FRM_SLOT_PARAMS()) override;
    void callInt(V3D_FRM_SLOT_PARAMS(, int param)) override;
    void callFloat(V3D_FRM_SLOT_PARAMS(, float param)) override;
    void callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) override;
    void callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) override;

    /// As `VariableSet::GetBool` on the game's variables.
    bool GetBool(Identity id, bool& out) const { return vars.GetBool(id, out); }
    /// When the string variable exists: copies it into out, removes it and answers true.
    bool TakeString(const v3d_CUtilStr& name, v3d_CUtilStr& out);
    /// The variables; a float that is not finite is saved as 0 with a report naming it.
    void Save(SaveGame& save) const { vars.Save(save, GetMsgHandler(), GetName()); }
    /// The variables from the save, then the after-load hooks.
    void Load(const SaveGame& save);

    const v3d_CUtilStr& GetSelected() const noexcept { return m_selected; }

    VariableSet vars;

private:
    /// "name|value" split at the first "|"; false when either part is empty.
    static bool SplitPair(const v3d_CUtilStr& text, v3d_CUtilStr& name, v3d_CUtilStr& value);
    void SetPair(const v3d_CUtilStr& text,
                 void (*set)(VariableSet& vars, const v3d_CUtilStr& name, const v3d_CUtilStr& value));

    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilStr m_selected;
};

}  // namespace world
