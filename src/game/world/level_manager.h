/// `LevelManager`: the game's levels and the switch between them. Each configured level has the text
/// id of its display name, a level id, the parameter that builds it and the world it belongs to.
///
///     type "mod_engobj_zantor.levelmanager"
///     param { name "levelmanager" target "/client/world" delayed_load_cmd "load_delayed"
///             instant_load_cmd "load_now"
///             levels { name 100300 id 1202653835 param "data/levels/menu.cdr" locenum "" }
///                    { name 100301 id 100201 param "data/levels/halde/forest.cdr" locenum "halde" } }
///
/// Activating a level shows the loading screen (only prepared on the very first activation), opens
/// the level's package (the param's file name with "pak" for its last three characters; "zerovude.der"
/// when that cannot be opened, and for a file name shorter than three characters) and sends the target
/// the load command with the param. Only when the target exists does the level become current.
///
/// Commands: `callInt` "activate_level" (an index) and "activate_levelid" (a level id); `intCall`
/// "get_loc_name_id"; `strCall` "get_loc_name"; `callObj` "save" writes "level" (the current level's
/// id) and "load" switches to the saved level with the instant command, or hides the loading screen
/// when it is current already. A bad index, an unknown id, a saved level that no level has and a save
/// without an int "level" do nothing. Without any level configured (which is reported), the name id is
/// -1, the name empty and "save" writes nothing.
///
/// It keeps the process-wide active world and menu-level flag (game/base/globals.h).
#pragma once

#include <string_view>
#include <vector>

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "game/world/identity.h"
#include "util/base/msg.h"
#include "util/base/str.h"

namespace world {

/// The world a level belongs to.
enum class LocEnum : int {
    Other = 0,
    Halde = 1,
    Meridel = 2,
};

/// Opens a level's pack file, which the application shell owns. Default: nothing opens.
class LevelPackagePort {
public:
    virtual ~LevelPackagePort() = default;
    /// Makes the named pack the level package; false when it cannot be used.
    virtual bool OpenLevelPackage(std::string_view /*fileName*/) { return false; }
};

class LevelManager final : public v3d_CFrmActor {
public:
    static constexpr v3d_UtilMsgDef kNoLevels{"game/world/levelmanager.no_levels",
                                              "[0:]No level is configured; the level manager answers no location."};
    /// The level id of the main menu's location.
    static constexpr int kMainMenuLevelId = 1202653835;
    /// Opened when a level's own package cannot be.
    static constexpr std::string_view kFallbackPackage = "zerovude.der";

    struct Level {
        Identity name;
        int id = 0;
        v3d_CUtilStr param;
        LocEnum world = LocEnum::Other;
    };

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    int intCall(V3D_FRM_SLOT_PARAMS()) override;
    v3d_CUtilStr strCall(V3D_FRM_SLOT_PARAMS()) override;
    void callInt(V3D_FRM_SLOT_PARAMS(, int param)) override;
    void callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) override;

    /// Activates the level at the index; delayed is a normal activation, otherwise one while a saved
    /// game loads. An index outside the levels does nothing.
    void ActivateLevel(int index, bool delayed);
    /// The current level's index; -1 without levels.
    int GetCurrent() const noexcept { return m_levels.empty() ? -1 : m_current; }
    const std::vector<Level>& GetLevels() const noexcept { return m_levels; }
    /// The name id of the current level; -1 without levels.
    Identity GetLocationNameId() const noexcept;

    /// The package of a level's param: its file name with "pak" for the last three characters; empty
    /// when the file name is shorter than three characters.
    static v3d_CUtilStr PackageName(std::string_view param);

private:
    void ReadLevel(v3d_CUtilQlmChunk* chunk);
    void OpenPackage(const Level& level);
    void Load(const class SaveGame& save);

    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilPtr<v3d_CFrmAdmin> m_scope;
    std::vector<Level> m_levels;
    v3d_CUtilStr m_target;
    v3d_CUtilStr m_delayedLoadCmd;
    v3d_CUtilStr m_instantLoadCmd;
    int m_current = 0;
};

}  // namespace world
