#include "app/game/modules.h"

#include "app/pack/pack_file.h"
#include "app/pack/pack_file_mgr.h"
#include "game/action/criteria_collector.h"
#include "game/action/fsm_actors.h"
#include "game/action/meta_state_engine.h"
#include "game/action/rnd_state_changer.h"
#include "game/base/ports.h"
#include "game/gui/font_mgr.h"
#include "game/gui/text_database.h"
#include "game/input/cmd_converter.h"
#include "game/input/motion_input_lock.h"
#include "game/input/mouse_button_controller.h"
#include "game/input/mouse_cursor.h"
#include "game/nav/navigation_graph_actor.h"
#include "game/world/delta_time_modifier.h"
#include "game/world/game_state.h"
#include "game/world/level_manager.h"
#include "game/world/mode_base.h"
#include "game/world/mode_manager.h"
#include "game/world/object_manager.h"
#include "game/world/position_register.h"
#include "game/world/save_game_manager.h"
#include "game/world/variable_init.h"
#include "game/world/wind_manager.h"

namespace {

// Configuration names the game's actors by these texts: they never change. Each table holds the names
// whose classes this build has, in the order the module's listing compares them, so that a class added
// later goes to its listed row.
constexpr v3d_CompTable kEngPosGen{};
constexpr v3d_CompTable kEngShader{};
constexpr v3d_CompTableEntry kModActionTable[] = {
    v3d_CompEntry<zt_CModCriteriaCollector>("criteriacollect"),
    v3d_CompEntry<zt_CModMetaStateEngine>("metastate_engine"),
    v3d_CompEntry<zt_CModFSMDef>("fsm_def"),
    v3d_CompEntry<zt_CModFSM>("fsm"),
    v3d_CompEntry<RNDStateChanger>("rndstatechanger"),
    v3d_CompEntry<ModeManager>("modemanager"),
    v3d_CompEntry<MotionInputLock>("motioninputlock"),
    v3d_CompEntry<MouseButtonController>("mousebuttonctrl"),
};
constexpr v3d_CompTable kModAction{kModActionTable};
constexpr v3d_CompTableEntry kModEngObjTable[] = {
    v3d_CompInstanceEntry<CmdConverter>("cmdconverter"),
    v3d_CompEntry<gui::FontMgr>("fontmgr"),
    v3d_CompEntry<MouseCursor>("mousecursor"),
    v3d_CompInstanceEntry<ObjectManager>("objectmanager"),
    v3d_CompInstanceEntry<PositionRegister>("positionregister"),
    v3d_CompEntry<LevelManager>("levelmanager"),
    v3d_CompEntry<TextDatabase>("textdatabase"),
    v3d_CompInstanceEntry<GameState>("gamestate"),
    v3d_CompEntry<SaveGameManager>("savegamemanager"),
    v3d_CompEntry<ModeBase>("modebase"),
    v3d_CompEntry<VariableInit>("variableinit"),
    v3d_CompEntry<DeltaTimeModifier>("deltatimemodifier"),
    v3d_CompEntry<PathFinderMakeGraph>("pathfindermakegraph"),
    v3d_CompEntry<NavigationGraphActor>("navigationgraphactor"),
    v3d_CompEntry<PackFileMgr>("packfilemgr"),
    v3d_CompInstanceEntry<WindManager>("windmanager"),
};
constexpr v3d_CompTable kModEngObj{kModEngObjTable};

/// The level manager opens the packages of levels among the pack files.
class PackLevelPackages final : public LevelPackagePort {
public:
    bool OpenLevelPackage(std::string_view fileName) override { return PackFile_SetLevelPackage(fileName); }
};

}  // namespace

v3d_CCompModuleEntry* zt_EngPosGenZantorEntry(const char* buildTag) {
    static v3d_CCompTableModule module("eng_posgen_zantor", kEngPosGen);
    return module.Admit(buildTag);
}

v3d_CCompModuleEntry* zt_EngShaderZantorEntry(const char* buildTag) {
    static v3d_CCompTableModule module("eng_shader_zantor", kEngShader);
    return module.Admit(buildTag);
}

v3d_CCompModuleEntry* zt_ModActionZantorEntry(const char* buildTag) {
    static v3d_CCompTableModule module("mod_action_zantor", kModAction);
    return module.Admit(buildTag);
}

v3d_CCompModuleEntry* zt_ModEngObjZantorEntry(const char* buildTag) {
    static v3d_CCompTableModule module("mod_engobj_zantor", kModEngObj);
    return module.Admit(buildTag);
}

v3d_CompTable zt_EngPosGenZantorComponents() {
    return kEngPosGen;
}
v3d_CompTable zt_EngShaderZantorComponents() {
    return kEngShader;
}
v3d_CompTable zt_ModActionZantorComponents() {
    return kModAction;
}
v3d_CompTable zt_ModEngObjZantorComponents() {
    return kModEngObj;
}

void zt_ConnectGamePorts() {
    static PackLevelPackages packages;
    GamePort<LevelPackagePort>::Set(&packages);
}
