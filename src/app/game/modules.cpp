/*
 * Binds configuration names to component classes and links the game's subsystems to the pack files
 * and the interface renderer. Four constant tables pair names with classes; each feeds one module
 * entry function, which builds its module on the first call and lets it answer the caller's build
 * tag, and one plain accessor that hands out the same table. The small port classes hold no state:
 * they forward calls from game-side interfaces to free functions. zt_ConnectGamePorts installs
 * them, and it has to run before game code relies on those ports. Two of the entry functions also
 * install the shell's frame counter, and the one for engine objects registers the script commands.
 */
#include "app/game/modules.h"

#include "app/pack/async_file_load.h"
#include "app/pack/pack_file.h"
#include "app/pack/pack_file_mgr.h"
#include "app/shell/app_globals.h"
#include "game/action/criteria_collector.h"
#include "game/action/fsm_actors.h"
#include "game/action/meta_state_engine.h"
#include "game/action/rnd_state_changer.h"
#include "game/anim/alt_bone_skel.h"
#include "game/anim/anim_ik.h"
#include "game/anim/anim_system.h"
#include "game/anim/bone_attach_offset.h"
#include "game/anim/bones_skel_extend.h"
#include "game/anim/ik_toggles.h"
#include "game/base/ports.h"
#include "game/camera/action_camera.h"
#include "game/camera/camera_control.h"
#include "game/camera/camera_input.h"
#include "game/camera/camera_interface.h"
#include "game/camera/camera_shaker.h"
#include "game/camera/follow_camera.h"
#include "game/character/character.h"
#include "game/character/combat_control.h"
#include "game/character/combat_manager.h"
#include "game/character/level_player_controller.h"
#include "game/character/motion_input_ext.h"
#include "game/character/motion_manager.h"
#include "game/focus/focus_base.h"
#include "game/focus/focus_field_manager.h"
#include "game/focus/focus_point.h"
#include "game/focus/interaction_manager.h"
#include "game/focus/interaction_menu.h"
#include "game/frontend/front_end.h"
#include "game/frontend/input_display.h"
#include "game/frontend/loading_screen.h"
#include "game/frontend/pause.h"
#include "game/gui/font_mgr.h"
#include "game/gui/gui_render.h"
#include "game/gui/hacking.h"
#include "game/gui/letterbox.h"
#include "game/gui/onscreen_text.h"
#include "game/gui/radial_menu.h"
#include "game/gui/subtitle.h"
#include "game/gui/text_database.h"
#include "game/input/cmd_converter.h"
#include "game/input/motion_input_lock.h"
#include "game/input/mouse_button_controller.h"
#include "game/input/mouse_cursor.h"
#include "game/input/mouse_input.h"
#include "game/input/movement_helper.h"
#include "game/input/pad_input.h"
#include "game/inventory/inventory.h"
#include "game/inventory/inventory_render.h"
#include "game/location/location_init.h"
#include "game/nav/navigation_graph_actor.h"
#include "game/prefs/preference.h"
#include "game/render/game_tex_factory.h"
#include "game/render/gui_gfx.h"
#include "game/shader/fullscreen_fx.h"
#include "game/shader/render_target.h"
#include "game/shader/shader_factory.h"
#include "game/sound/ambient_sound.h"
#include "game/sound/character_sound.h"
#include "game/sound/muffler_volume.h"
#include "game/sound/positional_sound.h"
#include "game/sound/sound_engine.h"
#include "game/sound/sound_files.h"
#include "game/sound/sound_group.h"
#include "game/sound/sound_volume.h"
#include "game/story/activator.h"
#include "game/story/animation_commands.h"
#include "game/story/camera_commands.h"
#include "game/story/character_commands.h"
#include "game/story/command_registry.h"
#include "game/story/conversation.h"
#include "game/story/conversation_log.h"
#include "game/story/delayed_action.h"
#include "game/story/flow_commands.h"
#include "game/story/inform_switch.h"
#include "game/story/interface_commands.h"
#include "game/story/journal.h"
#include "game/story/menu_manager.h"
#include "game/story/message_log.h"
#include "game/story/movement_commands.h"
#include "game/story/script_executor.h"
#include "game/story/script_object.h"
#include "game/story/sensor_volume.h"
#include "game/story/speech.h"
#include "game/story/state_commands.h"
#include "game/story/world_commands.h"
#include "game/video/video_object.h"
#include "game/world/delta_time_modifier.h"
#include "game/world/extern_child.h"
#include "game/world/game_state.h"
#include "game/world/group.h"
#include "game/world/level_manager.h"
#include "game/world/light_source.h"
#include "game/world/lighting_volume.h"
#include "game/world/load_tree.h"
#include "game/world/mode_base.h"
#include "game/world/mode_manager.h"
#include "game/world/multi_tex_change.h"
#include "game/world/object_manager.h"
#include "game/world/position_register.h"
#include "game/world/save_game_manager.h"
#include "game/world/small_actors.h"
#include "game/world/variable_init.h"
#include "game/world/wind_manager.h"

namespace {

// Configuration names the game's actors by these texts: they never change. Each table holds the names
// whose classes this build has, in the order the module's listing compares them, so that a class added
// later goes to its listed row.
constexpr v3d_CompTableEntry kEngPosGenTable[] = {
    v3d_CompEntry<zt_CAlteredBoneSkelFactory>("posgenfactory_altboneskel"),
};
// Built at compile time from the whole array, so a new row needs no count kept in step, and the
// table is ready before any dynamic initialisation runs.
constexpr v3d_CompTable kEngPosGen{kEngPosGenTable};
constexpr v3d_CompTableEntry kEngShaderTable[] = {
    v3d_CompEntry<zt_CEngShaderCompFactory>("shaderfactory"),
};
constexpr v3d_CompTable kEngShader{kEngShaderTable};
// A class's namespace does not decide its table: world::ModeManager is listed here, while
// world::ModeBase stands in kModEngObjTable. Look in both before adding or moving a row.
constexpr v3d_CompTableEntry kModActionTable[] = {
    v3d_CompEntry<zt_CModCriteriaCollector>("criteriacollect"),
    v3d_CompEntry<zt_CModAnimationSystem>("charanimsystem"),
    v3d_CompEntry<zt_CModMetaStateEngine>("metastate_engine"),
    v3d_CompEntry<zt_CModFSMDef>("fsm_def"),
    v3d_CompEntry<zt_CModFSM>("fsm"),
    v3d_CompEntry<zt_CModBonesSkelExtend>("boneskel_extended"),
    v3d_CompEntry<anim::BoneAttachOffset>("boneattachoffset"),
    v3d_CompEntry<action::RNDStateChanger>("rndstatechanger"),
    v3d_CompEntry<world::ModeManager>("modemanager"),
    v3d_CompEntry<character::NewMotionManager>("motionmanager"),
    v3d_CompEntry<input::MotionInputLock>("motioninputlock"),
    v3d_CompEntry<anim::IKDebugActor>("ikdebugactor"),
    v3d_CompEntry<zt_CAnimIKActor>("boneskel_ik"),
    v3d_CompEntry<zt_CPhysicsCollider>("physicscollider"),
    v3d_CompEntry<input::MouseButtonController>("mousebuttonctrl"),
};
constexpr v3d_CompTable kModAction{kModActionTable};
// Rows use two helpers, v3d_CompEntry and v3d_CompInstanceEntry, so a row that moves has to keep
// its own. Names and classes are not one to one: nine names, among them "realtimeprofiler",
// "godcontroller" and "debuglinedrawer", lead to world::Nullactor. Configuration that mentions one
// of these still finds an entry, so the rows are not duplicates to be merged.
constexpr v3d_CompTableEntry kModEngObjTable[] = {
    v3d_CompEntry<zt_CModEntityMotionInputExt>("motioninputext"),
    v3d_CompEntry<camera::Camera>("camera"),
    v3d_CompEntry<camera::ActionCamera>("action_camera"),
    v3d_CompEntry<camera::CameraInput>("camera_input"),
    v3d_CompEntry<zt_CModEngObjOnInformSwitch>("oninformswitch"),
    v3d_CompEntry<zt_CModEngObjOnInformSwitchDel>("oninformswitch_del"),
    v3d_CompEntry<zt_CModDelayedAction>("delayed_action"),
    v3d_CompInstanceEntry<input::CmdConverter>("cmdconverter"),
    v3d_CompEntry<gui::Letterbox>("letterbox"),
    v3d_CompEntry<character::CombatControl>("combatcontrol"),
    v3d_CompEntry<character::CombatManager>("combatmanager"),
    v3d_CompInstanceEntry<frontend::Pause>("pause"),
    v3d_CompEntry<world::MultiTexChange>("multitexchange"),
    v3d_CompEntry<gui::Subtitle>("subtitle"),
    v3d_CompEntry<world::LoadTree>("loadtree"),
    v3d_CompEntry<gui::GUIRender>("guirender"),
    v3d_CompEntry<gui::Hacking>("hacking"),
    v3d_CompEntry<gui::FontMgr>("fontmgr"),
    v3d_CompEntry<story::ConversationLog>("conversationlog"),
    v3d_CompEntry<frontend::FrontEnd>("frontend"),
    v3d_CompEntry<gui::DisplayText>("displaytext"),
    v3d_CompEntry<input::MouseCursor>("mousecursor"),
    v3d_CompEntry<story::Conversation>("conversation"),
    v3d_CompEntry<gui::RadialActor>("radialmenu"),
    v3d_CompEntry<story::MenuManager>("menumanager"),
    v3d_CompEntry<focus::InteractionMenu>("interactionmenu"),
    v3d_CompEntry<focus::InteractionManager>("interactionmanager"),
    v3d_CompEntry<story::ScriptObject>("scriptobject"),
    v3d_CompEntry<gui::InfoToggle>("infotoggle"),
    v3d_CompEntry<video::BinkObject>("binkobject"),
    v3d_CompInstanceEntry<camera::CameraControl>("cameracontrol"),
    v3d_CompInstanceEntry<world::ObjectManager>("objectmanager"),
    v3d_CompInstanceEntry<focus::FocusFieldManager>("focusfieldmanager"),
    v3d_CompInstanceEntry<world::PositionRegister>("positionregister"),
    v3d_CompEntry<focus::Item>("item"),
    v3d_CompEntry<inventory::InventoryItem>("inventoryitem"),
    v3d_CompEntry<inventory::Inventory>("inventory"),
    v3d_CompEntry<inventory::InventoryRender>("inventoryrender"),
    v3d_CompEntry<story::Journal>("journal"),
    v3d_CompEntry<story::MessageLog>("messagelog"),
    v3d_CompEntry<character::Character>("character"),
    v3d_CompEntry<world::LevelManager>("levelmanager"),
    v3d_CompEntry<world::Bookmark>("bookmark"),
    v3d_CompEntry<camera::CameraInterface>("camerainterface"),
    v3d_CompEntry<world::LightSource>("lightsource"),
    v3d_CompEntry<character::LevelPlayerController>("levelplayercontroller"),
    v3d_CompEntry<story::SensorVolume>("sensorvolume"),
    v3d_CompEntry<gui::TextDatabase>("textdatabase"),
    v3d_CompEntry<story::Speech>("speech"),
    v3d_CompEntry<world::LightingActor>("lighting"),
    v3d_CompEntry<render::TexFactory>("texfactory"),
    v3d_CompEntry<focus::FocusPoint>("focuspoint"),
    v3d_CompInstanceEntry<world::GameState>("gamestate"),
    v3d_CompInstanceEntry<prefs::Preference>("preference"),
    v3d_CompEntry<world::ModeBase>("modebase"),
    v3d_CompEntry<world::SaveGameManager>("savegamemanager"),
    v3d_CompEntry<zt_Extern>("extern"),
    v3d_CompEntry<zt_ExternDel>("extern_del"),
    v3d_CompEntry<zt_Group>("group"),
    v3d_CompEntry<location::LocationInit>("locationinit"),
    v3d_CompEntry<world::VariableInit>("variableinit"),
    v3d_CompEntry<sound::AmbientSoundActor>("ambient_sound"),
    v3d_CompEntry<sound::Sound>("sound"),
    v3d_CompEntry<sound::SoundGroupMgr>("sound_group_mgr"),
    v3d_CompEntry<sound::SoundVolume>("sound_volume"),
    v3d_CompEntry<world::CreatePosition>("createposition"),
    v3d_CompEntry<sound::SoundEng>("soundeng"),
    v3d_CompEntry<sound::CharacterSound>("character_sound"),
    v3d_CompEntry<sound::SoundMufflerVolume>("soundmufflervolume"),
    v3d_CompEntry<camera::CameraShaker>("camerashaker"),
    v3d_CompEntry<world::DeltaTimeModifier>("deltatimemodifier"),
    v3d_CompEntry<nav::PathFinderMakeGraph>("pathfindermakegraph"),
    v3d_CompEntry<nav::NavigationGraphActor>("navigationgraphactor"),
    v3d_CompEntry<world::Nullactor>("realtimeprofiledisplay"),
    v3d_CompEntry<world::Nullactor>("realtimeprofiler"),
    v3d_CompEntry<world::InitPosition>("initposition"),
    v3d_CompEntry<story::ScriptExecutor>("scriptexecutor"),
    v3d_CompEntry<story::Activator>("activator"),
    v3d_CompEntry<input::JoyinputCombat>("joyinput_combat"),
    v3d_CompEntry<input::JoyinputFocus>("joyinput_focus"),
    v3d_CompEntry<input::MouseinputCombat>("mouseinput_combat"),
    v3d_CompEntry<input::MouseinputFocus>("mouseinput_focus"),
    v3d_CompEntry<input::MouseinputWalk>("mouseinput_walk"),
    v3d_CompEntry<input::MultiinputMinigame>("multiinput_minigame"),
    v3d_CompEntry<input::MovementHelper>("movementhelper"),
    v3d_CompEntry<world::Nullactor>("nullactor"),
    v3d_CompEntry<PackFileMgr>("packfilemgr"),
    v3d_CompInstanceEntry<world::WindManager>("windmanager"),
    v3d_CompEntry<world::Nullactor>("godcontroller"),
    v3d_CompEntry<world::Nullactor>("cameracreator"),
    v3d_CompEntry<world::Nullactor>("inputconsole"),
    v3d_CompEntry<world::Nullactor>("debugrenderingtoggler"),
    v3d_CompEntry<world::Nullactor>("multiinput_god"),
    v3d_CompEntry<world::Nullactor>("debuglinedrawer"),
};
constexpr v3d_CompTable kModEngObj{kModEngObjTable};

/// The level manager opens the packages of levels among the pack files.
class PackLevelPackages final : public world::LevelPackagePort {
public:
    // The result of the pack file call goes back unchanged, so the level manager itself has to
    // deal with a package that did not open.
    bool OpenLevelPackage(std::string_view fileName) override { return PackFile_SetLevelPackage(fileName); }
};

/// Sounds played from memory read their files with the pack files' asynchronous loads.
class PackSoundFileLoads final : public sound::SoundFileLoadPort {
public:
    // Folds two answers, the returned bool and the optional buffer, into one of three results. The
    // caller's `bytes` are written for Loaded alone; with Missing or Pending they keep what they
    // held before. A caller that gets Pending asks again with the same name, since no handle is
    // given out.
    Result Request(std::string_view name, std::vector<std::byte>& bytes) override {
        std::optional<AsyncFileBuffer> buffer;
        // False means there is no file to wait for, so this test has to come before the one on the
        // buffer: an empty buffer alone would look like a load still under way.
        if (!AsyncFileLoad_Request(name, buffer)) return Result::Missing;
        // This asks whether the optional holds a buffer, not whether the buffer has bytes. A load
        // that delivers a buffer of zero bytes therefore counts as Loaded, not as Pending.
        if (!buffer) return Result::Pending;
        // The local buffer ends with this call, so its contents can be moved out instead of
        // copied, which matters for long sounds.
        bytes = std::move(*buffer);
        return Result::Loaded;
    }
    // The name is all that identifies a load here, so it has to be the text that was given to
    // Request.
    void Discard(std::string_view name) override { AsyncFileLoad_Discard(name); }
    void WaitAll() override { AsyncFileLoad_WaitAll(); }
};

/// The game skeleton caches one pose per frame of the shell.
std::uint32_t ShellFrameStamp() {
    // Read anew at each call, which is why the function is handed out and not a number: two calls
    // within one frame give the same stamp, say 41 and 41, and a call after the shell has counted
    // on gives 42. The full-screen effects use it as well as the skeleton.
    return AppFrameCount;
}

/// Video files lie loose in the pack directory.
class PackVideoFiles final : public video::VideoFilesPort {
public:
    std::string GetPackDir() override { return PackFile_GetPackDir(); }
};

/// The preferences list and select the voice languages among the pack files.
class PackVoiceLanguages final : public prefs::VoiceLanguagePort {
public:
    // Each call scans again and then returns the list as it stands after that scan.
    std::vector<std::string> ScanVoiceLanguages() override {
        // The scan has to come before the list is fetched; in the other order the span could show
        // the result of an earlier scan.
        PackFile_ScanVoiceLanguages();
        const std::span<const std::string> found = PackFile_GetVoiceLanguages();
        // The span merely views strings held by the pack file code, so they are copied into a
        // vector that the caller owns and that a later scan cannot change. The iterators do not
        // convert to std::string, so the braces choose the constructor from a range, not a list of
        // two strings. An empty span gives an empty vector.
        return {found.begin(), found.end()};
    }
    bool SelectVoiceLanguage(std::string_view code) override { return PackFile_SelectVoiceLanguage(code); }
};

/// The display options act on the interface renderer's display: its driver, its aspect ratio, the
/// world's view and the render targets of the screen-space effects.
class InterfaceDisplay final : public prefs::DisplayPort {
public:
    // The driver is asked for at each call and not kept here, so the options follow whatever
    // driver the renderer currently has. The world's view below is handled the same way.
    v3d_CDrvGfxEng* GetGraphics() override { return render::GuiGfx_GetDriver(); }
    void UpdateAspectRatio() override { gui::GUIRender_UpdateAspectRatio(); }
    void RecreateRenderTargets() override { shader::RenderTarget_RecreateAll(); }
    v3d_CEngViewCtx* GetWorldView() override { return gui::GUIRender_GetWorldViewCtx(); }
};

/// The loading screen reads its pictures from the packs.
bool OpenPackFile(v3d_CUtilPtr<v3d_CUtilStream>& stream, std::string_view name) {
    // The stream function takes the engine's string type, so the view is turned into a temporary
    // string that lives until the call returns. The bool tells the loading screen whether the
    // picture's stream was opened.
    return PackFile_OpenStream(stream, v3d_CUtilStr(name));
}

}  // namespace

// The module is a function-local static: it is built on the first call, with that call's thread
// guarding the construction, and later calls reach the same object. The build tag is passed to
// Admit each time, so the answer belongs to the tag of the current call and not to that of the
// first.
v3d_CCompModuleEntry* zt_EngPosGenZantorEntry(const char* buildTag) {
    static v3d_CCompTableModule module("eng_posgen_zantor", kEngPosGen);
    // Set before the module answers, so a skeleton factory reached through the returned entry
    // already has its frame source. Setting it again on a later call installs the same function.
    zt_AltBoneSkelSetFrameSource(&ShellFrameStamp);
    return module.Admit(buildTag);
}

v3d_CCompModuleEntry* zt_EngShaderZantorEntry(const char* buildTag) {
    static v3d_CCompTableModule module("eng_shader_zantor", kEngShader);
    // The effects get the same counter as the skeleton, so both agree on when a new frame has
    // begun.
    shader::FullscreenFx_SetFrameSource(&ShellFrameStamp);
    return module.Admit(buildTag);
}

v3d_CCompModuleEntry* zt_ModActionZantorEntry(const char* buildTag) {
    static v3d_CCompTableModule module("mod_action_zantor", kModAction);
    return module.Admit(buildTag);
}

// Unlike the module, which is built once, the command registration below is repeated on every call
// of this function, and it happens whatever Admit then answers.
v3d_CCompModuleEntry* zt_ModEngObjZantorEntry(const char* buildTag) {
    static v3d_CCompTableModule module("mod_engobj_zantor", kModEngObj);
    // The script command groups this program holds.
    story::RegisterFlowCommands(story::ScriptCommandRegistry::Get());
    story::RegisterAnimationCommands(story::ScriptCommandRegistry::Get());
    story::RegisterCameraCommands(story::ScriptCommandRegistry::Get());
    story::RegisterCharacterCommands(story::ScriptCommandRegistry::Get());
    story::RegisterInterfaceCommands(story::ScriptCommandRegistry::Get());
    story::RegisterMovementCommands(story::ScriptCommandRegistry::Get());
    story::RegisterStateCommands(story::ScriptCommandRegistry::Get());
    story::RegisterWorldCommands(story::ScriptCommandRegistry::Get());
    // Admit comes last so that the script commands are already registered when the caller receives
    // the entry and can start creating script objects from it.
    return module.Admit(buildTag);
}

// Gives the table without touching the module: no frame source is set, no command is registered
// and no build tag is needed. The module is built from this same constant, so the two cannot
// differ. The three accessors below work alike.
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

// The ports receive plain addresses, so each adapter is a static that outlives this call; an
// ordinary local would leave a dangling pointer behind. A port is chosen by its interface type, so
// the template argument has to name the base class and not the adapter. Calling this again sets
// the same objects once more.
void zt_ConnectGamePorts() {
    static PackLevelPackages packages;
    base::GamePort<world::LevelPackagePort>::Set(&packages);
    static PackVoiceLanguages voices;
    base::GamePort<prefs::VoiceLanguagePort>::Set(&voices);
    static PackVideoFiles videos;
    base::GamePort<video::VideoFilesPort>::Set(&videos);
    static PackSoundFileLoads soundFiles;
    base::GamePort<sound::SoundFileLoadPort>::Set(&soundFiles);
    // Comes after the sound file port is set, so that sound groups served from here on can already
    // request their files.
    sound::EventSound_ServeSoundGroups();
    static InterfaceDisplay display;
    base::GamePort<prefs::DisplayPort>::Set(&display);
    // The file source is given before the loading screen is connected, so the screen has a way to
    // read its pictures from the moment it can be called.
    frontend::LoadingScreen_SetFileSource(OpenPackFile);
    frontend::LoadingScreen_Connect();
    frontend::InputDisplay_Connect();
}
