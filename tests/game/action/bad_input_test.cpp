// Every actor of the action module is made by its name through the dispatcher; given broken
// configuration it reports each fault at its place in the file and goes on working: steps, commands
// in every slot with odd arguments, saving and loading, dumps and tear-down.
#include <string>
#include <string_view>

#include "app/game/modules.h"
#include "game/action/action_fixture.h"
#include "game/action/criteria_collector.h"
#include "game/action/fsm_actors.h"
#include "game/action/meta_state_engine.h"
#include "game/action/rnd_state_changer.h"
#include "game/anim/anim_ik.h"
#include "game/anim/anim_system.h"
#include "game/anim/bone_attach_offset.h"
#include "game/anim/bones_skel_extend.h"
#include "game/anim/ik_toggles.h"
#include "game/character/motion_manager.h"
#include "game/input/motion_input_lock.h"
#include "game/input/mouse_button_controller.h"
#include "game/world/mode_manager.h"
#include "game/world/save_game.h"
#include "support/config_reports.h"

namespace {

// One row of the table: an actor type and the two broken configurations it is made from.
struct BadInputCase {
    // The part of the type name after "mod_action_zantor."; the test adds that prefix and also
    // passes this short form to Make as the actor's name.
    const char* type;
    /// A configuration in which one key holds a value of the wrong kind.
    const char* wrongKind;
    /// One that names an actor the scope does not have; null when the actor names none.
    const char* missingActor;
};

// The rows lean on the fixture: "engine" is made in its constructor, so a reference to it
// resolves, while "ghost" is not made there and has to be reported as missing. The state names "a"
// and "b" given to the changer are the two states of that engine, which keeps the state names from
// adding a fault of their own.
const BadInputCase kCases[] = {
    {"criteriacollect", "name \"c\" manualmaps 3 collectmapsdirect { actor \"engine\" init_cmd 1 }",
     "name \"c\" collectmaps { actor \"ghost\" cmd \"c\" cmd_check \"k\" collection \"x\" }"},
    {"metastate_engine", "name \"m\" root_state_groups { group_name 4 states { state_name \"a\" default 2 } }",
     nullptr},
    {"fsm_def", "name \"d\" default 1 states { name \"a\" next 2 on_enter { actor \"engine\" cmd 5 } }",
     "name \"d\" states { name \"a\" on_exit { actor \"ghost\" cmd \"x\" } }"},
    {"fsm", "name \"f\" def_actor 2", "name \"f\" def_actor \"ghost\""},
    {"rndstatechanger",
     "name \"r\" metastateactor \"engine\" off_state \"a\" on_state \"b\" on_maxtime \"long\" off_maxtime 0.0",
     "name \"r\" metastateactor \"ghost\" off_state \"a\" on_state \"b\" on_maxtime 0.0 off_maxtime 0.0"},
    {"boneskel_ik", "name \"i\" file_name 3", nullptr},
    {"ikdebugactor", "name 4", nullptr},
    {"physicscollider", "name \"p\" state 3", "name \"p\" state \"ghost\""},
    {"boneattachoffset",
     "name \"b\" parent_actor \"\" parent_name \"\" skel_actor \"engine\" bone_name \"x\" select_posgen_prefix "
     "\"g\" xpos \"far\"",
     "name \"b\" parent_actor \"ghost\" parent_name \"h\" skel_actor \"ghost\" bone_name \"x\" "
     "select_posgen_prefix \"g\""},
};

// Prepares a scope in which the rows of the table can be configured, and offers Survive() to drive
// whatever actor came out of a broken configuration.
class ActionBadInputTest : public ActionTest {
protected:
    // The order matters: the module has to be admitted before an actor can be made by a name from
    // it, and the engine and the probe have to exist before a configuration refers to them. The
    // reports are emptied last, so that a test starts counting at zero.
    ActionBadInputTest() {
        disp->Admit(rec.Handler(), "shell", "mod_action_zantor", zt_ModActionZantorEntry, nullptr);
        // One state group with two states, enough for an actor that switches between an off and an
        // on state.
        engine = Make("mod_action_zantor.metastate_engine",
                      "name \"engine\" root_state_groups { group_name \"g\" states { state_name \"a\" } "
                      "{ state_name \"b\" } }",
                      "engine");
        AddProbe("probe");
        rec.errors.clear();
    }

    // Sends the same calls to an actor of whatever type, so many of the commands are unknown to
    // the one at hand. It expects nothing of answers or reports; the test passes if the calls
    // return. Reports that pile up here are thrown away by the caller before it makes the next
    // actor.
    void Survive(const v3d_FrmActorPtr& actor) {
        // Three steps of a quarter second, run before any command so that the actor first works
        // from its broken configuration alone.
        for (int step = 0; step < 3; ++step) actor->Action(0.25f);
        for (const char* cmd : {"pop_state", "clear_stack", "trigger", "clear_dirty", "do_complete_update",
                                "init_evt_flush_param", "bogus"})
            actor->call("t", nullptr, cmd);
        // Seven commands with five arguments give 35 calls. "a" and "b" are state names used in
        // the configurations, "nosuch" is in none of them, and the empty string checks that a
        // missing name is not taken for a state.
        for (const char* cmd : {"set_state", "push_state", "pop_state", "set_query_state", "set_state_active",
                                "set_state_inactive", "set_state_inactive_if_exist"})
            for (const char* arg : {"", "a", "b", "root", "nosuch"}) actor->callStr("t", nullptr, cmd, arg);
        actor->callInt("t", nullptr, "init_evt_set_param", -1);
        // Far below the range of int, so a receiver that stores whole numbers cannot simply cast
        // it; the same holds for the NaN in the next call, for which such a cast is undefined in
        // C++.
        actor->callFloat("t", nullptr, "init_evt_set_param", -1e30f);
        // The command has the form collection:key, by which the criteria collector takes a float
        // as a value to store.
        actor->callFloat("t", nullptr, "a:b", std::numeric_limits<float>::quiet_NaN());
        // The same form with nothing after the colon, which leaves an empty key.
        actor->callFloat("t", nullptr, "x:", 1.0f);
        actor->intCall("t", nullptr, "query_state_is_active");
        actor->strCall("t", nullptr, "get_dump_string");
        actor->objCall("t", nullptr, "get_criteria_map");
        actor->actorCall("t", nullptr, "get_eyeblinker");
        // Filled by the actor itself, so the loop below has one saved state that fits the actor as
        // well as several that do not.
        const v3d_CUtilPtr<world::SaveGame> save = new world::SaveGame(1);
        actor->callObj("t", nullptr, "save", save.Get());
        // Saved data with familiar field names and unfit contents: a number as "activestates", a
        // string as "state", a stack mixing a float, a string and the large index 99, and "state"
        // given a second time.
        const v3d_CUtilPtr<world::SaveGame> damaged =
            new world::SaveGame(Chunk("activestates 3 state \"x\" stack 1.5 \"y\" 99 state 0"), 1);
        // Four arguments: null, the actor's own save, the damaged one, and the environment, which
        // is an object of another kind, so that a wrong type has to be noticed. The casts give the
        // list a single element type, without which it could not be deduced.
        for (v3d_CCompObj* arg : {static_cast<v3d_CCompObj*>(nullptr), static_cast<v3d_CCompObj*>(save.Get()),
                                  static_cast<v3d_CCompObj*>(damaged.Get()), static_cast<v3d_CCompObj*>(env.Get())}) {
            // Loading comes before saving for each argument, because saving first could replace
            // the damaged values before they were read.
            actor->callObj("t", nullptr, "load", arg);
            actor->callObj("t", nullptr, "save", arg);
        }
        // Dumping and stepping follow the loads on purpose: an index or a name taken over from bad
        // data would be used here.
        v3d_FrmLines lines;
        actor->DumpInfo(lines);
        for (int step = 0; step < 3; ++step) actor->Action(0.25f);
        // Comes last, since nothing may be asked of the actor afterwards; the caller's pointer
        // still holds the object until it goes out of scope.
        actor->DoneActor();
    }

    // Held for the life of the fixture, so that configurations naming "engine" find a living
    // actor.
    v3d_FrmActorPtr engine;
};

// Compares the module's table with the expected one entry by entry, so the order of the names is
// checked too, and then makes an actor of each name to see that it has the right class.
TEST_F(ActionBadInputTest, EveryNameOfTheTableMakesItsActor) {
    const struct {
        const char* name;
        // A lambda without captures converts to this plain function pointer. Asking by
        // dynamic_cast accepts the named class or one derived from it.
        bool (*isRight)(v3d_CFrmActor*);
    } expected[] = {
        {"criteriacollect", [](v3d_CFrmActor* a) { return dynamic_cast<zt_CModCriteriaCollector*>(a) != nullptr; }},
        {"charanimsystem", [](v3d_CFrmActor* a) { return dynamic_cast<zt_CModAnimationSystem*>(a) != nullptr; }},
        {"metastate_engine", [](v3d_CFrmActor* a) { return dynamic_cast<zt_CModMetaStateEngine*>(a) != nullptr; }},
        {"fsm_def", [](v3d_CFrmActor* a) { return dynamic_cast<zt_CModFSMDef*>(a) != nullptr; }},
        {"fsm", [](v3d_CFrmActor* a) { return dynamic_cast<zt_CModFSM*>(a) != nullptr; }},
        {"boneskel_extended", [](v3d_CFrmActor* a) { return dynamic_cast<zt_CModBonesSkelExtend*>(a) != nullptr; }},
        {"boneattachoffset", [](v3d_CFrmActor* a) { return dynamic_cast<anim::BoneAttachOffset*>(a) != nullptr; }},
        {"rndstatechanger", [](v3d_CFrmActor* a) { return dynamic_cast<action::RNDStateChanger*>(a) != nullptr; }},
        {"modemanager", [](v3d_CFrmActor* a) { return dynamic_cast<world::ModeManager*>(a) != nullptr; }},
        {"motionmanager", [](v3d_CFrmActor* a) { return dynamic_cast<character::NewMotionManager*>(a) != nullptr; }},
        {"motioninputlock", [](v3d_CFrmActor* a) { return dynamic_cast<input::MotionInputLock*>(a) != nullptr; }},
        {"ikdebugactor", [](v3d_CFrmActor* a) { return dynamic_cast<anim::IKDebugActor*>(a) != nullptr; }},
        {"boneskel_ik", [](v3d_CFrmActor* a) { return dynamic_cast<zt_CAnimIKActor*>(a) != nullptr; }},
        {"physicscollider", [](v3d_CFrmActor* a) { return dynamic_cast<zt_CPhysicsCollider*>(a) != nullptr; }},
        {"mousebuttonctrl", [](v3d_CFrmActor* a) { return dynamic_cast<input::MouseButtonController*>(a) != nullptr; }},
    };
    const v3d_CompTable table = zt_ModActionZantorComponents();
    // Has to stop the test on a mismatch: the loop runs to the size of the module's table and
    // indexes the expected array with it, so a longer table would be read past the array's end.
    ASSERT_EQ(table.size(), std::size(expected));
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_STREQ(table[i].name, expected[i].name);
        const v3d_CUtilStr type(std::string("mod_action_zantor.") + expected[i].name);
        // Made without a configuration, as only the class matters here. The name "made" can be
        // used again in each round because the pointer lets go of the actor at the end of the loop
        // body.
        const v3d_FrmActorPtr actor = v3d_FrmCreateActor(env.Get(), "made", type, scope.Get(), nullptr);
        EXPECT_TRUE(actor && expected[i].isRight(actor.Get())) << expected[i].name;
    }
    // Drops whatever the actors reported about their absent configuration, so that the first
    // report left is the one about the unknown type.
    rec.errors.clear();
    // "fsm" is in the table and "FSM" is not, so this name must give a null actor.
    EXPECT_FALSE(v3d_FrmCreateActor(env.Get(), "made", "mod_action_zantor.FSM", scope.Get(), nullptr));
    ASSERT_FALSE(rec.errors.empty());
    EXPECT_EQ(rec.errors[0].msg.m_Code, "comp/core/comp_obj.factory.unknown_type") << "names keep their case";
}

// Runs each broken configuration of each row through the same three steps: make the actor, compare
// the reports, then drive the actor with Survive().
TEST_F(ActionBadInputTest, EachFaultIsReportedAtItsPlaceAndTheActorSurvives) {
    for (const BadInputCase& c : kCases) {
        const std::string type = std::string("mod_action_zantor.") + c.type;
        for (const BadConfig& config : BadConfigs(c.wrongKind, c.missingActor, "")) {
            // Rows whose actor names no other actor have null in place of a configuration, and
            // there is nothing to make from it.
            if (config.config == nullptr) continue;
            // Needed in each round, as Survive() of the round before has left reports of its own.
            rec.errors.clear();
            const v3d_FrmActorPtr actor = Make(type.c_str(), config.config, c.type);
            // A fault in the configuration must still give an actor. The assertion ends the test
            // otherwise, because Survive() dereferences the pointer.
            ASSERT_TRUE(actor) << c.type << " " << config.what;
            // Checked before Survive(), whose odd commands would mix their reports with those of
            // the configuration.
            ExpectConfigReports(rec, config.code, std::string(c.type) + " " + config.what);
            Survive(actor);
        }
    }
}

// Stores two actors, loads them again and looks them up by name in the new scope, which works only
// if the name travelled with each actor.
TEST_F(ActionBadInputTest, TheCollectorAndTheChangerStoreTheirNames) {
    const v3d_FrmActorPtr collector = Make("mod_action_zantor.criteriacollect", "name \"criteria\"", "criteria");
    const v3d_FrmActorPtr changer = Make("mod_action_zantor.rndstatechanger",
                                         "name \"blink\" metastateactor \"engine\" off_state \"a\" on_state \"b\" "
                                         "on_maxtime 0.5 off_maxtime 0.5",
                                         "blink");
    // Shows that both configurations are good, so that an error counted after the round trip comes
    // from storing or loading.
    ASSERT_EQ(rec.ErrorCount(), 0);
    const std::vector<v3d_FrmActorPtr> loaded = RoundTrip({collector, changer});
    ASSERT_EQ(rec.ErrorCount(), 0);
    ASSERT_NE(loadedScope, nullptr);
    // The loaded actors come back in the order they were handed in: the collector at 0, the
    // changer at 1.
    EXPECT_EQ(loadedScope->FindActor("criteria"), loaded[0].Get());
    EXPECT_EQ(loadedScope->FindActor("blink"), loaded[1].Get());
    EXPECT_NE(dynamic_cast<action::RNDStateChanger*>(loaded[1].Get()), nullptr);
}

}  // namespace
