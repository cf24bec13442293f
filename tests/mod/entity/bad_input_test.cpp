// Every actor of the module, given broken configuration, reports each fault at its place in the file
// and goes on working: steps, a battery of commands in every slot, storing where it can, tear-down.
#include <string>
#include <string_view>

#include "mod/entity/entity_fixture.h"

namespace {

// One row per actor type, with up to three faulty configurations. The test adds the empty
// configuration itself, so a row does not need one.
struct BadInputCase {
    // The type name without its module prefix; the test puts mod_entity. in front.
    const char* type;
    /// A configuration in which one key holds a value of the wrong kind.
    const char* wrongKind;
    /// One that names an actor the scope does not have; null when the actor names none.
    const char* missingActor;
    /// One that names an actor of the wrong kind, and what that gives; null when nothing is checked.
    const char* wrongActor;
    // The start of the report code expected for wrongActor. The two are set or null together: a
    // null here would turn into an empty prefix, which matches any code.
    const char* wrongActorCode;
};

// guard, events and oddball are made by the fixture, while ghost and nocfg name nothing. A row for
// a new type should keep its other keys valid, so that the intended fault is the one reported. A
// type that looks up no actor, such as mark, has null in the last three fields and runs only two
// configurations.
const BadInputCase kCases[] = {
    {"followtransf", "name \"f\" aim_name \"guard\" target_name \"guard\" transl_time \"slow\" quat_time 0.0",
     "name \"f\" aim_name \"ghost\" target_name \"guard\" transl_time 1.0 quat_time 0.0 activate_now 1", nullptr,
     nullptr},
    {"search", "name \"f\" state \"\" transf_actor \"guard\" range_min 1.0 2.0 kind_mask 1.5",
     "name \"f\" state \"ghost\" transf_actor \"guard\"", "name \"f\" state \"oddball\" transf_actor \"guard\"",
     "frm/actor/frm_actor_util.call_obj_assert_type"},
    {"transfstore", "name 2.5", nullptr, nullptr, nullptr},
    {"mark", "name { }", nullptr, nullptr, nullptr},
    {"detectmotion",
     "name \"d\" evtmgr \"events\" observe \"guard\" check_period \"soon\" check_move 1.0 check_rot 0.1",
     "name \"d\" evtmgr \"events\" observe \"ghost\" check_period 0.5 check_move 1.0 check_rot 0.1",
     "name \"d\" evtmgr \"oddball\" observe \"guard\" check_period 0.5 check_move 1.0 check_rot 0.1",
     "frm/actor/frm_actor_util.call_obj_assert_type"},
    {"storevel", "name \"s\" track_target \"guard\" track_cmd 3", "name \"s\" track_target \"ghost\" track_cmd \"v\"",
     nullptr, nullptr},
    {"storelook", "name 4 track_target \"guard\" track_cmd \"l\"", "name \"s\" track_target \"ghost\" track_cmd \"l\"",
     nullptr, nullptr},
    {"oninformvel", "name \"o\" cmd 1.5", nullptr, nullptr, nullptr},
    {"oninformlook", "name \"o\" cmd { x 1 }", nullptr, nullptr, nullptr},
    {"motioninput",
     "name \"m\" move_scale_x \"big\" move_scale_y 0.0 move_scale_z 0.0 vel_scale_x 0.0 vel_scale_y 0.0 "
     "vel_scale_z 0.0 vel_switch_x 0.0 vel_switch_y 0.0 vel_switch_z 0.0 rot_scale_x 0.0 rot_scale_y 0.0 "
     "rot_scale_z 0.0 spin_scale_x 0.0 spin_scale_y 0.0 spin_scale_z 0.0 spin_switch_x 0.0 spin_switch_y 0.0 "
     "spin_switch_z 0.0 motion_target \"guard\" motion_cmd \"add_motion\" extconfig_actor \"\" "
     "extconfig_entry_deadzone \"\" extconfig_entry_smooth_move \"\" extconfig_entry_smooth_rot \"\"",
     "name \"m\" move_scale_x 1.0 move_scale_y 0.0 move_scale_z 0.0 vel_scale_x 0.0 vel_scale_y 0.0 "
     "vel_scale_z 0.0 vel_switch_x 1.0 vel_switch_y 0.0 vel_switch_z 0.0 rot_scale_x 0.0 rot_scale_y 0.0 "
     "rot_scale_z 0.0 spin_scale_x 0.0 spin_scale_y 0.0 spin_scale_z 0.0 spin_switch_x 0.0 spin_switch_y 0.0 "
     "spin_switch_z 0.0 motion_target \"ghost\" motion_cmd \"add_motion\" extconfig_actor \"nocfg\" "
     "extconfig_entry_deadzone \"\" extconfig_entry_smooth_move \"\" extconfig_entry_smooth_rot \"\"",
     nullptr, nullptr},
    {"motionclient",
     "name \"c\" motion_target \"guard\" motion_cmd 3 seq_cmd \"s\" extconfig_actor \"\" extconfig_entry_info \"\" "
     "extconfig_entry_period \"\" extconfig_entry_limit \"\"",
     "name \"c\" motion_target \"ghost\" motion_cmd \"m\" seq_cmd \"s\" extconfig_actor \"\" "
     "extconfig_entry_info \"\" extconfig_entry_period \"\" extconfig_entry_limit \"\"",
     "name \"c\" motion_target \"guard\" motion_cmd \"m\" seq_cmd \"s\" infocollect \"oddball\" "
     "extconfig_actor \"\" extconfig_entry_info \"\" extconfig_entry_period \"\" extconfig_entry_limit \"\"",
     "frm/actor/frm_actor_util.call_obj_assert_type"},
    {"motionserver",
     "name \"s\" state \"\" pos_actor \"guard\" collprec \"fine\" maxmoveout 0.5 updir 0. 0. 1. floor_eps 0.05 "
     "floor_step 0.3 squeeze_limit 0.01 squeeze_cmd_begin \"\" squeeze_cmd_end \"\"",
     "name \"s\" state \"ghost\" pos_actor \"guard\" collprec 0.001 maxmoveout 0.5 updir 0. 0. 1. floor_eps 0.05 "
     "floor_step 0.3 squeeze_limit 0.01 squeeze_cmd_begin \"\" squeeze_cmd_end \"\" touch_target \"guard\"",
     "name \"s\" state \"oddball\" pos_actor \"guard\" collprec 0.001 maxmoveout 0.5 updir 0. 0. 1. "
     "floor_eps 0.05 floor_step 0.3 squeeze_limit 0.01 squeeze_cmd_begin \"\" squeeze_cmd_end \"\"",
     "frm/actor/frm_actor_util.call_obj_assert_type"},
    {"walkgoto",
     "name \"w\" phys_actor \"guard\" max_vel \"fast\" max_spin 1.0 walk_opening 0.5 aim_dist 0.5 "
     "move_to \"guard\" notify_target \"guard\" notify_cmd_arrived_on \"a\" notify_cmd_arrived_off \"b\"",
     "name \"w\" phys_actor \"ghost\" max_vel 1.0 max_spin 1.0 walk_opening 0.5 aim_dist 0.5 "
     "move_to \"guard\" notify_target \"guard\" notify_cmd_arrived_on \"a\" notify_cmd_arrived_off \"b\"",
     nullptr, nullptr},
    {"walkphys",
     "name \"p\" motion_actor \"guard\" mode \"walk\" look_actor \"\" vel_actor \"\" gravity \"down\" jump_vel 1.0 "
     "notify_target \"guard\" notify_cmd_move_forw \"\" notify_cmd_move_back \"\" notify_cmd_move_stop \"\" "
     "notify_cmd_floor_begin \"\" notify_cmd_floor_end \"\"",
     "name \"p\" motion_actor \"ghost\" mode \"walk\" look_actor \"\" vel_actor \"\" gravity 1.0 jump_vel 1.0 "
     "notify_target \"guard\" notify_cmd_move_forw \"\" notify_cmd_move_back \"\" notify_cmd_move_stop \"\" "
     "notify_cmd_floor_begin \"\" notify_cmd_floor_end \"\"",
     nullptr, nullptr},
};

// Provides the neighbours that the configurations name and puts an actor through the same
// treatment whatever its type.
class BadInputTest : public EntityTest {
protected:
    BadInputTest() {
        // Has to exist before a detectmotion actor is made, since that names it as evtmgr.
        events = Make("mod_core.evtmgr", "name \"events\" extconfig_actor \"\" extconfig_entry_log \"\"", "events");
        AddMover("guard");
        // An actor that can be found by name but is of the wrong kind, which leads to the type
        // report instead of the one for a missing name.
        Add<WrongObj>("wrong", "oddball");
        // Reports from making the neighbours must not count as faults of the actor under test.
        rec.errors.clear();
    }

    /// Steps, commands of every kind with null and odd arguments, storing with its neighbours, and
    /// tear-down.
    void Survive(v3d_FrmActorPtr actor) {
        // The first probe serves as sender and as argument below, so the fixture must have added
        // at least one before this runs.
        Probe* guard = probes.front().Get();
        // The steps come first to show that the actor runs on what the broken configuration left
        // it, before a command can change that.
        for (int step = 0; step < 3; ++step) actor->Action(0.25f);
        // Each actor gets the full list, whether it knows a command or not; bogus stands for one
        // that should be unknown to all. The order matters little, but activate comes before
        // deactivate so that both changes happen.
        for (const char* cmd : {"update", "stop", "search", "reset_params", "track_always", "track_modified", "reset",
                                "activate", "deactivate", "delete_transf", "jump_transf", "bogus"})
            actor->call("t", nullptr, cmd);
        // The casts give both list entries the same type. A bare nullptr beside a Probe pointer
        // would leave the list without a common type, and the loop would not compile.
        for (v3d_CFrmActor* arg : {static_cast<v3d_CFrmActor*>(nullptr), static_cast<v3d_CFrmActor*>(guard)})
            for (const char* cmd : {"assign_inform", "set_inform", "set_actor", "set_actor_by_actor", "send_actor_to",
                                    "set_aim", "set_target", "set_transf_actor"})
                actor->callActor("t", guard, cmd, arg);
        // A single open bracket goes to each of these commands as its text argument, including
        // those that expect a name.
        for (const char* cmd : {"init_evt_rest", "init_evt_move", "select_transf_check", "set_kind_pattern"})
            actor->callStr("t", nullptr, cmd, "[");
        actor->callFloat("t", nullptr, "vel_pos_x", 1.0f);
        actor->callInt("t", nullptr, "spin_neg_z", 1);
        actor->callVec3f("t", nullptr, "set_vel", {1, 2, 3});
        // An all-zero quaternion is not a rotation and cannot be normalised by dividing by its
        // length.
        actor->callQuatf("t", nullptr, "set_look", {0, 0, 0, 0});
        actor->callTranslquatf("t", nullptr, "add_motion", {});
        // The results are not looked at. What counts is that a getter returns on an actor that may
        // have nothing to give.
        actor->translquatfCall("t", nullptr, "get_transf");
        actor->actorCall("t", nullptr, "extract_actor");
        actor->intCall("t", nullptr, "get_actor_count");
        // Steps again, because the commands above may have left null actors and odd values that
        // only the next step uses.
        for (int step = 0; step < 3; ++step) actor->Action(0.25f);
        // These two types are left out of storing; the rest go through RoundTrip.
        if (!(actor->GetTypeName() == "mod_entity.motioninput") &&
            !(actor->GetTypeName() == "mod_entity.motionclient")) {
            // The neighbours are stored together with the actor, since its references may point to
            // them, and the actor itself comes last.
            std::vector<v3d_FrmActorPtr> stored = {events};
            for (const auto& probe : probes) stored.push_back(probe.Get());
            stored.push_back(actor);
            RoundTrip(stored);
        }
        // Tears the actor down while references to it still exist, so the object outlives the
        // call. After this the caller may only let go of it.
        actor->DoneActor();
    }

    // Kept as a member because Survive stores it along with the actor.
    v3d_FrmActorPtr events;
};

TEST_F(BadInputTest, EachFaultIsReportedAtItsPlaceAndTheActorSurvives) {
    for (const BadInputCase& c : kCases) {
        const std::string type = std::string("mod_entity.") + c.type;
        // Each entry pairs a configuration with the start of the code it must give. The one for
        // the wrong kind ends in a dot, so any code of that group will do, as the exact one
        // depends on the value and key.
        const struct {
            const char* what;
            const char* config;
            std::string_view code;  // the report expected among those of set-up
        } configs[] = {
            {"empty", "", "util/quilm/util_qlm_extract.field_not_found"},
            {"wrong kind", c.wrongKind, "util/quilm/util_qlm_access."},
            {"missing actor", c.missingActor, "frm/actor/frm_admin.name_not_found"},
            {"wrong actor", c.wrongActor, c.wrongActorCode != nullptr ? c.wrongActorCode : ""},
        };
        for (const auto& config : configs) {
            // Null marks a check the row does not have. The empty configuration is an empty
            // string, not null, and therefore runs.
            if (config.config == nullptr) continue;
            // Also removes what Survive reported for the previous configuration; those reports are
            // not checked.
            rec.errors.clear();
            v3d_FrmActorPtr actor = Make(type.c_str(), config.config, c.type);
            // A fault must not stop the actor from being made: even the empty configuration gives
            // one. The checks stop the test here because the following lines use the actor.
            ASSERT_TRUE(actor) << c.type << " " << config.what;
            ASSERT_FALSE(rec.errors.empty()) << c.type << " " << config.what;
            // One matching report is enough, since a configuration may cause others as well. For
            // followtransf with the aim ghost, a code beginning with
            // frm/actor/frm_admin.name_not_found sets this to true.
            bool found = false;
            for (const auto& e : rec.errors) {
                const std::string code(e.msg.m_Code.View());
                found = found || code.starts_with(config.code);
                // This holds for all reports, not just the expected one: the first argument must
                // be a place in the configuration, so a fault reported without one fails here.
                EXPECT_TRUE(e.msg.GetArg(0).View().starts_with("cfg.qlm"))
                    << c.type << " " << config.what << ": " << code << " at " << e.msg.GetArg(0).View();
            }
            EXPECT_TRUE(found) << c.type << " " << config.what << " gives no " << config.code;
            Survive(actor);
            // Survive has already torn the actor down; this drops the last reference held here
            // before the next configuration makes another of the same type.
            actor.Reset();
        }
    }
}

}  // namespace
