// The motion server and the walking physics over a scene of real model geometry: falling, landing,
// sliding along a wall, jumping, riding a platform, being squeezed, and queries made during a move.
#include <cmath>

#include "mod/entity/motion_fixture.h"
#include "mod/entity/motion_math.h"
#include "mod/entity/walk_phys.h"

namespace {

using Transf = v3d_FrmTranslQuatf;

Transf At(float x, float y, float z) {
    return {{x, y, z}, {0, 0, 0, 1}};
}

constexpr float kTol = 0.02f;

class MotionServerTest : public MotionTest {
protected:
    MotionServerTest() {
        floor = Place(Block("floor", {-20, -20, -1}, {20, 20, 0}));
        wall = Place(Block("wall", {5, -20, 0}, {6, 20, 4}));
    }

    /// A walking-physics actor over the server, with a velocity store.
    void MakeWalker(float gravity = 10, float jumpVel = 5) {
        server = MakeServer();
        vel = Make("mod_entity.storevel", "name \"vel\" track_target \"\" track_cmd \"\"");
        phys = MakeAs<v3d_CModEntityWalkPhys>(
            "mod_entity.walkphys",
            "name \"phys\" motion_actor \"server\" mode \"walk\" look_actor \"\" vel_actor \"vel\" gravity " +
                std::to_string(gravity) + " jump_vel " + std::to_string(jumpVel) +
                " notify_target \"ctl\" notify_cmd_move_forw \"forw\" notify_cmd_move_back \"back\" "
                "notify_cmd_move_stop \"stop\" notify_cmd_floor_begin \"landed\" notify_cmd_floor_end \"airborne\"",
            "phys");
        CallLog().clear();
    }
    /// One frame of dt: the walker's step with the requested motion, then the server's move.
    void Frame(const Transf& request = Transf::Identity(), float dt = 0.05f) {
        phys->Action(dt);
        if (!request.EqualsScalar(1)) phys->callTranslquatf("t", nullptr, "add_motion", request);
        phys->call("t", nullptr, "update");
        server->call("t", nullptr, "update");
    }
    float Z() const { return body->GetTotalTransf().t.z; }

    v3d_CEngPos* floor = nullptr;
    v3d_CEngPos* wall = nullptr;
    v3d_CUtilPtr<v3d_CModEntityMotionServer> server;
    v3d_FrmActorPtr vel;
    v3d_CUtilPtr<v3d_CModEntityWalkPhys> phys;
};

TEST_F(MotionServerTest, FallsLandsOnceSlidesAlongTheWallAndJumps) {
    body->SetTransf(At(0, 0, 3));
    MakeWalker();
    ASSERT_EQ(rec.ErrorCount(), 0) << rec.LastCode();

    // Falling from 3 to rest on the floor at the ellipsoid's half height 0.9: a drop of 2.1 under
    // gravity 10 takes about 0.65 s.
    float lowest = Z();
    for (int i = 0; i < 30; ++i) {
        Frame();
        lowest = std::min(lowest, Z());
    }
    EXPECT_NEAR(Z(), kHalf.z, kTol);
    EXPECT_GT(lowest, kHalf.z - kTol) << "never sinks into the floor";
    EXPECT_EQ(server->intCall("t", nullptr, "is_on_floor"), 1);
    EXPECT_EQ(server->GetFloor(), floor);
    EXPECT_EQ(Count("floor_on"), 1) << "the floor begins once, however long the body stands";
    EXPECT_EQ(Count("floor_off"), 0);
    EXPECT_EQ(Count("landed"), 1);
    EXPECT_TRUE(vel->vec3fCall("t", nullptr, "get_vel").IsZero()) << "standing stops the fall";
    EXPECT_GT(server->vec3fCall("t", nullptr, "get_floor_ortho").z, 0);

    // Walking diagonally into the wall at x = 5: x stops at 5 - 0.4, y goes on the whole way.
    CallLog().clear();
    for (int i = 0; i < 10; ++i) Frame(At(1, 1, 0));
    const v3d_FrmVec3f p = body->GetTotalTransf().t;
    EXPECT_NEAR(p.x, 5 - kHalf.x, kTol);
    EXPECT_NEAR(p.y, 10, kTol);
    EXPECT_NEAR(p.z, kHalf.z, kTol);
    EXPECT_EQ(Count("touch_on"), 1) << "the wall; the floor stays touched";
    EXPECT_EQ(Count("forw"), 1);
    EXPECT_EQ(Count("floor_off"), 0) << "sliding keeps the floor";

    // Leaving the wall ends its touch, once.
    CallLog().clear();
    for (int i = 0; i < 3; ++i) Frame(At(-1, 0, 0));
    EXPECT_EQ(Count("touch_off"), 1);
    EXPECT_EQ(Count("touch_on"), 0);
    Frame();
    EXPECT_EQ(Count("stop"), 1);

    // A jump at 5 rises to about v² / 2g = 1.25 and comes down again on the floor.
    CallLog().clear();
    phys->call("t", nullptr, "jump");
    float highest = Z();
    for (int i = 0; i < 40; ++i) {
        Frame();
        highest = std::max(highest, Z());
    }
    EXPECT_NEAR(highest - kHalf.z, 1.25f, 0.15f);
    EXPECT_NEAR(Z(), kHalf.z, kTol);
    EXPECT_EQ(Lines("floor_").size(), 2u) << "one end at the take-off, one begin at the landing";
    ASSERT_EQ(Count("floor_off"), 1);
    EXPECT_LT(Lines("floor_")[0].find("floor_off"), std::string::npos);
    EXPECT_EQ(Count("airborne"), 1);
    EXPECT_EQ(Count("landed"), 1);
    EXPECT_EQ(rec.ErrorCount(), 0) << rec.LastCode();
}

TEST_F(MotionServerTest, InputWalksTheBodyThroughThePhysicsAndTheServer) {
    body->SetTransf({{0, 0, 3}, {0, 0, std::sqrt(0.5f), std::sqrt(0.5f)}});  // facing -x
    MakeWalker();
    const v3d_FrmActorPtr input = Make("mod_entity.motioninput",
                                       "name \"input\" move_scale_x 1.0 move_scale_y 1.0 move_scale_z 1.0 "
                                       "vel_scale_x 0.0 vel_scale_y 0.0 vel_scale_z 0.0 vel_switch_x 0.0 "
                                       "vel_switch_y 0.0 vel_switch_z 0.0 rot_scale_x 0.0 rot_scale_y 0.0 "
                                       "rot_scale_z 0.0 spin_scale_x 0.0 spin_scale_y 0.0 spin_scale_z 0.0 "
                                       "spin_switch_x 0.0 spin_switch_y 0.0 spin_switch_z 0.0 motion_target \"phys\" "
                                       "motion_cmd \"add_motion\" extconfig_actor \"\" extconfig_entry_deadzone \"\" "
                                       "extconfig_entry_smooth_move \"\" extconfig_entry_smooth_rot \"\"",
                                       "input");
    ASSERT_EQ(rec.ErrorCount(), 0) << rec.LastCode();
    for (int i = 0; i < 30; ++i) Frame();
    ASSERT_NEAR(Z(), kHalf.z, kTol);
    // Forwards (own +y, the world's -x) 0.2 a frame, and up 0.5, which walking drops.
    for (int i = 0; i < 10; ++i) {
        input->Action(0.05f);
        input->callFloat("t", nullptr, "move_pos_y", 0.2f);
        input->callFloat("t", nullptr, "move_pos_z", 0.5f);
        input->call("t", nullptr, "update");
        Frame();
    }
    const v3d_FrmVec3f p = body->GetTotalTransf().t;
    EXPECT_NEAR(p.x, -2, kTol);
    EXPECT_NEAR(p.y, 0, kTol);
    EXPECT_NEAR(p.z, kHalf.z, kTol);
    EXPECT_EQ(server->GetFloor(), floor);
}

TEST_F(MotionServerTest, AJumpInTheAirIsForgotten) {
    body->SetTransf(At(0, 0, 3));
    MakeWalker();
    phys->call("t", nullptr, "jump");
    Frame();
    EXPECT_LT(Z(), 3) << "no jump without floor: the body falls";
    EXPECT_LT(vel->vec3fCall("t", nullptr, "get_vel").z, 0);
}

TEST_F(MotionServerTest, AMovingTurningPlatformCarriesTheRider) {
    v3d_CEngPos* platform = Place(Block("platform", {-2, -2, 0}, {2, 2, 0.5f}), At(10, 0, 0));
    body->SetTransf(At(11, 0, 2));
    MakeWalker();
    for (int i = 0; i < 30; ++i) Frame();
    ASSERT_EQ(server->GetFloor(), platform);
    EXPECT_NEAR(Z(), 0.5f + kHalf.z, kTol);

    // The platform moves by +1 along x and turns a quarter about z around its origin: the rider, 1 to
    // its +x, ends 1 to its +y, turned a quarter too.
    const float h = std::sqrt(0.5f);
    platform->SetTransf({{11, 0, 0}, {0, 0, h, h}});
    Frame();
    const Transf t = body->GetTotalTransf();
    EXPECT_NEAR(t.t.x, 11, kTol);
    EXPECT_NEAR(t.t.y, 1, kTol);
    EXPECT_NEAR(t.t.z, 0.5f + kHalf.z, kTol);
    EXPECT_NEAR(std::fabs(t.q.z), h, 1e-3f);
    EXPECT_NEAR(std::fabs(t.q.w), h, 1e-3f);
    EXPECT_EQ(server->GetFloor(), platform);

    // A tilt about a horizontal axis is not carried: only the turn about up is.
    const Transf before = body->GetTotalTransf();
    const Transf tilt{{11, 0, 0}, (v3d_FrmQuatf{0.1f, 0, 0, 1} * v3d_FrmQuatf{0, 0, h, h}).GetNormalized()};
    const Transf carried = v3d_ModEntityCarryAlong(before, {0, 0, 1}, platform->GetTotalTransf(), tilt);
    EXPECT_NEAR(carried.q.x, 0, 1e-6f);
    EXPECT_NEAR(carried.q.y, 0, 1e-6f);
}

TEST_F(MotionServerTest, SqueezeBeginsAndEndsInPairsWithTheirInformation) {
    // A slab lower than the body, too far above its bottom to push it out within maxmoveout.
    v3d_CEngPos* crusher = Place(Block("crusher", {-3, -3, 1}, {3, 3, 2}), At(30, 0, 10));
    body->SetTransf(At(0, 0, 0.95f));
    server = MakeServer();
    server->call("t", nullptr, "update");
    CallLog().clear();
    crusher->SetTransf(At(0, 0, 0));
    server->call("t", nullptr, "update");
    EXPECT_TRUE(server->IsSqueezed());
    server->call("t", nullptr, "update");
    EXPECT_EQ(Count("squeeze_on"), 1) << "still squeezed: no second begin";
    crusher->SetTransf(At(30, 0, 10));
    server->call("t", nullptr, "update");
    EXPECT_FALSE(server->IsSqueezed());
    EXPECT_EQ(Count("squeeze_off"), 1);
    EXPECT_EQ(Count("touch_on"), Count("touch_off")) << "the crusher's touch ended with it";
    std::vector<std::string> infos;
    for (const auto& m : rec.infos) {
        if (std::string(m.msg.m_Code.View()).starts_with("mod/entity")) infos.emplace_back(m.msg.m_Code.View());
    }
    const std::vector<std::string> want = {"mod/entity/mod_entity_motionserver.squeeze_begin",
                                           "mod/entity/mod_entity_motionserver.squeeze_end"};
    EXPECT_EQ(infos, want);
}

/// A responder of the kind "ground" that, told "floor_on", asks the server for more motion, for its
/// transformation and for a move, as a character's floor handler might.
class FloorAsker : public Probe {
public:
    bool HasCmd(v3d_CFrmCmd cmd) override { return cmd == "ground"; }
    void call(V3D_FRM_SLOT_PARAMS()) override {
        Probe::call(info, sender, cmd);
        if (cmd != "floor_on" || server == nullptr) return;
        server->callTranslquatf("asker", this, "add_motion", At(0, 0, 0.5f));
        seen = server->translquatfCall("asker", this, "get_totaltransf");
        server->call("asker", this, "update");
    }
    v3d_CFrmActor* server = nullptr;
    Transf seen{};
};

TEST_F(MotionServerTest, AQueryDuringAMoveStartsNoSecondMoveAndItsMotionWaits) {
    body->SetTransf(At(0, 0, 3));
    server = MakeServer("floor_kind \"ground\"");
    const v3d_CUtilPtr<FloorAsker> asker = new FloorAsker;
    asker->server = server.Get();
    world->resp->AddEntry(rec.Handler(), "t", floor, asker.Get());

    // The asker hears the floor begin through the registry under the watch's kind; it answers every kind.
    server->callTranslquatf("t", nullptr, "add_perform_motion", At(0, 0, -3));
    EXPECT_NEAR(Z(), kHalf.z, kTol);
    EXPECT_EQ(Count("floor_on"), 2) << "the target and the responder, once each";
    EXPECT_NEAR(asker->seen.t.z, 3, kTol) << "asked during the move: the position as it stood";
    EXPECT_EQ(server->GetPendingMotion().t.z, 0.5f) << "the motion asked for during the move waits";
    server->call("t", nullptr, "flush_motion");
    EXPECT_NEAR(Z(), kHalf.z + 0.5f, kTol);
}

TEST_F(MotionServerTest, ParameterReportAndCollisionSwitch) {
    server = MakeServer(
        "inform_cmd_posid \"set_motion_posid\" inform_cmd_boxid \"set_motion_boxid\" "
        "inform_cmd_collprec \"set_motion_collprec\" inform_cmd_maxmoveout \"set_motion_maxmoveout\" "
        "inform_cmd_ilk_mask \"set_motion_ilk_mask\" inform_cmd_ilk_value \"set_motion_ilk_value\" "
        "inform_cmd_floor_eps \"set_motion_floor_eps\" inform_cmd_floor_step \"set_motion_floor_step\" "
        "inform_cmd_floor_posid \"set_motion_floor_posid\"");
    CallLog().clear();
    server->callActor("t", nullptr, "assign_inform", ctl);
    const std::string box = std::to_string(world->box->GetId()), pos = std::to_string(body->GetId());
    const std::vector<std::string> want = {
        "ctl callInt server set_motion_posid " + pos,     "ctl callInt server set_motion_boxid " + box,
        "ctl callFloat server set_motion_collprec 0.001", "ctl callFloat server set_motion_maxmoveout 0.5",
        "ctl callInt server set_motion_ilk_mask 0",       "ctl callInt server set_motion_ilk_value 0",
        "ctl callFloat server set_motion_floor_eps 0.05", "ctl callFloat server set_motion_floor_step 0.3",
        "ctl callInt server set_motion_floor_posid 0"};
    EXPECT_EQ(CallLog(), want) << "an empty up-direction command is skipped";

    CallLog().clear();
    server->call("t", nullptr, "set_coll_enable_off");
    EXPECT_EQ(world->box->GetPos(), nullptr);
    server->call("t", nullptr, "set_coll_enable_on");
    EXPECT_EQ(world->box->GetPos(), body.Get());
    const std::vector<std::string> boxes = {"ctl callInt server set_motion_boxid 0",
                                            "ctl callInt server set_motion_boxid " + box};
    EXPECT_EQ(CallLog(), boxes);
}

TEST_F(MotionServerTest, UpdateTransfKeepsThePendingMotionAndQueriesPerformIt) {
    body->SetTransf(At(0, 0, 2));
    server = MakeServer("coll_enable 0");
    server->callTranslquatf("t", nullptr, "add_motion", At(1, 0, 0));
    server->callTranslquatf("t", nullptr, "update_transf", At(0, 3, 2));
    EXPECT_TRUE(TransfNear(body->GetTransf(), At(0, 3, 2))) << "written directly";
    EXPECT_TRUE(TransfNear(server->translquatfCall("t", nullptr, "get_transf"), At(1, 3, 2)))
        << "the query performs the pending motion on top of the new transformation";
    server->call("t", nullptr, "flush_motion");
    EXPECT_TRUE(TransfNear(body->GetTransf(), At(1, 3, 2))) << "flush right after a move does nothing";
    EXPECT_EQ(server->intCall("t", nullptr, "is_on_floor"), 0) << "collision off never has a floor";

    const float nan = std::nanf("");
    server->callTranslquatf("t", nullptr, "add_perform_motion", {{nan, 0, 0}, {0, 0, 0, 1}});
    server->callTranslquatf("t", nullptr, "add_perform_motion", {});
    EXPECT_TRUE(TransfNear(body->GetTransf(), At(1, 3, 2))) << "a motion that is not finite or all zero is dropped";
    EXPECT_TRUE(server->GetPendingMotion().EqualsScalar(1));
}

TEST(MotionMath, FloorCosineOfASphereAndItsLimits) {
    // A unit sphere and step s: the normal at height s above the lowest point makes cos = 1 - s with up.
    const v3d_CUtilMat3x3<float> unit{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    for (const float s : {0.1f, 0.3f, 0.5f, 1.0f}) EXPECT_NEAR(v3d_ModEntityFloorCos(unit, {0, 0, 1}, s), 1 - s, 1e-5f);
    EXPECT_EQ(v3d_ModEntityFloorCos(unit, {0, 0, 2}, 0), 1.0f) << "step 0: nothing is floor";
    EXPECT_TRUE(std::isnan(v3d_ModEntityFloorCos(unit, {0, 0, 1}, 2.5f))) << "beyond twice the extent";
}

}  // namespace
