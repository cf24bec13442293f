// The camera commands of level scripts against the real camera control, cameras, shaker and action
// camera tuning.
#include <string>

#include "game/camera/camera_fixture.h"
#include "game/camera/camera_state.h"
#include "game/camera/follow_camera.h"
#include "game/story/camera_commands.h"
#include "game/story/character_commands.h"
#include "game/story/command_registry.h"
#include "game/story/flow_commands.h"
#include "game/story/script_object.h"
#include "game/world/game_state.h"

using camera::Camera;

namespace {

/// "/client": answers its children by name.
class ClientPath : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override {
        v3d_CFrmConfig cfg(*this, scope, param);
        cfg.Name(false).Finish();
        cfg.Register(m_entry);
    }
    // Answers one name and gives null for others. The answer is also null until the test has
    // filled in stateWorld.
    v3d_CFrmActor* FindChild(const v3d_CUtilStr& name) override {
        return name == "state_world" ? stateWorld.Get() : nullptr;
    }
    v3d_FrmActorPtr stateWorld;

private:
    v3d_CFrmAdminEntry m_entry;
};

constexpr v3d_CompTableEntry kPathComps[] = {v3d_CompEntry<ClientPath>("client")};

// The module is static: it is built on the first call and serves later admissions unchanged.
v3d_CCompModuleEntry* PathModule(const char* buildTag) {
    static v3d_CCompTableModule module("pathtest", kPathComps);
    return module.Admit(buildTag);
}

class CameraCommandsTest : public CameraTest {
protected:
    // The registry is shared by the whole process while the fixture is built anew for each test,
    // so registering the same commands repeatedly has to be harmless. The resource manager is set
    // here because scripts name their resource when they are made.
    CameraCommandsTest() {
        story::RegisterFlowCommands(story::ScriptCommandRegistry::Get());
        story::RegisterCameraCommands(story::ScriptCommandRegistry::Get());
        story::RegisterCharacterCommands(story::ScriptCommandRegistry::Get());
        env->SetResMgr(files.Get());
    }

    // Wraps the chunks into one script resource and makes a script object that runs it from its
    // first update. The start command leads to 100002, so the first chunk given must carry that
    // id. The file name comes from the script's id, so two scripts in a test need different ids or
    // the second replaces the first one's text.
    story::ScriptObject* Script(int id, std::initializer_list<std::string_view> commands) {
        std::string text = "script { commands { id 100001 cmdtype \"start\" next \"100002\" }";
        for (std::string_view c : commands) text += " {\n" + std::string(c) + "\n}";
        text += " }";
        const std::string file = std::to_string(id) + ".qlm";
        // Stored before the actor is made, since its configuration refers to this file.
        files->files[file] = ResText(text);
        return dynamic_cast<story::ScriptObject*>(
            Keep(Make("mod_engobj_zantor.scriptobject",
                      "id " + std::to_string(id) + " res \"" + file + "\" runflag \"firstframe\"", "script"))
                .Get());
    }
    // The id of the command at which the main context stands, or -1 when there is no main context,
    // as after the script has ended.
    static int At(story::ScriptObject* script) {
        const story::Context* main = script->GetRunner().GetMain();
        return main != nullptr ? main->GetCurrent().Get() : -1;
    }
    // The variable that scripts set to show how far they got; 0 while no script has set it.
    static int Marked() {
        int value = 0;
        world::GameState::Get()->vars.ints.Get(100900, value);
        return value;
    }
    // A last command that sets the mark: its empty next ends the script. The new value is written
    // as a decimal, so Mark(100011, 1) gives 1.0 for an integer variable.
    static std::string Mark(int id, int value) {
        return "id " + std::to_string(id) + " cmdtype \"setint\" variable \"100900\" newvalue " +
               std::to_string(value) + ".0 next \"\"";
    }
    // A camera without a path or a field of view of its own, so tests see the default values.
    Camera& Still(const char* name) {
        return Kept<Camera>("mod_engobj_zantor.camera", std::string("name \"") + name + "\" state \"world\"", name);
    }
};

TEST_F(CameraCommandsTest, TheFieldOfViewRampEndsExactlyOnTargetOnItsLastFrame) {
    Camera& still = Still("still");
    // Gives the camera the id by which script commands address it.
    Interface(100500, "still");
    ASSERT_FLOAT_EQ(still.GetFov(), 70.0f);
    // Four steps hang on one chain: a ramp over a second, a change with no fade, a ramp for a
    // camera id that this test never sets up, and the mark. The long delay at the end keeps the
    // main context alive, so its variables can be examined.
    story::ScriptObject* ramp = Script(101000, {"id 100002 cmdtype \"camera_fov\" camera \"100500\" fov_horiz 90.0 "
                                                "fade_time 1.0 next \"100003\"",
                                                "id 100003 cmdtype \"camera_fov\" camera \"100500\" fov_horiz 33.3 "
                                                "fade_time 0.0 next \"100004\"",
                                                "id 100004 cmdtype \"camera_fov\" camera \"100599\" fade_time 2.0 "
                                                "next \"100005\"",
                                                "id 100005 cmdtype \"setint\" variable \"100900\" newvalue 1.0 "
                                                "next \"100006\"",
                                                "id 100006 cmdtype \"delay\" delay 100.0 next \"\""});
    // From 70 to 90 degrees in 1.0 s is 5 degrees for each frame of 0.25 s; the script stays at
    // the ramp meanwhile.
    const float expected[] = {75.0f, 80.0f, 85.0f};
    for (const float fov : expected) {
        ramp->Update(0.25f);
        EXPECT_FLOAT_EQ(still.GetFov(), fov);
        EXPECT_EQ(At(ramp), 100002);
    }
    ramp->Update(0.25f);
    EXPECT_EQ(Marked(), 1) << "the fourth frame sets the target, continues, and a zero fade is one step";
    // Compared without tolerance: the last step has to assign the target rather than add up to it.
    EXPECT_EQ(still.GetFov(), 33.3f) << "exactly the target";
    ASSERT_NE(ramp->GetRunner().GetMain(), nullptr);
    // The ramp keeps its progress in the context's variables. They must be erased when it ends,
    // not just zeroed, or a later ramp in the same context would find old values.
    for (const char* local : {"current_remaining", "start_fov_horiz"})
        EXPECT_EQ(ramp->GetRunner().GetMain()->Vars().floats.FindValue(v3d_CUtilStr(local)), nullptr) << local;
}

TEST_F(CameraCommandsTest, ChangeLockStoreAndRestoreTheActiveCamera) {
    Control();
    Camera& first = Still("first");
    Camera& second = Still("second");
    Interface(100500, "first");
    Interface(100501, "second");
    // A delay of 0.0 still ends the frame, so each update runs up to the next delay. The first
    // update changes, stores, locks and tries the second camera; the second one unlocks and
    // changes; the third restores.
    story::ScriptObject* script =
        Script(101100, {"id 100002 cmdtype \"changecamera\" camera \"100500\" next \"100003\"",
                        "id 100003 cmdtype \"storecamera\" next \"100004\"",
                        "id 100004 cmdtype \"lockactivecamera\" locked 1 next \"100005\"",
                        "id 100005 cmdtype \"changecamera\" camera \"100501\" next \"100006\"",
                        "id 100006 cmdtype \"delay\" delay 0.0 next \"100007\"",
                        "id 100007 cmdtype \"lockactivecamera\" locked 0 next \"100008\"",
                        "id 100008 cmdtype \"changecamera\" camera \"100501\" "
                        "transitiontype \"linear\" next \"100009\"",
                        "id 100009 cmdtype \"delay\" delay 0.0 next \"100010\"",
                        "id 100010 cmdtype \"restorecamera\" next \"100011\"", Mark(100011, 1)});
    script->Update(0.1f);
    // The change at 100005 is dropped, not kept for later: the script has to ask again after
    // unlocking.
    EXPECT_EQ(camera::GetActiveCamera(), &first) << "the locked camera refused the second";
    EXPECT_TRUE(first.IsLocked());
    script->Update(0.1f);
    // The new camera counts as active from the start of the blend, not from its end.
    EXPECT_EQ(camera::GetActiveCamera(), &second);
    EXPECT_TRUE(Control().IsBlending()) << "a linear change blends";
    script->Update(0.1f);
    EXPECT_EQ(Marked(), 1);
    EXPECT_EQ(camera::GetActiveCamera(), &first) << "restored";
    // The restore also ends the linear blend begun one update earlier, which had no time to
    // finish.
    EXPECT_FALSE(Control().IsBlending()) << "with a cut";
}

TEST_F(CameraCommandsTest, APathPositionIsWaitedForUnlessItIsJumpedTo) {
    Control();
    // Two path points, each a position of three numbers and a rotation of four, 8 units apart
    // along x.
    Camera& rail = Kept<Camera>("mod_engobj_zantor.camera",
                                "name \"rail\" state \"world\" movement_mode \"fixed\" max_velocity 0.5 "
                                "max_acceleration 1.0 max_deceleration 1.0 path 0.0 0.0 3.0 0.0 0.0 0.0 1.0 "
                                "8.0 0.0 3.0 0.0 0.0 0.0 1.0",
                                "rail");
    Control().SwitchCamera(Interface(100500, "rail"), 0);
    story::ScriptObject* script =
        Script(101200, {"id 100002 cmdtype \"set_camerapath_position\" camera \"100500\" pathposition 4.0 "
                        "movementmode \"normal\" wait 1 next \"100003\"",
                        "id 100003 cmdtype \"set_camerapath_position\" camera \"100500\" pathposition 0.25 "
                        "movementmode \"teleport\" wait 1 next \"100004\"",
                        Mark(100004, 1)});
    script->Update(0.1f);
    EXPECT_EQ(At(script), 100002) << "far from 4 on the path";
    // The camera gets no step between these two updates, so asking for the same position again
    // must neither move it nor pass for an arrival.
    script->Update(0.1f);
    EXPECT_EQ(At(script), 100002) << "asked again";
    int frames = 0;
    for (; frames < 400 && At(script) == 100002; ++frames) {
        // The camera is stepped by hand and before the script, so the script sees the new position
        // in the same frame.
        rail.Action(0.05f);
        script->Update(0.05f);
    }
    // At the top speed of 0.5 the 4 units take 8 s, or 160 frames of 0.05 s, and speeding up and
    // braking add to that. A jump would end the loop far below 100, while the limit of 400 frames
    // allows 20 s.
    EXPECT_GT(frames, 100) << "4 units at 0.5 a second at most";
    EXPECT_EQ(Marked(), 1) << "arrived, then jumped and went on in the same frame";
    // The teleport also asks to wait, but the camera is in place at once, so the wait is over
    // within the same update.
    EXPECT_FLOAT_EQ(rail.GetPathPos(), 0.25f);
}

TEST_F(CameraCommandsTest, TheShakerAndTheActionCameraHeights) {
    story::ScriptObject* script =
        Script(101300, {"id 100002 cmdtype \"camerashaker\" operation \"start\" amplitude 0.5 next \"100003\"",
                        "id 100003 cmdtype \"modifyactioncamera\" focus_height 3.0 next \"100004\"",
                        "id 100004 cmdtype \"delay\" delay 0.0 next \"100005\"",
                        "id 100005 cmdtype \"camerashaker\" operation \"stop\" next \"100006\"",
                        "id 100006 cmdtype \"modifyactioncamera\" destination \"100999\" camera_height 4.0 "
                        "next \"100007\"",
                        "id 100007 cmdtype \"delay\" delay 0.0 next \"100008\"",
                        "id 100008 cmdtype \"modifyactioncamera\" next \"100009\"", Mark(100009, 1)});
    // The shared camera state, taken by reference, so each check below reads what the latest
    // update left there.
    camera::CameraProcessState& cameras = camera::CameraState();
    script->Update(0.1f);
    EXPECT_TRUE(cameras.shake.shaking);
    EXPECT_FLOAT_EQ(cameras.shake.radius, 0.5f);
    // The script names no speed; this is the one the shaker uses by itself.
    EXPECT_FLOAT_EQ(cameras.shake.maxVel, 1.3f);
    EXPECT_FLOAT_EQ(cameras.actionSettings.floorHeight, 3.0f);
    // A height that is not given counts as 0, and what 0 means depends on whether the command has
    // a destination.
    EXPECT_FLOAT_EQ(cameras.actionSettings.cameraHeight, 2.0f) << "0 without a destination: the default";
    script->Update(0.1f);
    EXPECT_FALSE(cameras.shake.shaking);
    EXPECT_FLOAT_EQ(cameras.actionSettings.floorHeight, 3.0f) << "0 with a destination: left as it is";
    EXPECT_FLOAT_EQ(cameras.actionSettings.cameraHeight, 4.0f);
    script->Update(0.1f);
    EXPECT_EQ(Marked(), 1);
    // Neither height nor a destination is given, so both values return to their defaults: 3.0 goes
    // back to 1.5 and 4.0 to 2.0.
    EXPECT_FLOAT_EQ(cameras.actionSettings.floorHeight, 1.5f);
    EXPECT_FLOAT_EQ(cameras.actionSettings.cameraHeight, 2.0f);
}

TEST_F(CameraCommandsTest, CheckVisibilityLooksAlongThePlusYAxisAndIsBlockedByARealWall) {
    // The module has to be admitted before the client can be made by its type name.
    disp->Admit(rec.Handler(), "shell", "pathtest", PathModule, nullptr);
    const v3d_CUtilPtr<ClientPath> client = MakeAs<ClientPath>("pathtest.client", "name \"client\"", "client");
    // Set before the first script runs, since the child is looked up by name while commands
    // execute.
    client->stateWorld = world.Get();
    // The watcher at (0, 10, 1) looks down -y (turned half round z); the others stand before it.
    const struct {
        int id;
        // Position, then rotation as a quaternion. The watcher's (0, 0, 1, 0) turns +y into -y.
        // Seen from it, 100802 is 10 units straight ahead, 100803 is 6 to the side at the same
        // depth, which is atan(6 / 10) or 30.96 degrees, and 100804 is 19 units straight above.
        Transf at;
    } places[] = {{100801, {{0, 10, 1}, {0, 0, 1, 0}}},
                  {100802, {{0, 0, 1}, {0, 0, 0, 1}}},
                  {100803, {{-6, 0, 1}, {0, 0, 0, 1}}},
                  {100804, {{0, 10, 20}, {0, 0, 0, 1}}}};
    // Keeps the position objects referenced until the test ends.
    std::vector<v3d_CUtilPtr<v3d_CEngPos>> held;
    for (const auto& p : places) {
        held.push_back(state->NewPos("test", "p"));
        held.back()->SetEnable(true);
        held.back()->SetTransf(p.at);
        const std::string name = "pos" + std::to_string(p.id);
        // An id leads to a place in two steps: the figure names this holder, and the holder is
        // given the position object. It is therefore made before the figure.
        const v3d_FrmActorPtr holder = Keep(Make("mod_engobj.pos", "name \"" + name + "\"", name.c_str()));
        holder->callObj("test", nullptr, "set_posobj", held.back().Get());
        Keep(Make("cameratest.figure", "id " + std::to_string(p.id) + " selectpos_actor \"" + name + "\"", "figure"));
    }
    // Runs one check from the watcher to the target in a script of its own and tells whether it
    // took the true branch. A negative vertical angle means the same limit as the horizontal one.
    const auto visible = [&](int target, float angle, const char* type = "checkvisibility", float vertical = -1) {
        if (vertical < 0) vertical = angle;
        // Kept across calls, so each check gets a fresh script id and with it a resource file of
        // its own.
        static int id = 101400;
        // Removes the mark of an earlier check. The false branch leads nowhere, so a stale 1 would
        // pass for a true answer.
        world::GameState::Get()->vars.Clear();
        story::ScriptObject* script =
            Script(++id, {std::string("id 100002 cmdtype \"") + type + "\" source \"100801\" target \"" +
                              std::to_string(target) + "\" angle_horiz " + std::to_string(angle) + " angle_vert " +
                              std::to_string(vertical) + " next_true \"100003\" next_false \"\"",
                          Mark(100003, 1)});
        script->Update(0.1f);
        return Marked() == 1;
    };
    EXPECT_TRUE(visible(100802, 10.0f));
    EXPECT_TRUE(visible(100802, 10.0f, "checkvisibility2"));
    EXPECT_FALSE(visible(100803, 30.0f)) << "about 31 degrees off the view";
    EXPECT_TRUE(visible(100803, 32.0f));
    // The limits are inclusive: an offset of 0 passes a limit of 0, and 90 degrees up passes a
    // limit of 90.
    EXPECT_TRUE(visible(100804, 0.0f, "checkvisibility", 90.0f)) << "straight above: no horizontal offset";
    EXPECT_FALSE(visible(100804, 0.0f, "checkvisibility", 89.0f)) << "but 90 degrees up";
    // At y = 5, halfway between the watcher at 10 and the target at 0. It goes up last because the
    // checks above need a clear line.
    PlaceWallFacingPlusY(5.0f);
    EXPECT_FALSE(visible(100802, 10.0f)) << "the wall stands between them";
    EXPECT_FALSE(visible(100802, 10.0f, "checkvisibility2"));
}

}  // namespace
