// The trigger actors over a real engine state with box models: wakers waking activation controls,
// notifiers announcing what comes near or what holds the point, and the responders that hear it.
#include <cmath>
#include <string>
#include <vector>

#include "eng/space/space_scene.h"
#include "mod/engobj/inform_fixture.h"
#include "mod/engobj/notifiers.h"
#include "mod/engobj/resp_actors.h"
#include "mod/engobj/wake.h"

namespace {

// The identity rotation. An all-zero rotation has a meaning of its own in these tests, so poses
// that should be queried use this one.
constexpr v3d_FrmQuatf kUnit{0, 0, 0, 1};

// Places boxes in the engine state, moves the player by writing its transform, and steps single
// actors by hand. What the actors send arrives in a common log, and a test reads it with TakeLog.
class TriggerTest : public EngObjInformTest {
protected:
    TriggerTest() {
        world = AddWorld();
        player = AddRec("player");
        // The player gets a valid pose before a test makes an actor that follows it.
        player->transf = {{0, 0, 0}, kUnit};
        hud = AddRec("hud");
    }

    /// An instance of kind base kind on a box of half extents half, centred at at, known to the world
    /// by name as position and instance.
    void Place(const char* name, const v3d_FrmVec3f& at, const v3d_FrmVec3f& half, int kind) {
        // The mesh is built around the origin and moved by the position object, so half gives the
        // extents and at the centre: half 0.5 at x 5 covers 4.5 to 5.5.
        v3d_CUtilPtr<v3d_CEngModelDef> def(new TestModelDef(TestMesh::Box(-half, half)));
        const v3d_CUtilPtr<v3d_CEngModel> model = state->NewModelFromDef("test", def.Get());
        const v3d_CUtilPtr<v3d_CEngPos> p = state->NewPos("test", name);
        p->SetEnable(true);
        p->SetTransf({at, kUnit});
        const v3d_CUtilPtr<v3d_CEngInst> i = state->NewInst("test", name);
        // The kind bits decide which actors find the box: 16 is found by the instance notifier and
        // 8 by the volume notifier.
        i->SetKindBase(kind);
        i->SetModel(model.Get());
        i->SetPos(p.Get());
        // The name given here is what pos_names and inst_name refer to, and it also shows up in
        // the log as in pos:wall.
        world->positions[name] = p.Get();
        world->insts[name] = i.Get();
        // Holds a reference to both objects for as long as the fixture lives.
        placed.push_back(p.Get());
        placed.push_back(i.Get());
    }
    // Calls the actor directly, so other actors do not advance and timers run only as far as the
    // test says.
    static void Step(const v3d_FrmActorPtr& actor, int times = 1, float dt = 0.2F) {
        for (int i = 0; i < times; ++i) actor->Action(dt);
    }

    // Plain pointers to actors made by the fixture helpers; this class does not delete them.
    Holder* world = nullptr;
    Recorder* player = nullptr;
    Recorder* hud = nullptr;
    std::vector<v3d_FrmObjPtr> placed;
};

TEST_F(TriggerTest, WakerActivatesAControlWhichExpires) {
    Place("door", {5, 0, 0}, {0.5F, 0.5F, 0.5F}, 0);
    // The box is 0.02 wide, below the enum_prec of 0.1, and it has its own target so that waking
    // it would show in the log as dust.
    Place("speck", {4, 0.5F, 0}, {0.01F, 0.01F, 0.01F}, 0);
    AddRec("logic");
    AddRec("dust");
    const v3d_FrmActorPtr ctrl = Obj("activectrl", R"(state "world" inst_actor "world" inst_name "door" wait 0.5
        target "logic" cmd_activate "on" cmd_deactivate "off")");
    Obj("activectrl", R"(state "world" inst_actor "world" inst_name "speck" wait 0.5
        target "dust" cmd_activate "on" cmd_deactivate "off")");
    const v3d_FrmActorPtr waker =
        Obj("waker", R"(name "wk" state "world" transf_actor "player" enum_range 2.0 enum_prec 0.1)");
    EXPECT_EQ(Codes(), std::vector<std::string>{});
    EXPECT_EQ(world->insts["door"].Get() != nullptr, true);
    // The box was placed with kind 0, so the 4 was put there by setting up the control.
    EXPECT_EQ(dynamic_cast<v3d_CEngInst*>(world->insts["door"].Get())->GetKindBase(), 4);
    EXPECT_TRUE(waker->IsActive());
    EXPECT_FALSE(ctrl->IsActive()) << "a control starts deactive";
    // can_wake and wake are told apart: the control lists the first as a command while HasCmd
    // denies the second, even though a later test calls wake directly.
    EXPECT_TRUE(ctrl->HasCmd("can_wake"));
    EXPECT_FALSE(ctrl->HasCmd("wake"));
    // Drops whatever set-up has logged, so that the next check sees the step alone.
    TakeLog();

    Step(waker);
    EXPECT_EQ(TakeLog(), Log{}) << "the door is beyond the cube";
    // From x 4 the near face of the door at 4.5 lies within the range of 2.0; from x 0 it did not.
    player->transf = {{4, 0, 0}, kUnit};
    Step(waker);
    EXPECT_EQ(TakeLog(), (Log{"logic call on"})) << "the speck is smaller than the precision";
    EXPECT_TRUE(ctrl->IsActive());
    EXPECT_EQ(ctrl->intCall("t", nullptr, "is_active"), 1);
    Step(waker);
    EXPECT_EQ(TakeLog(), Log{}) << "waking again only renews the timer";

    // 0.5 s in steps of 0.2 s: 0.3, 0.1, 0, then the deactivating step.
    Step(ctrl, 3);
    EXPECT_TRUE(ctrl->IsActive());
    EXPECT_EQ(TakeLog(), Log{});
    Step(ctrl);
    EXPECT_EQ(TakeLog(), (Log{"logic call off"}));
    EXPECT_FALSE(ctrl->IsActive());
    EXPECT_EQ(ctrl->intCall("t", nullptr, "is_active"), 0);

    // The all-zero point wakes nobody.
    player->transf = {};
    Step(waker);
    EXPECT_EQ(TakeLog(), Log{});
    EXPECT_EQ(Codes(), std::vector<std::string>{});
}

TEST_F(TriggerTest, ActivationTimesAndRenewals) {
    AddRec("logic");
    // No box named i is placed, so this control is driven by commands alone.
    const v3d_FrmActorPtr ctrl = Obj("activectrl", R"(state "world" inst_actor "world" inst_name "i" wait 3.0
        target "logic" cmd_activate "on" cmd_deactivate "off")");
    auto* c = dynamic_cast<v3d_CModEngObjActiveCtrl*>(ctrl.Get());
    TakeLog();

    // A time of 0: the smallest timer, then 0, then deactivation in the second step after.
    ctrl->callFloat("t", nullptr, "activate_for", 0);
    EXPECT_EQ(c->GetTimer(), 1.1920929e-07F);
    Step(ctrl);
    EXPECT_TRUE(ctrl->IsActive());
    Step(ctrl);
    EXPECT_EQ(TakeLog(), (Log{"logic call on", "logic call off"}));

    ctrl->call("t", nullptr, "deactivate");
    EXPECT_EQ(TakeLog(), Log{}) << "already inactive";

    // activate_for sets the timer outright, up or down, whereas wake only raises it to wait: 10
    // stays 10 against 3, and 2 becomes 3.
    ctrl->callFloat("t", nullptr, "activate_for", 10);
    ctrl->call("t", nullptr, "wake");
    EXPECT_EQ(c->GetTimer(), 10) << "3 is not above 10";
    ctrl->callFloat("t", nullptr, "activate_for", 2);
    ctrl->call("t", nullptr, "wake");
    EXPECT_EQ(c->GetTimer(), 3);
    // The control was already active at the second activate_for and at both wakes, so only the
    // first call sent the command.
    EXPECT_EQ(TakeLog(), (Log{"logic call on"})) << "one activation command per change";

    ctrl->call("t", nullptr, "activate_for_ever");
    // A hundred steps of 1000 s would use up an ordinary timer, but the for-ever value is not
    // counted down.
    Step(ctrl, 100, 1000);
    ctrl->call("t", nullptr, "wake");
    EXPECT_EQ(c->GetTimer(), v3d_CModEngObjActiveCtrl::kForEver);
    EXPECT_TRUE(ctrl->IsActive());

    // With wait 0, "wake" replaces even a for-ever activation by the smallest one.
    const v3d_FrmActorPtr quick = Obj("activectrl", R"(state "world" inst_actor "world" inst_name "i" wait 0
        target "logic" cmd_activate "" cmd_deactivate "")");
    quick->call("t", nullptr, "activate_for_ever");
    quick->call("t", nullptr, "wake");
    EXPECT_EQ(dynamic_cast<v3d_CModEngObjActiveCtrl*>(quick.Get())->GetTimer(), 1.1920929e-07F);
    EXPECT_EQ(TakeLog(), Log{}) << "empty commands send nothing";
}

TEST_F(TriggerTest, ThinVolumeCrossedInOneStepIsEnteredAndLeft) {
    // The wall covers x 1.95 to 2.05, far thinner than the way of 4 the player makes in one step.
    Place("wall", {2, 0, 0}, {0.05F, 1, 1}, 8);
    AddRec("door");
    AddRec("lamp");
    Obj("resp", R"(name "r1" state "world" pos_actor "world" pos_names "wall" kinds "volume" target "door")");
    // The kind near does not match the volume notifier below, so lamp must stay out of the log
    // although it is registered for the same wall.
    Obj("resp", R"(name "r2" state "world" pos_actor "world" pos_names "wall" kinds "near" target "lamp")");
    const v3d_FrmActorPtr vol = Obj("notifyvol", R"(name "vol" state "world" transf_actor "player" sender "player"
        enum_prec 0.0 max_step 0.5 kind "volume" cmd_enter "enter" cmd_leave "leave" target "hud")");
    EXPECT_EQ(Codes(), std::vector<std::string>{});
    EXPECT_EQ(resp->GetEntryCount(), 2);
    TakeLog();

    Step(vol);
    EXPECT_EQ(TakeLog(), Log{});
    player->transf = {{4, 0, 0}, kUnit};
    // With max_step 0.5 the way from 0 to 4 is queried at multiples of 0.5. The query at 2.0 falls
    // inside the wall and the one at 2.5 outside, so one step gives both commands. In each pair
    // the target hears it first, then the responder.
    Step(vol);
    EXPECT_EQ(TakeLog(),
              (Log{"hud callObj enter pos:wall", "door call enter", "hud callObj leave pos:wall", "door call leave"}));

    // Without a sweep the same crossing goes unseen.
    const v3d_FrmActorPtr plain = Obj("notifyvol", R"(name "plain" state "world" transf_actor "player"
        sender "player" enum_prec 0.0 max_step 0.0 kind "volume" cmd_enter "enter" cmd_leave "leave" target "hud")");
    player->transf = {{0, 0, 0}, kUnit};
    // Going back to the origin makes vol sweep through the wall again; the TakeLog after it throws
    // those messages away so that plain is judged alone.
    Step(vol);
    TakeLog();
    plain->call("t", nullptr, "jump");
    player->transf = {{4, 0, 0}, kUnit};
    Step(plain);
    EXPECT_EQ(TakeLog(), Log{});

    // Standing in the volume: entered once; an all-zero rotation queries nothing and keeps it.
    player->transf = {{2, 0, 0}, kUnit};
    Step(plain);
    Step(plain);
    EXPECT_EQ(TakeLog(), (Log{"hud callObj enter pos:wall", "door call enter"}));
    player->transf = {{9, 9, 9}, {0, 0, 0, 0}};
    Step(plain);
    EXPECT_EQ(TakeLog(), Log{});
    // The wall was still held after the step with the zero rotation, so reset has to send the
    // leave command to keep enter and leave paired.
    plain->call("t", nullptr, "reset");
    EXPECT_EQ(TakeLog(), (Log{"hud callObj leave pos:wall", "door call leave"}));
    EXPECT_EQ(Codes(), std::vector<std::string>{});
}

TEST_F(TriggerTest, SweepQueriesAlongTheWayAndAlwaysEnds) {
    // One sweep: the longest step allowed, the way moved along x, the number of queries it must
    // take, and the text of the report, or null when none is due.
    struct Case {
        float maxStep;
        float distance;
        int queries;
        const char* reported;
    };
    // The start point is not queried but the end point is: a way of 2 in steps of 1 takes 2
    // queries, and 3.5 takes 4. A max_step of 0 means one query at the end. A way of 5000 in steps
    // of 100 would need 50 but stops at 10 with a report.
    const Case cases[] = {
        {1, 3.5F, 4, nullptr},
        {1, 2, 2, nullptr},
        {0, 3.5F, 1, nullptr},
        {100, 5000, 10, "Massive sensorvolume delta \"5000.\"."},
        // The step is below the distance's precision: without an end the sweep would not stop.
        {1e-5F, 1e8F, 1, "Massive sensorvolume delta \"1e+008\"."},
    };
    for (const Case& c : cases) {
        rec.errors.clear();
        // The player returns to the origin before each notifier is made, because the first step
        // already sweeps from there.
        player->transf = {{0, 0, 0}, kUnit};
        // std::to_string writes six decimals, so 1e-5 arrives as 0.000010. A step below half a
        // millionth would arrive as 0 and turn the sweep off.
        const v3d_FrmActorPtr vol = Obj("notifyvol",
                                        "state \"world\" transf_actor \"player\" sender \"\" enum_prec 0.0 "
                                        "kind \"k\" cmd_enter \"e\" cmd_leave \"l\" max_step " +
                                            std::to_string(c.maxStep));
        auto* v = dynamic_cast<v3d_CModEngObjNotifyVol*>(vol.Get());
        player->transf = {{c.distance, 0, 0}, kUnit};
        Step(vol);
        EXPECT_EQ(v->GetQueryCount(), c.queries) << c.maxStep << " " << c.distance;
        if (c.reported == nullptr) {
            EXPECT_TRUE(rec.errors.empty()) << c.distance;
        } else {
            // errors was cleared before set-up, so this also proves that making the notifier
            // reported nothing.
            ASSERT_EQ(rec.errors.size(), 1U) << c.distance;
            EXPECT_EQ(rec.errors[0].msg.m_Code, "mod/engobj/notifyvol.huge_delta");
            EXPECT_EQ(Text(rec.errors[0].msg.FormatText()), c.reported);
        }
        // After a jump the next step does not sweep.
        player->transf = {{c.distance * 2 + 10, 0, 0}, kUnit};
        vol->call("t", nullptr, "jump");
        Step(vol);
        EXPECT_EQ(v->GetQueryCount(), c.queries + 1) << c.distance;
    }
}

TEST_F(TriggerTest, InstanceNotifierAnnouncesWhatComesNear) {
    Place("coin", {1, 0, 0}, {0.2F, 0.2F, 0.2F}, 16);
    Place("far", {9, 0, 0}, {0.2F, 0.2F, 0.2F}, 16);
    // The rock is as close as the coin but has kind 8, so the instance notifier passes it over. It
    // serves the volume notifier further down.
    Place("rock", {1, 1, 0}, {0.2F, 0.2F, 0.2F}, 8);
    Recorder* pocket = AddRec("pocket");
    pocket->kinds = {"near"};
    // Registers pocket as a responder for the coin directly, without a resp actor, with the kind
    // that the notifier announces.
    resp->AddEntry(rec.Handler(), "test", dynamic_cast<v3d_CEngPos*>(world->positions["coin"].Get()), pocket);
    const v3d_FrmActorPtr near = Obj("notifyinst", R"(name "near" state "world" transf_actor "player"
        sender "player" enum_range 3.0 enum_prec 0.1 cmd_begin "near_begin" cmd_end "near_end" kind "near"
        target "hud")");
    EXPECT_EQ(Codes(), std::vector<std::string>{});
    TakeLog();
    // The second step finds the coin already watched and sends nothing, so two steps give one
    // begin.
    Step(near, 2);
    EXPECT_EQ(TakeLog(), (Log{"hud callObj near_begin pos:coin", "pocket call near_begin"}));
    // Without an actor to take the transform from, the next step finds nothing near, and the coin
    // ends as if the player had left.
    near->callActor("t", nullptr, "set_transf_actor", nullptr);
    Step(near);
    EXPECT_EQ(TakeLog(), (Log{"hud callObj near_end pos:coin", "pocket call near_end"}));

    // Torn down with a watched position: the instance notifier drops it without a word, the volume
    // notifier lets it leave.
    near->callActor("t", nullptr, "set_transf_actor", player);
    // The coin has to be watched again, or there would be nothing to drop when the notifier is
    // torn down.
    Step(near);
    const v3d_FrmActorPtr vol = Obj("notifyvol", R"(name "vol" state "world" transf_actor "player" sender ""
        enum_prec 0.0 max_step 0.0 kind "k" cmd_enter "in" cmd_leave "out" target "hud")");
    // This is the centre of the rock and outside the coin, which ends at y 0.2, so vol holds
    // exactly one position.
    player->transf = {{1, 1, 0}, kUnit};
    Step(vol);
    TakeLog();
    near->DoneActor();
    EXPECT_EQ(TakeLog(), Log{});
    vol->DoneActor();
    EXPECT_EQ(TakeLog(), (Log{"hud callObj out pos:rock"}));
}

TEST_F(TriggerTest, StepsWithoutStateOrRegistryDoNothing) {
    const v3d_CUtilPtr<Holder> empty = MakeAs<Holder>("eotest.holder", "name \"empty\"", "empty");
    held.push_back(empty.Get());
    // The holder gets the same engine state in which the wall stands.
    empty->state = state.Get();
    // The box surrounds the player at the origin and has all three kind bits, so an empty log
    // cannot come from distance or kind.
    Place("wall", {0, 0, 0}, {1, 1, 1}, 8 | 16 | 4);
    for (const char* component : {"waker", "notifyinst", "notifyvol"}) {
        // One text holds the keys for all three types, and each actor reads the ones it knows.
        const std::string config = std::string(
            "state \"empty\" transf_actor \"player\" sender \"\" enum_range 5.0 "
            "enum_prec 0.0 cmd_begin \"b\" cmd_end \"e\" kind \"k\" target \"hud\" "
            "cmd_enter \"b\" cmd_leave \"e\" max_step 1.0");
        const v3d_FrmActorPtr actor = Make((std::string("mod_engobj.") + component).c_str(), config);
        ASSERT_TRUE(actor);
        // Clears the set-up messages of this actor, leaving only what its steps send.
        TakeLog();
        Step(actor, 3);
        EXPECT_EQ(TakeLog(), Log{}) << component;
    }
}

}  // namespace
