#include "mod/entity/follow_transf.h"

#include "mod/entity/entity_fixture.h"

namespace {

class FollowTransfTest : public EntityTest {
protected:
    FollowTransfTest() {
        camera = AddMover("camera");
        spot = AddMover("spot");
    }

    v3d_CUtilPtr<v3d_CModEntityFollowTransf> MakeFollow(const char* translTime, const char* quatTime,
                                                        const char* extra = "") {
        const std::string config =
            std::string("name \"follow\" aim_name \"spot\" target_name \"camera\" transl_time ") + translTime +
            " quat_time " + quatTime + " " + extra;
        return MakeAs<v3d_CModEntityFollowTransf>("mod_entity.followtransf", config, "follow");
    }

    Mover* camera = nullptr;
    Mover* spot = nullptr;
};

void ExpectNear(const v3d_FrmVec3f& a, const v3d_FrmVec3f& b) {
    EXPECT_NEAR(a.x, b.x, 1e-5);
    EXPECT_NEAR(a.y, b.y, 1e-5);
    EXPECT_NEAR(a.z, b.z, 1e-5);
}

void ExpectSameRotation(const v3d_FrmQuatf& a, const v3d_FrmQuatf& b) {
    const float sign = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w < 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(a.x, sign * b.x, 1e-5);
    EXPECT_NEAR(a.y, sign * b.y, 1e-5);
    EXPECT_NEAR(a.z, sign * b.z, 1e-5);
    EXPECT_NEAR(a.w, sign * b.w, 1e-5);
}

TEST_F(FollowTransfTest, EachStepCoversItsShareOfTheRemainingOffset) {
    spot->transf.t = {10, 0, 0};
    const v3d_CUtilPtr<v3d_CModEntityFollowTransf> follow = MakeFollow("1.0", "0.0");
    ASSERT_EQ(rec.ErrorCount(), 0);
    EXPECT_TRUE(follow->IsActive());
    // ft = 0.02 / 0.5 = 0.04: rest 0 -> 0.4, motion 0.016, rest left 0.384.
    follow->Action(0.02f);
    ExpectNear(camera->transf.t, {0.016f, 0, 0});
    ExpectNear(follow->GetRest().t, {0.384f, 0, 0});
    // Goal 9.984: rest 0.384 + 9.6 * 0.04 = 0.768, motion 0.03072.
    follow->Action(0.02f);
    ExpectNear(camera->transf.t, {0.016f + 0.03072f, 0, 0});
    EXPECT_EQ(CallLog().size(), 2u);
    EXPECT_TRUE(CallLog().front().starts_with("camera callTranslquatf follow add_motion ")) << CallLog().front();
}

TEST_F(FollowTransfTest, ShortTimesSendTheWholeOffsetAndRotationHalvesAtHalfTheTime) {
    const v3d_FrmQuatf quarter = v3d_FrmQuatf::FromAxisAngle({0, 0, 1}, 1.5707964f);
    camera->transf = {{1, 1, 0}, v3d_FrmQuatf::FromAxisAngle({0, 0, 1}, 0.5f)};
    spot->transf = {{1, 4, 0}, camera->transf.q * quarter};
    const v3d_CUtilPtr<v3d_CModEntityFollowTransf> follow = MakeFollow("0.04", "0.08");
    follow->Action(0.02f);  // ft = 1, fq = 0.5: the rest turns half way, the motion half of that
    ExpectNear(camera->transf.t, {1, 4, 0});
    ExpectSameRotation(follow->GetRest().q, v3d_FrmQuatf::FromAxisAngle({0, 0, 1}, 1.5707964f / 4));
    ExpectSameRotation(camera->transf.q, v3d_FrmQuatf::FromAxisAngle({0, 0, 1}, 0.5f + 1.5707964f / 4));

    follow->call("c", nullptr, "set_quat_time_zero");
    follow->Action(0.02f);
    ExpectSameRotation(camera->transf.q, spot->transf.q);
    ExpectNear(camera->transf.t, spot->transf.t);
}

TEST_F(FollowTransfTest, MissingOrZeroEndsAndSwitchesBehaveAsCommanded) {
    const v3d_CUtilPtr<v3d_CModEntityFollowTransf> follow = MakeFollow("0.0", "0.0", "activate_now 0");
    EXPECT_EQ(follow->intCall("c", nullptr, "is_active"), 0);
    follow->call("c", nullptr, "activate");
    EXPECT_EQ(follow->intCall("c", nullptr, "is_active"), 1);

    spot->transf = {{3, 0, 0}, {0, 0, 0, 0}};
    follow->Action(0.1f);  // an all-zero quaternion: the goal stays the current rest, the identity
    EXPECT_EQ(camera->transf, v3d_FrmTranslQuatf::Identity());

    follow->call("c", nullptr, "set_aim_none");
    spot->transf = {{3, 0, 0}, {0, 0, 0, 1}};
    follow->Action(0.1f);
    follow->callActor("c", nullptr, "set_aim", spot);
    follow->call("c", nullptr, "set_target_none");
    follow->Action(0.1f);
    EXPECT_EQ(CallLog().size(), 1u) << "only the step with both ends sends";
    follow->callActor("c", nullptr, "set_target", camera);
    follow->call("c", nullptr, "deactivate");
    EXPECT_FALSE(follow->IsActive());
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(FollowTransfTest, StoredFollowerKeepsItsEndsTimesAndRest) {
    spot->transf.t = {10, 0, 0};
    v3d_CUtilPtr<v3d_CModEntityFollowTransf> follow = MakeFollow("1.0", "0.0");
    follow->Action(0.02f);
    std::vector<v3d_FrmActorPtr> loaded = RoundTrip({camera, spot, follow});
    ASSERT_EQ(rec.ErrorCount(), 0);
    auto& back = dynamic_cast<v3d_CModEntityFollowTransf&>(*loaded[2]);
    ExpectNear(back.GetRest().t, {0.384f, 0, 0});
    auto& cam = dynamic_cast<Mover&>(*loaded[0]);
    cam.transf.t = {0.016f, 0, 0};
    dynamic_cast<Mover&>(*loaded[1]).transf.t = {10, 0, 0};
    CallLog().clear();
    back.Action(0.02f);
    ExpectNear(cam.transf.t, {0.016f + 0.03072f, 0, 0});
}

}  // namespace
