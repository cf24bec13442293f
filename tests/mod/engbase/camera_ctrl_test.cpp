/*
 * Drives a camera controller through its text commands, with a scripted source, an optional look
 * actor, and a logging probe or a real view port as the target. A test sets the source's
 * transformation, sends "update", and compares GetTransf() or the log with values worked out by
 * hand. With observing off the camera takes the source's place; with it on, it trails a displaced
 * point at a rate that depends on the time fed through Action(). A collision query can shorten the
 * way to that point, but only once a client image has been handed over, which is what SceneImage
 * is for.
 */
#include "mod/engbase/camera_ctrl.h"

#include <cmath>

#include "eng/space/space_scene.h"
#include "mod/engbase/view_fixture.h"

namespace {

/// A client image whose scene is a test scene of the spatial registries: the collision query of the
/// camera meets real geometry through it.
class SceneImage final : public v3d_CEngClientImage {
public:
// The query list calls this macro once per query. `params` and `args` bring their own parentheses,
// so a query becomes an override that forwards to the scene's method of the same name. A query
// added to the list therefore needs a matching method in SpaceScene, or this class stops
// compiling.
#define SCENE_IMAGE_QUERY(name, R, params, args) \
    R name params override {                     \
        return scene.name args;                  \
    }
    V3D_ENG_ACCESS_QUERIES(SCENE_IMAGE_QUERY)
#undef SCENE_IMAGE_QUERY

    void AdvanceLocalTime(float) override {}
    // The hand-written overrides hold no state: setters drop their arguments and getters give
    // zero, null or a default transformation. Real answers come only from the forwarded queries.
    void Snap() override {}
    float GetDelay() override {
        return 0;
    }
    v3d_CUtilPtr<v3d_CEngViewCtx> CreateViewCtx(const v3d_CUtilStr&, v3d_CEngGfxEnv*) override {
        return nullptr;
    }
    v3d_CUtilPtr<v3d_CEngSoundPort> CreateSoundPort(const v3d_CUtilStr&, v3d_CDrvSoundEng*, int) override {
        return nullptr;
    }
    v3d_EngTranslQuatf GetNewestPosTransf(int) override {
        return {};
    }
    v3d_EngTranslQuatf GetPosOffset(int) override {
        return {};
    }
    void SetPosOffset(int, const v3d_EngTranslQuatf&) override {}
    void CorrectPos(int, const v3d_EngTranslQuatf&) override {}
    void SetModeCtrl(int, int) override {}
    void SetModeEnable(int, bool) override {}
    void SetModePhase(int, float) override {}
    void SetModeVel(int, float) override {}
    void SetModeTarget(int, float) override {}
    void SetModeTargetShortest(int, float) override {}

    // Public because the test adds walls to it and opens a frame on its stack. Held by value, so
    // the geometry lives exactly as long as the image.
    SpaceScene scene;
};

/// The square x = at, facing -x, as one instance of kind 1 at position 1000 + id.
void AddWall(SpaceScene& scene, int id, float at) {
    TestMesh m;
    // The corner order sets the facing: the first two edges are (0, 0, 40) and (0, 40, 0), whose
    // cross product is (-1600, 0, 0). Listing the corners the other way round would turn the wall
    // towards +x.
    m.AddQuad({at, -20, -20}, {at, -20, 20}, {at, 20, 20}, {at, 20, -20});
    scene.SetModel(id, v3d_CUtilPtr<TestModelDef>(new TestModelDef(std::move(m))));
    // Wall 1 gets position id 1001, the number a test must pass to "set_exclude_posid" to see
    // through it.
    scene.SetPos(1000 + id, Transf::Identity());
    scene.AddInst(id, 1000 + id, id);
}

class CameraCtrlTest : public EngViewTest {
protected:
    // The names are the ones MakeCtrl writes into its configuration, so the two places must change
    // together.
    CameraCtrlTest() {
        src = &AddAnswerer("src");
        target = AddProbe("vp");
    }

    // `extra` is appended as it is and has to supply coll_size, displace_camera and follow_time;
    // the fixed part already ends in a blank. An empty look_src means that no look turns the
    // source.
    v3d_CUtilPtr<v3d_CModEngBaseCameraCtrl> MakeCtrl(const char* extra) {
        const std::string config = std::string(
                                       "name \"cc\" rawtransf_src \"src\" look_src \"\" transf_target \"vp\" "
                                       "transf_cmd \"update_transf\" ") +
                                   extra;
        return MakeAs<v3d_CModEngBaseCameraCtrl>("mod_engbase.cameractrl", config, "cc");
    }

    /// The translations the target received, in order.
    std::vector<std::string> Sent() const {
        std::vector<std::string> sent;
        for (const std::string& line : CallLog()) {
            // The prefix is 36 characters long, so what remains is the bare value, such as
            // "0,0,0|0,0,0,0". rfind with position 0 tests the start of the line only.
            if (line.rfind("vp callTranslquatf cc update_transf ", 0) == 0) sent.push_back(line.substr(36));
        }
        return sent;
    }

    Answerer* src = nullptr;
    Probe* target = nullptr;
};

TEST_F(CameraCtrlTest, PlainModePassesTheSourceTurnedByTheLook) {
    const float s = std::sqrt(0.5f);
    src->transf = {{1, 2, 3}, {0, 0, s, s}};
    Answerer& look = AddAnswerer("look");
    look.look = {s, 0, 0, s};
    const auto cc = MakeAs<v3d_CModEngBaseCameraCtrl>(
        "mod_engbase.cameractrl",
        "name \"cc\" rawtransf_src \"src\" look_src \"look\" transf_target \"vp\" transf_cmd \"update_transf\" "
        "coll_size 1.0 displace_camera 0.0 -5.0 0.0 follow_time 1.0",
        "cc");
    ASSERT_EQ(rec.ErrorCount(), 0) << rec.LastCode().View();
    EXPECT_TRUE(cc->IsActive());
    cc->call("test", nullptr, "update");
    // Observe is off: displacement and collision size do not matter. R.q · L, the Hamilton product.
    const v3d_FrmQuatf q = v3d_FrmQuatf{0, 0, s, s} * v3d_FrmQuatf{s, 0, 0, s};
    EXPECT_NEAR(q.x, 0.5f, 1e-6f);
    // The sign of y tells the order of the factors: R.q · L gives y = z1·x2 = 0.5, while L · R.q
    // would give -0.5.
    EXPECT_NEAR(q.y, 0.5f, 1e-6f);
    const v3d_FrmTranslQuatf camera = cc->GetTransf(nullptr);
    EXPECT_EQ(camera.t, (v3d_FrmVec3f{1, 2, 3}));
    EXPECT_NEAR(camera.q.x, 0.5f, 1e-6f);
    EXPECT_NEAR(camera.q.y, 0.5f, 1e-6f);
    EXPECT_NEAR(camera.q.z, 0.5f, 1e-6f);
    EXPECT_NEAR(camera.q.w, 0.5f, 1e-6f);
    EXPECT_EQ(Sent().size(), 1u);
    // A follow time is configured, yet without observing no timer is started.
    EXPECT_EQ(cc->GetFollowTimer(), v3d_CModEngBaseCameraCtrl::kNoTimer);
}

TEST_F(CameraCtrlTest, WithoutSourceTheNullTransformationIsSent) {
    const auto cc = MakeAs<v3d_CModEngBaseCameraCtrl>(
        "mod_engbase.cameractrl",
        "name \"cc\" rawtransf_src \"\" look_src \"\" transf_target \"vp\" transf_cmd \"update_transf\" coll_size 0.0 "
        "displace_camera 0.0 -5.0 0.0 follow_time 1.0",
        "cc");
    cc->call("test", nullptr, "set_observe_on");
    cc->call("test", nullptr, "update");
    // The result is zero throughout, quaternion included, not the identity with w = 1. The
    // displacement of -5 is not added either, although observing is on.
    EXPECT_EQ(Sent(), std::vector<std::string>{"0,0,0|0,0,0,0"});
}

TEST_F(CameraCtrlTest, TheObservingCameraFollowsByTheFractionOfTheFrameTime) {
    src->transf = {{0, 0, 0}, {0, 0, 0, 1}};
    // A frame of 0.1 s against a follow time of 0.5 s gives the fraction 0.1 / 0.5 = 0.2 used in
    // the loop.
    const auto cc = MakeCtrl("coll_size 0.0 displace_camera 0.0 -10.0 0.0 follow_time 0.5");
    cc->call("test", nullptr, "set_observe_on");
    cc->call("test", nullptr, "update");
    EXPECT_EQ(cc->GetTransf(nullptr).t, (v3d_FrmVec3f{0, -10, 0})) << "the first observe update jumps";

    // The source moves 10 along +x; each frame of 0.1 s closes a fifth of the remaining gap.
    src->transf.t = {10, 0, 0};
    float x = 0;
    for (int frame = 0; frame < 4; ++frame) {
        cc->Action(0.1f);
        cc->call("test", nullptr, "update");
        // The expected x runs 2, 3.6, 4.88, 5.904: the gap shrinks by a fifth each frame and is
        // never closed entirely.
        x += (10 - x) * 0.2f;
        EXPECT_NEAR(cc->GetTransf(nullptr).t.x, x, 1e-4f) << frame;
        EXPECT_NEAR(cc->GetTransf(nullptr).t.y, -10, 1e-4f);
    }
    // A timer reset jumps; displacement changes keep the timer.
    cc->Action(0.1f);
    cc->callFloat("test", nullptr, "set_displace_camera_y", -20);
    // 0.1 and not 0.5: the time of the four earlier frames was used up by their updates.
    EXPECT_NEAR(cc->GetFollowTimer(), 0.1f, 1e-6f);
    cc->callInt("test", nullptr, "set_exclude_posid", 4);
    EXPECT_EQ(cc->GetFollowTimer(), v3d_CModEngBaseCameraCtrl::kNoTimer);
    cc->call("test", nullptr, "update");
    // Both coordinates land at once, x from about 5.9 and y from -10, because the timer was
    // cleared before this update.
    EXPECT_EQ(cc->GetTransf(nullptr).t, (v3d_FrmVec3f{10, -20, 0}));

    cc->call("test", nullptr, "reset");
    EXPECT_FALSE(cc->IsObserving());
    EXPECT_TRUE(cc->GetTransf(nullptr).IsAllZero());
    EXPECT_EQ(rec.ErrorCount(), 0) << rec.LastCode().View();
}

TEST_F(CameraCtrlTest, TheObservingCameraStopsAtAWallAndWithoutImageStandsAtTheDisplacement) {
    // The source looks along +x (a quarter turn about z), so a displacement of -10 along its y axis
    // points along world +x, through the wall at x = 4.
    const float s = std::sqrt(0.5f);
    src->transf = {{0, 0, 0}, {0, 0, s, s}};
    // With a follow time of 0 the expected eyes are the goals themselves, and no Action() is
    // needed between updates.
    const auto cc = MakeCtrl("coll_size 0.5 displace_camera 0.0 -10.0 0.0 follow_time 0.0");
    cc->call("test", nullptr, "set_observe_on");

    cc->call("test", nullptr, "update");
    v3d_FrmVec3f eye = cc->GetTransf(nullptr).t;
    EXPECT_NEAR(eye.x, 10, 1e-4f) << "no client image: no query, the eye is R.t + d";
    EXPECT_NEAR(eye.y, 0, 1e-4f);

    const v3d_CUtilPtr<SceneImage> image = new SceneImage;
    // Declared after the image, so it is destroyed first, before `image` lets go of the scene
    // whose stack it uses.
    const v3d_CUtilMemStackFrame frame(image->scene.Stack());
    AddWall(image->scene, 1, 4);
    cc->callObj("test", nullptr, "set_clientimageobj", image.Get());
    cc->call("test", nullptr, "update");
    eye = cc->GetTransf(nullptr).t;
    // The centre stops one radius short of the wall: 4 - 0.5 = 3.5. The tolerance is wider than
    // for the eyes that no wall stops.
    EXPECT_NEAR(eye.x, 3.5f, 2e-3f) << "the sphere of radius 0.5 touches the wall";
    EXPECT_NEAR(eye.y, 0, 1e-4f);
    EXPECT_NEAR(eye.z, 0, 1e-4f);

    // The wall's own position left out: the whole way.
    cc->callInt("test", nullptr, "set_exclude_posid", 1001);
    cc->call("test", nullptr, "update");
    EXPECT_NEAR(cc->GetTransf(nullptr).t.x, 10, 1e-4f);

    // Another class is no image: no query.
    cc->callInt("test", nullptr, "set_exclude_posid", 0);
    // The exclusion is back at 0, so the old image would stop the eye at 3.5 again. Reaching 10
    // shows that the wrong object replaced the image and was not merely ignored.
    cc->callObj("test", nullptr, "set_clientimageobj", gfxEnv.Get());
    cc->call("test", nullptr, "update");
    EXPECT_NEAR(cc->GetTransf(nullptr).t.x, 10, 1e-4f);
    EXPECT_EQ(rec.ErrorCount(), 0) << rec.LastCode().View();
}

}  // namespace

namespace {

TEST_F(CameraCtrlTest, TheCameraReachesAViewPortThroughItsCommandAndTakesNoTransformation) {
    // A real view port takes the probe's place, so the command name and argument kind have to be
    // ones it understands.
    const v3d_FrmActorPtr vp =
        Make("mod_engbase.viewport",
             "name \"world\" target_neg_x 0.0 target_pos_x 1.0 target_neg_y 0.0 target_pos_y 1.0 "
             "target_neg_z 0.0 target_pos_z 1.0 next \"\" coupled 0 extconfig_actor \"\" "
             "extconfig_entry_proj \"\" extconfig_entry_param \"\" renderstat \"\" proj_ortho 0 "
             "proj_open_x 0.0 proj_open_y 0.0 proj_center_x 0.0 proj_center_y 0.0 "
             "proj_neg_z 0.1 proj_pos_z 100.0",
             "world");
    const float s = std::sqrt(0.5f);
    src->transf = {{1, 2, 3}, {0, 0, s, s}};
    const auto cc = MakeAs<v3d_CModEngBaseCameraCtrl>(
        "mod_engbase.cameractrl",
        "name \"cc\" rawtransf_src \"src\" look_src \"\" transf_target \"world\" transf_cmd \"update_transf\" "
        "coll_size 0.0 displace_camera 0.0 0.0 0.0 follow_time 0.0",
        "cc");
    cc->call("test", nullptr, "update");
    const v3d_FrmTranslQuatf seen = vp->translquatfCall("test", nullptr, "get_transf");
    EXPECT_EQ(seen.t, (v3d_FrmVec3f{1, 2, 3}));
    EXPECT_EQ(seen.q, (v3d_FrmQuatf{0, 0, s, s}));
    EXPECT_EQ(cc->translquatfCall("test", nullptr, "get_transf").t, (v3d_FrmVec3f{1, 2, 3}));
    // Checked before the next call, so that the code read after it can only come from
    // "set_transf".
    ASSERT_EQ(rec.ErrorCount(), 0) << rec.LastCode().View();

    cc->callTranslquatf("test", nullptr, "set_transf", {{0, 0, 0}, {0, 0, 0, 1}});
    EXPECT_EQ(rec.LastCode(), "mod/engutil/mod_engv3d_Utiltransfbase.update_transf");
    // The refused command leaves the computed transformation as the last update made it.
    EXPECT_EQ(cc->GetTransf(nullptr).t, (v3d_FrmVec3f{1, 2, 3}));
}

}  // namespace
