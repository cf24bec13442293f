// The input actors are made by their names through the dispatcher; given broken configuration each
// reports every fault at its place in the file and goes on working: steps, commands in every slot
// with odd arguments and tear-down. Damaged input configurations and saved bindings are survived.
#include <limits>
#include <string>
#include <string_view>

#include "game/input/input_fixture.h"
#include "game/input/motion_input_lock.h"
#include "game/input/mouse_button_controller.h"
#include "game/input/mouse_cursor.h"
#include "game/world/save_game.h"
#include "support/byte_stream.h"
#include "support/config_reports.h"
#include "support/mutation.h"
#include "util/quilm/load_store.h"

namespace {

struct BadInputCase {
    const char* type;
    /// A configuration in which one key holds a value of the wrong kind.
    const char* wrongKind;
    /// One that names an actor the scope does not have; null when the actor names none.
    const char* missingActor;
};

// Each wrongKind text spoils a single value and keeps the other keys sound, for example config 3,
// where missingActor shows that a name belongs. The name "ghost" is one that no actor in the scope
// bears.
const BadInputCase kCases[] = {
    {"mod_engobj_zantor.cmdconverter", "name \"c\" config 3 target \"target\"",
     "name \"c\" config \"ghost\" target \"target\""},
    {"mod_engobj_zantor.mousecursor", "name 4", nullptr},
    {"mod_action_zantor.mousebuttonctrl", "name \"m\" cmdtarget \"target\" click_delay \"soon\"",
     "name \"m\" cmdtarget \"ghost\""},
    {"mod_action_zantor.motioninputlock", "name \"l\" motionactor \"target\" motioncommand 7",
     "name \"l\" motionactor \"ghost\""},
    {"mod_engobj_zantor.movementhelper", "name \"h\" motion_actor 5", "name \"h\" motion_actor \"ghost\""},
    {"mod_engobj_zantor.mouseinput_walk",
     "name \"w\" motion_target 3 motion_cmd \"add_motion\" avatar_name \"target\" camera_name \"target\"",
     "name \"w\" motion_target \"target\" motion_cmd \"add_motion\" avatar_name \"ghost\" camera_name \"target\""},
    {"mod_engobj_zantor.mouseinput_combat",
     "name \"w\" motion_target \"target\" motion_cmd 1 avatar_name \"target\" camera_name \"target\" "
     "combat_name \"target\"",
     "name \"w\" motion_target \"target\" motion_cmd \"add_motion\" avatar_name \"target\" camera_name "
     "\"target\" combat_name \"ghost\""},
    {"mod_engobj_zantor.mouseinput_focus",
     "name \"w\" motion_target \"target\" motion_cmd \"add_motion\" avatar_name \"target\" camera_name "
     "\"target\" mouse_scale \"big\"",
     "name \"w\" motion_target \"target\" motion_cmd \"add_motion\" avatar_name \"target\" camera_name "
     "\"ghost\""},
    {"mod_engobj_zantor.joyinput_combat",
     "name \"j\" motion_target \"target\" motion_cmd \"add_motion\" avatar_name 2.5 camera_name \"target\" "
     "combat_name \"target\"",
     "name \"j\" motion_target \"ghost\" motion_cmd \"add_motion\" avatar_name \"target\" camera_name "
     "\"target\" combat_name \"ghost\""},
    {"mod_engobj_zantor.joyinput_focus",
     "name \"j\" motion_target \"target\" motion_cmd \"add_motion\" avatar_name \"target\" camera_name "
     "\"target\" base_torque 2.0 max_torque 5.0 base_sector 60.0 deadzone \"wide\"",
     "name \"j\" motion_target \"target\" motion_cmd \"add_motion\" avatar_name \"target\" camera_name "
     "\"ghost\" base_torque 2.0 max_torque 5.0 base_sector 60.0 deadzone 0.1"},
    {"mod_engobj_zantor.multiinput_minigame", "name 4", nullptr},
};

/// A working configuration: two states, a few bindings, rows of each kind.
constexpr const char* kConfig = R"(
  states { name "menu" transparent 0 } { name "walk" active 1 } { name "hotkeys" active 1 }
  command_mapping { row "move_up" "key_forward" "w" "move" row "run" "key_run" "Shift" row "move_axis_x" "pad_x" "ctrl_left_stick_x" }
  config { state "walk" mapping { button "move_up" "walk" trigger "Escape" "menu" motion "move_axis_x" "turn"
                                  position "ctrl_pov_y" "look" } }
         { state "menu" mapping { trigger "Escape" "back" } }
)";

class InputBadInputTest : public InputTest {
protected:
    // Sends the actor through its life with no expectation of its own: a crash or an escaping
    // exception is what fails the test. The command forms share one actor, so what an odd argument
    // leaves behind meets the calls after it. It ends with DoneActor, so the caller must not use
    // the actor again.
    void Survive(v3d_CFrmActor& actor) {
        for (int step = 0; step < 3; ++step) actor.Action(0.25f);
        for (const char* cmd : {"w", "Escape", "", "destroy_not", "lock_inputmotion", "show_mouse", "activate",
                                "minigame_action", "set_focus_none"})
            actor.call("t", nullptr, cmd);
        // 1 and 0 are an ordinary press and release. -5 is neither, and the smallest int cannot
        // even be negated without overflow.
        for (const char* cmd : {"w", "ctrl_mouse_left", "ctrl_dir_up", "ctrl_key_up", "combat_action_1", ""})
            for (const int v : {1, 0, -5, std::numeric_limits<int>::min()}) actor.callInt("t", nullptr, cmd, v);
        // NaN compares false with everything, so it can slip past range checks and searches for a
        // largest value that work for ordinary numbers.
        for (const char* cmd : {"ctrl_left_stick_x", "ctrl_pov_y", "move_cursor_z", "pre_move_cursor_x",
                                "move_cursor_x", "move_cursor_y", "vel_pos_x", "minigame_vel_pos_x"})
            for (const float v :
                 {0.5f, -1e30f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
                actor.callFloat("t", nullptr, cmd, v);
        for (const char* cmd : {"activate_state", "toggle_state", "deactivate_state", "walk"})
            for (const char* arg : {"", "walk", "menu", "nosuch"}) actor.callStr("t", nullptr, cmd, arg);
        const float nan = std::numeric_limits<float>::quiet_NaN();
        actor.callTranslquatf("t", nullptr, "add_motion", {{nan, 1, 0}, {0, 0, 0, 1}});
        actor.callTranslquatf("t", nullptr, "lock_motion", {{0, 1, 0}, {0, 0, 0, 1}});
        // The actor is handed itself as focus, so a reference kept to it would point back at its
        // holder during tear-down.
        actor.callActor("t", nullptr, "set_focus", &actor);
        // These steps run on whatever the commands left, NaN motion and the self focus included,
        // which the first three could not show.
        for (int step = 0; step < 3; ++step) actor.Action(0.25f);
        v3d_FrmLines lines;
        actor.DumpInfo(lines);
        actor.DoneActor();
    }
};

TEST_F(InputBadInputTest, EachFaultIsReportedAtItsPlaceAndTheActorSurvives) {
    Make("mod_qlm.data", "name \"inputconfig\"", "inputconfig")
        ->callChunk("t", nullptr, "set_root", Chunk(kConfig).Get());
    for (const BadInputCase& c : kCases) {
        for (const BadConfig& config : BadConfigs(c.wrongKind, c.missingActor)) {
            if (config.config == nullptr) continue;
            rec.errors.clear();
            // The instances left from the round before are let go first; the converter, for one,
            // is reached through a static GetInstance.
            base::ReleaseGameSingletons();
            const v3d_FrmActorPtr actor = Make(c.type, config.config, "made");
            // A broken configuration must still yield an actor. ASSERT ends the test otherwise,
            // since Survive needs one to work on.
            ASSERT_TRUE(actor) << c.type << " " << config.what;
            // Checked before Survive, whose odd commands could add reports of their own to the
            // list.
            ExpectConfigReports(rec, config.code, std::string(c.type) + " " + config.what);
            Survive(*actor);
        }
    }
}

// Writes the chunk in the binary format to a stream in memory and returns a copy of the bytes,
// which outlives the stream and serves as the sound image to be damaged.
std::vector<std::uint8_t> Stored(v3d_CUtilQlmChunk* chunk) {
    v3d_CUtilPtr<ByteStream> out = new ByteStream;
    v3d_UtilQlmStoreChunk(nullptr, "store", out.Get(), false, v3d_UtilQlmFormatBinary, chunk);
    return out->Bytes();
}

TEST_F(InputBadInputTest, ADamagedInputConfigurationIsSurvived) {
    const std::vector<std::uint8_t> image = Stored(Chunk(kConfig).Get());
    // Run for each damaged image. A loader that gives back null counts as survival; otherwise a
    // converter is built from what was read and driven through Survive.
    const MutationReader read = [this](std::span<const std::uint8_t> bytes) {
        rec.errors.clear();
        v3d_CUtilPtr<ByteStream> in = new ByteStream(bytes, rec.Handler());
        const v3d_CUtilQlmChunkPtr root = v3d_UtilQlmLoadChunk(rec.Handler(), "inputconfig", in.Get(), false);
        // Drops the converter of the image before, also when this one yields no root, so that no
        // torn-down converter stays behind.
        converter = nullptr;
        if (root) Survive(MakeConverterFrom(root));
    };
    const MutationReport mutated = RunMutations(image, 16, 300, read);
    EXPECT_TRUE(mutated.failures.empty()) << mutated.Summary();
    const MutationReport truncated = RunTruncations(image, read);
    EXPECT_TRUE(truncated.failures.empty()) << truncated.Summary();
}

TEST_F(InputBadInputTest, DamagedSavedBindingsAreSurvivedAndNeverBindAnUnknownEntry) {
    // One converter serves all the images here, so each Load has to cope with the bindings that
    // the one before left.
    MakeConverter(kConfig);
    // Save writes only entries that differ from their defaults, so two are changed, one by its
    // input and one by its flip, to put records into the image.
    converter->FindCommandEntry("key_forward")->input = v3d_CUtilStr("i");
    converter->FindCommandEntry("pad_x")->flip = true;
    world::SaveGame saved(0);
    converter->Save(saved);
    // Adds the older form's field as well, without values, so that damage can strike it too.
    saved.GetOrAddField("list");
    const std::vector<std::uint8_t> image = Stored(saved.GetChunk());
    const MutationReader read = [this](std::span<const std::uint8_t> bytes) {
        v3d_CUtilPtr<ByteStream> in = new ByteStream(bytes, rec.Handler());
        const v3d_CUtilQlmChunkPtr chunk = v3d_UtilQlmLoadChunk(rec.Handler(), "prefs", in.Get(), false);
        converter->Load(world::SaveGame(chunk, 0));
        // The three rows of command_mapping stay the only entries: a damaged record may change an
        // input or be ignored, but it adds none.
        EXPECT_EQ(converter->GetBindings().size(), 3u);
        converter->callInt("t", nullptr, "w", 1);
        converter->callInt("t", nullptr, "w", 0);
    };
    const MutationReport mutated = RunMutations(image, 23, 300, read);
    EXPECT_TRUE(mutated.failures.empty()) << mutated.Summary();
    const MutationReport truncated = RunTruncations(image, read);
    EXPECT_TRUE(truncated.failures.empty()) << truncated.Summary();
}

TEST_F(InputBadInputTest, TheMotionLockStoresItsName) {
    const v3d_FrmActorPtr lock =
        Make("mod_action_zantor.motioninputlock", "name \"lock\" motionactor \"target\"", "lock");
    ASSERT_EQ(rec.ErrorCount(), 0);
    const std::vector<v3d_FrmActorPtr> loaded = RoundTrip({lock});
    ASSERT_EQ(rec.ErrorCount(), 0);
    ASSERT_NE(loadedScope, nullptr);
    // Finding the very actor that was loaded under "lock" shows that its name went through the
    // store; the cast below shows that its type did.
    EXPECT_EQ(loadedScope->FindActor("lock"), loaded[0].Get());
    EXPECT_NE(dynamic_cast<input::MotionInputLock*>(loaded[0].Get()), nullptr);
}

}  // namespace
