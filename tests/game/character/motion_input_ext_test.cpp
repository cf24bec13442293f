// The motion input extension: key directions, dead zone, smoothing against hand calculations, the
// factors, what is never sent, and the switch between the normal and the sneaking action sets.
#include "game/character/motion_input_ext.h"

#include <cmath>

#include <map>

#include "game/action/fsm_actors.h"
#include "game/base/globals.h"
#include "game/character/character_fixture.h"
#include "game/focus/focus_field_manager.h"
#include "game/input/cmd_converter.h"
#include "mod/quilm/module.h"

namespace {

/// Answers the fields of the external configuration by name.
class FieldActor final : public v3d_CFrmActor {
public:
    // A field is read in two calls: this one remembers the name, and the next "field_access_float"
    // answers for it. The selection stays until another one replaces it.
    void callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) override {
        v3d_FrmUnused(info, sender);
        if (cmd == "select_field_req") selected = std::string(param.View());
    }
    float floatCall(V3D_FRM_SLOT_PARAMS()) override {
        v3d_FrmUnused(info, sender);
        if (cmd != "field_access_float") return 0;
        const auto it = values.find(selected);
        // A name without a value reads as 0, the same as a setting that was given as 0.
        return it != values.end() ? it->second : 0.0f;
    }
    std::map<std::string, float> values;
    std::string selected;
    v3d_CFrmAdminEntry entry;
};

/// Keeps the motions it is sent.
class MotionTarget final : public v3d_CFrmActor {
public:
    void callTranslquatf(V3D_FRM_SLOT_PARAMS(, const v3d_FrmTranslQuatf& param)) override {
        v3d_FrmUnused(info, sender);
        // "add_motion" is the motion_cmd that MakeExt configures; anything else sent here is not
        // recorded, so a wrong command shows up as a missing motion.
        if (cmd == "add_motion") motions.push_back(param);
    }
    std::vector<v3d_FrmTranslQuatf> motions;
    v3d_CFrmAdminEntry entry;
};

/// The topmost "client" actor whose children the fixed paths name.
class ClientActor final : public v3d_CFrmActor {
public:
    v3d_CFrmActor* FindChild(const v3d_CUtilStr& name) override {
        const auto it = children.find(std::string(name.View()));
        // An unknown name gives null, without an error.
        return it != children.end() ? it->second.Get() : nullptr;
    }
    std::map<std::string, v3d_FrmActorPtr> children;
    v3d_CFrmAdminEntry entry;
};

// The third entry of each row is the input name that the tests pass to Input, such as "w" or
// "Shift"; the first is the action it drives.
constexpr const char* kConverterConfig = R"(
  states { name "walk" active 1 }
  command_mapping { row "move_up" "key_forward" "w" "move" row "move_right" "key_right" "d" "move"
                    row "move_down" "key_back" "s" "move" row "move_left" "key_left" "a" "move"
                    row "run" "key_run" "Shift" "move" row "sneak" "key_sneak" "c" "move" }
  config { state "walk" mapping { button "move_up" "walk" } }
)";

class MotionInputTest : public CharacterTest {
protected:
    MotionInputTest() {
        disp->Admit(rec.Handler(), "shell", "mod_qlm", v3d_ModQlmEntry, nullptr);
        // The converter's configuration below names this probe as its target.
        AddProbe("target");
        fields = new FieldActor;
        Register(fields.Get(), "inputcfg");
        target = new MotionTarget;
        Register(target.Get(), "motionlock");
        held.push_back(Make("mod_qlm.data", "name \"inputconfig\"", "inputconfig"));
        // The converter refers to "inputconfig" by name, so the data actor gets its contents
        // before the converter is made.
        held.back()->callChunk("t", nullptr, "set_root", Chunk(kConverterConfig).Get());
        converter = MakeAs<input::CmdConverter>(
            "mod_engobj_zantor.cmdconverter", "name \"cmdconverter\" config \"inputconfig\" target \"target\"", "conv");
    }
    // The type is a parameter because the registration uses the actor's own entry member, which
    // each of the fake actors above declares.
    template <class T>
    void Register(T* actor, const char* name) {
        actor->SetEnv(env.Get());
        actor->SetName(name);
        scope->Register("fixture", actor->entry, name, actor);
        held.push_back(actor);
    }
    v3d_CUtilPtr<zt_CModEntityMotionInputExt> MakeExt(float deadZone, float smoothMove, float smoothRot) {
        // The settings have to be in the field actor before the part is created: the first test
        // reads the smoothing back straight after creation. The numeric scales below are fixed, so
        // the tests differ only in these three values.
        fields->values = {{"dz", deadZone}, {"sm", smoothMove}, {"sr", smoothRot}};
        return MakeAs<zt_CModEntityMotionInputExt>(
            "mod_engobj_zantor.motioninputext",
            "name \"motioninput\" move_scale_x 1.0 move_scale_y 1.0 move_scale_z 1.0 vel_scale_x 2.0 vel_scale_y 2.0 "
            "vel_scale_z 2.0 vel_switch_x 2.0 vel_switch_y 2.0 vel_switch_z 0.0 rot_scale_x 1.0 rot_scale_y 1.0 "
            "rot_scale_z 1.0 "
            "spin_scale_x 1.0 spin_scale_y 1.0 spin_scale_z 1.0 spin_switch_x 0.0 spin_switch_y 0.0 spin_switch_z 1.0 "
            "motion_target \"motionlock\" motion_cmd \"add_motion\" extconfig_actor \"inputcfg\" "
            "extconfig_entry_deadzone \"dz\" extconfig_entry_smooth_move \"sm\" extconfig_entry_smooth_rot \"sr\"",
            "motioninput");
    }
    /// The converter's input, pressed or released.
    void Input(const char* input, bool down) { converter->callInt("t", nullptr, input, down ? 1 : 0); }
    /// One frame of the time, then an update.
    void Frame(zt_CModEntityMotionInputExt& ext, float dt) {
        // Time is added first and then spent by the update, which is where a motion may be sent.
        ext.Action(dt);
        ext.call("t", nullptr, "update");
    }
    // Takes the recorded motions and leaves the list empty, so each call returns only what was
    // sent since the last one.
    std::vector<v3d_FrmTranslQuatf> Sent() { return std::exchange(target->motions, {}); }

    v3d_CUtilPtr<FieldActor> fields;
    v3d_CUtilPtr<MotionTarget> target;
    v3d_CUtilPtr<input::CmdConverter> converter;
    // Keeps the registered and created actors alive until the fixture goes, even where a test
    // holds no pointer of its own.
    std::vector<v3d_FrmActorPtr> held;
};

TEST_F(MotionInputTest, ASteadyKeyIsSmoothedTowardsItsStepFromHalfWayInTheFirstFrame) {
    const auto ext = MakeExt(0, 0.1f, 0);
    ASSERT_EQ(rec.ErrorCount(), 0) << Codes()[0];
    EXPECT_EQ(ext->GetSmoothMove(), 0.1f);
    // A held key needs both halves: the converter's input, which turns the action on, and the
    // part's own flag set on the next line. With the input off, the part drops the flag at its
    // next frame.
    Input("w", true);
    ext->callInt("t", nullptr, "ctrl_key_up", 1);
    // The step is switch 2 x 0.05 s = 0.1; each frame closes half the gap to it: 0.05, 0.075, 0.0875;
    // sent three times that, the factor without "run".
    const float expected[] = {0.05f, 0.075f, 0.0875f};
    for (const float y : expected) {
        Frame(*ext, 0.05f);
        const auto sent = Sent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_NEAR(sent[0].t.y, 3.0f * y, 1e-6f);
        EXPECT_EQ(sent[0].t.x, 0.0f);
        EXPECT_EQ(sent[0].q, (v3d_CUtilQuat<float>{0, 0, 0, 1}));
    }
    // The stored value is the smoothed step before the factor: 0.0875, where 3 x 0.0875 = 0.2625
    // was sent.
    EXPECT_NEAR(base::Globals().playerInput.previousMovement[1], 0.0875f, 1e-6f) << "shared with the other input parts";
}

TEST_F(MotionInputTest, TwoKeysShareTheirSwitchAndHeldKeysNeedTheirConverterAction) {
    const auto ext = MakeExt(0, 0, 0);
    Input("w", true);
    Input("d", true);
    // With "run" active the factor is 1, not 3, so the expected numbers below are the plain steps.
    Input("Shift", true);
    ext->callInt("t", nullptr, "run", 1);
    ext->callInt("t", nullptr, "ctrl_key_up", 1);
    ext->callInt("t", nullptr, "ctrl_key_right", 1);
    Frame(*ext, 1.0f);
    auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    // One key over 1 s would give 2 x 1 = 2. With two keys each axis gets 2 x 0.707 = 1.414. The
    // tolerance is tighter than the distance to the square root of 2, 1.41421, so the rounded
    // factor 0.707 is part of what is checked.
    EXPECT_NEAR(sent[0].t.x, 1.414f, 1e-6f);
    EXPECT_NEAR(sent[0].t.y, 1.414f, 1e-6f);
    // Only the converter hears of the release; the part is not sent a "ctrl_key_right" of 0.
    Input("d", false);
    Frame(*ext, 1.0f);
    sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].t.x, 0.0f) << "right's action is off: its flag is dropped";
    // With one key left the full step is back: 2 x 1 s = 2.
    EXPECT_NEAR(sent[0].t.y, 2.0f, 1e-6f);
}

TEST_F(MotionInputTest, RunGivesTheSmallerFactorUntilTheConverterReleasesIt) {
    const auto ext = MakeExt(0, 0, 0);
    Input("Shift", true);
    ext->callInt("t", nullptr, "run", 1);
    EXPECT_EQ(ext->GetMoveFactor(), 1.0f);
    ext->callFloat("t", nullptr, "move_pos_y", 0.5f);
    Frame(*ext, 0.02f);
    // A "move" value is a distance and not a speed: 0.5 x factor 1 arrives whole although the
    // frame lasted only 0.02 s.
    EXPECT_NEAR(Sent().at(0).t.y, 0.5f, 1e-6f);
    Input("Shift", false);
    ext->callFloat("t", nullptr, "move_pos_y", 0.5f);
    Frame(*ext, 0.02f);
    EXPECT_EQ(ext->GetMoveFactor(), 3.0f) << "released without a callInt 0";
    // 0.5 x 3 = 1.5. Had the first request still been pending, the sum would have been 1.0 x 3 =
    // 3.
    EXPECT_NEAR(Sent().at(0).t.y, 1.5f, 1e-6f);
}

TEST_F(MotionInputTest, TheDeadZoneCutsSmallValuesAndShiftsTheRest) {
    // A dead zone of 0.1 with a velocity scale of 2. What is left after the dead zone is scaled:
    // 0.3 gives 2 x (0.3 - 0.1) = 0.4, and a value of exactly 0.1 gives 0.
    const auto ext = MakeExt(0.1f, 0, 0);
    const struct {
        const char* cmd;
        float value;
        float velocity;
    } cases[] = {{"vel_pos_x", 0.05f, 0.0f},  {"vel_pos_x", 0.3f, 0.4f},  {"vel_neg_x", 0.3f, -0.4f},
                 {"vel_pos_x", -0.3f, -0.4f}, {"vel_pos_x", -0.1f, 0.0f}, {"vel_pos_x", 0.1f, 0.0f}};
    for (const auto& c : cases) {
        // All cases run on the same part, so they also show that a new velocity replaces the one
        // before and is not added to it.
        ext->callFloat("t", nullptr, c.cmd, c.value);
        EXPECT_NEAR(ext->GetVelocity()[0], c.velocity, 1e-6f) << c.cmd << " " << c.value;
    }
    ext->callFloat("t", nullptr, "spin_neg_z", 0.6f);
    // The spin scale is 1, so this is -(0.6 - 0.1) = -0.5.
    EXPECT_NEAR(ext->GetSpin()[2], -0.5f, 1e-6f);
}

TEST_F(MotionInputTest, ATurnBecomesAUnitQuaternionScaledByTheRotationFactor) {
    const auto ext = MakeExt(0, 0, 0);
    ext->callFloat("t", nullptr, "rot_pos_z", 0.5f);
    // The factor comes after the rotation and still doubles it, so it is applied in the update and
    // not when the value arrives.
    ext->callFloat("t", nullptr, "set_factor_rot", 2.0f);
    Frame(*ext, 0.02f);
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    // a = 2 x 0.5 = 1 about z: n = 1 / sqrt(2).
    EXPECT_NEAR(sent[0].q.z, 0.70710678f, 1e-6f);
    // The quaternion is (0, 0, a, 1) brought to unit length. With a = 1, z and w are equal, which
    // is a turn of 90 degrees.
    EXPECT_NEAR(sent[0].q.w, 0.70710678f, 1e-6f);
    EXPECT_EQ(sent[0].t, (v3d_CUtilVec3<float>{0, 0, 0}));
}

TEST_F(MotionInputTest, NothingHeldOrEverythingStoppedSendsNothing) {
    const auto ext = MakeExt(0, 0, 0);
    Frame(*ext, 0.02f);
    EXPECT_TRUE(Sent().empty()) << "the identity is not sent";
    Input("w", true);
    ext->callInt("t", nullptr, "ctrl_key_up", 1);
    ext->callFloat("t", nullptr, "move_pos_x", 1.0f);
    ext->callFloat("t", nullptr, "vel_pos_y", 1.0f);
    // Time is added without an update, so that the stop finds a held key, a move, a velocity and
    // half a second all waiting.
    ext->Action(0.5f);
    ext->call("t", nullptr, "stop");
    EXPECT_EQ(ext->GetAccumulatedTime(), 0.0f);
    // Had any of them outlived the stop, this update would have sent a motion.
    ext->call("t", nullptr, "update");
    EXPECT_TRUE(Sent().empty());
    // A non-finite move keeps the last smoothed one.
    ext->callFloat("t", nullptr, "move_pos_x", 1.0f);
    Frame(*ext, 0.02f);
    // Throws away the motion of the finite frame, so that the list below holds only what the NaN
    // frame sent.
    Sent();
    ext->callFloat("t", nullptr, "move_pos_x", std::nanf(""));
    Frame(*ext, 0.02f);
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    // The move of 1.0 from the frame before times the factor 3; the NaN reached neither the target
    // nor the stored value.
    EXPECT_NEAR(sent[0].t.x, 3.0f, 1e-6f);
}

TEST_F(MotionInputTest, TheMainCharacterSneaksWhileSneakIsHeldInThePlayStateNormal) {
    // The play state is found by way of the "client" actor and its child "play_fsm", so both have
    // to be in place before the first Action.
    v3d_CUtilPtr<ClientActor> client = new ClientActor;
    Register(client.Get(), "client");
    held.push_back(
        Make("mod_action_zantor.fsm_def",
             "name \"playdef\" default \"normal\" states { name \"normal\" next \"focus\" } { name \"focus\" next "
             "\"normal\" }",
             "playdef"));
    const v3d_CUtilPtr<zt_CModFSM> play =
        MakeAs<zt_CModFSM>("mod_action_zantor.fsm", "name \"play_fsm\" def_actor \"playdef\"", "play");
    client->children["play_fsm"] = v3d_FrmActorPtr(play.Get());
    const auto hero = FullCharacter(100401);
    const auto controller = MakeAs<character::LevelPlayerController>(
        "mod_engobj_zantor.levelplayercontroller",
        "name \"lpc\" local_deleg_name \"\" character_deleg \"\" new_main_char_notify_cmd \"\"", "lpc");
    // The switch acts on the main character, so the hero must be set as such before its states can
    // change.
    controller->SetMainChar(hero.Get());
    const auto ext = MakeExt(0, 0, 0);
    zt_CModMetaStateEngine& meta = *hero->GetMetaStates();

    // This test calls only Action and no update: the action sets are switched as time passes,
    // whether or not a motion is sent.
    ext->Action(0.02f);
    EXPECT_TRUE(meta.IsStateActive("normal_actions"));
    Input("c", true);
    ext->Action(0.02f);
    EXPECT_TRUE(meta.IsStateActive("sneak_actions"));
    // The meta state and the group of speed segments change together, so the sneaking speeds apply
    // as soon as the state does.
    EXPECT_EQ(hero->GetMotionServer()->GetRetargeting().GetCurrentGroupName(), "sneak");
    // The key stays held from here on to its release, so each change back and forth comes from the
    // play state or the focus field alone.
    play->GetFSM().SetState("focus");
    ext->Action(0.02f);
    EXPECT_TRUE(meta.IsStateActive("normal_actions")) << "only in the play state normal";
    play->GetFSM().SetState("normal");
    focus::FocusFieldManager::GetInstance()->call("t", nullptr, "set_mode_search");
    ext->Action(0.02f);
    EXPECT_TRUE(meta.IsStateActive("normal_actions")) << "not while the focus field searches";
    // The focus field manager is a shared instance, so the search mode set above is undone here;
    // with the key still down, sneaking resumes by itself.
    focus::FocusFieldManager::GetInstance()->call("t", nullptr, "set_mode_normal");
    ext->Action(0.02f);
    EXPECT_TRUE(meta.IsStateActive("sneak_actions"));
    Input("c", false);
    ext->Action(0.02f);
    EXPECT_TRUE(meta.IsStateActive("normal_actions"));
    EXPECT_EQ(hero->GetMotionServer()->GetRetargeting().GetCurrentGroupName(), "normal");
    // The ladder actions are set by hand, to show that a held sneak key leaves a set other than
    // the normal one alone.
    meta.SetStateActiveByName("ladder_actions");
    Input("c", true);
    ext->Action(0.02f);
    EXPECT_TRUE(meta.IsStateActive("ladder_actions")) << "sneaking starts only from the normal actions";
    controller->DoneActor();
}

}  // namespace
