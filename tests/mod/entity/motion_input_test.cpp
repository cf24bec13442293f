/*
 * Drives a motion input actor with buttons, analogue values and time steps, and compares what it
 * sends with whole log lines. MakeInput builds the actor from the few settings a test gives;
 * Action lets time pass, and the update command sends the gathered motion to the probe "client".
 * Since the full call log is compared, a surplus or missing send fails a test just as a wrong
 * value does.
 */
#include "mod/entity/motion_input.h"

#include <cmath>
#include <map>

#include "mod/entity/entity_fixture.h"

namespace {

class MotionInputTest : public EntityTest {
protected:
    MotionInputTest() {
        AddProbe("client");
        config = Add<FloatConfig>("config", "cfg");
    }

    /// Every field of the chunk, 0 unless given.
    v3d_FrmActorPtr MakeInput(const std::map<std::string, std::string>& given) {
        std::string text =
            "name \"input\" motion_target \"client\" motion_cmd \"add_motion\" extconfig_actor \"cfg\" "
            "extconfig_entry_deadzone \"dz\" extconfig_entry_smooth_move \"sm\" "
            "extconfig_entry_smooth_rot \"sr\"";
        // Six families by three axes make 18 fields. A misspelt key in given is never looked up,
        // so its field stays at 0.0.
        for (const char* family : {"move_scale", "vel_scale", "vel_switch", "rot_scale", "spin_scale", "spin_switch"}) {
            for (const char* axis : {"_x", "_y", "_z"}) {
                const std::string key = std::string(family) + axis;
                const auto it = given.find(key);
                text += " " + key + " " + (it != given.end() ? it->second : "0.0");
            }
        }
        v3d_FrmActorPtr input = Make("mod_entity.motioninput", text, "input");
        CallLog().clear();  // the configuration's answers at set-up
        return input;
    }

    static std::string Sent(const v3d_FrmTranslQuatf& motion) {
        return "client callTranslquatf input add_motion " + Text(motion);
    }

    // Tests fill its fields before MakeInput, since the actor asks for them at set-up; an entry
    // left out, such as "sr", acts as 0.
    FloatConfig* config = nullptr;
};

TEST_F(MotionInputTest, ButtonsMoveAtTheSwitchSpeedWithTheRoundedDiagonalFactors) {
    const struct {
        std::vector<const char*> pressed;
        v3d_FrmVec3f velocity;
    } cases[] = {
        {{"vel_pos_x"}, {2, 0, 0}},
        {{"vel_pos_x", "vel_pos_y"}, {2 * 0.707f, 3 * 0.707f, 0}},
        {{"vel_pos_x", "vel_neg_y", "vel_pos_z"}, {2 * 0.577f, -3 * 0.577f, 4 * 0.577f}},
        {{"vel_pos_x", "vel_neg_x", "vel_pos_y"}, {0, 3, 0}},  // opposite buttons cancel and do not count
    };
    for (const auto& c : cases) {
        const v3d_FrmActorPtr input =
            MakeInput({{"vel_switch_x", "2.0"}, {"vel_switch_y", "3.0"}, {"vel_switch_z", "4.0"}});
        for (const char* button : c.pressed) input->callInt("pad", nullptr, button, 1);
        input->Action(0.25f);
        input->Action(0.25f);
        input->call("frame", nullptr, "update");
        // Two steps of 0.25 make 0.5 before the one update: the second case moves 2 * 0.707 * 0.5
        // = 0.707 along x and 1.0605 along y.
        const v3d_FrmTranslQuatf expected{c.velocity * 0.5f, {0, 0, 0, 1}};
        EXPECT_EQ(CallLog(), std::vector<std::string>{Sent(expected)}) << c.pressed.size();
    }
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(MotionInputTest, AnalogAxesPassTheDeadZoneWithoutRescaling) {
    config->fields = {{"dz", 0.1f}};
    const v3d_FrmActorPtr input = MakeInput({{"vel_scale_x", "2.0"}, {"spin_scale_z", "1.0"}});
    EXPECT_FLOAT_EQ(dynamic_cast<v3d_CModEntityMotionInput&>(*input).GetDeadZone(), 0.1f);
    input->callFloat("pad", nullptr, "vel_neg_x", 0.5f);    // -(2 * (0.5 - 0.1))
    input->callFloat("pad", nullptr, "spin_pos_z", 0.05f);  // inside the dead zone
    input->Action(1.0f);
    input->call("frame", nullptr, "update");
    // Rescaling the range beyond the dead zone would give 2 * 0.4 / 0.9 = 0.89 instead of 0.8; the
    // ignored spin leaves the rotation at the identity.
    EXPECT_EQ(CallLog(), std::vector<std::string>{Sent({{-0.8f, 0, 0}, {0, 0, 0, 1}})});
}

TEST_F(MotionInputTest, IncrementsSmoothTowardTheRawMotionAndIdentitySendsNothing) {
    config->fields = {{"sm", 0.5f}};
    const v3d_FrmActorPtr input = MakeInput({{"move_scale_x", "1.0"}, {"rot_scale_z", "1.0"}});
    input->call("frame", nullptr, "update");
    EXPECT_TRUE(CallLog().empty()) << "no input, no remainder: the identity is not sent";

    input->callFloat("mouse", nullptr, "move_pos_x", 1.0f);
    input->Action(0.25f);
    input->call("frame", nullptr, "update");  // half way: 0.25 / 0.5
    input->call("frame", nullptr, "update");  // T = 0 keeps the smoothed value
    input->callFloat("mouse", nullptr, "rot_pos_z", 1.0f);
    // Without this clearing, the rotation just given would go out with the next update. The zero
    // move factor then removes the remaining 0.5, so that update stays silent.
    input->call("stop", nullptr, "stop");  // clears inputs, keeps the smoothed remainder
    input->callFloat("c", nullptr, "set_factor_move", 0.0f);
    input->call("frame", nullptr, "update");  // nothing left to send
    input->callFloat("mouse", nullptr, "rot_pos_z", 1.0f);
    input->call("frame", nullptr, "update");  // rotation smoothing 0: the whole vector (0, 0, 1) at once
    // The vector (0, 0, 1) beside w = 1 normalises to (0, 0, h, h), a quarter turn about z.
    const float h = 1 / std::sqrt(2.0f);
    const std::vector<std::string> expected = {Sent({{0.5f, 0, 0}, {0, 0, 0, 1}}), Sent({{0.5f, 0, 0}, {0, 0, 0, 1}}),
                                               Sent({{0, 0, 0}, {0, 0, h, h}})};
    EXPECT_EQ(CallLog(), expected);
}

TEST_F(MotionInputTest, WithoutSmoothingASecondUpdateInTheFrameSendsNothing) {
    const v3d_FrmActorPtr input = MakeInput({{"vel_switch_y", "1.0"}});
    input->callInt("pad", nullptr, "vel_pos_y", 1);
    input->Action(0.5f);
    input->call("frame", nullptr, "update");
    // No time has passed since the first update, so nothing new has gathered; after the release,
    // time passes without a speed. The single expected line therefore covers all three updates.
    input->call("frame", nullptr, "update");
    input->callInt("pad", nullptr, "vel_pos_y", 0);
    input->Action(0.5f);
    input->call("frame", nullptr, "update");
    EXPECT_EQ(CallLog(), std::vector<std::string>{Sent({{0, 0.5f, 0}, {0, 0, 0, 1}})});
}

}  // namespace
