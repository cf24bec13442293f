// The script commands against their real neighbours: the play state machine, a character's meta
// states and criteria, engine modes, the player controller's skip request, the front end's requests and
// a menu; and every one of the command types loading its whole field list without a report.
#include <cfloat>
#include <cmath>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "frm/actor/admin.h"
#include "frm/actor/call_helpers.h"
#include "frm/actor/config.h"
#include "frm/eng/res/res_files.h"
#include "game/action/fsm_actors.h"
#include "game/action/meta_state_engine.h"
#include "game/base/globals.h"
#include "game/character/character_fixture.h"
#include "game/focus/focus_base.h"
#include "game/focus/focus_field_manager.h"
#include "game/gui/frame.h"
#include "game/gui/hacking.h"
#include "game/gui/lockpick.h"
#include "game/inventory/inventory.h"
#include "game/inventory/inventory_render.h"
#include "game/render/speed_trail.h"
#include "game/sound/character_sound.h"
#include "game/sound/positional_sound.h"
#include "game/sound/sound_driver.h"
#include "game/sound/sound_group.h"
#include "game/story/animation_commands.h"
#include "game/story/camera_commands.h"
#include "game/story/character_commands.h"
#include "game/story/command_registry.h"
#include "game/story/flow_commands.h"
#include "game/story/interface_commands.h"
#include "game/story/message_log.h"
#include "game/story/movement_commands.h"
#include "game/story/script_object.h"
#include "game/story/state_commands.h"
#include "game/story/world_commands.h"
#include "game/world/game_state.h"
#include "game/world/mode_base.h"
#include "game/world/save_game.h"
#include "game/world/wind_manager.h"
#include "platform/audio/output.h"
#include "platform/clock.h"
#include "platform/random.h"

namespace {

/// A path step ("/client"): answers its children by name.
class ClientNode : public v3d_CFrmActor {
public:
    // The node reads only its name and then registers through m_entry, which the menu below does
    // not do. Finish closes the reading of the parameters, so the name is taken before it.
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override {
        v3d_CFrmConfig cfg(*this, scope, param);
        cfg.Name(false).Finish();
        cfg.Register(m_entry);
    }
    // The map's keys are std::string, so the name is turned into one for the look-up. A name
    // without an entry gives null, and that is how the tests play a client whose state machine or
    // menu does not exist.
    v3d_CFrmActor* FindChild(const v3d_CUtilStr& name) override {
        const auto found = children.find(std::string(name.View()));
        return found != children.end() ? found->second.Get() : nullptr;
    }
    // The tests write this map directly. They use the keys "play_fsm", "dispatch", "letterbox",
    // "menumanager" and "journal", and erase an entry to see what a command does without that
    // neighbour.
    std::map<std::string, v3d_FrmActorPtr> children;

private:
    v3d_CFrmAdminEntry m_entry;
};

/// A menu: counts "ask_choices" and answers "get_result" with its result text.
class MenuProbe : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override {
        v3d_CFrmConfig cfg(*this, scope, param);
        cfg.Name(false).Finish();
    }
    // Commands other than "ask_choices" are ignored, so asked counts just the requests to show the
    // choices. A choice list that asked again in each frame would drive it above 1.
    void call(V3D_FRM_SLOT_PARAMS()) override {
        v3d_FrmUnused(info, sender);
        if (cmd == "ask_choices") ++asked;
    }
    // The answer is read from result at the time of the call, so a test can change the choice
    // between two frames. Another command gets an empty string.
    v3d_CUtilStr strCall(V3D_FRM_SLOT_PARAMS()) override {
        v3d_FrmUnused(info, sender);
        return cmd == "get_result" ? result : v3d_CUtilStr();
    }
    int asked = 0;
    // The value "-1" stands for a choice not made yet, and the choice list stays at its command
    // while it gets it. A test then puts the id of a command of the script here, such as "100003",
    // as text.
    v3d_CUtilStr result = "-1";
};

// The names join the module's name: "node" in the module "cmdtest" is made as "cmdtest.node", and
// "menu" as "cmdtest.menu".
constexpr v3d_CompTableEntry kCommandTestComps[] = {
    v3d_CompEntry<ClientNode>("node"),
    v3d_CompEntry<MenuProbe>("menu"),
};

// The module is a function-local static, built at the first call and kept until the process ends,
// so the fixtures of later tests admit the same object again. It refers to kCommandTestComps,
// which is static as well and lives as long.
v3d_CCompModuleEntry* CommandTestModule(const char* buildTag) {
    static v3d_CCompTableModule module("cmdtest", kCommandTestComps);
    return module.Admit(buildTag);
}

// The "next" lists are the allowed changes. "normal" leads to both other states, but "cinematic"
// and "locked" lead back only to "normal", so a change from "cinematic" to "locked" is refused.
// The play state test builds its refusals and retries on this gap.
constexpr const char* kPlayStates = R"(
name "playdef" default "normal"
states
    { name "normal" next "cinematic" "locked" }
    { name "cinematic" next "normal" }
    { name "locked" next "normal" }
)";

// The time stands at file level because the tick source is a plain function that takes no
// argument. A test sets it by hand, so time moves only where the test says so.
std::uint32_t g_ticks = 0;
std::uint32_t Ticks() {
    return g_ticks;
}

// The shared ground of the tests: a registry filled with the eight groups of commands, a resource
// manager that serves script text from memory, and a "client" node whose children are the
// neighbours the commands look for. A test adds the neighbours it needs, builds a script with
// Script, drives it frame by frame with Update, and reads where it stands with At or what it left
// behind with StoryInt.
class CommandsTest : public CharacterTest {
protected:
    // The order matters: the module "cmdtest" must be admitted before a "cmdtest.node" can be made
    // from it at the end. The registry is one object for the whole process while this constructor
    // runs once for each test, so the eight registrations are repeated and must bear that.
    CommandsTest() {
        disp->Admit(rec.Handler(), "shell", "cmdtest", CommandTestModule, nullptr);
        story::RegisterFlowCommands(story::ScriptCommandRegistry::Get());
        story::RegisterAnimationCommands(story::ScriptCommandRegistry::Get());
        story::RegisterCameraCommands(story::ScriptCommandRegistry::Get());
        story::RegisterInterfaceCommands(story::ScriptCommandRegistry::Get());
        story::RegisterCharacterCommands(story::ScriptCommandRegistry::Get());
        story::RegisterMovementCommands(story::ScriptCommandRegistry::Get());
        story::RegisterStateCommands(story::ScriptCommandRegistry::Get());
        story::RegisterWorldCommands(story::ScriptCommandRegistry::Get());
        // From here on resources come from the fixture's own file table, which is where Script
        // puts the text of each script before it makes the object that names it.
        env->SetResMgr(files.Get());
        client = MakeAs<ClientNode>("cmdtest.node", "name \"client\"", "client");
    }
    // The tick source is process-wide, so a test that sets it would pass its standing clock on to
    // the next one. Resetting it here covers a test that stops early at a failed ASSERT, too.
    ~CommandsTest() override { platform::SetTickSource(nullptr); }

    /// A script object of the id over the command chunks, started at once; held by the fixture.
    story::ScriptObject* Script(int id, std::initializer_list<std::string_view> commands) {
        // Each command gets its own braces on lines of its own. Two commands A and B give: script
        // { commands { A } { B } }, with line breaks inside the inner braces.
        std::string text = "script { commands";
        for (std::string_view c : commands) text += " {\n" + std::string(c) + "\n}";
        text += " }";
        // The id names both the object and its resource, so 101200 reads "101200.qlm". Within one
        // test the ids must differ, since a second script of the same id would replace the text of
        // the first in the table.
        const std::string file = std::to_string(id) + ".qlm";
        files->files[file] = ResText(text);
        v3d_FrmActorPtr object =
            Make("mod_engobj_zantor.scriptobject",
                 "id " + std::to_string(id) + " res \"" + file + "\" runflag \"firstframe\"", "script");
        // The caller gets a bare pointer, so the fixture's list has to keep the object alive.
        // Without this line the last reference held here would go when the function returns.
        made.push_back(object);
        return dynamic_cast<story::ScriptObject*>(object.Get());
    }
    /// The command the script's main context stands at, -1 once it has ended.
    static int At(story::ScriptObject* script) {
        const story::Context* main = script->GetRunner().GetMain();
        return main != nullptr ? main->GetCurrent().Get() : -1;
    }
    // The value starts at 0 and is returned as it is when the look-up does not fill it in. Scripts
    // therefore mark their paths with 1 and above, so that a path never reached can be told from
    // one that was.
    static int StoryInt(int id) {
        int value = 0;
        world::GameState::Get()->vars.ints.Get(id, value);
        return value;
    }
    /// "setint" of the value to 100900, then the end.
    static std::string Mark(int id, int value) {
        // Mark(100003, 5) gives: id 100003 cmdtype "setint" variable "100900" newvalue 5.0 next
        // "". The ".0" is added because the value is written as a float, and the empty "next" ends
        // the script there, so the mark shows which branch it came out of.
        return "id " + std::to_string(id) + " cmdtype \"setint\" variable \"100900\" newvalue " +
               std::to_string(value) + ".0 next \"\"";
    }
    // The definition is made before the machine, whose "def_actor" refers to it by name. The
    // machine becomes visible to the commands only once it hangs under the client as "play_fsm".
    // The returned reference is to a part of that actor, so it must not be used after the child
    // has been erased.
    zt_CFSM& PlayFsm() {
        made.push_back(Make("mod_action_zantor.fsm_def", kPlayStates, "playdef"));
        v3d_CUtilPtr<zt_CModFSM> fsm =
            MakeAs<zt_CModFSM>("mod_action_zantor.fsm", "name \"play\" def_actor \"playdef\"", "play");
        client->children["play_fsm"] = fsm;
        return fsm->GetFSM();
    }
    // The recorded errors are turned into their final text, because the tests look for field names
    // and places in the report as a reader would see it.
    std::vector<std::string> Errors() const {
        std::vector<std::string> texts;
        for (const auto& e : rec.errors) texts.emplace_back(e.msg.FormatText().View());
        return texts;
    }

    v3d_CUtilPtr<ClientNode> client;
};

// Every field of every built type, as a script writes it.
constexpr struct {
    // A row is pasted behind its type as the command 100002 of a script that is loaded but never
    // run. The ids in the fields therefore need not belong to any object; what counts is that each
    // field has the name and the kind of value the loader expects.
    const char* type;
    const char* fields;
} kFullFields[] = {
    {"start", "next \"\""},
    {"end", ""},
    {"noop", "next \"\""},
    {"test", "next \"\""},
    {"delay", "delay 1.0 next \"\""},
    {"randomwait", "min 1.0 max 2.0 next \"\""},
    {"randombranch", "chance 0.5 next_true \"\" next_false \"\""},
    {"fork", "next_true \"\" next_false \"\""},
    {"startscript", "script \"100200\" wait 1 next \"\""},
    {"stopscript", "script \"100200\" next \"\""},
    {"setresult", "result 1 next \"\""},
    {"error", "message \"m\" next \"\""},
    {"dispatch", "cmd \"quit\" paramtype \"string\" param \"x\" next \"\""},
    {"setbool", "variable \"100900\" newvalue 1 next \"\""},
    {"checkbool", "variable \"100900\" next_true \"\" next_false \"\""},
    {"setint", "variable \"100900\" newvalue 1.0 next \"\""},
    {"addint", "variable \"100900\" value 1.0 next \"\""},
    {"checkintequals", "variable \"100900\" value 1.0 next_true \"\" next_false \"\""},
    {"checkintless", "variable \"100900\" value 1.0 next_true \"\" next_false \"\""},
    {"setchapter", "newvalue 1.0 next \"\""},
    {"checkchapter", "min_value 1.0 max_value 2.0 next_true \"\" next_false \"\""},
    {"checkpoint", "operation \"1.\" description \"100700\" next \"\""},
    {"checkjoypad", "next_true \"\" next_false \"\""},
    {"waitforskip", "type \"twize\" next \"\""},
    {"checksensor", "character \"\" sensorvolume \"100300\" compare \"inside\" next_true \"\" next_false \"\""},
    {"checkdistance", "source1 \"\" source2 \"100301\" distance 2.0 next_true \"\" next_false \"\""},
    {"checkcriteria", "character \"\" expression \"hp >1\" next_true \"\" next_false \"\""},
    {"choicelist", "menu \"100302\""},
    {"frontend", "operation \"show_credit\" wait 1 next \"\""},
    {"setstateandbranch", "state \"normal\" next_true \"\" next_false \"\""},
    {"ifstate", "state \"normal\" next_true \"\" next_false \"\""},
    {"ifinput", "state \"normal\" next_true \"\" next_false \"\""},
    {"setstateandwait", "state \"normal\" next \"\""},
    {"pushstateandwait", "state \"normal\" next \"\""},
    {"popstateandwait", "state \"normal\" next \"\""},
    {"waitforstate", "state \"normal\" next \"\""},
    {"checkmetastate", "character \"\" metastate \"sneak_actions\" next_true \"\" next_false \"\""},
    {"setmetastate", "character \"\" metastate \"sneak_actions\" next \"\" wait 1"},
    {"checkmode",
     "mode \"100400\" compare \"has_passed\" status \"running\" phase 0.5 0.7 next_true \"\" "
     "next_false \"\""},
    {"changecamera", "camera \"100500\" transitiontype \"linear\" transitionspeed 2.0 next \"\""},
    {"lockactivecamera", "locked 1 next \"\""},
    {"storecamera", "next \"\""},
    {"restorecamera", "next \"\""},
    {"camera_fov", "camera \"100500\" fov_horiz 60.0 fade_time 1.0 next \"\""},
    {"set_camerapath_position", "camera \"100500\" pathposition 1.0 movementmode \"teleport\" wait 1 next \"\""},
    {"camera_lookat", "camera \"100500\" target \"\" second_target \"100100\" next \"\""},
    {"camerashaker",
     "operation \"start\" max_velocity 1.0 max_rnd_acceleration 1.0 new_acc_rnd_time 1.0 "
     "amplitude 1.0 next \"\""},
    {"modifyactioncamera", "focus_height 1.0 camera_height 1.0 destination \"100100\" next \"\""},
    {"reachto", "character \"\" destination \"100301\" next \"\""},
    {"stopreach", "character \"\" next \"\""},
    {"walkto",
     "character \"\" destination \"100301\" speed 1.0 wait 1 follow 0 avoid_obstacles 1 "
     "find_path \"static\" turn_at_end_of_move 1 next \"\" min_distance 1.0 max_distance 2.0"},
    {"stopwalk", "character \"\" next \"\""},
    {"moveto", "source \"100301\" destination \"100302\" next \"\""},
    {"turntowards", "character \"\" position \"100301\" next \"\" wait 0 turnspeed 2.0"},
    {"lookat", "character \"\" focus \"100301\" next \"\" dampening 5.0 useturning 0"},
    {"lookatneartoggle", "character \"\" toggleto \"off\" next \"\""},
    {"patrol", "character \"\" escort \"\" destination0 \"\" speed 1.0 loop 1 wait 1 next \"\""},
    {"rigidpath",
     "character \"\" source \"100301\" destination \"100302\" actionstates \"a b\" "
     "exitstates \"c\" movetopoint 1 wait 1 next \"\""},
    {"rigidinteractivepath",
     "character \"\" next \"\" wait 1 movetopoint 0 exitstates \"\" actionstates \"\" "
     "source_start \"1\" source_end \"2\" sourceexitstates \"\" dest_start \"3\" "
     "dest_end \"4\" destexitstates \"\" interactivestates \"\""},
    {"motioninputlock", "character \"\" locked 1 next \"\""},
    {"enablepos", "action \"show\" object \"100301\" next \"\" time 1.0"},
    {"linkpos", "source \"100301\" newparent \"100302\" mode \"3.\" next \"\""},
    {"set_floor_material",
     "character \"\" material \"stone\" volume 1.0 min_distance 1.0 max_distance 2.0 "
     "obstruction 0.0 exclusion 0.0 occlusion 0.0 reverb_level 0.0 pitch 1.0 next \"\""},
    {"setmainchar", "character \"100100\" next \"\""},
    {"checkmainchar", "character \"100100\" next_true \"\" next_false \"\""},
    {"die", "next \"\" character \"100100\" states \"a\" \"b\""},
    {"startcombat", "character \"\" next \"\" start \"start\""},
    {"checkvisibility",
     "source \"\" target \"100100\" angle_horiz 45.0 angle_vert 45.0 next_true \"\" "
     "next_false \"\""},
    {"checkvisibility2",
     "source \"\" target \"100100\" angle_horiz 45.0 angle_vert 45.0 next_true \"\" "
     "next_false \"\""},
    {"mute_sound",
     "mute_fadetime 1.0 mute_sfx 0.5 mute_music 0.5 mute_voice 0.5 mute_footsteps 0.5 "
     "mute_combat 0.5 next \"\""},
    {"set_reverb_type", "reverb_type \"CAVE\" next \"\""},
    {"set_light_color", "lightsource \"100500\" red 1.0 green 0.5 blue 0.0 fadetime 2.0 next \"\""},
    {"set_light_multiplier", "lightsource \"100500\" multiplier 2.0 fadetime 2.0 next \"\""},
    {"wind", "max_x 1.0 max_y 1.0 max_z 1.0 min_x 0.0 min_y 0.0 min_z 0.0 next \"\""},
    {"modifyfsfilter",
     "time 1.0 glow_iterations 3.0 streak_iterations 3.0 glow_level 1.0 glow_intensity 1.0 "
     "glow_screen_factor 1.0 glow_geometry_factor 1.0 streak_weight 1.0 streak_level 1.0 "
     "streak_intensity 1.0 streak_screen_factor 1.0 streak_geometry_factor 1.0 streak_angle_0 1.0 "
     "streak_angle_1 1.0 distortion_level 1.0 contrast_level 1.0 saturation_level 1.0 "
     "saturation_color \"0x00FF8000\" next \"\""},
    {"modifydeltatime", "modifier -0.5 next \"\" time 1.0"},
    {"binkoperate", "bink_anim \"100600\" action \"start\" wait 1 next \"\""},
    {"setalphavalue", "object \"100301\" alpha 0.5 next \"\""},
    {"syncstartanimation",
     "character \"\" metastate \"a\" directmode \"m\" next_true \"\" next_false \"\" "
     "mode \"100400\" compare \"above\" status \"running\" phase \"0.5\""},
    {"startanimationchoice", "character \"\" left_metastate \"l\" right_metastate \"r\" wait 1 next \"\""},
    {"waitanimation", "character \"100100\" animation 2.0 next \"\""},
    {"animreset", "character \"\" resetmode \"update\" next \"\""},
    {"avataraction", "character \"100100\" command \"wave\" next \"\" param \"x\""},
    {"setretargeting", "character \"\" retargetgroup \"sneak\" next \"\""},
    {"changeclothes", "character \"100100\" clothes \"coat\" next \"\""},
    {"displaytextaction",
     "displaytextid \"100700\" action \"show\" fadetime 1.0 pos_horiz 1.0 pos_vert 1.0 "
     "next \"\""},
    {"addjournalentry", "text \"100701\" next \"\""},
    {"addmessageentry", "subject \"100702\" body \"100703\" next \"\""},
    {"fadeinsplash", "image \"\" time 1.0 wait 1 next \"\""},
    {"fadeoutsplash", "next \"\" time 1.0 wait 1"},
    {"changelocation", "location \"100704\" next \"\""},
    {"cachelocation", "location \"100704\" next \"\""},
    {"start_sound", "soundsource \"100470\" fadetime 1.0 wait 1 persistent 1 next \"\""},
    {"stop_sound", "soundsource \"100470\" fadetime 1.0 next \"\""},
    {"set_sound_volume", "soundsource \"100470\" volume 0.5 fadetime 1.0 next \"\""},
    {"set_soundmufflervolume_params",
     "sound_muffler_volume \"100471\" muffling_type \"occlusion\" "
     "muffling_per_meter 0.1 max_muffling 0.5 next \"\""},
    {"singleaction", "action \"Letterbox show\" next \"\""},
    {"modifymode",
     "mode \"100400\" target 0.5 operation \"stop\" velocity 1.0 velocity_factor 2.0 phase 0.1 wait 1 "
     "next \"\""},
    {"sethealth", "character \"100100\" health \"50%\" max_health 200.0 next \"\""},
    {"checkhealthbelow", "character \"\" percent 0.5 next_true \"\" next_false \"\""},
    {"setalignment", "character \"100100\" alignment \"foe\" next \"\""},
    {"setcurrentweapon", "weapon \"100800\" next \"\""},
    {"setcombattarget", "character \"\" target \"100100\" next \"\""},
    {"checkattackresult", "character \"\" hit_result \"hit\" next_true \"\" next_false \"\""},
    {"waitfornocombat", "character \"100100\" next \"\""},
    {"checknearfocus", "focus \"100301\" near_distance 2.0 next_true \"\" next_false \"\""},
    {"applymovement", "character \"\" direction \"forward\" distance 1.0 time 1.0 mode \"1.\" next \"\""},
    {"override_event",
     "character \"100100\" sound_group \"100472\" use_levels 1 event 3 sound_level 0.5 min_distance 1.0 "
     "max_distance 10.0 obstruction 0.1 exclusion 0.1 occlusion 0.1 reverb 0.1 pitch 1.0 next \"\""},
    {"playspeech", "speechid \"100500\" next \"\" wait 1 canskip 0"},
    {"start_conversation", "conversation 100710 choicelist \"100711\" wait 1 next \"\""},
    {"stop_conversation", "conversation 100710 next \"\""},
    {"show_tutor", "text \"100705\" next \"\""},
    {"hide_tutor", "next \"\""},
    {"hasinvitem", "inv_item \"100600\" next_true \"\" next_false \"\""},
    {"invitemselected", "inv_item \"100600\" mode \"selected\" next_true \"\" next_false \"\""},
    {"lockpick", "next_true \"\" next_false \"\""},
    {"hacking",
     "field_width 10.0 field_height 8.0 cipher_count 4.0 time_limit 20.0 matrix_density 0.4 shift_frequency 0.2 "
     "delta_sf_time 0.02 delta_sf_count 0.02 mutate_frequency 0.2 delta_mf_time 0.02 delta_mf_count 0.02 "
     "refresh_frequency 0.02 delta_rf_time 0.002 delta_rf_count 0.002 symbol_diversity 0.5 symbol_similarity 0.2 "
     "link_durability_min 5.0 link_durability_max 20.0 broken_link_penalty 2.0 incorrect_symbol_penalty 3.0 "
     "time_limit_increase 4.0 link_durability_increase 0.2 time_bonus 1.0 fill_frequency 0.2 next_true \"\" "
     "next_false \"\""},
    {"play_sound_once",
     "sound_res \"sound/bell.wav\" position \"100301\" min_distance 1.0 max_distance 10.0 volume 0.5 "
     "random_pitch 0.1 obstruction 0.1 exclusion 0.1 occlusion 0.1 reverb_level 0.5 doppler_factor 1.0 "
     "eax2_sample_room 1.0 env_slot 1.0 soundclass \"music\" next \"\""},
    {"start_speedtrail",
     "duration 1.0 tail_duration 0.5 first_end \"100301\" second_end \"100302\" type \"normal\" next \"\""},
};

// Two checks meet here. The loop over the table loads one script for each row and wants no report,
// which catches a field that is misspelt, of the wrong kind or not read. The loop over the
// registry's names then makes sure that the table leaves out no type.
TEST_F(CommandsTest, EveryTypeIsBuiltAndLoadsItsWholeFieldListWithoutAReport) {
    std::set<std::string> listed;
    int id = 101000;
    for (const auto& row : kFullFields) {
        listed.insert(row.type);
        // Cleared for each row, so that a report is charged to the type that caused it and does
        // not fail the rows after it.
        rec.errors.clear();
        Script(++id, {"id 100001 cmdtype \"start\" next \"100002\"",
                      std::string("id 100002 cmdtype \"") + row.type + "\" " + row.fields});
        EXPECT_EQ(rec.ErrorCount(), 0) << row.type << ": " << (Errors().empty() ? "" : Errors()[0]);
    }
    // Every type is built and the table holds them all: none is skipped.
    const story::ScriptCommandRegistry& registry = story::ScriptCommandRegistry::Get();
    for (const char* type : story::ScriptCommandRegistry::TypeNames()) {
        // It starts as Unknown, so a Create that left it alone would fail the check below and
        // could not pass as Built.
        story::ScriptCommandRegistry::TypeKind kind = story::ScriptCommandRegistry::TypeKind::Unknown;
        (void)registry.Create(type, kind);
        EXPECT_EQ(kind, story::ScriptCommandRegistry::TypeKind::Built) << type;
        EXPECT_TRUE(listed.contains(type)) << type;
    }
    // The loop above finds a registered type without a row; this count finds the opposite, a row
    // whose type the registry does not list, as the set would then be larger. A type written twice
    // counts once, because the names go through a set.
    EXPECT_EQ(listed.size(), std::size_t{story::ScriptCommandRegistry::kTypeCount});
}

// Each case breaks one field of one command between a "start" and a mark. Loading must give
// exactly one report that names the field, and running must still reach the mark, so a bad field
// falls back to a default and does not stop the script.
TEST_F(CommandsTest, MalformedFieldsAreReportedAtTheirPlaceAndTheScriptGoesOn) {
    const struct {
        const char* name;
        const char* command;
        // A text that the report has to contain; in each case it is the name of the field at
        // fault.
        const char* where;
    } cases[] = {
        {"wrong type", "cmdtype \"modifymode\" mode \"100400\" target \"half\" operation \"stop\" next \"100003\"",
         "target"},
        {"missing", "cmdtype \"singleaction\" next \"100003\"", "action"},
        {"bool out of range", "cmdtype \"setmetastate\" metastate \"x\" wait 7 next \"100003\"", "wait"},
        {"missing state", "cmdtype \"ifinput\" next_true \"100003\" next_false \"100003\"", "state"},
        {"int for a float", "cmdtype \"modifymode\" mode \"100400\" phase 1 operation \"\" next \"100003\"", "phase"},
        {"missing wait", "cmdtype \"frontend\" operation \"hide_credit\" next \"100003\"", "wait"},
        {"unread field", "cmdtype \"waitforstate\" state \"\" next \"100003\" timeout 2.0", "timeout"},
        {"text for a float", "cmdtype \"sethealth\" character \"100100\" max_health \"lots\" next \"100003\"",
         "max_health"},
        {"missing result", "cmdtype \"checkattackresult\" next_true \"100003\" next_false \"100003\"", "hit_result"},
        {"int distance", "cmdtype \"applymovement\" distance 1 time 1.0 next \"100003\"", "distance"},
        {"wait out of range", "cmdtype \"playspeech\" speechid \"100500\" wait 3 next \"100003\"", "wait"},
        {"missing conversation", "cmdtype \"stop_conversation\" next \"100003\"", "conversation"},
        {"text conversation", "cmdtype \"start_conversation\" conversation \"x\" wait 0 next \"100003\"",
         "conversation"},
    };
    int id = 101100;
    for (const auto& c : cases) {
        rec.errors.clear();
        // The mark has the same value in each case, so a 5 left by the case before would let a
        // stuck script pass.
        world::GameState::Get()->vars.Clear();
        // The broken command sits at 100002 and the mark at 100003. Commands that branch name
        // 100003 on both sides, since the case is about going on and not about which way the test
        // came out.
        story::ScriptObject* script = Script(++id, {"id 100001 cmdtype \"start\" next \"100002\"",
                                                    std::string("id 100002 ") + c.command, Mark(100003, 5)});
        // An ASSERT and not an EXPECT: the next lines read the first error, which must exist.
        ASSERT_EQ(rec.ErrorCount(), 1) << c.name << ": " << testing::PrintToString(Errors());
        const std::string report = Errors()[0];
        // The report has to open with a word, a bar, two numbers with a comma between them, a
        // colon and a space. "abc|3,7: text" fits, while a report without its place does not.
        EXPECT_TRUE(std::regex_search(report, std::regex(R"(^\w+\|[0-9]+,[0-9]+: )"))) << c.name << ": " << report;
        EXPECT_NE(report.find(c.where), std::string::npos) << c.name << ": " << report;
        if (std::string_view(c.name) == "unread field") {
            // Without a play machine "waitforstate" waits; give it one in the state it names.
            continue;
        }
        rec.errors.clear();
        // More than one frame is given, since a command may finish only in a frame after the one
        // that reaches it.
        for (int frame = 0; frame < 3; ++frame) script->Update(0.1f);
        EXPECT_EQ(StoryInt(100900), 5) << c.name << ": with its defaults the script went on to its end";
    }
    // "phase" holding ints is no list: the test has no phase and never holds.
    rec.errors.clear();
    // Here just the loading counts: the script is not updated, so neither mark is ever set. The
    // int 0 passes without a report, unlike the int given as the phase of "modifymode" in the
    // table above.
    story::ScriptObject* ints =
        Script(101190, {"id 100001 cmdtype \"start\" next \"100002\"",
                        "id 100002 cmdtype \"checkmode\" mode \"100400\" compare \"above\" status \"\""
                        " phase 0 next_true \"100003\" next_false \"100004\"",
                        Mark(100003, 1), Mark(100004, 2)});
    EXPECT_EQ(rec.ErrorCount(), 0) << testing::PrintToString(Errors());
    (void)ints;
}

// Three scripts run against one machine: one that branches on refused and accepted changes, one
// that waits and retries over several frames, and one that finds no machine. The mark 9 stands for
// a wrong turn. The machine's state carries over, so the second script starts in the "cinematic"
// that the first one left.
TEST_F(CommandsTest, PlayStateCommandsBranchWaitAndRetryOnTheRealMachine) {
    zt_CFSM& fsm = PlayFsm();
    // Branches: a refused change and a test.
    story::ScriptObject* branch =
        Script(101200, {"id 100001 cmdtype \"start\" next \"100002\"",
                        "id 100002 cmdtype \"setstateandbranch\" state \"cinematic\" next_true \"100003\" "
                        "next_false \"100009\"",
                        "id 100003 cmdtype \"setstateandbranch\" state \"locked\" next_true \"100009\" "
                        "next_false \"100004\"",
                        "id 100004 cmdtype \"ifstate\" state \"cinematic\" next_true \"100005\" next_false \"100009\"",
                        Mark(100005, 1), Mark(100009, 9)});
    // A single frame runs the whole chain, as none of these commands waits. "normal" to
    // "cinematic" is allowed and goes to 100003; "cinematic" to "locked" is refused and goes to
    // 100004; there the state is still "cinematic", which leads to the mark 1.
    branch->Update(0.1f);
    EXPECT_EQ(StoryInt(100900), 1);
    EXPECT_EQ(fsm.GetCurrentName(), "cinematic");

    // Waiting: a pop on an empty stack waits until something pushes; a refused set retries each frame.
    story::ScriptObject* wait = Script(
        101201, {"id 100001 cmdtype \"start\" next \"100002\"", "id 100002 cmdtype \"popstateandwait\" next \"100003\"",
                 "id 100003 cmdtype \"setstateandwait\" state \"locked\" next \"100004\"",
                 "id 100004 cmdtype \"waitforstate\" state \"cinematic\" next \"100005\"", Mark(100005, 2)});
    wait->Update(0.1f);
    wait->Update(0.1f);
    EXPECT_EQ(At(wait), 100002) << "nothing to pop";
    // The push goes from "cinematic" to "normal", a change the definition allows, and leaves
    // "cinematic" on the stack for the waiting command to pop.
    ASSERT_EQ(fsm.PushState("normal"), zt_FSMResult::Changed);
    wait->Update(0.1f);
    EXPECT_EQ(fsm.GetCurrentName(), "cinematic") << "popped back";
    EXPECT_EQ(At(wait), 100003) << "cinematic -> locked is refused";
    // From "normal" the way to "locked" is open, so the set that was refused in the frame before
    // succeeds in the next one, and the script moves on to 100004.
    fsm.SetState("normal");
    wait->Update(0.1f);
    EXPECT_EQ(fsm.GetCurrentName(), "locked");
    EXPECT_EQ(At(wait), 100004);
    wait->Update(0.1f);
    EXPECT_EQ(At(wait), 100004) << "waits for a state that it never sets";
    // Two steps are needed, because "locked" leads only to "normal". The script is not updated in
    // between, so it sees just the final "cinematic".
    fsm.SetState("normal");
    fsm.SetState("cinematic");
    wait->Update(0.1f);
    EXPECT_EQ(StoryInt(100900), 2);

    // Without the machine the branches take next_false and the waits keep waiting, silently.
    client->children.erase("play_fsm");
    rec.errors.clear();
    // The "ifstate" names an empty state on purpose: a missing machine must not count as a machine
    // in a state without a name. It has to take next_false to 100004, where the push then waits.
    story::ScriptObject* none = Script(101202, {"id 100001 cmdtype \"start\" next \"100002\"",
                                                "id 100002 cmdtype \"ifstate\" state \"\" next_true \"100003\" "
                                                "next_false \"100004\"",
                                                Mark(100003, 3),
                                                "id 100004 cmdtype \"pushstateandwait\" state \"normal\" "
                                                "next \"100003\""});
    for (int frame = 0; frame < 3; ++frame) none->Update(0.1f);
    EXPECT_EQ(At(none), 100004);
    EXPECT_EQ(rec.ErrorCount(), 0);
}

// Four actions run in one frame and the calls that arrive at two probes are compared as a whole
// list, so a call too many, one too few or a changed order fails.
TEST_F(CommandsTest, SingleActionSendsThePlayStateAndTheLetterbox) {
    AddProbe("dispatch_probe");
    AddProbe("letterbox");
    // Script objects find the dispatcher and the letterbox under "/client".
    client->children["dispatch"] = scope->FindActor("dispatch_probe");
    client->children["letterbox"] = scope->FindActor("letterbox");
    story::ScriptObject* script =
        Script(101300, {"id 100001 cmdtype \"start\" next \"100002\"",
                        "id 100002 cmdtype \"singleaction\" action \"Movement disable\" next "
                        "\"100003\"",
                        "id 100003 cmdtype \"singleaction\" action \"Letterbox show\" next \"100004\"",
                        "id 100004 cmdtype \"singleaction\" action \"letterbox show\" next \"100005\"",
                        "id 100005 cmdtype \"singleaction\" action \"Interaction enable\" next \"\""});
    // The log may hold calls from setting up the probes and the script; the comparison below is
    // for the calls of this one frame.
    CallLog().clear();
    script->Update(0.1f);
    std::vector<std::string> sent;
    for (const std::string& line : CallLog()) {
        // "probe slot info cmd params" without the info
        const std::size_t slot = line.find(' ');
        // slot, info and cmd are the positions of the blanks behind the first, second and third
        // word. Joining what lies before info to what lies from cmd on drops the third word:
        // "probe call X show" becomes "probe call show".
        const std::size_t info = line.find(' ', slot + 1);
        const std::size_t cmd = line.find(' ', info + 1);
        sent.push_back(line.substr(0, info) + line.substr(cmd));
    }
    // Only three calls answer the four actions, because "letterbox show" in small letters sends
    // nothing: the action's text is compared with its case. Disabling movement asks for the
    // "cinematic" play state, enabling interaction for "normal".
    EXPECT_EQ(sent,
              (std::vector<std::string>{"dispatch_probe callStr client_play_set_state cinematic", "letterbox call show",
                                        "dispatch_probe callStr client_play_set_state normal"}));
}

// The first script tests a state that is not active, sets it and waits, then sets a second one
// without waiting and tests that. The test itself ends the wait by activating another state on the
// engine, just as the game might.
TEST_F(CommandsTest, MetaStatesAreTestedAndSetWithAWaitUntilReplaced) {
    const v3d_CUtilPtr<character::Character> hero = FullCharacter(100100);
    zt_CModMetaStateEngine* meta = hero->GetMetaStates();
    ASSERT_NE(meta, nullptr);
    story::ScriptObject* script = Script(
        101400, {"id 100001 cmdtype \"start\" next \"100002\"",
                 "id 100002 cmdtype \"checkmetastate\" character \"100100\" metastate \"sneak_actions\" "
                 "next_true \"100009\" next_false \"100003\"",
                 "id 100003 cmdtype \"setmetastate\" character \"100100\" metastate \"sneak_actions\" "
                 "wait 1 next \"100004\"",
                 "id 100004 cmdtype \"setmetastate\" character \"100100\" metastate \"kneeling\" next \"100005\"",
                 "id 100005 cmdtype \"checkmetastate\" character \"100100\" metastate \"kneeling\" "
                 "next_true \"100006\" next_false \"100009\"",
                 Mark(100006, 1), Mark(100009, 9)});
    // The test at 100002 fails, as nothing has activated "sneak_actions" yet, and the same frame
    // goes on to set it. The script then stays at 100003 because of "wait 1".
    script->Update(0.1f);
    EXPECT_TRUE(meta->IsStateActive("sneak_actions"));
    EXPECT_EQ(At(script), 100003);
    script->Update(0.1f);
    EXPECT_EQ(At(script), 100003) << "waits while its state stays active";
    // This replaces "sneak_actions", which is the event the wait looks for; time alone does not
    // end it.
    meta->SetStateActiveByName("ladder_actions");
    script->Update(0.1f);
    EXPECT_EQ(StoryInt(100900), 1) << "replaced: went on, set kneeling without waiting and found it";
    EXPECT_TRUE(meta->IsStateActive("ladder_actions")) << "the set mark was erased: the second set set its state";

    // No such character: the test is false, the set goes on; both reported by the look-up.
    rec.errors.clear();
    story::ScriptObject* missing = Script(
        101401, {"id 100001 cmdtype \"start\" next \"100002\"",
                 "id 100002 cmdtype \"setmetastate\" character \"100199\" metastate \"x\" wait 1 next \"100003\"",
                 "id 100003 cmdtype \"checkmetastate\" character \"100199\" metastate \"x\" "
                 "next_true \"100009\" next_false \"100004\"",
                 Mark(100004, 4), Mark(100009, 9)});
    // One frame is enough even with "wait 1", since without a character there is no state to wait
    // for. The two errors are one for each command that looked for the character.
    missing->Update(0.1f);
    EXPECT_EQ(StoryInt(100900), 4);
    EXPECT_EQ(rec.ErrorCount(), 2);
}

// Two real engine modes are driven by scripts: a wheel that plays in cycles and a door that runs
// between 0 and 1. The door is first moved by "modifymode" and then read by "checkmode", so the
// later parts set its phase by hand before each test.
TEST_F(CommandsTest, ModeCommandsDriveAndTestARealEngineMode) {
    // The engine's modes are made first, because the two objects below refer to them through
    // "mode_actor".
    for (const char* actor : {"door_mode", "wheel_mode"})
        made.push_back(Make("mod_engobj.mode", std::string("name \"") + actor + "\" state \"world\"", actor));
    const v3d_CUtilPtr<world::ModeBase> door =
        MakeAs<world::ModeBase>("mod_engobj_zantor.modebase", "id 100400 mode_actor \"door_mode\"", "door");
    const v3d_CUtilPtr<world::ModeBase> wheel =
        MakeAs<world::ModeBase>("mod_engobj_zantor.modebase", "id 100401 mode_actor \"wheel_mode\"", "wheel");
    ASSERT_TRUE(door && wheel);
    made.push_back(door.Get());
    made.push_back(wheel.Get());
    const v3d_CUtilPtr<v3d_CEngMode> doorMode = door->GetModeObj();
    const v3d_CUtilPtr<v3d_CEngMode> wheelMode = wheel->GetModeObj();
    ASSERT_TRUE(doorMode && wheelMode);
    // The property decides how a mode meets its end: with 1 the wheel goes round and has no last
    // phase, with 0 the door stops at its target.
    wheelMode->SetProperty(1);
    doorMode->SetProperty(0);
    // This is the base for "velocity_factor": 2.0 times the script's 0.25 gives the 0.5 expected
    // below. The "velocity" of 5.0 in the same command is passed over.
    door->SetRefVelocity(2.0f);

    story::ScriptObject* script = Script(
        101500, {"id 100001 cmdtype \"start\" next \"100002\"",
                 "id 100002 cmdtype \"modifymode\" mode \"100401\" operation \"play_forw\" wait 1 next \"100003\"",
                 "id 100003 cmdtype \"modifymode\" mode \"100400\" operation \"play_forw\" velocity 5.0 "
                 "velocity_factor 0.25 wait 1 next \"100004\"",
                 "id 100004 cmdtype \"modifymode\" mode \"100400\" target 1234.0 operation \"play_back\" "
                 "next \"100005\"",
                 Mark(100005, 1)});
    script->Update(0.1f);
    EXPECT_EQ(wheelMode->GetTarget(), FLT_MAX) << "a cyclic mode plays on and is not waited for";
    EXPECT_EQ(doorMode->GetTarget(), 1.0f);
    EXPECT_FLOAT_EQ(doorMode->GetVel(), 0.5f) << "the factor wins over the velocity";
    EXPECT_EQ(At(script), 100003);
    // At a velocity of 0.5 the door moves 0.95 in 1.9 seconds, just short of its target of 1. A
    // wait that ended near the target would let the script go on too soon.
    state->AdvanceTime(1.9f);
    ASSERT_FLOAT_EQ(doorMode->GetPhase(), 0.95f);
    script->Update(0.1f);
    EXPECT_EQ(At(script), 100003) << "waits for exactly the target";
    // Another second would carry the phase to 1.45, but the mode stops at its target of 1, which
    // ends the wait.
    state->AdvanceTime(1.0f);
    script->Update(0.1f);
    EXPECT_EQ(StoryInt(100900), 1);
    EXPECT_EQ(doorMode->GetTarget(), 0.0f) << "1234 is no target: the operation counts";
    // Either the script has ended and has no main context, or its context no longer carries the
    // mark of a started command. A mark left behind would make the next command believe that it
    // had already begun.
    EXPECT_FALSE(script->GetRunner().GetMain() != nullptr &&
                 script->GetRunner().GetMain()->Vars().HasBool(story::ScriptLocals::kStarted));

    // "has_passed": the first test only notes the phase; 0.4 -> 0.6 passes 0.5, 0.5 -> 0.5 does not.
    const auto passed = [&](float from, float to) {
        // The marks of the call before must go, since the result is read from the same variable.
        world::GameState::Get()->vars.Clear();
        // Static, so that the number goes on from call to call and each script gets an id and a
        // resource of its own, beginning with 101511.
        static int id = 101510;
        // The script runs in a loop: a failed test counts in 100901, passes a delay of 0 and comes
        // back to the test. The delay ends the frame, so the phase is tested once in each frame
        // and can be compared with the one noted before. The phases are read from the text up to
        // the first piece that is no number, which leaves 0.5 and 0.9.
        story::ScriptObject* test =
            Script(++id, {"id 100001 cmdtype \"start\" next \"100002\"",
                          "id 100002 cmdtype \"checkmode\" mode \"100400\" compare \"has_passed\" "
                          "status \"\" phase \"0.5 0.9 x 0.2\" next_true \"100004\" "
                          "next_false \"100003\"",
                          "id 100003 cmdtype \"addint\" variable \"100901\" value 1.0 next \"100005\"",
                          "id 100005 cmdtype \"delay\" delay 0.0 next \"100002\"", Mark(100004, 1)});
        // The starting phase is set before the script runs, and two updates make sure it has been
        // noted. The jump to the second phase then happens between two frames, as a fast mode
        // would pass a value without ever standing on it.
        doorMode->JumpPhase(from);
        test->Update(0.1f);
        test->Update(0.1f);
        doorMode->JumpPhase(to);
        test->Update(0.1f);
        return StoryInt(100900) == 1;
    };
    EXPECT_TRUE(passed(0.4f, 0.6f));
    // Going up, 0.5 is not passed by arriving on it exactly; going down from 0.6, the next line
    // shows that arriving on 0.5 does count.
    EXPECT_FALSE(passed(0.4f, 0.5f)) << "the value passed must lie below the current phase";
    EXPECT_TRUE(passed(0.6f, 0.5f)) << "backwards";
    EXPECT_FALSE(passed(0.1f, 0.15f)) << "0.2 stands behind a piece that is no number";

    // Status and phase together; no phase with a comparison is false; a missing mode is false.
    doorMode->JumpPhase(0.7f);
    doorMode->SetTarget(1.0f);
    // At 0.7 "above 0.6" would hold, but "stopped" does not, and both are needed. The second test
    // has a comparison and no phase. The third has "running" and "below 0.8", and both hold. The
    // last one names a mode that does not exist. The way to the mark 6 is thus false, false, true,
    // false.
    story::ScriptObject* both =
        Script(101520, {"id 100001 cmdtype \"start\" next \"100002\"",
                        "id 100002 cmdtype \"checkmode\" mode \"100400\" compare \"above\" status \"stopped\" "
                        "phase 0.6 next_true \"100009\" next_false \"100003\"",
                        "id 100003 cmdtype \"checkmode\" mode \"100400\" compare \"above\" status \"\" "
                        "next_true \"100009\" next_false \"100004\"",
                        "id 100004 cmdtype \"checkmode\" mode \"100400\" compare \"below\" status \"running\" "
                        "phase 0.8 next_true \"100005\" next_false \"100009\"",
                        "id 100005 cmdtype \"checkmode\" mode \"100499\" compare \"\" status \"running\" "
                        "next_true \"100009\" next_false \"100006\"",
                        Mark(100006, 6), Mark(100009, 9)});
    ASSERT_TRUE(doorMode->IsActive());
    both->Update(0.1f);
    EXPECT_EQ(StoryInt(100900), 6);
}

// The controller's skip request is switched by hand and the script is stepped through it, first in
// the mode that ends on one skip and then in the one that wants a second skip while the prompt
// shows. The clock stands still unless the test moves it.
TEST_F(CommandsTest, WaitForSkipEndsOnASkipOrInTheTwiceModeOnASkipWhileThePromptShows) {
    const v3d_CUtilPtr<character::LevelPlayerController> controller = MakeAs<character::LevelPlayerController>(
        "mod_engobj_zantor.levelplayercontroller",
        "name \"lpc\" local_deleg_name \"local\" character_deleg \"deleg\" new_main_char_notify_cmd \"\"", "lpc");
    ASSERT_NE(controller, nullptr);
    platform::SetTickSource(Ticks);
    g_ticks = 5000;
    // The value that asks for a second skip is "twize", as the next script writes it. With "twice"
    // the command ends on the first skip, which is what this script relies on.
    story::ScriptObject* once =
        Script(101600, {"id 100001 cmdtype \"start\" next \"100002\"",
                        "id 100002 cmdtype \"waitforskip\" type \"twice\" next \"100003\"", Mark(100003, 1)});
    // The request is already there when the command is reached, so the frame that follows shows
    // that the command does not look at it while it sets itself up.
    controller->SetSkipRequested(true);
    once->Update(0.1f);
    EXPECT_EQ(At(once), 100002) << "the frame that reaches it only sets up";
    EXPECT_EQ(controller->GetSkipPromptFrames(), 3);
    once->Update(0.1f);
    EXPECT_EQ(StoryInt(100900), 1);

    world::GameState::Get()->vars.Clear();
    story::ScriptObject* twice =
        Script(101601, {"id 100001 cmdtype \"start\" next \"100002\"",
                        "id 100002 cmdtype \"waitforskip\" type \"twize\" next \"100003\"", Mark(100003, 2)});
    controller->SetSkipRequested(false);
    // Two frames without a request: one reaches the command and sets it up, the other waits with
    // nothing asked.
    twice->Update(0.5f);
    twice->Update(0.5f);
    controller->SetSkipRequested(true);
    twice->Update(0.5f);
    EXPECT_EQ(At(twice), 100002) << "the first skip brings the prompt up";
    controller->SetSkipRequested(false);
    // Six frames of 0.5 make the 3 seconds after which the prompt is no longer shown. The request
    // has been withdrawn before, or the second skip would already have come.
    for (int frame = 0; frame < 6; ++frame) twice->Update(0.5f);
    EXPECT_EQ(At(twice), 100002) << "3 seconds later the prompt has gone";
    controller->SetSkipRequested(true);
    twice->Update(0.5f);
    EXPECT_EQ(At(twice), 100002) << "a skip without the prompt brings it up again";
    // The clock moves from 5000 to 7000 just before the skip that ends the wait. The time kept in
    // the globals then shows that it was taken at this skip and not at an earlier one.
    g_ticks = 7000;
    twice->Update(0.5f);
    EXPECT_EQ(StoryInt(100900), 2);
    EXPECT_EQ(base::Globals().lastSkipTime, 7000U);
}

// Three tests in a chain show the value of a criterion without a map and the answer for a
// character that does not exist. With "hp" at 0 the first, "hp <1", is true and the second, "hp
// >1", is false; the third names the character 100199 and is false, which leads to the mark 5.
TEST_F(CommandsTest, CheckCriteriaRefreshesTheCollectorAndEvaluatesItsMap) {
    const v3d_CUtilPtr<character::Character> hero = FullCharacter(100100);
    story::ScriptObject* script =
        Script(101700, {"id 100001 cmdtype \"start\" next \"100002\"",
                        "id 100002 cmdtype \"checkcriteria\" character \"100100\" "
                        "expression \"hp <1\" next_true \"100003\" next_false \"100009\"",
                        "id 100003 cmdtype \"checkcriteria\" character \"100100\" "
                        "expression \"hp >1\" next_true \"100009\" next_false \"100004\"",
                        "id 100004 cmdtype \"checkcriteria\" character \"100199\" expression \"\" "
                        "next_true \"100009\" next_false \"100005\"",
                        Mark(100005, 5), Mark(100009, 9)});
    CallLog().clear();
    script->Update(0.1f);
    EXPECT_EQ(StoryInt(100900), 5) << "no map: every criterion is 0; a missing character is false";
    int refreshes = 0;
    // Counts the calls to the criteria collector that ask for a full update. There are two, one
    // for each test that found its character: the values are refreshed before each evaluation, and
    // the test without a character refreshes nothing.
    for (const std::string& line : CallLog())
        refreshes += line.find("criteria call") == 0 && line.find("do_complete_update") != std::string::npos;
    EXPECT_EQ(refreshes, 2);
}

// The command only writes a request into the globals, and the front end is expected to take it
// from there. The test plays the front end's part by clearing the request and switching
// CreditsRunning itself.
TEST_F(CommandsTest, FrontEndRequestsAndTheCreditsWait) {
    base::FrontEndRequests& fe = base::Globals().frontEnd;
    story::ScriptObject* none =
        Script(101800, {"id 100001 cmdtype \"start\" next \"100002\"",
                        "id 100002 cmdtype \"frontend\" operation \"goto_mainmenu\" wait 0 next "
                        "\"100003\"",
                        Mark(100003, 1)});
    none->Update(0.1f);
    EXPECT_EQ(StoryInt(100900), 1);
    EXPECT_EQ(fe.FrontEndRequest, base::FrontEndCode::None) << "no front end: nothing asked";

    // The requests are written only while a front end exists; the script above ran without one and
    // went on without touching the request.
    fe.frontEndExists = true;
    const struct {
        const char* operation;
        base::FrontEndCode code;
    } codes[] = {{"goto_mainmenu", base::FrontEndCode::GotoMainMenuLocation},
                 {"open_mainmenu", base::FrontEndCode::OpenMainMenu},
                 {"show_credit", base::FrontEndCode::OpenCredits},
                 {"hide_credit", base::FrontEndCode::CloseTopScreen},
                 {"other", base::FrontEndCode::None}};
    int id = 101810;
    for (const auto& c : codes) {
        // The request starts with a code that none of the cases expects. So even the unknown
        // operation is seen to write something, namely None, and does not just leave an old None
        // in place.
        fe.FrontEndRequest = base::FrontEndCode::OpenMessageScreen;
        story::ScriptObject* s = Script(
            ++id, {"id 100001 cmdtype \"start\" next \"100002\"",
                   std::string("id 100002 cmdtype \"frontend\" operation \"") + c.operation + "\" wait 1 next \"\""});
        // The credits are the one operation that waits for its end, so this script would not come
        // to -1 here. The steps of that wait are tested on their own below.
        if (c.code == base::FrontEndCode::OpenCredits) continue;
        s->Update(0.1f);
        EXPECT_EQ(fe.FrontEndRequest, c.code) << c.operation;
        EXPECT_EQ(At(s), -1) << c.operation << ": only the credits are waited for";
    }

    fe.FrontEndRequest = base::FrontEndCode::None;
    story::ScriptObject* credits =
        Script(101820, {"id 100001 cmdtype \"start\" next \"100002\"",
                        "id 100002 cmdtype \"frontend\" operation \"show_credit\" wait 1 next "
                        "\"100003\"",
                        Mark(100003, 3)});
    credits->Update(0.1f);
    EXPECT_EQ(fe.FrontEndRequest, base::FrontEndCode::OpenCredits);
    EXPECT_TRUE(fe.CreditsFromScript);
    // The front end has taken the request and runs the credits. If the command posted again in one
    // of the next two frames, the request would no longer be None.
    fe.FrontEndRequest = base::FrontEndCode::None;
    fe.CreditsRunning = true;
    credits->Update(0.1f);
    credits->Update(0.1f);
    EXPECT_EQ(At(credits), 100002);
    EXPECT_EQ(fe.FrontEndRequest, base::FrontEndCode::None) << "posted once";
    // With "wait 1" the script is held for as long as the credits run, and the end of
    // CreditsRunning lets it go in the next frame.
    fe.CreditsRunning = false;
    credits->Update(0.1f);
    EXPECT_EQ(StoryInt(100900), 3);
}

// A choice list has no "next": the menu's answer is the id of the command to go to. The test first
// leaves the menu without an answer, then sets it to the command that marks 3.
TEST_F(CommandsTest, ChoiceListAsksOnceAndGoesToTheChosenCommand) {
    const v3d_CUtilPtr<MenuProbe> menu = MakeAs<MenuProbe>("cmdtest.menu", "", "menu");
    client->children["menumanager"] = menu;
    story::ScriptObject* script = Script(101900, {"id 100001 cmdtype \"start\" next \"100002\"",
                                                  "id 100002 cmdtype \"choicelist\" menu \"\"", Mark(100003, 3)});
    // Two frames, so that a second request would show: the first one asks, and the second one only
    // looks for the result.
    script->Update(0.1f);
    script->Update(0.1f);
    EXPECT_EQ(menu->asked, 1);
    EXPECT_EQ(At(script), 100002) << "no choice yet";
    menu->result = "100003";
    script->Update(0.1f);
    EXPECT_EQ(StoryInt(100900), 3);
    EXPECT_EQ(menu->asked, 1);

    // Without a menu the command, which has no continuation, ends its script.
    client->children.erase("menumanager");
    // With no menu there is nobody to give the next command, so the script must end and must not
    // wait for ever.
    story::ScriptObject* alone =
        Script(101901, {"id 100001 cmdtype \"start\" next \"100002\"", "id 100002 cmdtype \"choicelist\" menu \"\""});
    alone->Update(0.1f);
    EXPECT_EQ(At(alone), -1);
}

// Two walks to one goal differ only in "wait". The first lets the script go on in the same frame,
// and the second holds it until the character is free to act.
TEST_F(CommandsTest, AWalkWithWaitReleasesItsScriptOnlyWhenTheCharacterIsFreeAgain) {
    const v3d_CUtilPtr<character::Character> hero = FullCharacter(100100);
    HeldPos("goal_pos", "goal", 0);
    const v3d_CUtilPtr<world::PositionBase> goal = Positioned(100301, "goal_pos");
    // The goal must lie away from where the character stands, or the walk could be over before the
    // waiting frames below are seen.
    positions.back()->SetTransf(Moved(3, 4, 0));
    story::ScriptObject* script = Script(102000, {"id 100001 cmdtype \"start\" next \"100002\"",
                                                  "id 100002 cmdtype \"walkto\" character \"100100\" destination "
                                                  "\"100301\" find_path \"none\" wait 0 follow 0 next \"100003\"",
                                                  "id 100003 cmdtype \"walkto\" character \"100100\" destination "
                                                  "\"100301\" find_path \"none\" wait 1 follow 0 next \"100004\"",
                                                  Mark(100004, 4)});
    character::NewMotionManager* motion = hero->GetMotionServer();
    ASSERT_NE(motion, nullptr);
    script->Update(0.1f);
    EXPECT_EQ(At(script), 100003) << "without wait it went on in the same frame; with wait it waits";
    EXPECT_FALSE(hero->IsFreeToAct());
    for (int frame = 0; frame < 3; ++frame) script->Update(0.1f);
    EXPECT_EQ(At(script), 100003) << "not there yet";
    // The walk is broken off before the goal is reached. That is enough to release the script, so
    // the wait is tied to the character being free and not to its arrival.
    motion->Stop();
    ASSERT_TRUE(hero->IsFreeToAct());
    script->Update(0.1f);
    EXPECT_EQ(StoryInt(100900), 4);
}

// The list names 100301, then 100399, which does not exist, then 100302, and after a gap at
// destination3 once more 100301. Reading stops at the gap, and the unknown point is dropped
// without ending the list, so the path keeps two points.
TEST_F(CommandsTest, PatrolPointsThatNameNoPositionAreLeftOut) {
    const v3d_CUtilPtr<character::Character> hero = FullCharacter(100100);
    HeldPos("a_pos", "a", 0);
    const v3d_CUtilPtr<world::PositionBase> a = Positioned(100301, "a_pos");
    HeldPos("b_pos", "b", 0);
    const v3d_CUtilPtr<world::PositionBase> b = Positioned(100302, "b_pos");
    rec.errors.clear();
    story::ScriptObject* script = Script(102100, {"id 100001 cmdtype \"start\" next \"100002\"",
                                                  "id 100002 cmdtype \"patrol\" character \"100100\" escort \"100100\" "
                                                  "destination0 \"100301\" destination1 \"100399\" destination2 "
                                                  "\"100302\" destination4 \"100301\" wait 0 next \"\""});
    // Both reports are there before the first frame, so the points are looked up while the script
    // is loaded and not when the patrol begins.
    EXPECT_EQ(rec.ErrorCount(), 2) << "the missing point, and destination4 behind the gap is not read";
    script->Update(0.1f);
    EXPECT_EQ(hero->GetMotionServer()->GetMoveTo().GetWaypointCount(), 2);
    EXPECT_TRUE(hero->GetMotionServer()->GetMoveTo().IsPatrol());
}

TEST_F(CommandsTest, MoveToPlacesAnObjectAtTheDestination) {
    HeldPos("src_pos", "src", 0);
    // The pointer is taken now, because the next HeldPos puts a new last element into the list and
    // back() would then be the destination.
    v3d_CEngPos* sourcePos = positions.back().Get();
    const v3d_CUtilPtr<world::PositionBase> source = Positioned(100301, "src_pos");
    HeldPos("dst_pos", "dst", 0);
    // The turn is chosen as a true unit quaternion, since 0.6 and 0.8 squared add up to 1. It
    // differs from the identity, so the check of q.z further down shows that the turn is taken
    // over together with the place.
    positions.back()->SetTransf({{5, -2, 1}, {0, 0, 0.6f, 0.8f}});
    const v3d_CUtilPtr<world::PositionBase> destination = Positioned(100302, "dst_pos");
    story::ScriptObject* script = Script(102200, {"id 100001 cmdtype \"start\" next \"100002\"",
                                                  "id 100002 cmdtype \"moveto\" source \"100301\" destination "
                                                  "\"100302\" next \"\""});
    script->Update(0.1f);
    const v3d_EngTranslQuatf placed = sourcePos->GetTotalTransf();
    // Exact comparisons are right here: the values are taken over as they are, without arithmetic
    // that could round them.
    EXPECT_EQ(placed.t.x, 5.0f);
    EXPECT_EQ(placed.t.y, -2.0f);
    EXPECT_EQ(placed.t.z, 1.0f);
    EXPECT_EQ(placed.q.z, 0.6f);
    EXPECT_EQ(destination->GetEngPos()->GetTotalTransf().t.x, 5.0f) << "the destination stays";
}

TEST_F(CommandsTest, TheFourLinkModesGiveTheirWorldPlacement) {
    // The parent stands at (10, 0, 0) turned a quarter about z; the source at (1, 2, 3) turned likewise.
    const float h = 0.70710677f;
    const struct {
        const char* mode;
        // The expected place in the world after the link. For the empty mode (1, 2, 3) is turned
        // by 90 degrees to (-2, 1, 3) and moved by (10, 0, 0), which gives (8, 1, 3). "4.values"
        // comes to the same, because a source that stands free has equal local and world values.
        float x, y, z;
    } cases[] = {
        {"", 8.0f, 1.0f, 3.0f},          // the local transform kept: the parent's turn and place added
        {"2.snap", 10.0f, 0.0f, 0.0f},   // on the parent's origin
        {"3.keep", 1.0f, 2.0f, 3.0f},    // where it stood
        {"4.values", 8.0f, 1.0f, 3.0f},  // the world values as local ones
    };
    int id = 102300;
    for (const auto& c : cases) {
        ++id;
        // The id goes into the names of the actors and, times ten, into the ids of the objects, so
        // the four rounds do not meet each other's parents. Round 102301 uses 1023011 for the
        // parent and 1023012 for the source.
        const std::string n = std::to_string(id);
        HeldPos(("p" + n).c_str(), ("parent" + n).c_str(), 0);
        positions.back()->SetTransf({{10, 0, 0}, {0, 0, h, h}});
        const v3d_CUtilPtr<world::PositionBase> parent = Positioned(id * 10 + 1, ("p" + n).c_str());
        HeldPos(("s" + n).c_str(), ("source" + n).c_str(), 0);
        v3d_CEngPos* sourcePos = positions.back().Get();
        sourcePos->SetTransf({{1, 2, 3}, {0, 0, h, h}});
        const v3d_CUtilPtr<world::PositionBase> source = Positioned(id * 10 + 2, ("s" + n).c_str());
        story::ScriptObject* script =
            Script(id, {"id 100001 cmdtype \"start\" next \"100002\"",
                        "id 100002 cmdtype \"linkpos\" source \"" + std::to_string(id * 10 + 2) + "\" newparent \"" +
                            std::to_string(id * 10 + 1) + "\" mode \"" + c.mode + "\" next \"\""});
        script->Update(0.1f);
        const v3d_EngTranslQuatf world = sourcePos->GetTotalTransf();
        // A small tolerance is needed here, as the turn by h is computed and h itself is rounded.
        EXPECT_NEAR(world.t.x, c.x, 1e-5f) << c.mode;
        EXPECT_NEAR(world.t.y, c.y, 1e-5f) << c.mode;
        EXPECT_NEAR(world.t.z, c.z, 1e-5f) << c.mode;
    }
}

// A fade of one second is followed by a hide without a time. The alpha is read after each frame to
// show that the first frame only sets up, and that the hide runs in the very frame that ends the
// fade.
TEST_F(CommandsTest, EnablePosFadesOverItsTimeAndEndsExactlyOnTheGoal) {
    HeldPos("lamp_pos", "lamp", 0);
    v3d_CEngPos* pos = positions.back().Get();
    const v3d_CUtilPtr<world::PositionBase> lamp = Positioned(100301, "lamp_pos");
    lamp->SetAlpha(0.0f);
    story::ScriptObject* script = Script(102400, {"id 100001 cmdtype \"start\" next \"100002\"",
                                                  "id 100002 cmdtype \"enablepos\" action \"show\" object \"100301\" "
                                                  "time 1.0 next \"100003\"",
                                                  "id 100003 cmdtype \"enablepos\" action \"hide\" object \"100301\" "
                                                  "next \"100004\"",
                                                  Mark(100004, 4)});
    // The levels after the first four frames of 0.25 seconds. The first one still shows 0 because
    // the fade is only set up there, so four more steps are needed for the whole second and the
    // end falls into the fifth frame.
    const float expected[] = {0.0f, 0.25f, 0.5f, 0.75f};
    for (const float alpha : expected) {
        script->Update(0.25f);
        EXPECT_FLOAT_EQ(lamp->GetAlpha(), alpha);
        EXPECT_EQ(At(script), 100002);
    }
    pos->SetEnable(false);
    script->Update(0.25f);
    EXPECT_EQ(StoryInt(100900), 4) << "the fifth step ends the fade; a hide without time is one step";
    EXPECT_EQ(lamp->GetAlpha(), 0.0f);
    EXPECT_FALSE(pos->GetEnable());
}

// The same script kills an ordinary character and one of those whose death ends the story. Both
// must stop and take the state given, but just the second opens the death screen.
TEST_F(CommandsTest, DieStopsTheCharacterAndOpensTheDeathScreenForTheStorysMainCharacters) {
    for (const int id : {100100, 550869452}) {
        // The request is global and must not carry over from one round to the next, or from a test
        // before this one.
        base::Globals().frontEnd.FrontEndRequest = base::FrontEndCode::None;
        const v3d_CUtilPtr<character::Character> victim = FullCharacter(id);
        // The script's id is the character's plus one, so the two objects do not share an id. The
        // list of states begins with one that does not exist, to show that the command goes on to
        // the next name.
        story::ScriptObject* script = Script(id + 1, {"id 100001 cmdtype \"start\" next \"100002\"",
                                                      "id 100002 cmdtype \"die\" character \"" + std::to_string(id) +
                                                          "\" states \"nosuch\" \"kneeling\" next \"\""});
        script->Update(0.1f);
        EXPECT_EQ(victim->GetMotionServer()->GetMovementType(), static_cast<int>(character::MovementType::Dead)) << id;
        EXPECT_TRUE(victim->GetMetaStates()->IsStateActive("kneeling")) << id << ": an unknown state is passed over";
        EXPECT_EQ(base::Globals().frontEnd.FrontEndRequest,
                  id == 550869452 ? base::FrontEndCode::OpenDeathScreen : base::FrontEndCode::None)
            << id;
    }
}

// Two kinds of ramp are run in one script, and the frame in which each ends is fixed by the test.
// The frame times are powers of one half and add up without rounding, so the count of frames is
// exact, while goals such as 0.3 or 10.1 are not and would betray a ramp that merely adds its
// steps.
TEST_F(CommandsTest, TheRampsEndExactlyOnTargetOnTheStatedFrame) {
    // The globals outlive a single test, and the ramp starts from whatever value it finds here.
    base::Globals().timeAdjustment = 0.0f;
    story::ScriptObject* script = Script(
        102500, {"id 100001 cmdtype \"start\" next \"100002\"",
                 "id 100002 cmdtype \"modifydeltatime\" modifier -0.3 time 0.25 next \"100003\"",
                 "id 100003 cmdtype \"modifyfsfilter\" time 1.0 glow_iterations 7.0 streak_iterations 5.0 "
                 "glow_level 0.3 glow_intensity 0.7 glow_screen_factor 0.1 glow_geometry_factor 0.9 "
                 "streak_weight 0.3 streak_level 0.7 streak_intensity 0.1 streak_screen_factor 0.3 "
                 "streak_geometry_factor 0.7 streak_angle_0 10.1 streak_angle_1 -3.3 distortion_level 0.7 "
                 "contrast_level 0.1 saturation_level 0.9 saturation_color \"0x12FF8000\" next \"100004\"",
                 "id 100004 cmdtype \"modifydeltatime\" modifier -7.0 time 0.0 next \"100005\"", Mark(100005, 5)});
    // The time ramp: set up, then steps of 0.125 s; the second lands on -0.3.
    script->Update(0.125f);
    EXPECT_EQ(base::Globals().timeAdjustment, 0.0f);
    // After one step of 0.125 out of 0.25 seconds half of the way to -0.3 is done, which is -0.15.
    script->Update(0.125f);
    EXPECT_FLOAT_EQ(base::Globals().timeAdjustment, -0.15f);
    EXPECT_EQ(At(script), 100002);
    script->Update(0.125f);
    // Compared without tolerance: the last step has to set the goal itself and not the sum of the
    // steps.
    EXPECT_EQ(base::Globals().timeAdjustment, -0.3f);
    EXPECT_EQ(At(script), 100003) << "it went on and set up the filter ramp in the same frame";
    // A reference into the globals, so the checks below read the live values after each update and
    // not a copy from this moment.
    const base::ScreenEffectParams& e = base::Globals().effects;
    // The ramp was set up in the frame before, so these three frames bring it to 0.75 of its one
    // second and it must still be running.
    for (int frame = 0; frame < 3; ++frame) script->Update(0.25f);
    EXPECT_EQ(e.glowIterations, 7.0f) << "the counts at once";
    EXPECT_NE(e.glowLevel, 0.3f);
    EXPECT_EQ(At(script), 100003);
    script->Update(0.25f);
    // The next command has been reached but has only set itself up. Even with a time of 0 it does
    // its work in the frame after, which the last update shows.
    EXPECT_EQ(At(script), 100004) << "the fourth step of 0.25 ends the ramp";
    // The goals stand in the same order as the fields in reached below, and the two are matched by
    // index. A value added to one list needs its partner at the same place in the other.
    const float goals[] = {0.3f, 0.7f, 0.1f, 0.9f, 0.3f, 0.7f, 0.1f, 0.3f, 0.7f, 10.1f, -3.3f, 0.7f, 0.1f, 0.9f};
    const float reached[] = {
        e.glowLevel,    e.glowIntensity,   e.glowScreenFactor,   e.glowGeometryFactor,   e.streakWeight,
        e.streakLevel,  e.streakIntensity, e.streakScreenFactor, e.streakGeometryFactor, e.streakAngle0,
        e.streakAngle1, e.distortionLevel, e.contrastLevel,      e.saturationLevel};
    for (std::size_t i = 0; i < std::size(goals); ++i) EXPECT_EQ(reached[i], goals[i]) << i;
    // Of "0x12FF8000" the leading 12 plays no part in the colour. FF, 80 and 00 are 255, 128 and
    // 0, each divided by 255.
    EXPECT_EQ(e.saturationColor[0], 1.0f) << "the last six digits: FF8000";
    EXPECT_EQ(e.saturationColor[1], 128.0f / 255.0f);
    EXPECT_EQ(e.saturationColor[2], 0.0f);
    script->Update(0.25f);
    EXPECT_EQ(base::Globals().timeAdjustment, -1.0f)
        << "a time of 0 sets the modifier, raised to -1, in its second frame";
    EXPECT_EQ(StoryInt(100900), 5);
}

// Four small commands run in one frame, as none of them waits. The amounts to mute are turned
// round into target levels, so muting by 0.25 leaves a target of 0.75.
TEST_F(CommandsTest, MuteSoundFadesFromTheCurrentLevelAndTheSmallWorldCommands) {
    sound::SoundEngState& sound = sound::GetSoundEngState();
    // Level and target are set apart on purpose. Music is to go from 0.6 to 0 in 2 seconds, a rate
    // of -0.3; starting from the old target of 0.2 would give -0.1.
    sound.classLevels[1] = 0.6f;  // music half way through an earlier fade towards 0.2
    sound.classTargets[1] = 0.2f;
    HeldPos("lamp_pos", "lamp", 0);
    const v3d_CUtilPtr<world::PositionBase> lamp = Positioned(100301, "lamp_pos");
    story::ScriptObject* script =
        Script(102600, {"id 100001 cmdtype \"start\" next \"100002\"",
                        "id 100002 cmdtype \"mute_sound\" mute_fadetime 2.0 mute_sfx 0.0 mute_music 1.0 "
                        "mute_voice 0.25 mute_footsteps 2.0 mute_combat -1.0 next \"100003\"",
                        "id 100003 cmdtype \"setalphavalue\" object \"100301\" alpha 0.25 next \"100004\"",
                        "id 100004 cmdtype \"wind\" max_x 1.0 max_y 2.0 max_z 3.0 min_x -1.0 min_y -2.0 min_z -3.0 "
                        "next \"100005\"",
                        "id 100005 cmdtype \"mute_sound\" mute_fadetime 0.0 mute_sfx 1.0 mute_music 0.0 "
                        "mute_voice 0.0 mute_footsteps 0.0 mute_combat 0.0 next \"\""});
    script->Update(0.1f);
    EXPECT_EQ(sound.classTargets[1], 0.0f);
    EXPECT_FLOAT_EQ(sound.classRates[1], -0.3f) << "from 0.6 now, not from the old target";
    EXPECT_EQ(sound.classTargets[2], 0.75f);
    // Muting by 2.0 would give a level of -1 and is held at 0. The next line is the other end:
    // muting by -1.0 would give 2 and is held at 1.
    EXPECT_EQ(sound.classTargets[4], 0.0f) << "clamped";
    EXPECT_EQ(sound.classTargets[5], 1.0f) << "clamped";
    // The last command of the script would have muted this class fully and brought its target to
    // 0, so the 1 shows that it did nothing.
    EXPECT_EQ(sound.classTargets[0], 1.0f) << "a fade time of 0 changed nothing";
    EXPECT_EQ(lamp->GetAlpha(), 0.25f);
    ASSERT_NE(world::WindManager::Find(), nullptr);
    EXPECT_EQ(world::WindManager::Find()->forceMax.z, 3.0f);
    EXPECT_EQ(world::WindManager::Find()->forceMin.x, -1.0f);
}

// The object names a video that the test does not put into its file table. Playing cannot begin,
// and a script that waited for the end of the film would stand still for good.
TEST_F(CommandsTest, AVideoWhoseFileIsMissingDoesNotHoldItsScript) {
    made.push_back(Make("mod_engobj_zantor.binkobject",
                        "platform \"pc\" id 100600 res \"video/none.bik\" autoplay 0 loop 0 in_memory 0 tex_slot 0 "
                        "inst_actor \"\" inst_name \"\"",
                        "video"));
    story::ScriptObject* script = Script(102700, {"id 100001 cmdtype \"start\" next \"100002\"",
                                                  "id 100002 cmdtype \"binkoperate\" bink_anim \"100600\" action "
                                                  "\"start\" next \"100003\"",
                                                  Mark(100003, 3)});
    // The frame that starts the video does not yet ask whether it runs, so the release comes one
    // frame later.
    script->Update(0.1f);
    EXPECT_EQ(At(script), 100002) << "the frame that starts it waits";
    script->Update(0.1f);
    EXPECT_EQ(StoryInt(100900), 3);
}

// The command works out how long ago the watched mode passed the given phase and puts the started
// mode where it would be had it begun at that moment. The second case has a watched mode without
// speed, for which no such time exists.
TEST_F(CommandsTest, SyncStartJumpsTheDirectModeToWhereItWouldStandAndAStillSyncModeGivesPhaseZero) {
    const v3d_CUtilPtr<character::Character> hero = FullCharacter(100100);
    for (const char* actor : {"sync_mode", "walk_mode"})
        made.push_back(Make("mod_engobj.mode", std::string("name \"") + actor + "\" state \"world\"", actor));
    const v3d_CUtilPtr<world::ModeBase> sync =
        MakeAs<world::ModeBase>("mod_engobj_zantor.modebase", "id 100400 mode_actor \"sync_mode\"", "sync");
    made.push_back(sync.Get());
    const v3d_CUtilPtr<v3d_CEngMode> syncMode = sync->GetModeObj();
    // The engine's mode is fetched by asking the actor with "get_modeobj", since no object with an
    // id is wrapped around it here. The command finds the same mode by its name, "walk_mode".
    const v3d_CUtilPtr<v3d_CEngMode> walk = FrmActorUtil_CallObj<v3d_CEngMode>(
        rec.Handler(), "test", scope->FindActor("walk_mode"), nullptr, "get_modeobj");
    ASSERT_TRUE(syncMode && walk);
    walk->SetVel(0.5f);
    const struct {
        float syncVelocity;
        // Phase 0.7 lies 0.2 beyond the 0.5 in the script. At a velocity of 2 that took 0.1
        // seconds, in which the walk mode at 0.5 covers 0.05. At a velocity of 0 the division has
        // no result, and the phase expected is 0.
        float phase;
    } cases[] = {{2.0f, 0.05f}, {0.0f, 0.0f}};
    int id = 102800;
    for (const auto& c : cases) {
        syncMode->SetVel(c.syncVelocity);
        syncMode->JumpPhase(0.7f);
        // A start value that neither case expects, so a command that left the phase alone would be
        // noticed.
        walk->JumpPhase(0.9f);
        walk->SetTarget(1.0f);
        // The state is taken back in each round, or "sneak_actions" would still be active from the
        // round before and prove nothing.
        hero->GetMetaStates()->SetStateActiveByName("normal_actions");
        ++id;
        story::ScriptObject* script = Script(id, {"id 100001 cmdtype \"start\" next \"100002\"",
                                                  "id 100002 cmdtype \"syncstartanimation\" character \"100100\" "
                                                  "metastate \"sneak_actions\" directmode \"walk_mode\" "
                                                  "next_true \"100003\" next_false \"\" mode \"100400\" "
                                                  "compare \"above\" status \"\" phase 0.5",
                                                  Mark(100003, id)});
        script->Update(0.1f);
        EXPECT_EQ(StoryInt(100900), id);
        EXPECT_TRUE(hero->GetMetaStates()->IsStateActive("sneak_actions"));
        EXPECT_FLOAT_EQ(walk->GetPhase(), c.phase) << "sync velocity " << c.syncVelocity;
        EXPECT_TRUE(std::isfinite(walk->GetPhase()));
        EXPECT_EQ(walk->GetTarget(), 1.0f) << "the target is kept";
    }
}

// Two faders are involved: one for the black screen, used when no image is named, and one for a
// splash picture. The test drives the black one to its end by hand, because no interface runs here
// that would move the levels.
TEST_F(CommandsTest, AFadeOfNoTimeIsOneStepWithAFiniteSpeedAndTheFadeOutFollowsTheBlackScreen) {
    base::Fader& black = base::Globals().SceneFader;
    base::Fader& splash = base::Globals().ScreenFader;
    story::ScriptObject* script = Script(102900, {"id 100001 cmdtype \"start\" next \"100002\"",
                                                  "id 100002 cmdtype \"fadeinsplash\" time 0.0 next \"100003\"",
                                                  "id 100003 cmdtype \"fadeoutsplash\" time 0.0 wait 0 next \"100004\"",
                                                  "id 100004 cmdtype \"fadeinsplash\" image \"100705\" time 2.0 wait 0 "
                                                  "next \"\""});
    script->Update(0.1f);
    EXPECT_EQ(black.speed, FLT_MAX) << "finite: a frame time of 0 leaves the level a number";
    EXPECT_EQ(sound::GetSoundEngState().masterFadeRate, -FLT_MAX);
    // The command gives no "wait" and still holds the script, so waiting is what a fade-in does
    // when nothing is said.
    EXPECT_EQ(At(script), 100002);
    script->Update(0.1f);
    EXPECT_EQ(At(script), 100002) << "waits while the fade runs";
    // Level 1 and speed 0 are what a finished fade looks like, and the command waits for this.
    black.level = 1.0f;  // the interface brought it to its end
    black.speed = 0.0f;
    script->Update(0.1f);
    // In this one frame the wait ends, the fade-out starts on the black screen and the second
    // fade-in starts on the splash picture. Its 2 seconds make a speed of 0.5, and with "wait 0"
    // the script is done.
    EXPECT_EQ(black.speed, -FLT_MAX) << "the fade-out took the black screen";
    EXPECT_EQ(splash.speed, 0.5f) << "another image fades the splash picture";
    EXPECT_EQ(At(script), -1);
}

// Three commands send their text to three places: the journal actor, the message log and the
// dispatcher. The first and the last are probes, so their calls are looked up in the log; the
// message is seen by the unread mark.
TEST_F(CommandsTest, JournalMessagesAndTheChangeOfLocationGoWhereTheyBelong) {
    AddProbe("journal_probe");
    AddProbe("dispatch_probe");
    client->children["journal"] = scope->FindActor("journal_probe");
    client->children["dispatch"] = scope->FindActor("dispatch_probe");
    story::ScriptObject* script =
        Script(103000, {"id 100001 cmdtype \"start\" next \"100002\"",
                        "id 100002 cmdtype \"addjournalentry\" text \"100701\" next \"100003\"",
                        "id 100003 cmdtype \"addmessageentry\" subject \"100702\" body "
                        "\"100703\" next \"100004\"",
                        "id 100004 cmdtype \"changelocation\" location \"100704\" next \"\""});
    CallLog().clear();
    script->Update(0.1f);
    // The whole log is made into one text and searched for pieces, so the order of the calls is
    // left open here.
    const std::string all = testing::PrintToString(CallLog());
    EXPECT_NE(all.find("journal_probe callStr"), std::string::npos) << all;
    EXPECT_NE(all.find("add_entry 100701"), std::string::npos) << all;
    EXPECT_NE(all.find("dispatch_probe callInt ChangeLocationCommand::Execute change_location 100704"),
              std::string::npos)
        << all;
    EXPECT_TRUE(story::MessageLog::HasUnread());
}

}  // namespace

namespace {

// A minigame command starts its game once, then looks at the result in each frame and branches on
// it. The games are driven by writing their state, and the dispatcher is a probe that only records
// the start and end calls.
TEST_F(CommandsTest, TheMinigamesStartOnceThroughTheDispatcherAndBranchOnTheirResult) {
    AddProbe("dispatch_probe");
    client->children["dispatch"] = scope->FindActor("dispatch_probe");
    // Both minigames have the same frame around them: a solved game marks 1, and a lost or
    // abandoned one marks 2.
    const auto branches = [&](int id, const std::string& command) {
        return Script(id, {"id 100001 cmdtype \"start\" next \"100002\"",
                           "id 100002 " + command + " next_true \"100003\" next_false \"100004\"", Mark(100003, 1),
                           Mark(100004, 2)});
    };
    story::ScriptObject* lock = branches(101600, "cmdtype \"lockpick\"");
    CallLog().clear();
    lock->Update(0.1f);
    EXPECT_EQ(At(lock), 100002);
    EXPECT_EQ(gui::Lockpick_GetResult(), gui::lockpick::kRunning);
    EXPECT_EQ(CallsOf("dispatch_probe"), std::vector<std::string>{"call start_minigame"});
    // A value the set-up would overwrite. As long as it reads 3, the command has not started the
    // lock afresh.
    gui::lockpick::GetState().selected = 3;
    lock->Update(0.1f);
    EXPECT_EQ(gui::lockpick::GetState().selected, 3) << "the started lock is not set up again";
    // The start call was returned by the check above and does not come again: each answer of
    // CallsOf holds what was logged since the one before. An empty list therefore means that no
    // second start was sent.
    EXPECT_EQ(CallsOf("dispatch_probe"), std::vector<std::string>{});
    // The started mark is saved with the context: a loaded script waits for the result again.
    world::SaveGame save(10);
    lock->Save(save);
    // The mark is taken from the live context after saving. If loading did not bring it back, the
    // next frame would set up the lock again and lose the 3.
    lock->GetRunner().GetMain()->Vars().EraseBool(story::ScriptLocals::kStarted);  // only the saved one holds it
    world::SaveGame load(save.GetChunkPtr(), 10);
    lock->Load(load);
    lock->Update(0.1f);
    EXPECT_EQ(At(lock), 100002);
    EXPECT_EQ(gui::lockpick::GetState().selected, 3) << "nor after loading";
    EXPECT_EQ(CallsOf("dispatch_probe"), std::vector<std::string>{});
    gui::lockpick::GetState().result = gui::lockpick::kSolved;
    lock->Update(0.1f);
    EXPECT_EQ(StoryInt(100900), 1);
    EXPECT_EQ(CallsOf("dispatch_probe"), std::vector<std::string>{"call end_minigame"});
    story::ScriptObject* givenUp = branches(101601, "cmdtype \"lockpick\"");
    givenUp->Update(0.1f);
    gui::lockpick::GetState().result = gui::lockpick::kGivenUp;
    givenUp->Update(0.1f);
    EXPECT_EQ(StoryInt(100900), 2);

    // Without the symbol puzzle there is nothing to solve.
    world::GameState::Get()->vars.Clear();
    // The command finds no puzzle object and takes its false branch in the same frame, without
    // waiting for a result.
    branches(101602, "cmdtype \"hacking\"")->Update(0.1f);
    EXPECT_EQ(StoryInt(100900), 2);
    CallLog().clear();
    // Making the actor is enough to have it found: the check two lines below shows that it has
    // become the current puzzle.
    made.push_back(Make("mod_engobj_zantor.hacking", "name \"hacking\""));
    auto* puzzle = dynamic_cast<gui::Hacking*>(made.back().Get());
    ASSERT_EQ(gui::Hacking::Current(), puzzle);
    // Three of the many fields are given. The height is left out and takes its default of 9, and
    // 2.9 ciphers become 2 because the count is a whole number.
    story::ScriptObject* hack =
        branches(101603, "cmdtype \"hacking\" field_width 4.0 cipher_count 2.9 time_limit 12.0");
    hack->Update(0.1f);
    EXPECT_EQ(puzzle->params.fieldWidth, 4);
    EXPECT_EQ(puzzle->params.fieldHeight, 9) << "the default";
    EXPECT_EQ(puzzle->params.cipherCount, 2) << "cut toward zero";
    EXPECT_FLOAT_EQ(puzzle->params.timeLimit, 12.0f);
    EXPECT_EQ(CallsOf("dispatch_probe"), std::vector<std::string>{"call start_hacking"});
    // The dispatcher is a probe and starts nothing, so the test does what "start_hacking" would
    // lead to. Otherwise the puzzle would have no running game to wait for.
    puzzle->Start();  // as the dispatcher's route would
    hack->Update(0.1f);
    EXPECT_EQ(At(hack), 100002) << "running";
    puzzle->Abandon();
    hack->Update(0.1f);
    EXPECT_EQ(StoryInt(100900), 2);
    // The end call is sent when the result is taken, which shows that the branch came from the
    // abandoned game.
    EXPECT_EQ(CallsOf("dispatch_probe"), std::vector<std::string>{"call end_hacking"});
}

// The hints act on whatever view is current. Without one the script passes straight through; with
// one the commands set the start and the target of its fade, and moving the level is left to the
// view.
TEST_F(CommandsTest, TutorialHintsFadeTheFrontEndsViewInAndOut) {
    story::ScriptObject* none = Script(101610, {"id 100001 cmdtype \"start\" next \"100002\"",
                                                "id 100002 cmdtype \"show_tutor\" text \"100705\" next \"100003\"",
                                                "id 100003 cmdtype \"hide_tutor\" next \"100004\"", Mark(100004, 4)});
    none->Update(0.1f);
    EXPECT_EQ(StoryInt(100900), 4) << "without a view the hints do nothing";
    const v3d_CUtilPtr<gui::TutorView> view = new gui::TutorView();
    gui::CurrentTutorView() = view;
    // As if an earlier hint were still fading. The new one must begin at 0 and not carry on from
    // 0.6.
    view->alphaNow = 0.6f;
    story::ScriptObject* show = Script(101611, {"id 100001 cmdtype \"start\" next \"100002\"",
                                                "id 100002 cmdtype \"show_tutor\" text \"100705\" next \"\""});
    show->Update(0.1f);
    EXPECT_TRUE(view->IsShown());
    EXPECT_EQ(view->alphaNow, 0.0f) << "the fade starts from nothing";
    EXPECT_EQ(view->alphaTarget, 1.0f);
    story::ScriptObject* hide =
        Script(101612, {"id 100001 cmdtype \"start\" next \"100002\"", "id 100002 cmdtype \"hide_tutor\" next \"\""});
    hide->Update(0.1f);
    EXPECT_EQ(view->alphaTarget, 0.0f);
    // The slot for the current view outlives this test, and a view left in it would be found by
    // the next test that shows a hint.
    gui::CurrentTutorView().Reset();
}

// An item is made, put into an inventory and given an owner, and is then tested for being
// available and for being the one at the front of the display. The display is set up by writing
// its state, as no menu is run.
TEST_F(CommandsTest, InventoryItemsAreTestedPickedAndMadeAvailableWithoutClosingTheDisplay) {
    made.push_back(
        Make("mod_engobj_zantor.inventoryitem", "id 100601 name_id 100602 legal_in \"\" mesh \"\" it_res \"\""));
    made.push_back(Make("mod_engobj_zantor.inventory", "id 100610 items 100601"));
    HeldPos("pos_owner", "p_owner");
    // The character ties the inventory to an owner, and the line below makes sure the item can be
    // found through it before anything is tested.
    MakeCharacter(CharacterConfig(100620, "pos_owner", "inventory_actor \"100610\""));
    ASSERT_NE(inventory::Inventory::FindOwner(world::Identity(100601)), nullptr);
    const auto test = [&](int id, const std::string& command) {
        // Only the mark is erased, since the other variables have no part in this. A result of 0
        // would mean that the script reached neither branch in its one frame.
        world::GameState::Get()->vars.ints.Erase(world::Identity(100900));
        Script(id, {"id 100001 cmdtype \"start\" next \"100002\"",
                    "id 100002 " + command + " next_true \"100003\" next_false \"100004\"", Mark(100003, 1),
                    Mark(100004, 2)})
            ->Update(0.1f);
        return StoryInt(100900);
    };
    // This runs "enablepos" on an item and not on a placed object. It gives a time of 2 seconds,
    // but the test that follows finds the change already made after a single frame.
    const auto enable = [&](int id, const char* action) {
        Script(id, {"id 100001 cmdtype \"start\" next \"100002\"",
                    std::string("id 100002 cmdtype \"enablepos\" action \"") + action +
                        "\" object \"100601\" next \"\" time 2.0"})
            ->Update(0.1f);
    };
    const std::string has = "cmdtype \"hasinvitem\" inv_item \"100601\"";
    EXPECT_EQ(test(101620, has), 2);
    enable(101621, "show");
    EXPECT_EQ(test(101622, has), 1) << "made available at once, the time unused";
    // The switch must read true again after the command, or the display would no longer close when
    // an item is later removed in the ordinary way.
    EXPECT_TRUE(inventory::InventoryRender::IsCloseOnRemoval()) << "the display's switch is put back";

    const std::string selected = "cmdtype \"invitemselected\" inv_item \"100601\" mode \"selected\"";
    const std::string front = "cmdtype \"invitemselected\" inv_item \"100601\" mode \"front\"";
    inventory::InventoryDisplayState& display = inventory::InventoryState();
    inventory::InventoryEntry entry;
    entry.itemId = 100601;
    entry.item = inventory::Inventory::FindOwner(world::Identity(100601))->GetItem(world::Identity(100601));
    // The front of the ring is the item facing the player, and both tests compare their item with
    // this entry.
    display.ring.push_front(entry);
    EXPECT_EQ(test(101623, front), 2) << "the display is hidden";
    // A timer above 0 makes the display count as visible. Until then an item at the front is not
    // reported, even though it is in the ring.
    display.visibleTimer = 1.0f;
    EXPECT_EQ(test(101624, front), 1);
    EXPECT_EQ(test(101625, selected), 2) << "in front, not picked up";
    // The open menu is what separates the two modes: with it the front item counts as "selected"
    // and no longer as "front".
    display.menuOpen = true;
    EXPECT_EQ(test(101626, selected), 1);
    EXPECT_EQ(test(101627, front), 2);
    display.menuOpen = false;
    // Only the id of the entry is changed, and that is enough for the test to fail, so the id
    // decides and not the item pointer, which still names the old one.
    display.ring.front().itemId = 100609;
    EXPECT_EQ(test(101628, front), 2) << "another item in front";

    enable(101629, "hide");
    EXPECT_EQ(test(101630, has), 2);
    EXPECT_TRUE(inventory::InventoryRender::IsCloseOnRemoval());
}

}  // namespace

namespace {

/// Runs the one test command of a new script: 1 for its true branch, 2 for its false one.
class WorldCommandsTest : public CommandsTest {
protected:
    // Gives the command to test two ways out and tells them apart by the mark. The old mark is
    // erased first, so 0 would mean that the command had not finished in its single frame.
    int RunTest(const std::string& command) {
        world::GameState::Get()->vars.ints.Erase(world::Identity(100900));
        Script(++scriptId, {"id 100001 cmdtype \"start\" next \"100002\"",
                            "id 100002 " + command + " next_true \"100003\" next_false \"100004\"", Mark(100003, 1),
                            Mark(100004, 2)})
            ->Update(0.1f);
        return StoryInt(100900);
    }
    // For commands that do something and then go on. It returns nothing, so the caller has to look
    // at the effect itself.
    void RunCommand(const std::string& command) {
        Script(++scriptId, {"id 100001 cmdtype \"start\" next \"100002\"", "id 100002 " + command + " next \"\""})
            ->Update(0.1f);
    }
    // Raised before use, so the first script of a test is 101801. Each script run within a test
    // thus gets its own id and resource.
    int scriptId = 101800;
};

// The first two commands must start nothing, and both look at slot 0, which is where a trail would
// appear. After them a "normal" type makes a ribbon and a "glow" type makes a sprite.
TEST_F(WorldCommandsTest, SpeedTrailsStartByTheFirstLetterOfTheirTypeBetweenBothEnds) {
    // The two ends differ in the last argument, which comes back as the height of the flash below,
    // so the end it stands at can be told from its z.
    HeldPos("pos_blade", "p_blade", 1.0f);
    HeldPos("pos_hilt", "p_hilt", 2.0f);
    made.push_back(Positioned(100650, "pos_blade"));
    made.push_back(Positioned(100651, "pos_hilt"));
    // The trails live outside the fixture. Without this the slots could still hold what an earlier
    // test started, and the same goes for the call at the end.
    render::SpeedTrail_Clear();
    RunCommand(
        "cmdtype \"start_speedtrail\" duration 1.0 tail_duration 0.5 first_end \"100650\" second_end "
        "\"100651\" type \"xray\"");
    EXPECT_FALSE(render::SpeedTrail_GetRibbon(0).active) << "an unknown type starts nothing";
    EXPECT_EQ(render::SpeedTrail_GetSprite(0).kind, 0);
    RunCommand(
        "cmdtype \"start_speedtrail\" duration 1.0 tail_duration 0.5 first_end \"100650\" second_end "
        "\"100699\" type \"normal\"");
    EXPECT_FALSE(render::SpeedTrail_GetRibbon(0).active) << "a missing end starts nothing";
    RunCommand(
        "cmdtype \"start_speedtrail\" duration 1.0 tail_duration 0.5 first_end \"100650\" second_end "
        "\"100651\" type \"normal\"");
    EXPECT_TRUE(render::SpeedTrail_GetRibbon(0).active);
    // The ends are swapped against the command before: 100651 at height 2 is now the first end,
    // which gives the 2.0 expected for the flash.
    RunCommand(
        "cmdtype \"start_speedtrail\" duration 1.0 tail_duration 0.5 first_end \"100651\" second_end "
        "\"100650\" type \"glow\"");
    EXPECT_EQ(render::SpeedTrail_GetSprite(0).kind, static_cast<int>(render::SpeedTrailKind::FollowingFlash));
    EXPECT_FLOAT_EQ(render::SpeedTrail_GetSprite(0).pos.z, 2.0f) << "a flash stands at the first end";
    render::SpeedTrail_Clear();
}

// The command is run without a sound engine, with one but without a position, and at last with
// both. Only then do sounds appear, one for each run, and they must carry the values of the
// script.
TEST_F(WorldCommandsTest, AOneShotSoundIsMadeAtItsPositionOnlyWithASoundEngine) {
    HeldPos("pos_bell", "p_bell");
    made.push_back(Positioned(100652, "pos_bell"));
    // The text ends with "position ", so each run adds only the id of the place it wants.
    const std::string once =
        "cmdtype \"play_sound_once\" sound_res \"sound/bell.wav\" min_distance 1.0 max_distance 10.0 volume 0.5 "
        "random_pitch 0.5 obstruction 0.1 exclusion 0.2 occlusion 0.3 reverb_level 0.5 doppler_factor 1.0 "
        "eax2_sample_room 1.0 position ";
    RunCommand(once + "\"100652\"");
    EXPECT_EQ(sound::SoundEng_PositionalCount(), 0) << "no sound engine";
    // Asks OpenAL Soft for its null driver, so that no sound card is needed. The last argument 0
    // leaves a value already set in the environment alone.
    setenv("ALSOFT_DRIVERS", "null", 0);
    ASSERT_TRUE(platform::audio::OpenOutput(platform::audio::OutputKind::Loopback));
    ASSERT_TRUE(sound::SoundEng_StartUp(sound::kSpeakersStereo));
    rec.errors.clear();
    RunCommand(once + "\"100699\"");
    EXPECT_EQ(sound::SoundEng_PositionalCount(), 0) << "no position";
    EXPECT_EQ(rec.ErrorCount(), 1) << "the missing position is reported";
    // The pitch is drawn at random. With a set seed the two draws are the same in each run of the
    // test, so the check that they differ cannot fail by chance now and then.
    platform::SeedRandom(7);
    RunCommand(once + "\"100652\"");
    RunCommand(once + "\"100652\"");
    EXPECT_EQ(sound::SoundEng_PositionalCount(), 2) << "one new sound each time";
    sound::SoundBase* first = sound::SoundEng_GetPositional(0);
    sound::SoundBase* second = sound::SoundEng_GetPositional(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->wave, "sound/bell.wav");
    // The values are compared as one array, so the order on both sides has to agree. It is the
    // order listed here and not that of the fields in the script.
    EXPECT_EQ((std::array<float, 8>{first->minDistance, first->maxDistance, first->volume, first->obstruction,
                                    first->exclusion, first->occlusion, first->reverbLevel, first->dopplerFactor}),
              (std::array<float, 8>{1.0f, 10.0f, 0.5f, 0.1f, 0.2f, 0.3f, 0.5f, 1.0f}));
    EXPECT_EQ(first->eax2Room, 1);
    EXPECT_EQ(first->soundClass, 0) << "\"sfx\" when not given";
    // The script allows a random pitch of 0.5 octaves. An octave has 12 semitones, so the drawn
    // value lies between -6 and 6.
    for (const sound::SoundBase* sound : {first, second})
        EXPECT_TRUE(sound->pitch >= -6.0f && sound->pitch <= 6.0f) << "half an octave either way: " << sound->pitch;
    EXPECT_NE(first->pitch, second->pitch) << "drawn for each sound";
    EXPECT_NE(first->state, 4) << "playing, not stopped";
    // The sounds and the engine are global. Left running, they would be there for a later test
    // that expects none.
    sound::SoundEng_Reset();
}

// The limit comes from the first source that has one: the command's "near_distance", then the
// object's own override, then the near focus of the field. The door has an override of 3.0 and the
// chest has none, so the two show the different steps.
TEST_F(WorldCommandsTest, NearFocusTakesTheCommandsDistanceTheObjectsOwnOrTheFieldsNear) {
    files->files["near.it"] = ResText(
        "near_radius_override \"3.0\" interactiontable { actionscript 100713 actiondesc 100900 visualres \"\" "
        "category \"inventory_use\" }\n");
    HeldPos("pos_door", "p_door");
    HeldPos("pos_chest", "p_chest");
    made.push_back(Make("mod_engobj_zantor.item",
                        "id 100660 selectpos_actor \"pos_door\" focusfieldmanager \"\" it_res \"near.it\""));
    auto* door = dynamic_cast<focus::FocusBase*>(made.back().Get());
    made.push_back(
        Make("mod_engobj_zantor.item", "id 100661 selectpos_actor \"pos_chest\" focusfieldmanager \"\" it_res \"\""));
    auto* chest = dynamic_cast<focus::FocusBase*>(made.back().Get());
    ASSERT_NE(door, nullptr);
    ASSERT_NE(chest, nullptr);
    EXPECT_EQ(RunTest("cmdtype \"checknearfocus\" focus \"100660\""), 2) << "not measured yet: 9999.9";
    // The distance is written by hand, as nothing measures it here. At 2.5 it lies between the
    // command's 2.0 and the door's own 3.0, so the answer shows which of the two was used.
    door->lastDistance = 2.5f;
    chest->lastDistance = 2.5f;
    EXPECT_EQ(RunTest("cmdtype \"checknearfocus\" focus \"100660\""), 1) << "its own 3.0";
    // 2.5 is beyond the 2.0 of the command. The door's own 3.0 would have said yes, so the
    // command's value comes first.
    EXPECT_EQ(RunTest("cmdtype \"checknearfocus\" focus \"100660\" near_distance 2.0"), 2);
    EXPECT_EQ(RunTest("cmdtype \"checknearfocus\" focus \"100661\" near_distance 2.5"), 1) << "at the distance";
    // Made only now, because the tests above must do without the field. For the chest, with
    // neither an override nor a distance in the command, its near focus of 4.0 is the limit: 2.5
    // is near and 4.5 is not.
    made.push_back(Make("mod_engobj_zantor.focusfieldmanager",
                        "name \"focusfield\" focusmesh \"\" state \"world\" viewportname \"\" near_focus 4.0 "
                        "near_angle 2.0 near_field_over 2.0 near_field_under 1.0 far_focus 20.0 far_angle 2.0 "
                        "far_field_over 2.0 far_field_under 1.0 lookat_delay 2.0 lookat_delay_rand 0.0 "
                        "lookat_ignore_time 5.0"));
    ASSERT_FLOAT_EQ(focus::FocusFieldManager::GetInstance()->GetNearFocus(), 4.0f);
    EXPECT_EQ(RunTest("cmdtype \"checknearfocus\" focus \"100661\""), 1) << "the field's 4.0";
    chest->lastDistance = 4.5f;
    EXPECT_EQ(RunTest("cmdtype \"checknearfocus\" focus \"100661\""), 2);
    rec.errors.clear();
    EXPECT_EQ(RunTest("cmdtype \"checknearfocus\" focus \"100699\""), 2) << "no object";
    EXPECT_EQ(rec.ErrorCount(), 1);
}

// Three commands change one character's sounds: event 3 with levels, event 4 with the group alone,
// and event 0. Each is then looked up in the character's players by the number of its event.
TEST_F(WorldCommandsTest, OverrideEventFixesTheGroupAndWithUseLevelsTheLevelsOfOneEvent) {
    files->files["groups.qlm"] = ResText("sound_group { id 100472 sounds \"s/stone.wav\" }");
    // The manager reads the group file put into the table above, so the file must be there first.
    // The commands then find the group by its id, 100472.
    made.push_back(Make("mod_engobj_zantor.sound_group_mgr", "name \"groups\" datafile \"groups.qlm\""));
    HeldPos("pos_walker", "p_walker");
    made.push_back(Make("mod_engobj_zantor.character_sound", "name \"walker_sound\" selectpos_actor \"pos_walker\""));
    auto* sound = dynamic_cast<sound::CharacterSound*>(made.back().Get());
    ASSERT_NE(sound, nullptr);
    // The character is the link between the command, which names 100670, and the sound object,
    // which the test reads directly.
    MakeCharacter(CharacterConfig(100670, "pos_walker", "character_sound \"walker_sound\""));
    RunCommand(
        "cmdtype \"override_event\" character \"100670\" sound_group \"100472\" use_levels 1 event 3 "
        "sound_level 0.5 min_distance 1.0 max_distance 9.0 obstruction 0.1 exclusion 0.2 occlusion 0.3 "
        "reverb 0.4 pitch 2.0");
    RunCommand("cmdtype \"override_event\" character \"100670\" sound_group \"100472\" event 4");
    RunCommand("cmdtype \"override_event\" character \"100670\" sound_group \"100472\" use_levels 1 event 0");
    const sound::SoundGroupPlayers& players = sound->GetEventPlayers();
    // An ASSERT, because at() on a map throws when the key is not there.
    ASSERT_EQ(players.count(3), 1u);
    const sound::SoundGroupPlayer& levelled = *players.at(3);
    EXPECT_EQ(levelled.current.Get(), sound::SoundGroupMgr_FindGroup(100472));
    EXPECT_TRUE(levelled.hasFixedGroup);
    ASSERT_TRUE(levelled.hasFixedLevel);
    const sound::SoundParams& p = levelled.fixedLevel;
    // The fields are listed in the order of the structure, not of the script: the volume comes
    // from "sound_level" and stands third, and the reverb before the three kinds of damping.
    EXPECT_EQ((std::array<float, 8>{p.minDistance, p.maxDistance, p.volume, p.reverb, p.obstruction, p.exclusion,
                                    p.occlusion, p.pitch}),
              (std::array<float, 8>{1.0f, 9.0f, 0.5f, 0.4f, 0.1f, 0.2f, 0.3f, 2.0f}));
    ASSERT_EQ(players.count(4), 1u);
    EXPECT_TRUE(players.at(4)->hasFixedGroup);
    EXPECT_FALSE(players.at(4)->hasFixedLevel) << "levels only with use_levels";
    EXPECT_EQ(players.count(0), 0u) << "event 0 changes nothing";
    // The loaded groups are global and would otherwise still be found by the tests that follow.
    sound::SoundGroup_Reset();
}

}  // namespace
