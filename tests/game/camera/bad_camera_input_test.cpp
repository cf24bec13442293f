// The camera actors are made by their names through the dispatcher; given broken configuration each
// reports every fault at its place in the file and goes on working: steps, commands in every slot
// with odd arguments, saves and loads of damaged records, and tear-down.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <string_view>

#include "game/camera/action_camera.h"
#include "game/camera/camera_fixture.h"
#include "game/camera/camera_shaker.h"
#include "game/camera/follow_camera.h"
#include "game/world/save_game.h"
#include "support/byte_stream.h"
#include "support/config_reports.h"
#include "support/mutation.h"
#include "util/quilm/load_store.h"

using camera::Camera;

namespace {

// One row per actor type made by name. BadConfigs turns the two strings into the configurations to
// try, together with the code expected for each.
struct BadCameraCase {
    const char* type;
    /// A configuration in which one key holds a value of the wrong kind.
    const char* wrongKind;
    /// One that names an actor the scope does not have; null when the actor names none.
    const char* missingActor;
};

// A value of the wrong kind is a word where a number belongs or the reverse: max_velocity "fast",
// or name 4. The first row also has a path of three numbers, where the well-formed paths further
// down give seven per point, a position and a quaternion.
const BadCameraCase kCases[] = {
    {"mod_engobj_zantor.camera", "name \"c\" state \"world\" max_velocity \"fast\" path 1 2 3",
     "name \"c\" state \"ghost\" eye_actor \"nobody\""},
    {"mod_engobj_zantor.action_camera", "name \"a\" state 5", "name \"a\" state \"ghost\""},
    {"mod_engobj_zantor.camera_input", "name 4", nullptr},
    {"mod_engobj_zantor.cameracontrol", "name \"cc\" cmd_target 3 set_camera_cmd \"set_camera_pos\"",
     "name \"cc\" cmd_target \"ghost\" set_camera_cmd \"set_camera_pos\""},
    {"mod_engobj_zantor.camerainterface", "id \"first\" selectpos_actor \"view\"",
     "id 100500 selectpos_actor \"ghost\""},
    {"mod_engobj_zantor.camerashaker", "name 7", nullptr},
};

class BadCameraInputTest : public CameraTest {
protected:
    // Holds no expectations: an actor passes by coming back from each call. Nothing is reset
    // between the steps, so each one meets whatever state the earlier ones left. The last call is
    // DoneActor, so the caller must not use the actor afterwards.
    void Survive(v3d_CFrmActor& actor) {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        // The figure stands at NaN for three steps and then at an ordinary place, so the later
        // calls show whether bad numbers taken in earlier still do harm once the input is good
        // again.
        PlaceFigure({{nan, 0, 0}, {0, 0, 0, 1}});
        for (int step = 0; step < 3; ++step) actor.Action(0.25f);
        PlaceFigure({{1, 2, 0}, {0, 0, 0, 1}});
        // Each actor type gets the same list, whether or not it knows the command; the empty
        // string stands for a command without a name.
        for (const char* cmd : {"reset", "update", "update_camera_transf", "activate_mouse_camera",
                                "deactivate_mouse_camera", "jump_transf", ""})
            actor.call("t", nullptr, cmd);
        // NaN is the hard one: each ordered comparison with it is false, so a clamp written as "if
        // (v > max)" lets it through. The value -1e30 is finite but swamps any ordinary angle
        // added to it.
        for (const char* cmd : {"rot_cam_x", "rot_cam_y", "rot_cam_reset", "motion_cursor_x", "motion_cursor_y"})
            for (const float v : {0.5f, -1e30f, nan, inf}) actor.callFloat("t", nullptr, cmd, v);
        // No target, then the view, then the figure. The figure comes last so that the steps below
        // run after a usable target was offered.
        for (const char* cmd : {"set_camera_target", "set_second_camera_target"}) {
            actor.callActor("t", nullptr, cmd, nullptr);
            actor.callActor("t", nullptr, cmd, view);
            actor.callActor("t", nullptr, cmd, figure.Get());
        }
        actor.callTranslquatf("t", nullptr, "update_transf", {{nan, 1, 0}, {0, 0, 0, 1}});
        // The faults lie in kinds, counts and ranges: a word for a number, an eye of one number, a
        // quaternion of four zeros that cannot be normalized, and a path position of 1e30 that no
        // int can hold.
        for (const char* record : {"", "type 1 pos 1.0 speed \"x\" cameraid 5 storedid \"y\"",
                                   "lock \"yes\" eye 1.0 focus 1.0 2.0 3.0 4.0 fov -0.00001",
                                   "previouscameratransf 1.0 2.0 3.0 0.0 0.0 0.0 0.0 mindist -1.0 maxvel 1e30",
                                   "curpathpos 1e30 realtarpos -7 currfoltime 0.0 active 1"}) {
            world::SaveGame load(Chunk(record), 1);
            actor.callObj("t", nullptr, "load", &load);
            // Two steps after each load, because a bad value may be stored quietly and do its harm
            // only when the actor next moves.
            for (int step = 0; step < 2; ++step) actor.Action(0.25f);
        }
        actor.callObj("t", nullptr, "load", nullptr);
        // The view is an object, but not the SaveGame that the same command gets below, so the
        // receiver has to check the type of what it is handed.
        actor.callObj("t", nullptr, "save", view);
        world::SaveGame save(1);
        actor.callObj("t", nullptr, "save", &save);
        // Only actors with this base take the direct route. Save writes into the record that the
        // command above has already been given, and Load reads the same record back.
        if (auto* object = dynamic_cast<world::DataObjectBase*>(&actor)) {
            object->Save(save);
            object->Load(save);
        }
        // These calls go past the command slots. UpdateOrientation follows the NaN distance at
        // once, while the camera is still activated.
        if (auto* camera = dynamic_cast<camera::CameraBase*>(&actor)) {
            camera->Activate();
            camera->RunPath();
            camera->SetDistance(nan, true);
            camera->UpdateOrientation();
            camera->Deactivate();
        }
        for (int step = 0; step < 3; ++step) actor.Action(0.25f);
        v3d_FrmLines lines;
        actor.DumpInfo(lines);
        actor.DoneActor();
    }
};

TEST_F(BadCameraInputTest, EachFaultIsReportedAtItsPlaceAndTheActorSurvives) {
    for (const BadCameraCase& c : kCases) {
        for (const BadConfig& config : BadConfigs(c.wrongKind, c.missingActor)) {
            if (config.config == nullptr) continue;
            // Reports from the previous actor, including those its Survive run caused, must go, or
            // they would be counted against this configuration.
            rec.errors.clear();
            const v3d_FrmActorPtr actor = Make(c.type, config.config, "made");
            ASSERT_TRUE(actor) << c.type << " " << config.what;
            // Checked before the switch and Survive, since both may add reports that have nothing
            // to do with the configuration.
            ExpectConfigReports(rec, config.code, std::string(c.type) + " " + config.what + "\n" + ErrorList());
            // Actors that are camera interfaces also become the current camera, so Survive runs
            // them while the control holds them. The other types skip this.
            if (auto* camera = dynamic_cast<camera::CameraInterface*>(actor.Get())) Control().SwitchCamera(*camera, 1);
            Survive(*actor);
        }
    }
}

// Writes the chunk in the binary format to memory, so that the damage is done to bytes as a save
// holds them. The result is a copy that outlives the stream.
std::vector<std::uint8_t> Stored(v3d_CUtilQlmChunk* chunk) {
    v3d_CUtilPtr<ByteStream> out = new ByteStream;
    v3d_UtilQlmStoreChunk(nullptr, "store", out.Get(), false, v3d_UtilQlmFormatBinary, chunk);
    return out->Bytes();
}

TEST_F(BadCameraInputTest, DamagedSavedRecordsNeverPutAPositionThatIsNoNumberOnTheView) {
    Camera& still = Kept<Camera>("mod_engobj_zantor.camera", "name \"still\" state \"world\"", "still");
    Camera& rail = Kept<Camera>("mod_engobj_zantor.camera",
                                "name \"rail\" state \"world\" movement_mode \"set_distance\" min_distance 2.0 "
                                "max_distance 3.0 path 0.0 0.0 3.0 0.0 0.0 0.0 1.0 9.0 0.0 3.0 0.0 0.0 0.0 1.0",
                                "rail");
    camera::ActionCamera& action = Kept<camera::ActionCamera>("mod_engobj_zantor.action_camera",
                                                              "name \"actioncamera\" state \"world\"", "actioncamera");
    camera::CameraShaker& shaker =
        Kept<camera::CameraShaker>("mod_engobj_zantor.camerashaker", "name \"camerashaker\"", "shaker");
    camera::CameraInterface& stillView = Interface(100101, "still");
    camera::CameraInterface& railView = Interface(100102, "rail");
    camera::CameraInterface& actionView = Interface(100103, "actioncamera");
    PlaceFigure({{4, 4, 0}, Heading(0.3f)});
    rail.SetCameraTarget(figure.Get());
    Control().SwitchCamera(stillView, 0);
    Control().SwitchCamera(railView, 1);
    camera::CameraShaker::Start(1.3f, 1.2f, 1.0f, 0.5f);
    // Ten steps of 0.02 make 0.2 seconds, so the records below are saved with a blend begun, a
    // target set and a shake started, not from actors at rest.
    for (int i = 0; i < 10; ++i) {
        Control().Action(0.02f);
        rail.Action(0.02f);
        action.Action(0.02f);
        shaker.Action(0.02f);
    }
    // Only finiteness is asked for: a changed byte can spell another valid number, so a camera may
    // end up elsewhere. The still camera is checked too, although no record is loaded into it, and
    // the shaker is stepped without an expectation of its own.
    const auto steps = [&] {
        for (int i = 0; i < 3; ++i) {
            Control().Action(0.02f);
            still.Action(0.02f);
            rail.Action(0.02f);
            action.Action(0.02f);
            shaker.Action(0.02f);
        }
        for (Camera* camera : {&still, &rail})
            EXPECT_TRUE(camera->GetPos(nullptr)->GetTransf().IsFinite()) << camera->GetName().View();
        EXPECT_TRUE(action.GetPos(nullptr)->GetTransf().IsFinite());
        EXPECT_TRUE(action.GetCameraTransf().IsFinite());
        EXPECT_TRUE(Control().GetBlendTransf().IsFinite());
    };
    // The control and the shaker save and load by command, the two cameras through their interface
    // actors.
    const struct {
        const char* what;
        std::function<void(world::SaveGame&)> save;
        std::function<void(world::SaveGame&)> load;
    } records[] = {
        {"control", [&](world::SaveGame& g) { Control().callObj("t", nullptr, "save", &g); },
         [&](world::SaveGame& g) { Control().callObj("t", nullptr, "load", &g); }},
        {"rail", [&](world::SaveGame& g) { railView.Save(g); }, [&](world::SaveGame& g) { railView.Load(g); }},
        {"action", [&](world::SaveGame& g) { actionView.Save(g); }, [&](world::SaveGame& g) { actionView.Load(g); }},
        {"shaker", [&](world::SaveGame& g) { shaker.callObj("t", nullptr, "save", &g); },
         [&](world::SaveGame& g) { shaker.callObj("t", nullptr, "load", &g); }},
    };
    // The actors are not put back between rounds, so the image for "action" is saved from the
    // state that the damaged "control" and "rail" loads left behind.
    for (const auto& r : records) {
        world::SaveGame saved(1);
        r.save(saved);
        const std::vector<std::uint8_t> image = Stored(saved.GetChunk());
        // Takes one damaged image the whole way: parsing, loading into the live actor, then
        // stepping. Expectations that fail in steps count against the test directly, beside the
        // failures the reports collect.
        const MutationReader read = [&](std::span<const std::uint8_t> bytes) {
            v3d_CUtilPtr<ByteStream> in = new ByteStream(bytes, rec.Handler());
            const v3d_CUtilQlmChunkPtr chunk = v3d_UtilQlmLoadChunk(rec.Handler(), "save", in.Get(), false);
            world::SaveGame load(chunk, 1);
            r.load(load);
            steps();
        };
        const MutationReport mutated = RunMutations(image, 27, 200, read);
        EXPECT_TRUE(mutated.failures.empty()) << r.what << ": " << mutated.Summary();
        const MutationReport truncated = RunTruncations(image, read);
        EXPECT_TRUE(truncated.failures.empty()) << r.what << ": " << truncated.Summary();
    }
}

}  // namespace
