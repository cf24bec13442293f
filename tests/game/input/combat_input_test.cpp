// The mouse and pad components that steer the player and direct its attacks: attack directions from
// the stick and the mouse relative to the camera, a mouse push that walks and a pull that stops, the
// mouse turn, and the lock-pick's selection.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "game/base/ports.h"
#include "game/input/input_fixture.h"
#include "game/input/mouse_input.h"
#include "game/input/pad_input.h"

namespace {

constexpr float kHalf = std::numbers::sqrt2_v<float> / 2.0f;

/// Answers "get_totaltransf" with its transformation and records what it is sent.
class Recorder final : public v3d_CFrmActor {
public:
    v3d_FrmTranslQuatf translquatfCall(V3D_FRM_SLOT_PARAMS()) override {
        v3d_FrmUnused(info, sender, cmd);
        return transf;
    }
    void callInt(V3D_FRM_SLOT_PARAMS(, int param)) override {
        v3d_FrmUnused(info, sender);
        ints.push_back(std::string(cmd.GetChars()) + " " + std::to_string(param));
    }
    void callVec3f(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilVec3<float>& param)) override {
        v3d_FrmUnused(info, sender, cmd);
        vector = param;
    }
    void callTranslquatf(V3D_FRM_SLOT_PARAMS(, const v3d_FrmTranslQuatf& param)) override {
        v3d_FrmUnused(info, sender, cmd);
        motions.push_back(param);
    }
    std::vector<std::string> TakeInts() { return std::exchange(ints, {}); }

    v3d_FrmTranslQuatf transf{{0, 0, 0}, {0, 0, 0, 1}};
    std::vector<std::string> ints;
    v3d_CUtilVec3<float> vector{9, 9, 9};
    std::vector<v3d_FrmTranslQuatf> motions;
    v3d_CFrmAdminEntry entry;
};

/// A camera looking horizontally along +y (its local +z), up its local -y.
constexpr v3d_CUtilQuat<float> kAlongY{-kHalf, 0, 0, kHalf};
/// The same turned a quarter to the left: looking along -x, its right (local +x) along +y.
const v3d_CUtilQuat<float> kAlongMinusX = v3d_CUtilQuat<float>{0, 0, kHalf, kHalf} * kAlongY;

class CombatInputTest : public InputTest {
protected:
    CombatInputTest() {
        for (const char* name : {"avatar", "camera", "combat", "motion", "focus"}) {
            v3d_CUtilPtr<Recorder> r = new Recorder;
            r->SetEnv(env.Get());
            r->SetName(name);
            scope->Register("fixture", r->entry, name, r.Get());
            recorders.push_back(r);
        }
        camera().transf.q = kAlongMinusX;
        focus().transf.t = {-3, 0, 0};
    }
    Recorder& avatar() { return *recorders[0]; }
    Recorder& camera() { return *recorders[1]; }
    Recorder& combat() { return *recorders[2]; }
    Recorder& motion() { return *recorders[3]; }
    Recorder& focus() { return *recorders[4]; }

    template <class T>
    v3d_CUtilPtr<T> Component(const char* type, std::string_view extra = {}) {
        return MakeAs<T>(
            type, std::string("name \"c\" motion_target \"motion\" motion_cmd \"add_motion\" avatar_name \"avatar\" "
                              "camera_name \"camera\" ") +
                      std::string(extra));
    }

    std::vector<v3d_CUtilPtr<Recorder>> recorders;
};

TEST_F(CombatInputTest, TheStickGivesAttackDirectionsRelativeToTheCamera) {
    const auto pad = Component<input::JoyinputCombat>("mod_engobj_zantor.joyinput_combat", "combat_name \"combat\"");
    ASSERT_EQ(TakeCodes(), std::vector<std::string>{});
    // Pushed up the screen: the camera looks along -x, which is to the avatar's left.
    pad->callInt("t", nullptr, "ctrl_key_up", 1);
    pad->Action(0.1f);
    EXPECT_EQ(combat().TakeInts(), std::vector<std::string>{"attack_left 1"});
    EXPECT_NEAR(combat().vector.x, -1.0f, 1e-6f);
    // Against a focus target on -x the same push is forward.
    pad->callActor("t", nullptr, "set_focus", &focus());
    pad->Action(0.1f);
    EXPECT_EQ(combat().TakeInts(), (std::vector<std::string>{"attack_left 0", "attack_forward 1"}));
    // Screen right is +y: the back of the direction to the target is beyond 135 degrees, so no side.
    pad->callInt("t", nullptr, "ctrl_key_up", 0);
    pad->callFloat("t", nullptr, "vel_pos_x", 1.0f);
    pad->Action(0.1f);
    EXPECT_EQ(combat().TakeInts(), (std::vector<std::string>{"attack_right 1", "attack_forward 0"}));
    pad->call("t", nullptr, "set_focus_none");
    pad->Action(0.1f);
    EXPECT_EQ(combat().TakeInts(), (std::vector<std::string>{"attack_right 0", "attack_forward 1"}));
    // Within 0.1 on both axes every direction is let go and the vector is zero.
    pad->callFloat("t", nullptr, "vel_pos_x", 0.05f);
    pad->Action(0.1f);
    EXPECT_EQ(combat().TakeInts(), std::vector<std::string>{"attack_forward 0"});
    EXPECT_EQ(combat().vector, (v3d_CUtilVec3<float>{0, 0, 0}));
    // Exactly 45 degrees counts as forward.
    camera().transf.q = kAlongY;
    pad->callFloat("t", nullptr, "vel_pos_x", 1.0f);
    pad->callFloat("t", nullptr, "vel_pos_y", -1.0f);
    pad->Action(0.1f);
    EXPECT_EQ(combat().TakeInts(), std::vector<std::string>{"attack_forward 1"});
    // The buttons go on only while the component is active.
    pad->callInt("t", nullptr, "combat_action_2", 1);
    EXPECT_EQ(combat().TakeInts(), std::vector<std::string>{});
    pad->call("t", nullptr, "activate");
    pad->callInt("t", nullptr, "combat_action_2", 1);
    EXPECT_EQ(combat().TakeInts(), std::vector<std::string>{"attack_button_2 1"});
}

TEST_F(CombatInputTest, TheMouseGivesAttackDirectionsRelativeToTheCamera) {
    const auto mouse =
        Component<input::MouseinputCombat>("mod_engobj_zantor.mouseinput_combat", "combat_name \"combat\"");
    EXPECT_TRUE(mouse->IsDisabled());
    mouse->callActor("t", nullptr, "set_focus", &focus());
    mouse->callFloat("t", nullptr, "move_cursor_x", 1.0f);  // inactive: nothing collected
    mouse->Action(0.1f);
    EXPECT_TRUE(motion().motions.empty());
    mouse->call("t", nullptr, "activate");
    mouse->callFloat("t", nullptr, "move_cursor_x", 1.0f);  // screen right: +y, the avatar's forward
    mouse->Action(0.1f);
    ASSERT_EQ(motion().motions.size(), 1u);
    EXPECT_NEAR(motion().motions[0].t.y, 0.1f, 1e-6f);
    // The focus target lies on -x: a walk along +y goes to its right.
    EXPECT_EQ(combat().TakeInts(), std::vector<std::string>{"attack_right 1"});
    // While the mouse turns the camera nothing is collected.
    base::Globals().playerInput.mouseCamera = true;
    mouse->callFloat("t", nullptr, "move_cursor_y", 5.0f);
    base::Globals().playerInput.mouseCamera = false;
    mouse->Action(0.1f);
    EXPECT_NEAR(motion().motions.back().t.y, 0.1f, 1e-6f);
}

TEST_F(CombatInputTest, AMousePushWalksAndAPullBackStops) {
    camera().transf.q = kAlongY;
    const auto walk = Component<input::MouseinputWalk>("mod_engobj_zantor.mouseinput_walk");
    walk->call("t", nullptr, "activate");
    walk->Action(0.1f);
    EXPECT_TRUE(motion().motions.empty());                  // disabled until the first move
    walk->callFloat("t", nullptr, "move_cursor_y", -0.5f);  // up the screen: +y
    walk->Action(0.1f);
    const float s = 0.5f * (base::Globals().prefs.charSensitivity + 0.5f);
    const float speed = 2.0f * s * s * s * s;
    ASSERT_EQ(motion().motions.size(), 1u);
    EXPECT_NEAR(motion().motions[0].t.y, speed * 0.1f, 1e-6f);
    EXPECT_NEAR(base::Globals().playerInput.mouseHeading[1], 1.0f, 1e-6f);
    for (int i = 0; i < 3; ++i) walk->Action(0.1f);  // the walk goes on by itself
    EXPECT_NEAR(motion().motions.back().t.y, speed * 0.1f, 1e-6f);
    walk->callFloat("t", nullptr, "move_cursor_y", 0.5f);  // pulled straight back
    walk->Action(0.1f);
    EXPECT_EQ(motion().motions.back().t, (v3d_CUtilVec3<float>{0, 0, 0}));
    EXPECT_EQ(walk->GetSpeed(), 0.0f);
    // Keys or the pad moving the character take precedence.
    const std::size_t sent = motion().motions.size();
    base::Globals().playerInput.previousMovement[1] = 0.5f;
    walk->callFloat("t", nullptr, "move_cursor_y", -0.5f);
    walk->Action(0.1f);
    EXPECT_EQ(motion().motions.size(), sent);
}

TEST_F(CombatInputTest, TheMouseTurnsTheCharacterTowardsItsPushWithKeyboardAndMouse) {
    camera().transf.q = kAlongY;
    const auto turn = Component<input::MouseinputFocus>("mod_engobj_zantor.mouseinput_focus");
    turn->call("t", nullptr, "activate");
    turn->callFloat("t", nullptr, "move_cursor_x", 1.0f);
    base::Globals().prefs.controller = 0;
    turn->Action(0.1f);
    EXPECT_TRUE(motion().motions.empty());
    base::Globals().prefs.controller = 1;
    turn->Action(0.1f);
    ASSERT_EQ(motion().motions.size(), 1u);
    EXPECT_NEAR(motion().motions[0].q.z, -kHalf, 1e-6f);  // a quarter turn to the right
    EXPECT_NEAR(motion().motions[0].q.w, kHalf, 1e-6f);
}

class CountedLockpick final : public base::MinigamePort {
public:
    void LockpickAction() override { calls.push_back("action"); }
    void LockpickBack() override { calls.push_back("back"); }
    void LockpickSelectLeft() override { calls.push_back("left"); }
    void LockpickSelectRight() override { calls.push_back("right"); }
    std::vector<std::string> calls;
};

TEST_F(CombatInputTest, TheMinigameInputSelectsOnceACrossingOfTheStick) {
    CountedLockpick lockpick;
    base::GamePort<base::MinigamePort>::Set(&lockpick);
    const auto game = MakeAs<input::MultiinputMinigame>("mod_engobj_zantor.multiinput_minigame", "name \"lock\"");
    for (const float x : {0.0f, 0.3f, 0.7f, 1.0f, 1.0f, 0.0f, -0.7f, -1.0f})
        game->callFloat("t", nullptr, "minigame_vel_pos_x", x);
    game->callInt("t", nullptr, "minigame_key_left", 1);
    game->callInt("t", nullptr, "minigame_key_left", 0);
    game->call("t", nullptr, "minigame_action");
    game->call("t", nullptr, "minigame_back");
    base::GamePort<base::MinigamePort>::Clear(&lockpick);
    EXPECT_EQ(lockpick.calls, (std::vector<std::string>{"right", "left", "left", "action", "back"}));
}

}  // namespace
