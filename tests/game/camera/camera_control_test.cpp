// The camera switchboard with real rail cameras in the test scene: cuts, locks, blends that move
// continuously and end at the camera's eye or cut beyond 100, a save in mid-blend that continues
// after loading, and the view told of no camera when a location reloads.
#include <gtest/gtest.h>

#include <cmath>

#include "game/base/hooks.h"
#include "game/camera/action_camera.h"
#include "game/camera/camera_fixture.h"
#include "game/camera/follow_camera.h"
#include "game/gui/gui_render.h"
#include "game/world/save_game.h"

using camera::Camera;
using camera::CameraInterface;
using camera::GetActiveCamera;

namespace {

// At the rail's limit of 0.5 a second, one frame moves at most 0.5 / 60, about 0.0083.
constexpr float kFrame = 1.0f / 60.0f;

class CameraControlTest : public CameraTest {
protected:
    // The configuration gives no eye and no path, and the camera then stands at the origin. The
    // blend tests rely on that for their starting point.
    Camera& Still(const char* name = "still") {
        return Kept<Camera>("mod_engobj_zantor.camera", std::string("name \"") + name + "\" state \"world\"", name);
    }
    /// A rail from (x0, 0, 3) to (x1, 0, 3) that moves at most 0.5 a second.
    Camera& Rail(const char* name, float x0, float x1) {
        // The path is two points of seven numbers, a position and the identity quaternion.
        // std::to_string writes six decimals, so 4 becomes 4.000000, which is exact for the whole
        // numbers used here.
        const std::string config = std::string("name \"") + name +
                                   "\" state \"world\" movement_mode \"fixed\" max_velocity 0.5 max_acceleration 1.0 "
                                   "max_deceleration 1.0 path " +
                                   std::to_string(x0) + " 0.0 3.0 0.0 0.0 0.0 1.0 " + std::to_string(x1) +
                                   " 0.0 3.0 0.0 0.0 0.0 1.0";
        return Kept<Camera>("mod_engobj_zantor.camera", config, name);
    }
    // The control goes first so that the camera picks up the blend of this same frame. The blend
    // test compares the two for equality, which a camera stepped before the control would miss by
    // a frame.
    void Frame(Camera& camera) {
        Control().Action(kFrame);
        camera.Action(kFrame);
    }
};

TEST_F(CameraControlTest, SwitchesCutThenLockRefusesAndTheFirstSwitchNeverBlends) {
    Camera& still = Still();
    Camera& rail = Rail("rail", 4, 8);
    CameraInterface& stillView = Interface(100101, "still");
    CameraInterface& railView = Interface(100102, "rail");
    ASSERT_EQ(rec.ErrorCount(), 0) << ErrorList();

    // Type 1 asks for a blend, as the later tests show, but there is no earlier camera to blend
    // from.
    Control().SwitchCamera(stillView, 1);
    EXPECT_EQ(GetActiveCamera(), &still);
    EXPECT_FALSE(Control().IsBlending()) << "the first switch of a run cuts";
    EXPECT_TRUE(still.IsCameraActive());
    // Reading the calls also empties the list, which is why the next check can expect none, and
    // why later tests call ViewCalls just to drop what the setup caused.
    EXPECT_EQ(ViewCalls(), std::vector<std::string>{"callObj set_camera_pos ptr"});
    // The base switch names the interface actor, while camera::GetActiveCamera names the camera
    // behind it. Both must follow the same switch.
    EXPECT_EQ(base::CameraSwitch().GetActiveCamera(), &stillView);
    EXPECT_NE(dynamic_cast<sound::SoundEnvironmentHolder*>(base::CameraSwitch().GetActiveCamera()), nullptr)
        << "the sound engine reads the reverb slot through it";

    Control().SwitchCamera(stillView, 1);
    EXPECT_TRUE(ViewCalls().empty()) << "switching to the active camera changes nothing";

    still.SetLocked(true);
    EXPECT_TRUE(base::CameraSwitch().IsActiveCameraLocked());
    // The lock belongs to the active camera, not to the one asked for: the switch returns false
    // and leaves things as they were. After unlocking, the same call succeeds.
    EXPECT_FALSE(base::CameraSwitch().SwitchCamera(&railView, 0));
    EXPECT_EQ(GetActiveCamera(), &still);
    EXPECT_FALSE(base::CameraSwitch().SwitchCamera(manager.Get(), 0)) << "another actor is no camera";
    still.SetLocked(false);
    EXPECT_TRUE(base::CameraSwitch().SwitchCamera(&railView, 0));
    EXPECT_EQ(GetActiveCamera(), &rail);
    EXPECT_FALSE(still.IsCameraActive());
    EXPECT_TRUE(rail.IsCameraActive());
    EXPECT_FALSE(Control().IsBlending());
    // No frame runs in this test, so the switch itself has to place the camera at the path's
    // start.
    EXPECT_EQ(rail.GetEye(), (Vec3{4, 0, 3})) << "a cut lands the rail camera on its path";

    // The rail is stored, the still camera takes over, and restoring brings the rail back.
    Control().StoreCamera();
    Control().SwitchCamera(stillView, 0);
    Control().RestoreCamera();
    EXPECT_EQ(GetActiveCamera(), &rail);
}

TEST_F(CameraControlTest, ABlendIntoAMovingRailCameraMovesSmoothlyAndEndsAtItsEye) {
    Camera& still = Still();
    Camera& rail = Rail("rail", 4, 8);
    CameraInterface& stillView = Interface(100101, "still");
    CameraInterface& railView = Interface(100102, "rail");
    // A cut and one step give the still camera a position, which is where the blend then sets out
    // from.
    Control().SwitchCamera(stillView, 0);
    still.Action(kFrame);
    // Set going while inactive: the run waits for the activation and starts at the path's start.
    rail.RunPath();
    Control().SwitchCamera(railView, 1);
    ASSERT_TRUE(Control().IsBlending());
    EXPECT_EQ(Control().GetBlendTransf().t, (Vec3{0, 0, 0})) << "the blend starts where the old camera was";

    Vec3 previous = Control().GetBlendTransf().t;
    int frames = 0;
    // The cap turns a blend that never ends into a failure of the assertion after the loop instead
    // of a hang.
    while (Control().IsBlending() && frames < 100000) {
        Frame(rail);
        ++frames;
        const Vec3 now = Control().GetBlendTransf().t;
        // The blend may not outrun the camera it goes to: 0.5 / 60 per frame, with 1e-5 for
        // rounding. A jump at the start, or when the rail starts moving, would break this bound.
        EXPECT_LE((now - previous).GetLength(), 0.5f * kFrame + 1e-5f) << "frame " << frames;
        EXPECT_TRUE(Control().GetBlendTransf().IsFinite());
        // Equality holds only while blending. On the frame that ends the blend the camera may show
        // its own eye, which can be up to 0.01 from the last blend position.
        if (Control().IsBlending()) {
            EXPECT_EQ(rail.GetPos(nullptr)->GetTransf().t, now) << "the camera shows the blend";
        }
        previous = now;
    }
    ASSERT_FALSE(Control().IsBlending());
    EXPECT_LT((rail.GetEye() - Control().GetBlendTransf().t).GetLength(), 0.01f);
    // The rail needs about 8.5 seconds for its 4 units, with half a second each to speed up and
    // slow down. The blend has to cover the 8.54 units from the origin to (8, 0, 3) at no more
    // than 0.5 a second, which takes over 17 seconds.
    EXPECT_EQ(rail.GetEye(), (Vec3{8, 0, 3})) << "the rail camera reached its path's end first";
    rail.Action(kFrame);
    EXPECT_EQ(rail.GetPos(nullptr)->GetTransf().t, (Vec3{8, 0, 3}));
}

TEST_F(CameraControlTest, ABlendFartherThanAHundredIsACut) {
    Still();
    Camera& far = Rail("far", 150, 160);
    CameraInterface& stillView = Interface(100101, "still");
    CameraInterface& farView = Interface(100102, "far");
    Control().SwitchCamera(stillView, 0);
    // The switch does not measure the distance, so blending is on at first. The next frame finds
    // the eye at (150, 0, 3), about 150.03 away, and ends the blend.
    Control().SwitchCamera(farView, 2);
    ASSERT_TRUE(Control().IsBlending());
    Frame(far);
    EXPECT_FALSE(Control().IsBlending());
    EXPECT_EQ(Control().GetBlendTransf().t, (Vec3{0, 0, 0})) << "nothing moved";
    // The blend position stayed at the origin, so it is the camera's own step that shows the
    // picture from its path.
    far.Action(kFrame);
    EXPECT_EQ(far.GetPos(nullptr)->GetTransf().t, (Vec3{150, 0, 3}));
}

TEST_F(CameraControlTest, LoadingInMidBlendContinuesIt) {
    Camera& still = Still();
    Camera& rail = Rail("rail", 4, 8);
    CameraInterface& stillView = Interface(100101, "still");
    CameraInterface& railView = Interface(100102, "rail");
    Control().SwitchCamera(stillView, 0);
    Control().SwitchCamera(railView, 3);
    // Two seconds at 0.5 or less cover at most 1 unit, and the rail's eye is at least 5 away, so
    // the blend is surely still under way.
    for (int i = 0; i < 120; ++i) Frame(rail);
    ASSERT_TRUE(Control().IsBlending());

    world::SaveGame controlSave(1);
    Control().callObj("t", nullptr, "save", &controlSave);
    // The state is split over two records: the control's names the current camera and the rail
    // keeps its own. Both are taken at the same moment, before the run goes on.
    world::SaveGame railSave(1);
    railView.Save(railSave);
    EXPECT_EQ(controlSave.FindField("cameraid")->m_Strs[0].View(), "100102");
    // The run goes on for 60 frames past the save, and these positions are the yardstick: the
    // loaded blend has to repeat them exactly, without a tolerance.
    std::vector<Vec3> expected;
    for (int i = 0; i < 60; ++i) {
        Frame(rail);
        expected.push_back(Control().GetBlendTransf().t);
    }

    // Cutting to the still camera ends the blend and changes the active camera, so the loads have
    // to bring both back. The view calls this causes are dropped to leave only those of the load.
    Control().SwitchCamera(stillView, 0);
    ASSERT_EQ(GetActiveCamera(), &still);
    ViewCalls();
    world::SaveGame railLoad(railSave.GetChunkPtr(), 1);
    railView.Load(railLoad);
    world::SaveGame controlLoad(controlSave.GetChunkPtr(), 1);
    Control().callObj("t", nullptr, "load", &controlLoad);
    EXPECT_EQ(GetActiveCamera(), &rail);
    EXPECT_TRUE(Control().IsBlending());
    EXPECT_EQ(ViewCalls(), std::vector<std::string>{"callObj set_camera_pos ptr"});
    for (int i = 0; i < 60; ++i) {
        Frame(rail);
        EXPECT_EQ(Control().GetBlendTransf().t, expected[i]) << "frame " << i;
    }
}

TEST_F(CameraControlTest, ALoadWithoutACameraAndALocationReloadTellTheViewOfNone) {
    Still();
    CameraInterface& stillView = Interface(100101, "still");
    Control().SwitchCamera(stillView, 0);
    ViewCalls();
    // The hook that runs on a reload must make the control tell the view that it has no camera, by
    // a null pointer in the usual call.
    base::ChildReloadHooks().Run();
    EXPECT_EQ(ViewCalls(), std::vector<std::string>{"callObj set_camera_pos null"});

    // No interface has the id 100999, so it counts as no camera, like the empty id. The last two
    // rows name the same camera, yet each load tells the view again, unlike a switch to the camera
    // already active. A stored id that fits nothing does not stop the current one from loading.
    const struct {
        const char* save;
        bool active;
    } cases[] = {
        {"cameraid \"\"", false},
        {"cameraid \"100999\"", false},
        {"type 1 pos 1.0 2.0 speed 3.0 cameraid \"100101\"", true},
        {"cameraid \"100101\" storedid \"oops\"", true},
    };
    for (const auto& c : cases) {
        world::SaveGame load(Chunk(c.save), 1);
        Control().callObj("t", nullptr, "load", &load);
        EXPECT_EQ(GetActiveCamera() != nullptr, c.active) << c.save;
        EXPECT_EQ(ViewCalls(),
                  std::vector<std::string>{c.active ? "callObj set_camera_pos ptr" : "callObj set_camera_pos null"})
            << c.save;
        EXPECT_TRUE(Control().GetBlendTransf().IsFinite()) << c.save;
    }
    EXPECT_EQ(Control().GetBlendTransf().t, (Vec3{0, 0, 0})) << "a short \"pos\" counts as absent";
}

// An interface whose id is a word's number holds that number only for one run: the save keeps the
// stored camera's word, and a run that numbered its words otherwise finds the same camera by it.
TEST_F(CameraControlTest, AStoredCameraNamedByAWordIsFoundByItsWordInAnotherRun) {
    Still();
    Still("other");
    // The word's number is given out at run time, so it is passed on as the interface's id and
    // never written out here.
    const world::Identity word = world::Identity::FromName("camera_test_stored");
    CameraInterface& stored = Interface(word.Get(), "still");
    CameraInterface& current = Interface(100102, "other");
    Control().SwitchCamera(stored, 0);
    Control().StoreCamera();
    Control().SwitchCamera(current, 0);

    world::SaveGame save(1);
    Control().callObj("t", nullptr, "save", &save);
    // The names are written after the save, once the record holds the ids. Only the stored
    // camera's id comes from a word, so the table has one entry, ended by a newline.
    save.WriteNames();
    const v3d_CUtilQlmField* names = save.FindField(world::SaveFile::kIdNames);
    ASSERT_NE(names, nullptr) << "the stored camera's word is kept";
    ASSERT_EQ(names->m_Strs.GetCount(), 1);
    EXPECT_EQ(names->m_Strs[0].View(), "camera_test_stored\n");

    // As a run that gave the word the number 100777 wrote it.
    const v3d_CUtilQlmChunkPtr other = Chunk("cameraid \"100102\" storedid 100777");
    // The table pairs numbers with words: 100777 in the ints belongs to the word in the strings.
    // ReadNames needs this to turn the other run's number into this run's.
    v3d_CUtilQlmField* table = QlmChunk_GetOrAddField(other.Get(), world::SaveFile::kIdNames);
    table->m_Ints.PushBack(100777);
    table->m_Strs.PushBack(v3d_CUtilStr("camera_test_stored\n"));
    // Storing the other camera first makes the last check mean something: without it the right
    // camera would still be stored from before the load.
    Control().StoreCamera();
    ASSERT_EQ(Control().GetStored(), &current);
    world::SaveGame load(other, 1);
    // Has to come before the load command, which looks up the stored id. Without the table, 100777
    // would be taken as it stands.
    ASSERT_TRUE(load.ReadNames());
    Control().callObj("t", nullptr, "load", &load);
    EXPECT_EQ(Control().GetCurrent(), &current);
    EXPECT_EQ(Control().GetStored(), &stored);
}

TEST_F(CameraControlTest, TheFieldOfViewReachesTheWorldProjectionAndASavedZeroLoadsAsDefault) {
    Camera& wide = Kept<Camera>("mod_engobj_zantor.camera", "name \"wide\" state \"world\" fov_horiz 90.0", "wide");
    CameraInterface& view = Interface(100101, "wide");
    // Set before the switch, because the projection is worked out on activation. With 90 degrees
    // across and an aspect of 2, the height is 2 * atan(tan(45) / 2), about 53.13 degrees.
    gui::GuiState().proj.aspect = 2.0f;
    Control().SwitchCamera(view, 0);
    EXPECT_EQ(gui::GuiState().proj.fovXDegrees, 90.0f);
    EXPECT_NEAR(gui::GuiState().proj.fovYDegrees, 2 * std::atan(0.5f) * 180 / 3.14159265f, 1e-3f);

    world::SaveGame load(Chunk("lock 1 fov 0.0 eye 1.0 2.0"), 1);
    wide.Load(load);
    // A saved zero gives 70, not the 90 of this camera's configuration.
    EXPECT_EQ(wide.GetFov(), 70.0f);
    EXPECT_TRUE(wide.IsLocked());
    EXPECT_EQ(wide.GetEye(), (Vec3{0, 0, 0})) << "a short \"eye\" counts as absent";
    // Activating again carries the loaded field of view to the projection.
    wide.Activate();
    EXPECT_EQ(gui::GuiState().proj.fovXDegrees, 70.0f);
}

}  // namespace

namespace {

TEST_F(CameraControlTest, ASwitchInMidBlendGoesOnFromWhereTheBlendWasAndAStillTargetNeverMoves) {
    Camera& still = Still();
    Camera& first = Rail("first", 4, 8);
    Camera& second = Rail("second", -4, -8);
    CameraInterface& stillView = Interface(100101, "still");
    CameraInterface& firstView = Interface(100102, "first");
    CameraInterface& secondView = Interface(100103, "second");
    Control().SwitchCamera(stillView, 0);
    Control().SwitchCamera(firstView, 1);
    // One and a half seconds at 0.5 or less cover under 0.75 of the 5 units or more to the first
    // rail, so the second switch comes in mid-blend.
    for (int i = 0; i < 90; ++i) Frame(first);
    const Transf midway = Control().GetBlendTransf();
    const float speed = Control().GetBlendSpeed();
    // Without this, the check that the speed is kept could pass by comparing zero with zero.
    ASSERT_GT(speed, 0.0f);
    Control().SwitchCamera(secondView, 1);
    EXPECT_EQ(Control().GetBlendTransf(), midway);
    EXPECT_EQ(Control().GetBlendSpeed(), speed);
    EXPECT_EQ(second.GetPos(nullptr)->GetTransf(), midway) << "the new camera starts where the blend was";
    const float before = (second.GetEye() - midway.t).GetLength();
    for (int i = 0; i < 30; ++i) Frame(second);
    EXPECT_TRUE(Control().IsBlending());
    // The blend was moving towards positive x and the second rail lies at x = -4, so half a second
    // has to be enough to turn it and bring it nearer.
    EXPECT_LT((second.GetEye() - Control().GetBlendTransf().t).GetLength(), before);

    // The action camera has no speed: a blend into it from rest never moves and never ends.
    Control().SwitchCamera(stillView, 0);
    still.Action(kFrame);
    camera::ActionCamera& action = Kept<camera::ActionCamera>("mod_engobj_zantor.action_camera",
                                                              "name \"actioncamera\" state \"world\"", "actioncamera");
    // Puts the figure well away from the origin, so that a blend that did move, or a camera that
    // did not place itself, would show.
    PlaceFigure({{0, 20, 0}, {0, 0, 0, 1}});
    Control().SwitchCamera(Interface(100104, "actioncamera"), 1);
    ASSERT_TRUE(Control().IsBlending());
    const Transf held = Control().GetBlendTransf();
    for (int i = 0; i < 60; ++i) {
        action.Action(kFrame);
        Control().Action(kFrame);
    }
    EXPECT_TRUE(Control().IsBlending());
    EXPECT_EQ(Control().GetBlendTransf().t, held.t);
    // The action camera's own transform reaches a y of about 16.75 while the blend is held where
    // it began: the two are kept apart.
    EXPECT_NEAR(action.GetCameraTransf().t.y, 20 - 3.25f, 0.05f) << "it places itself all the same";
}

}  // namespace
