/*
 * Keeps the configured list of levels and switches the game between them. Commands pick a level by
 * its index or id, and a save game picks it by id; these routes meet in ActivateLevel, which
 * brings up the loading screen, opens the level's package and sends the load command to the target
 * actor. The index m_current then drives the location name, the saved id and the menu flag.
 */
#include "game/world/level_manager.h"

#include "frm/actor/actor_path.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "game/base/actor_paths.h"
#include "game/base/globals.h"
#include "game/base/ports.h"
#include "game/world/save_game.h"

namespace world {

namespace {

// Names the save field for both "save" and "load". It holds the level's id and not its index, so a
// saved game still finds its level after the configured list is reordered.
constexpr const char* kLevelField = "level";

// Text other than the two known worlds becomes Other without a report.
LocEnum WorldOf(const v3d_CUtilStr& text) {
    if (text == "halde") return LocEnum::Halde;
    if (text == "meridel") return LocEnum::Meridel;
    return LocEnum::Other;
}

}  // namespace

void LevelManager::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    m_scope = scope;
    v3d_CFrmConfig cfg(*this, scope, param);
    v3d_CUtilQlmChunkArray levels;
    v3d_CUtilStr levelsInfo;
    cfg.Name()
        .Require("target", m_target)
        .Require("delayed_load_cmd", m_delayedLoadCmd)
        .Require("instant_load_cmd", m_instantLoadCmd);
    cfg.ExtractChunkArray(levels, levelsInfo, "levels", true);
    cfg.Finish();
    for (const v3d_CUtilQlmChunkPtr& level : levels) {
        if (level) ReadLevel(level.Get());
    }
    // Set-up goes on without levels, so code that reads m_levels[m_current] has to check for an
    // empty list first.
    if (m_levels.empty()) v3d_UtilMsgError(cfg.GetMsgHandler(), v3d_CUtilMsg(kNoLevels, levelsInfo));
    cfg.Register(m_entry);
}

void LevelManager::ReadLevel(v3d_CUtilQlmChunk* chunk) {
    Level level;
    int name = -1;
    v3d_CUtilStr world;
    v3d_CUtilQlmExtract(GetMsgHandler(), chunk)
        .Require("name", name)
        .Require("id", level.id)
        .Require("param", level.param)
        .Require("locenum", world)
        .Finish();
    level.name = name;
    level.world = WorldOf(world);
    // The level is added even when a field was reported missing, so the levels after it keep the
    // indices that "activate_level" uses.
    m_levels.push_back(std::move(level));
}

int LevelManager::intCall(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmValueRow<LevelManager, int> kRows[] = {
        {"get_loc_name_id", [](LevelManager& self, v3d_FrmCaller) { return self.GetLocationNameId().Get(); }},
    };
    int answer = 0;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::intCall(info, sender, cmd);
}

v3d_CUtilStr LevelManager::strCall(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmValueRow<LevelManager, v3d_CUtilStr> kRows[] = {
        {"get_loc_name",
         [](LevelManager& self, v3d_FrmCaller) {
             return self.m_levels.empty() ? v3d_CUtilStr() : base::Texts().GetText(self.GetLocationNameId().Get());
         }},
    };
    v3d_CUtilStr answer;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::strCall(info, sender, cmd);
}

void LevelManager::callInt(V3D_FRM_SLOT_PARAMS(, int param)) {
    static constexpr v3d_FrmCmdRow<LevelManager, int> kRows[] = {
        {"activate_level", [](LevelManager& self, v3d_FrmCaller, int index) { self.ActivateLevel(index, true); }},
        {"activate_levelid",
         [](LevelManager& self, v3d_FrmCaller, int id) {
             // With duplicate ids the first level wins, as in Load. An unknown id changes nothing.
             for (int i = 0; i < static_cast<int>(self.m_levels.size()); ++i) {
                 if (self.m_levels[i].id == id) return self.ActivateLevel(i, true);
             }
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callInt(info, sender, cmd, param);
}

void LevelManager::callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) {
    static constexpr v3d_FrmCmdRow<LevelManager, v3d_CCompObj*> kRows[] = {
        {"save",
         [](LevelManager& self, v3d_FrmCaller, v3d_CCompObj* obj) {
             SaveGame* save = AsSaveGame(obj);
             if (save != nullptr && !self.m_levels.empty()) save->SetInt(kLevelField, self.m_levels[self.m_current].id);
         }},
        {"load",
         [](LevelManager& self, v3d_FrmCaller, v3d_CCompObj* obj) {
             if (const SaveGame* save = AsSaveGame(obj)) self.Load(*save);
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callObj(info, sender, cmd, param);
}

Identity LevelManager::GetLocationNameId() const noexcept {
    return m_levels.empty() ? kNoIdentity : m_levels[m_current].name;
}

// The first activation in the process only initialises the loading screen; later ones first
// deactivate the perform output actor, if there is one, and then show the screen. An index out of
// range returns before anything is touched.
void LevelManager::ActivateLevel(int index, bool delayed) {
    if (index < 0 || index >= static_cast<int>(m_levels.size())) return;
    base::GameGlobals& globals = base::Globals();
    if (globals.firstLevelActivation) {
        base::LoadingScreen().Init();
        globals.firstLevelActivation = false;
    } else {
        const v3d_CFrmActorHold output(Actor_FindByPath(base::GameActorPath::kPerformOutput, m_scope.Get()));
        if (output) output->call(GetName(), this, "deactivate");
        base::LoadingScreen().Show();
    }
    const Level& level = m_levels[index];
    // The package is opened before the target is told to load the level.
    OpenPackage(level);
    const v3d_CFrmActorHold target(Actor_FindByPath(m_target.View(), m_scope.Get()));
    if (target) {
        const v3d_CUtilStr param = level.param;
        target->callStr(GetName(), this, delayed ? m_delayedLoadCmd : m_instantLoadCmd, param);
        // Set only after the load command has been sent, so code running inside that call still
        // gets the previous level's name and id. Without a target, m_current and activeWorld stay
        // as they were.
        m_current = index;
        globals.activeWorld = static_cast<int>(level.world);
    }
    // Taken from m_current and not from index, so the flag stays with the old level when no target
    // was found.
    globals.menuLevel = m_levels[m_current].id == kMainMenuLevelId;
}

// Swaps a three-character extension for "pak": "maps/town.lvl" gives the file "town.lvl", whose
// first 8 - 3 = 5 characters "town." become "town.pak". A file name under three characters gives
// the empty string, which makes OpenPackage use the fallback.
v3d_CUtilStr LevelManager::PackageName(std::string_view param) {
    const std::size_t slash = param.rfind('/');
    const std::string_view file = slash == std::string_view::npos ? param : param.substr(slash + 1);
    if (file.size() < 3) return {};
    return v3d_CUtilStr(file.substr(0, file.size() - 3)) + "pak";
}

void LevelManager::OpenPackage(const Level& level) {
    LevelPackagePort& packs = base::GamePort<LevelPackagePort>::Get();
    const v3d_CUtilStr package = PackageName(level.param.View());
    if (!package.IsEmpty() && packs.OpenLevelPackage(package.View())) return;
    packs.OpenLevelPackage(kFallbackPackage);
}

void LevelManager::Load(const SaveGame& save) {
    int id = 0;
    if (!save.ReadInt(kLevelField, id)) return;
    int index = -1;
    for (int i = 0; i < static_cast<int>(m_levels.size()); ++i) {
        if (m_levels[i].id == id) {
            index = i;
            break;
        }
    }
    if (index < 0) return;
    // A save from another level loads it with the instant command. When the level is already
    // current no load command is sent, and the loading screen is just hidden.
    if (index != m_current)
        ActivateLevel(index, false);
    else
        base::LoadingScreen().Hide();
}

}  // namespace world
