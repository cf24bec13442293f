// Walking to a target and the walking physics against stand-ins for the physics and motion actors:
// turn and step limits, arrival, gravity, jumps, look pitch, the modes and the notifications.
#include <cmath>
#include <string>
#include <utility>

#include "mod/entity/entity_fixture.h"
#include "mod/entity/transf_near.h"
#include "mod/entity/walk_goto.h"
#include "mod/entity/walk_phys.h"

namespace {

using TQ = v3d_FrmTranslQuatf;

const float kH = std::sqrt(0.5f);

/// A mover that also answers the floor and up-direction queries of a motion actor.
class Body : public Mover {
public:
    int intCall(V3D_FRM_SLOT_PARAMS()) override {
        if (cmd == "is_on_floor") return onFloor ? 1 : 0;
        return Mover::intCall(info, sender, cmd);
    }
    v3d_FrmVec3f vec3fCall(V3D_FRM_SLOT_PARAMS()) override {
        if (cmd == "get_updir") return up;
        if (cmd == "get_floor_ortho") return floorNormal;
        return Mover::vec3fCall(info, sender, cmd);
    }
    bool onFloor = false;
    v3d_FrmVec3f up{0, 0, 1};
    v3d_FrmVec3f floorNormal{0, 0, 1};
};

constexpr v3d_CompTableEntry kWalkTestActors[] = {v3d_CompEntry<Body>("body")};

v3d_CCompModuleEntry* WalkTestModule(const char* buildTag) {
    static v3d_CCompTableModule module("wtest", kWalkTestActors);
    return module.Admit(buildTag);
}

class WalkTest : public EntityTest {
protected:
    WalkTest() {
        disp->Admit(rec.Handler(), "shell", "wtest", WalkTestModule, nullptr);
        const v3d_CUtilPtr<Body> made = MakeAs<Body>("wtest.body", "name \"body\"", "body");
        probes.push_back(made.Get());
        body = made.Get();
        target = AddMover("target");
        ctl = AddProbe("ctl");
    }

    v3d_CUtilPtr<v3d_CModEntityWalkGoto> MakeGoto(float maxVel, float maxSpin, float opening, float aim) {
        return MakeAs<v3d_CModEntityWalkGoto>(
            "mod_entity.walkgoto",
            "name \"goto\" phys_actor \"body\" max_vel " + std::to_string(maxVel) + " max_spin " +
                std::to_string(maxSpin) + " walk_opening " + std::to_string(opening) + " aim_dist " +
                std::to_string(aim) +
                " notify_target \"ctl\" notify_cmd_arrived_on \"here\" notify_cmd_arrived_off \"away\"",
            "goto");
    }
    v3d_CUtilPtr<v3d_CModEntityWalkPhys> MakePhys(const char* mode, float gravity = 10, float jumpVel = 5) {
        look = Make("mod_entity.storelook", "name \"look\" track_target \"\" track_cmd \"\"");
        vel = Make("mod_entity.storevel", "name \"vel\" track_target \"\" track_cmd \"\"");
        return MakeAs<v3d_CModEntityWalkPhys>(
            "mod_entity.walkphys",
            std::string("name \"phys\" motion_actor \"body\" mode \"") + mode +
                "\" look_actor \"look\" vel_actor \"vel\" gravity " + std::to_string(gravity) + " jump_vel " +
                std::to_string(jumpVel) +
                " notify_target \"ctl\" notify_cmd_move_forw \"forw\" notify_cmd_move_back \"back\" "
                "notify_cmd_move_stop \"stop\" notify_cmd_floor_begin \"landed\" notify_cmd_floor_end \"airborne\"",
            "phys");
    }
    /// The motion that the last "add_motion" to the body carried.
    TQ Sent(const TQ& before) const { return before.InvConcat(body->transf); }
    static int Count(const std::string& word) {
        int n = 0;
        for (const std::string& line : CallLog()) n += line.find(" " + word) != std::string::npos ? 1 : 0;
        return n;
    }
    /// One update of the walker after dt with the requested motion.
    TQ Update(v3d_CModEntityWalkPhys& phys, const TQ& request, float dt) {
        const TQ before = body->transf;
        phys.Action(dt);
        phys.callTranslquatf("t", nullptr, "add_motion", request);
        phys.call("t", nullptr, "update");
        return Sent(before);
    }

    Body* body = nullptr;
    Mover* target = nullptr;
    Probe* ctl = nullptr;
    v3d_FrmActorPtr look;
    v3d_FrmActorPtr vel;
};

TEST_F(WalkTest, TheTurnAndTheStepAreLimitedAndArrivalIsToldOnce) {
    const auto walk = MakeGoto(3, 2, 1, 0.5f);
    ASSERT_EQ(rec.ErrorCount(), 0) << rec.LastCode();
    EXPECT_EQ(walk->GetActorState(), v3d_FrmActorState::Active);

    // Far to the right: the turn is the limit 2 × 0.05, towards the target (negative about z).
    target->transf = {{100, 1, 0}, {0, 0, 0, 1}};
    walk->callActor("t", nullptr, "rotate_to", target);
    TQ before = body->transf;
    walk->Action(0.05f);
    EXPECT_TRUE(TransfNear(Sent(before), {{0, 0, 0}, v3d_FrmQuatf{0, 0, -0.05f, 1}.GetNormalized()}));

    // Straight ahead at 10: a step of 3 × 0.1; at 0.2 (within aim 0.5) no step, and "here" once.
    body->transf = TQ::Identity();
    target->transf = {{0, 10, 0}, {0, 0, 0, 1}};
    walk->callActor("t", nullptr, "move_to", target);
    CallLog().clear();
    before = body->transf;
    walk->Action(0.1f);
    EXPECT_TRUE(TransfNear(Sent(before), {{0, 0.3f, 0}, {0, 0, 0, 1}}));
    EXPECT_EQ(walk->intCall("t", nullptr, "is_arrived"), 0);
    EXPECT_EQ(Count("away"), 1) << "walking leaves the arrived state of construction";
    target->transf = {{0, 0.5f, 0}, {0, 0, 0, 1}};
    for (int i = 0; i < 3; ++i) {
        before = body->transf;
        walk->Action(0.1f);
        EXPECT_NEAR(Sent(before).t.y, 0, 1e-6f);
    }
    EXPECT_EQ(Count("here"), 1);
    EXPECT_EQ(walk->intCall("t", nullptr, "is_arrived"), 1);

    // rotate_to keeps the arrival; a far move_to ends it.
    walk->callActor("t", nullptr, "rotate_to", target);
    walk->Action(0.1f);
    EXPECT_EQ(Count("here"), 1);
    target->transf = {{0, 50, 0}, {0, 0, 0, 1}};
    walk->callActor("t", nullptr, "move_to", target);
    walk->Action(0.1f);
    EXPECT_EQ(Count("away"), 2);

    // A target behind counts as arrived, while the turn goes on.
    target->transf = {{0.1f, -5, 0}, {0, 0, 0, 1}};
    before = body->transf;
    walk->Action(0.1f);
    EXPECT_EQ(walk->intCall("t", nullptr, "is_arrived"), 1);
    EXPECT_LT(Sent(before).q.z, 0);

    // At the character's own origin nothing is sent; "disable" stops the steering.
    target->transf = body->transf;
    before = body->transf;
    CallLog().clear();
    walk->Action(0.1f);
    EXPECT_EQ(Count("add_motion"), 0);
    walk->call("t", nullptr, "disable");
    target->transf = {{0, 50, 0}, {0, 0, 0, 1}};
    walk->Action(0.1f);
    EXPECT_EQ(Count("add_motion"), 0);
}

TEST_F(WalkTest, GravityInTheAirIsExpressedInTheOwnFrame) {
    // Turned a quarter about x: the own up (0, 0, 1) is the world's -y.
    const float h = std::sqrt(0.5f);
    body->transf = {{0, 0, 0}, {h, 0, 0, h}};
    const auto phys = MakePhys("walk");
    EXPECT_EQ(phys->GetActorState(), v3d_FrmActorState::Active);
    const TQ sent = Update(*phys, TQ::Identity(), 0.5f);
    EXPECT_TRUE(TransfNear(sent, {{0, 0, -2.5f}, {0, 0, 0, 1}})) << "0.5 s × 5 along -up, in the own frame";
    const v3d_FrmVec3f v = vel->vec3fCall("t", nullptr, "get_vel");
    EXPECT_NEAR(v.x, 0, 1e-5f);
    EXPECT_NEAR(v.y, 5, 1e-5f) << "5 along -up, which is +y in the world";
    EXPECT_NEAR(v.z, 0, 1e-5f);
}

TEST_F(WalkTest, OnTheFloorJumpsStopsAndNotifies) {
    body->onFloor = true;
    const auto phys = MakePhys("walk");
    CallLog().clear();
    // Standing: the velocity is stopped and nothing moves; the floor begins once.
    TQ sent = Update(*phys, TQ::Identity(), 0.1f);
    EXPECT_TRUE(TransfNear(sent, TQ::Identity()));
    EXPECT_TRUE(vel->vec3fCall("t", nullptr, "get_vel").IsZero());
    Update(*phys, TQ::Identity(), 0.1f);
    EXPECT_EQ(Count("landed"), 1);

    // Walking forwards twice tells "forw" once, then stopping "stop"; a request along up is dropped.
    CallLog().clear();
    sent = Update(*phys, {{0, 1, 3}, {0, 0, 0, 1}}, 0.1f);
    EXPECT_TRUE(TransfNear(sent, {{0, 1, 0}, {0, 0, 0, 1}}));
    Update(*phys, {{0, 1, 0}, {0, 0, 0, 1}}, 0.1f);
    Update(*phys, TQ::Identity(), 0.1f);
    EXPECT_EQ(Count("forw"), 1);
    EXPECT_EQ(Count("stop"), 1);

    // A jump from the floor starts at jump_vel along up.
    phys->call("t", nullptr, "jump");
    sent = Update(*phys, TQ::Identity(), 0.1f);
    EXPECT_NEAR(sent.t.z, 0.5f, 1e-5f);
    EXPECT_NEAR(vel->vec3fCall("t", nullptr, "get_vel").z, 5, 1e-5f);

    // In the air a jump is forgotten; the floor ends once.
    body->onFloor = false;
    CallLog().clear();
    phys->call("t", nullptr, "jump");
    Update(*phys, TQ::Identity(), 0.1f);
    EXPECT_NEAR(vel->vec3fCall("t", nullptr, "get_vel").z, 4, 1e-5f) << "5 - 0.1 × 10";
    Update(*phys, TQ::Identity(), 0.1f);
    EXPECT_NEAR(vel->vec3fCall("t", nullptr, "get_vel").z, 3, 1e-5f) << "the jump did not survive the update";
    EXPECT_EQ(Count("airborne"), 1);
}

TEST_F(WalkTest, ThePitchStopsAtAQuarterTurnAndFlyFollowsTheLook) {
    const auto phys = MakePhys("fly");
    const float deg = 3.14159265f / 180;
    // The look at 80 degrees about x, then a request of 20 more: it stops at 90.
    look->callQuatf("t", nullptr, "set_look", {std::sin(40 * deg), 0, 0, std::cos(40 * deg)});
    const TQ request{{0, 0, 0}, {std::sin(10 * deg), 0, 0, std::cos(10 * deg)}};
    const TQ sent = Update(*phys, request, 0.1f);
    const v3d_FrmQuatf l = look->quatfCall("t", nullptr, "get_look");
    EXPECT_NEAR(2 * std::atan2(l.x, l.w), 90 * deg, 1e-5f);
    EXPECT_TRUE(TransfNear(sent, TQ::Identity())) << "a pitch only: the body neither turns nor moves";

    // Fly: forwards along a look pitched up by 90 degrees is straight up in the own frame.
    const TQ up = Update(*phys, {{0, 1, 0}, {0, 0, 0, 1}}, 0.1f);
    EXPECT_NEAR(up.t.z, 1, 1e-5f);
    EXPECT_NEAR(up.t.y, 0, 1e-5f);
    EXPECT_TRUE(vel->vec3fCall("t", nullptr, "get_vel").IsZero());

    for (const auto& [q, want] :
         {std::pair{v3d_FrmQuatf{0, 0, 0, 1}, v3d_FrmQuatf{0, 0, 0, 1}},
          std::pair{v3d_FrmQuatf{0, 0, 2, 1}, v3d_FrmQuatf{0, 0, kH, kH}},
          std::pair{v3d_FrmQuatf{0, 0, -0.5f, -1}, v3d_FrmQuatf{0, 0, 0.5f, 1}.GetNormalized()}}) {
        const v3d_FrmQuatf got = v3d_CModEntityWalkPhys::Clamp90(q);
        EXPECT_NEAR(got.z, want.z, 1e-6f);
        EXPECT_NEAR(got.w, want.w, 1e-6f);
    }
}

TEST_F(WalkTest, DirectModePassesTheMotionOnAndNoneSendsNothing) {
    const auto phys = MakePhys("direct");
    const TQ request{{0, 0, 2}, v3d_FrmQuatf{0.1f, 0.2f, 0.3f, 1}.GetNormalized()};
    EXPECT_TRUE(TransfNear(Update(*phys, request, 0.1f), request));
    phys->call("t", nullptr, "set_mode_none");
    EXPECT_EQ(phys->GetActorState(), v3d_FrmActorState::Deactive);
    CallLog().clear();
    Update(*phys, request, 0.1f);
    EXPECT_EQ(Count("add_motion"), 0);

    rec.errors.clear();
    const auto odd = MakePhys("crawl");
    EXPECT_EQ(odd->GetMode(), v3d_CModEntityWalkPhys::Mode::None);
    int unknown = 0;
    for (const std::string& code : Codes()) unknown += code == "util/quilm/util_qlm_extract.enum_unknown" ? 1 : 0;
    EXPECT_EQ(unknown, 1) << "the unknown word is reported";
    EXPECT_EQ(odd->GetActorState(), v3d_FrmActorState::Deactive) << "and the state is left as it was";
}

}  // namespace
