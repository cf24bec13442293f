// Every actor of the characters and of the focus made by its name through the dispatcher, in one scene
// that has what each names: given an empty chunk, a key of the wrong kind or an actor the scope does
// not have, each reports the fault at its place in the file and goes on working through steps,
// commands in every slot with odd arguments, saving, loading and tear-down.
#include <limits>
#include <string>
#include <string_view>

#include "game/character/motion_fixture.h"
#include "game/focus/focus_fixture.h"
#include "game/world/save_game.h"
#include "mod/core/mod_fixture.h"
#include "support/config_reports.h"

namespace {

// Makes each actor in a table from faulty configuration text, compares the reports with the
// expected ones and then puts the actor through a long run of calls. BadConfigs turns a row of
// kCases into the configurations to try, and Survive does the calls and ends by tearing the actor
// down, so an actor is used up by it. The fixture supplies the real actors that the texts name,
// which leaves the intended fault as the thing to report. The scene is shared by all rows, so
// whatever a row replaces in it has to be put back before the next.
struct BadDataCase {
    const char* type;
    /// A configuration in which one key holds a value of the wrong kind.
    const char* wrongKind;
    /// One that names an actor the scope does not have; null when the actor names none.
    const char* missingActor;
};

// A row may hold several wrong values: the motion manager's has a number for navigationpath_actor
// and words for trigger_up and move_turn_cap. The texts for missing actors still name some real
// ones, such as "dispatch" and "criteria", beside those the scope lacks.
const BadDataCase kCases[] = {
    {"mod_engobj_zantor.character",
     "id 100601 combat_actor 3 dispatch \"dispatch\" criteria \"criteria\" motionserver_actor \"\" "
     "metastate_actor \"\" capsule_deleg_actor \"capsule\" jump_message \"j\" name_id \"many\" mesh_to_show \"\"",
     "id 100602 selectpos_actor \"ghost_pos\" combat_actor \"ghost\" dispatch \"dispatch\" criteria \"criteria\" "
     "motionserver_actor \"ghost_motion\" metastate_actor \"ghost_meta\" capsule_deleg_actor \"capsule\" "
     "boneskel_actor \"ghost_skel\" jump_message \"j\" name_id 1 mesh_to_show \"ghost_mesh\""},
    {"mod_engobj_zantor.levelplayercontroller",
     "name \"lpc\" local_deleg_name 4 character_deleg \"deleg\" new_main_char_notify_cmd \"n\"",
     "name \"lpc\" local_deleg_name \"ghost\" character_deleg \"ghost\" new_main_char_notify_cmd \"n\""},
    {"mod_engobj_zantor.motioninputext",
     "name \"m\" move_scale_x \"far\" motion_target \"combat\" motion_cmd \"add_motion\" extconfig_actor \"\"",
     "name \"m\" motion_target \"ghost\" motion_cmd \"add_motion\" extconfig_actor \"ghost_cfg\""},
    {"mod_engobj_zantor.combatcontrol",
     "name \"cc\" health \"lots\" character_size 1.0 weapon_res \"\" msg_target \"dispatch\" set_target_cmd \"s\" "
     "reset_target_cmd \"r\" pos_actor \"combat\" lead_anim_mode_actor \"combat\" metastate_actor \"combat\" "
     "producer \"combat\" load_cmd \"l\" movementhelper_actor \"combat\" motion_actor \"combat\" "
     "motion_deleg_actor \"combat\"",
     "name \"cc\" health 10.0 character_size 1.0 weapon_res \"weapons/ghost.qlm\" msg_target \"ghost\" "
     "set_target_cmd \"s\" reset_target_cmd \"r\" pos_actor \"ghost_pos\" lead_anim_mode_actor \"ghost\" "
     "metastate_actor \"ghost\" producer \"ghost\" load_cmd \"l\" movementhelper_actor \"ghost\" "
     "motion_actor \"ghost\" motion_deleg_actor \"ghost\""},
    {"mod_engobj_zantor.combatmanager", "name 4", nullptr},
    {"mod_action_zantor.motionmanager",
     "name \"m\" state \"state\" pos_actor \"hero\" navigationpath_actor 3 meta_state_actor \"avatar_metastate\" "
     "retargetsegments { state \"walk\" speed_min 0.0 speed_max 1.0 trigger_up \"fast\" } lookvertical_mode \"look_v\" "
     "lookhorizontal_mode \"look_h\" extraaction_mode \"extra\" move_turn_cap \"quick\"",
     "name \"m\" state \"state\" pos_actor \"ghost\" navigationpath_actor \"nograph\" box_actor \"nobox\" "
     "meta_state_actor \"avatar_metastate\" retargetsegments { state \"walk\" speed_min 0.0 speed_max 1.0 } "
     "modemgr_actor \"nomodes\" lookvertical_mode \"look_v\" lookhorizontal_mode \"look_h\" extraaction_mode \"x\""},
    {"mod_engobj_zantor.item", "id 100301 focusfieldmanager 4 it_res \"door.it\"",
     "id 100302 focusfieldmanager \"ghost\" it_res \"door.it\""},
    {"mod_engobj_zantor.focuspoint", "state \"world\" name \"fp\" transl \"here\"",
     "state \"ghost\" name \"fp\" transl 1.0 2.0 3.0"},
    {"mod_engobj_zantor.focusfieldmanager",
     "name \"focusfield\" focusmesh \"\" state \"world\" viewportname \"camera\" near_focus \"far\"",
     "name \"focusfield\" focusmesh \"ghost\" state \"ghost\" viewportname \"ghost\""},
    {"mod_engobj_zantor.interactionmanager", "name \"im\" dispatcher 3 focusfield \"focusfield\"",
     "name \"im\" dispatcher \"ghost\" focusfield \"ghost\""},
    {"mod_engobj_zantor.interactionmenu", "name \"menu\" dispatcher \"im\" categorylist 3 slots 4",
     "name \"menu\" dispatcher \"ghost\" categorylist \"use\" slots { categories \"use\" }"},
};

/// Talk is always offered; opening only while the criterion 100410 says so.
constexpr const char* kDoorTable = R"(near_radius_override "2.5"
interactiontable { actionscript 100401 actiondesc 100901 visualres "art/gui/textures/actionicons/icon_talk.png"
                   category "talk" priority 3 }
                 { criterionscript 100410 actionscript 100402 actiondesc 100902
                   visualres "art/gui/textures/actionicons/icon_open.png" category "use" }
)";

/// The focus's scene (the state actor "world", "camera", the field manager "focusfield", a focused
/// character, a table "door.it" and its scripts) with what the characters' actors name beside it: the
/// action module, the plain actors "combat", "dispatch", "criteria", "capsule", "local" and "deleg", and
/// for the motion manager a floor, the state actor "state", the body "hero", the meta states
/// "avatar_metastate" and the modes "look_h", "look_v" and "extra".
class BadDataTest : public FocusTest {
protected:
    BadDataTest() {
        // The module has to be admitted before anything of its types is made, such as the
        // meta-state engine below and the motion manager among the cases.
        disp->Admit(rec.Handler(), "shell", "mod_action_zantor", zt_ModActionZantorEntry, nullptr);
        for (const char* name : {"combat", "dispatch", "criteria", "capsule", "local", "deleg"}) {
            v3d_CUtilPtr<Probe> probe = new Probe;
            // The probes are set up by hand, environment first and then a chunk with just a name,
            // so the destructor has to tear them down by hand too.
            probe->SetEnv(frm.Get());
            probe->InitActor(scope.Get(), Chunk(std::string("name \"") + name + "\"").Get());
            probes.push_back(probe);
        }
        // Two triangles that share a diagonal make a level square from -20 to 20. The hero's place
        // (2, 2, 0) lies on that diagonal, so it is on the floor whichever triangle is asked.
        Place("floor",
              {{nav::NavVec3f{-20, -20, 0}, nav::NavVec3f{20, -20, 0}, nav::NavVec3f{20, 20, 0}},
               {nav::NavVec3f{-20, -20, 0}, nav::NavVec3f{20, 20, 0}, nav::NavVec3f{-20, 20, 0}}},
              Transf::Identity(), 0x1);
        // The handle is also kept in handles, so it outlives this statement.
        Handle("state")->state = state.Get();
        hero = Handle("hero");
        hero->pos = state->NewPos("test", "hero");
        hero->pos->SetEnable(true);
        hero->pos->SetTransf({{2, 2, 0}, {0, 0, 0, 1}});
        hero->box = state->NewBox("test", "hero");
        // The box is tied to the position object made above, so that one has to exist first.
        hero->box->SetPos(hero->pos.Get());
        hero->box->SetBounds({0, 0, 0.9f}, {0.3f, 0.3f, 0.9f});
        Make("mod_action_zantor.metastate_engine", kMetaStates, "avatar_metastate");
        for (const char* mode : {"look_h", "look_v", "extra"}) {
            Handle(mode)->mode = state->NewMode("test", mode);
            // Handle appends to handles, so the last entry is the actor made on the line before.
            handles.back()->mode->SetEnable(true);
        }
        PutTable("door.it", kDoorTable);
        // These are the ids that the door's table names: two action scripts and one criterion. The
        // story's answers below use the same three.
        for (const int id : {100401, 100402, 100410}) MakeScript(id);
        story.actions = {{100401, true}, {100402, true}};
        story.criteria[100410] = {true, true, true};
        MakeField();
        MakeCharacter();
    }
    ~BadDataTest() override {
        // Only the probes went through InitActor here; the handles were merely registered and have
        // nothing to undo.
        for (const auto& probe : probes) probe->DoneActor();
    }

    // Registers an actor under the name without any configuration. Its state, position, box or
    // mode stays unset until the caller fills it in, so an actor that looks it up before then
    // finds it bare.
    v3d_CUtilPtr<HandleActor> Handle(const char* name) {
        v3d_CUtilPtr<HandleActor> actor = new HandleActor;
        actor->SetEnv(frm.Get());
        actor->SetName(name);
        scope->Register("fixture", actor->entry, name, actor.Get());
        handles.push_back(actor);
        return actor;
    }
    static v3d_CUtilPtr<world::SaveGame> Saved(std::string_view text) {
        v3d_CUtilPtr<v3d_CUtilMemStream> s = new v3d_CUtilMemStream(nullptr, "save", "save.qlm");
        s->Write(static_cast<int>(text.size()), text.data());
        // Writing leaves the stream at its end; without going back to the start the loader would
        // find nothing to read.
        s->SetPos(0);
        int encoding = 0;
        v3d_CUtilQlmChunkPtr chunk;
        v3d_UtilQlmTextLoadChunk(nullptr, "save", s.Get(), true, encoding, chunk);
        return new world::SaveGame(chunk, 1);
    }

    /// Steps, commands of every slot that these actors know or not with odd arguments, the motion
    /// manager's own calls, saving and loading, and tear-down.
    void Survive(v3d_CFrmActor& actor) {
        // Comparisons with NaN are false, so it slips past a range check written as "too small or
        // too large". Infinity passes a check for NaN alone.
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        // These steps come before any command, so the actor first runs in exactly the state its
        // faulty configuration left.
        for (int step = 0; step < 3; ++step) {
            actor.Action(0.25f);
            actor.call("t", nullptr, "update");
        }
        // Every actor gets the whole list, whether or not it knows the names. The order is
        // deliberately untidy: "die" comes in the middle, so the later commands reach an actor
        // that has been told to die, and the empty and unknown names sit among real ones.
        for (const char* cmd : {"update",
                                "stop",
                                "",
                                "nosuch",
                                "skip_command",
                                "changelevel_ready",
                                "set_npc_on",
                                "start_combat",
                                "set_npc_off",
                                "win",
                                "exit_combat",
                                "die",
                                "enable_turning",
                                "targettype_combat_on",
                                "drop_target",
                                "set_coll_enable_off",
                                "set_coll_enable_on",
                                "set_lookat_near_on",
                                "targettype_combat_off",
                                "enable",
                                "imenu_enable",
                                "interaction_1",
                                "want_focus_on",
                                "disable",
                                "select_focus_next",
                                "set_mode_search",
                                "update",
                                "imenu_clear"})
            actor.call("t", nullptr, cmd);
        for (const char* cmd : {"run", "ctrl_key_up", "spin_neg_z", "attack_button_1", "attack_forward_left",
                                "do_interaction", "imenu_new", ""})
            for (const int v : {1, 0, -1, -5, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()})
                actor.callInt("t", nullptr, cmd, v);
        for (const char* cmd : {"move_pos_x", "vel_neg_y", "spin_pos_z", "rot_neg_x", "set_factor_move", ""})
            for (const float v : {0.5f, -1e30f, nan, inf}) actor.callFloat("t", nullptr, cmd, v);
        // The three arguments are no name at all, a name the scope lacks and an actor that exists
        // but is a mere probe.
        for (const char* arg : {"", "ghost", "combat"}) actor.callStr("t", nullptr, "move_player_char", arg);
        for (const char* arg : {"", "combat", "nosuch"}) actor.callStr("t", nullptr, "set_retarget_mode", arg);
        for (const char* cmd : {"imenu_desc", "imenu_icon", "select_pos"}) actor.callStr("t", nullptr, cmd, "x");
        // Null, the actor itself and a probe that is no character. The cast gives the list a
        // single element type, which a bare nullptr would prevent.
        for (v3d_CFrmActor* arg : {static_cast<v3d_CFrmActor*>(nullptr), &actor, scope->FindActor("combat")})
            actor.callActor("t", nullptr, "set_main_char", arg);
        for (const char* cmd : {"add_motion", "add_direct_motion", "add_raw_motion"}) {
            // The rotations matter as much as the translations: (0, 0, 0, 0) has length 0 and
            // cannot be normalised, while (0, 0, 1, 0) is a valid half turn about z.
            for (const v3d_FrmTranslQuatf& t :
                 {v3d_FrmTranslQuatf{{nan, 1, 0}, {0, 0, 0, 1}}, v3d_FrmTranslQuatf{{inf, 0, 0}, {0, 0, 0, 0}},
                  v3d_FrmTranslQuatf{{0, 1e30f, 0}, {0, 0, 1, 0}}, v3d_FrmTranslQuatf{{0, 0, 0}, {0, 0, 0, 0}}}) {
                actor.callTranslquatf("t", nullptr, cmd, t);
                // Each motion is stepped before the next is added, so one bad value cannot hide
                // behind another.
                actor.Action(0.1f);
                actor.call("t", nullptr, "update");
            }
        }
        for (const char* cmd : {"set_target", "turn_to"}) {
            actor.callActor("t", nullptr, cmd, nullptr);
            // This handle carries an engine state but no position, so there is no place to turn
            // to.
            actor.callActor("t", nullptr, cmd, scope->FindActor("state"));
            // In one of the motion manager's rows the hero is also its own pos_actor, so it is
            // asked to turn toward itself, a direction of length zero.
            actor.callActor("t", nullptr, cmd, hero.Get());
            actor.Action(0.1f);
            actor.call("t", nullptr, "update");
        }
        // The answers are dropped; what counts is that asking is survived, also by actors that do
        // not know the question.
        actor.vec3fCall("t", nullptr, "get_current_speed");
        actor.floatCall("t", nullptr, "get_lookatangle");
        actor.intCall("t", nullptr, "is_turning");
        actor.intCall("t", nullptr, "is_active");
        actor.objCall("t", nullptr, "get_posobj");
        actor.objCall("t", nullptr, "get_character_obj");
        if (auto* m = dynamic_cast<character::NewMotionManager*>(&actor)) {
            // These calls have no command form here, so they are made on the type itself. All four
            // orders are given before any step, and the five steps that follow meet whatever they
            // leave together.
            m->WalkTo(hero.Get(), character::FindPathMode::Static, true, true, 1, 2, true, nan, true);
            // The list begins with a null position, so a patrol that takes its first point
            // unchecked would fail at once.
            m->Patrol({nullptr, hero->pos}, nullptr, inf, false, true);
            m->TurnTowards({nan, 0, 0});
            m->Teleport({{nan, 0, 0}, {0, 0, 0, 1}});
            for (int step = 0; step < 5; ++step) {
                m->Action(0.05f);
                m->Update();
            }
            world::SaveGame save(0);
            m->Save(save);
            // Loading its own record right after the NaN orders checks that such values survive
            // the round trip without harm.
            m->Load(save);
            m->Die();
            // Reviving comes after dying, and the radius is asked for last, when both have changed
            // the manager.
            m->Revive();
            m->GetRadius();
        }
        const v3d_CUtilPtr<world::SaveGame> saved = new world::SaveGame(1);
        actor.callObj("t", nullptr, "save", saved.Get());
        actor.callObj("t", nullptr, "load", saved.Get());
        // After a proper record come null and, below, an object of another type, the scope, in the
        // place of a save.
        actor.callObj("t", nullptr, "load", nullptr);
        actor.callObj("t", nullptr, "save", nullptr);
        actor.callObj("t", nullptr, "save", scope.Get());
        if (auto* object = dynamic_cast<world::DataObjectBase*>(&actor)) {
            object->Save(*saved);
            object->Load(*saved);
            // Unlike the record above, which the actor wrote itself, this one is written by hand,
            // with plain numbers, a word and an empty chunk under its names.
            object->Load(
                *Saved("metastates 3 motionredif \"x\" combat 1.5 animsystem {} clothes 7 "
                       "character_sound { event_sounds 4 }"));
        }
        // The last steps run on what the loads left, before the dump and the tear-down.
        for (int step = 0; step < 2; ++step) actor.Action(0.25f);
        v3d_FrmLines lines;
        actor.DumpInfo(lines);
        // This must stay last: the calls above need an actor that is still set up.
        actor.DoneActor();
    }

    std::vector<v3d_CUtilPtr<Probe>> probes;
    std::vector<v3d_CUtilPtr<HandleActor>> handles;
    // Serves both as the body that the motion manager's rows name and as the target that Survive
    // hands to every actor.
    v3d_CUtilPtr<HandleActor> hero;
};

TEST_F(BadDataTest, EachFaultIsReportedAtItsPlaceAndTheActorSurvives) {
    for (const BadDataCase& c : kCases) {
        for (const BadConfig& config : BadConfigs(c.wrongKind, c.missingActor)) {
            // A row without a text for a missing actor, such as the combat manager's, yields a
            // null configuration.
            if (config.config == nullptr) continue;
            // Drops what the scene or the previous case reported, so that only the making of this
            // actor is judged.
            rec.errors.clear();
            const v3d_FrmActorPtr actor = Make(c.type, config.config, "made");
            // A faulty configuration must still yield an actor, and everything below dereferences
            // it, so the test stops here if it does not.
            ASSERT_TRUE(actor) << c.type << " " << config.what;
            // A data object's registration is reported by the object manager, which knows no place.
            const bool dataObject = dynamic_cast<world::DataObjectBase*>(actor.Get()) != nullptr;
            // The reports are compared before Survive runs, because its odd commands may add
            // reports of their own.
            ExpectConfigReports(rec, config.code, std::string(c.type) + " " + config.what,
                                dataObject ? "ObjectManager" : "");
            Survive(*actor);
            // A data object goes with its case, so that the next one's name is its own.
            if (dynamic_cast<world::DataObjectBase*>(actor.Get()) != nullptr) std::erase(made, actor);
            // The field manager is the process-wide one: the scene's is configured again.
            if (std::string_view(c.type) == "mod_engobj_zantor.focusfieldmanager") MakeField();
        }
    }
}

}  // namespace
