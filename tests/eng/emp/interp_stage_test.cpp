/*
 * Tests the stage that turns coarse received steps into smooth display frames. Commands and
 * AdvanceSimTime bring in the received state, and each AdvanceLocalTime moves the display along
 * and sends blended positions and mode phases to the target, where a recording display keeps them.
 * The delay is the received time not yet shown, so the order matters: state is set first, then the
 * simulation step closes it, then local steps show it. The last test puts the stage in a whole
 * client chain and counts how often a position generator runs.
 */
#include "eng/emp/interp_stage.h"

#include <cmath>
#include <numbers>

#include "eng/emp/def_mgr.h"
#include "eng/emp/fake_defs.h"
#include "eng/emp/fan_out.h"
#include "eng/emp/sim_stage.h"
#include "eng/emp/store.h"
#include "eng/emp/transf_interp.h"
#include "eng/interf/emp_recorder.h"
#include "eng/interf/emp_values.h"

namespace {

using Transf = v3d_EngTranslQuatf;
using Quat = v3d_CUtilQuat<float>;

// Keeps, besides the lines, the display clock and the numbers that the display simulation receives.
class Display final : public EmpRecorder {
public:
    void AdvanceSimTime(float dt) override {
        // Summed in double, so that many small float steps add little rounding error.
        clock += dt;
        steps.push_back(dt);
        EmpRecorder::AdvanceSimTime(dt);
    }
    void SetPosTransf(int id, const Transf& transf) override {
        shown.push_back(transf);
        EmpRecorder::SetPosTransf(id, transf);
    }
    void JumpModePhase(int id, float phase) override {
        phases.push_back(phase);
        EmpRecorder::JumpModePhase(id, phase);
    }
    // Empties the records but keeps `clock`, which has to go on as the running sum of all steps.
    void Clear() {
        lines.clear();
        shown.clear();
        phases.clear();
        steps.clear();
    }

    double clock = 0;
    std::vector<float> steps;
    std::vector<Transf> shown;
    std::vector<float> phases;
};

Transf At(float x) {
    return {{x, 0, 0}, {0, 0, 0, 1}};
}

const v3d_CUtilStr kNone;

// Puts the recording display directly behind the interpolation. The display is declared first, so
// it is destroyed last and the stage never outlives its target.
class InterpTest : public ::testing::Test {
protected:
    void SetUp() override { interp.SetTarget(&display); }

    // One server frame of dt in which position 1 moves to x, then `frames` client frames.
    void ServerFrame(float dt, float x, int frames, float frameTime) {
        // The place is set before the step, so it belongs to the state that this step completes.
        interp.SetPosTransf(1, At(x));
        interp.AdvanceSimTime(dt);
        for (int i = 0; i < frames; ++i) interp.AdvanceLocalTime(frameTime);
    }

    Display display;
    v3d_CEngEmpInterp interp;
};

}  // namespace

TEST(InterpolateTransfTest, TurnsAlongTheShorterArcAndScalesLinearly) {
    // Sine and cosine of 45 degrees, the half angle that a quaternion for a 90 degree turn holds.
    const float h = std::sqrt(0.5f);
    const Quat zero = Quat::Identity();
    const Quat quarter{0, 0, h, h};  // 90 degrees about z
    const Quat eighth = Quat::FromAxisAngle({0, 0, 1}, std::numbers::pi_v<float> / 4);
    const struct {
        const char* what;
        Quat q0, q1;
        float f;
        Quat expected;
    } cases[] = {
        {"half a quarter turn", zero, quarter, 0.5f, eighth},
        {"the same rotation negated takes the short way", zero, -quarter, 0.5f, eighth},
        {"squared length 1 to 4: 2.5 at the half, sqrt 2.5 as the factor", zero, quarter * 2.0f, 0.5f,
         eighth * std::sqrt(2.5f)},
        {"ends", quarter, zero, 1.0f, zero},
        {"a zero first quaternion has no scale: the second", Quat{}, quarter, 0.25f, quarter},
    };
    for (const auto& c : cases) {
        // Translations keep either end from being "no transform".
        const Quat q = EngEmp_InterpolateTransf({{1, 0, 0}, c.q0}, {{1, 0, 0}, c.q1}, c.f).q;
        EXPECT_TRUE(q.IsFinite()) << c.what;
        EXPECT_NEAR(q.x, c.expected.x, 1e-5f) << c.what;
        EXPECT_NEAR(q.y, c.expected.y, 1e-5f) << c.what;
        EXPECT_NEAR(q.z, c.expected.z, 1e-5f) << c.what;
        EXPECT_NEAR(q.w, c.expected.w, 1e-5f) << c.what;
    }
    // Only the rotation is missing at the start, so the translation still blends, from x 0 to 4 at
    // the half giving 2, while the rotation is taken whole from the second end.
    const Transf half = EngEmp_InterpolateTransf({{0, 2, 0}, Quat{}}, {{4, 2, 0}, quarter}, 0.5f);
    EXPECT_EQ(half.t, (v3d_CUtilVec3<float>{2, 2, 0}));
    EXPECT_EQ(half.q, quarter) << "a zero quaternion with a translation is no 'no transform'";
    // An all-zero transform at either end makes the result all zero. That holds even at factor 0,
    // where the first end is a real place.
    EXPECT_TRUE(EngEmp_InterpolateTransf(Transf{}, At(3), 0.5f).IsAllZero());
    EXPECT_TRUE(EngEmp_InterpolateTransf(At(3), Transf{}, 0.0f).IsAllZero());
}

TEST_F(InterpTest, ReceivedStepsAreShownAsEvenMotion) {
    interp.CreatePos(1, 0, kNone, kNone);
    // 25 Hz received, 100 Hz shown, at 1 unit per second.
    for (int frame = 1; frame <= 8; ++frame) ServerFrame(0.04f, 0.04f * frame, 4, 0.01f);
    // Eight received frames with four shown frames each.
    ASSERT_EQ(display.shown.size(), 32u);
    for (std::size_t i = 0; i < display.steps.size(); ++i) EXPECT_NEAR(display.steps[i], 0.01f, 1e-6f) << i;
    EXPECT_TRUE(display.shown.front().IsAllZero()) << "the first segment starts from no transform";
    // Once the first received place has been reached (frame 4, display time 0.04), every frame shows
    // the position at the display time: one hundredth further each frame.
    for (std::size_t i = 3; i < display.shown.size(); ++i) {
        // Index 3 is the fourth frame, at display time 0.04, where the first received place x 0.04
        // is reached. Index 7 shows 0.08, the second one.
        EXPECT_NEAR(display.shown[i].t.x, 0.01f * static_cast<float>(i + 1), 1e-5f) << i;
        EXPECT_EQ(display.shown[i].q, Quat::Identity()) << i;
    }
    EXPECT_NEAR(display.clock, 0.32, 1e-5) << "the display meets the received clock every fourth frame";
    EXPECT_FLOAT_EQ(interp.GetDelay(), 0.0f);
}

TEST_F(InterpTest, TwoLocalStepsPerReceivedStepShowHalfSteps) {
    interp.CreatePos(1, 0, kNone, kNone);
    std::vector<double> clocks;
    for (int frame = 1; frame <= 4; ++frame) {
        interp.SetPosTransf(1, At(0.04f * frame));
        interp.AdvanceSimTime(0.04f);
        // Read between the received step and the local steps: the whole 0.04 is still to be shown.
        // The two steps of 0.02 use it up, so the delay does not grow from frame to frame.
        EXPECT_FLOAT_EQ(interp.GetDelay(), 0.04f) << frame;
        for (int i = 0; i < 2; ++i) {
            interp.AdvanceLocalTime(0.02f);
            clocks.push_back(display.clock);
        }
    }
    for (std::size_t i = 0; i < clocks.size(); ++i) EXPECT_NEAR(clocks[i], 0.02 * (i + 1), 1e-6) << i;
    // The first half step lies between no transform and the first place, so there is nothing to
    // show yet; the second one arrives at x 0.04.
    EXPECT_TRUE(display.shown[0].IsAllZero());
    for (std::size_t i = 1; i < display.shown.size(); ++i)
        EXPECT_NEAR(display.shown[i].t.x, 0.02f * static_cast<float>(i + 1), 1e-5f) << i;
}

TEST_F(InterpTest, AJumpShowsNoInBetween) {
    interp.CreatePos(1, 0, kNone, kNone);
    for (int frame = 1; frame <= 3; ++frame) ServerFrame(0.04f, 0.04f * frame, 4, 0.01f);
    display.Clear();
    interp.SetPosTransf(1, At(10));
    // The jump is marked after the new place is set and before the step, so place and mark arrive
    // in the same received state.
    interp.IncPosJumpCount(1);
    interp.AdvanceSimTime(0.04f);
    // Twelve frames cover three times the received step, more than enough to see the arrival and
    // the frames after it.
    for (int i = 0; i < 12; ++i) interp.AdvanceLocalTime(0.01f);

    ASSERT_FALSE(display.shown.empty());
    bool arrived = false;
    // Before the arrival only "no transform" is accepted, from the first real place on only the
    // new one. A blend such as x 5 would fail in either state.
    for (const Transf& t : display.shown) {
        if (arrived) {
            EXPECT_EQ(t, At(10));
        } else if (!t.IsAllZero()) {
            EXPECT_EQ(t, At(10)) << "between the old place and the new one nothing is shown";
            arrived = true;
        }
    }
    EXPECT_TRUE(arrived);
    EXPECT_TRUE(display.shown.front().IsAllZero());
}

TEST_F(InterpTest, ALongLocalStepJumpsToTheNewestState) {
    interp.CreatePos(1, 0, kNone, kNone);
    ServerFrame(0.04f, 1, 0, 0);
    ServerFrame(0.04f, 2, 0, 0);
    // No local step came between, so both received steps wait to be shown.
    EXPECT_FLOAT_EQ(interp.GetDelay(), 0.08f);
    interp.AdvanceLocalTime(0.5f);
    EXPECT_FLOAT_EQ(interp.GetDelay(), 0.0f);
    // The local step of 0.5 is far more than the 0.08 waiting; the display clock stops at the
    // received time and does not run ahead to 0.5.
    EXPECT_NEAR(display.clock, 0.08, 1e-6);
    EXPECT_EQ(display.shown.back(), At(2));

    display.Clear();
    ServerFrame(0.04f, 3, 0, 0);
    // Shows the newest state at once without a local step, so the display clock stands still and
    // the 0.04 stays outstanding.
    interp.Snap();
    EXPECT_EQ(display.shown, std::vector<Transf>{At(3)});
    EXPECT_FLOAT_EQ(interp.GetDelay(), 0.04f) << "a snap leaves the spans";
}

TEST_F(InterpTest, ResetRestartsTheDisplayClockFromZero) {
    EXPECT_FLOAT_EQ(interp.GetDelay(), 0.0f);
    // Lets the display clock run to 0.12, so the reset has something to clear.
    for (int frame = 1; frame <= 3; ++frame) ServerFrame(0.04f, 0, 2, 0.02f);
    interp.Reset();
    EXPECT_FLOAT_EQ(interp.GetDelay(), 0.0f);
    display.Clear();
    interp.AdvanceSimTime(0.05f);
    EXPECT_FLOAT_EQ(interp.GetDelay(), 0.05f);
    interp.AdvanceLocalTime(0.01f);
    ASSERT_FALSE(display.steps.empty());
    // The step is counted from a display clock of zero; one left at 0.12 would have to run
    // backwards to show the new time 0.01.
    EXPECT_NEAR(display.steps.front(), 0.01f, 1e-6f) << "not negative after the reset";
}

TEST_F(InterpTest, ACyclicModeBlendsAcrossTheWrap) {
    interp.CreateMode(3, kNone, kNone);
    interp.SetModeProperty(3, static_cast<int>(v3d_EngEmpModeProp::Cyclic));
    interp.JumpModePhase(3, 0.9f);
    // Marks 0.9 as a jump, so it is a starting place and not the end of a movement from 0.
    interp.MarkModeJump(3);
    interp.AdvanceSimTime(0.04f);
    // Four frames finish the first segment, so that after the clearing only the blend to 0.1 is
    // recorded.
    for (int i = 0; i < 4; ++i) interp.AdvanceLocalTime(0.01f);
    display.Clear();

    interp.JumpModePhase(3, 0.1f);
    interp.AdvanceSimTime(0.04f);
    for (int i = 0; i < 6; ++i) interp.AdvanceLocalTime(0.01f);
    // The short way from 0.9 to 0.1 leads up through the wrap and is 0.2 long, 0.05 for each of
    // four frames: 0.95, 1.0 shown as 0, 0.05, 0.1. The last two of the six frames send nothing.
    const std::vector<float> expected = {0.95f, 0.0f, 0.05f, 0.1f};
    ASSERT_EQ(display.phases.size(), expected.size()) << "the mode leaves the active list once shown at 0.1";
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(display.phases[i], expected[i], 1e-5f) << i;
}

TEST_F(InterpTest, AMovingModeIsHandedToTheDisplayOnceCaughtUp) {
    interp.CreateMode(3, kNone, kNone);
    interp.SetModeEnable(3, true);
    interp.SetModeVel(3, 1);
    interp.MarkModeJump(3);
    interp.SetModeTarget(3, 10, 0);  // moves at 1 per second, far beyond the frames below
    display.Clear();
    interp.AdvanceSimTime(0.04f);
    // Eight frames of 0.01 are twice the received time, so the display is certain to catch up with
    // the mode.
    for (int i = 0; i < 8; ++i) interp.AdvanceLocalTime(0.01f);

    int handovers = 0;
    std::size_t lastJump = 0;
    for (std::size_t i = 0; i < display.lines.size(); ++i) {
        // A reverse search limited to position 0 can only match at the start, so this tests
        // whether the line begins with the text.
        if (display.lines[i].rfind("SetModeTarget 3 10", 0) == 0) ++handovers;
        if (display.lines[i].rfind("JumpModePhase", 0) == 0) lastJump = i;
    }
    EXPECT_EQ(handovers, 1);
    // Index 0 would also mean that no phase was found, so it is ruled out before the next line is
    // looked at.
    ASSERT_GT(lastJump, 0u);
    EXPECT_EQ(display.lines[lastJump + 1].rfind("SetModeTarget 3 10", 0), 0u)
        << "no JumpModePhase follows the handover";
    // The phases shown before the handover follow the received motion.
    for (std::size_t i = 0; i < display.phases.size(); ++i)
        EXPECT_NEAR(display.phases[i], 0.01f * static_cast<float>(i + 1), 1e-5f) << i;
}

TEST_F(InterpTest, ASoundStartedWithinTheDelayStartsFromItsBeginning) {
    interp.AdvanceSimTime(0.05f);
    ASSERT_FLOAT_EQ(interp.GetDelay(), 0.05f);
    interp.PlaySound(4, 0.01f, 2.0f);
    interp.PlaySound(4, 0.5f, 2.0f);
    interp.PlaySound(4, -0.01f, 2.0f);
    // The start 0.01 is less than the delay of 0.05, so it becomes 0. The start 0.5 is beyond the
    // delay and passes unchanged, not shortened to 0.45, and a negative start is left alone too.
    EXPECT_EQ(display.lines, (std::vector<std::string>{"PlaySound 4 0 2", "PlaySound 4 0.5 2", "PlaySound 4 -0.01 2"}));
}

TEST_F(InterpTest, OffsetsAndCorrectionsMoveWhatIsShown) {
    interp.CreatePos(1, 0, kNone, kNone);
    EXPECT_EQ(interp.GetPosOffset(1), Transf::Identity());
    // A position without a record answers with an all-zero transform, which a caller can tell from
    // the identity of an existing position.
    EXPECT_TRUE(interp.GetPosOffset(2).IsAllZero()) << "no record";
    const Transf turn{{0, 0, 0}, {0, 0, std::sqrt(0.5f), std::sqrt(0.5f)}};  // 90 degrees about z
    interp.SetPosTransf(1, At(1));
    interp.SetPosOffset(1, {{0, 1, 0}, {0, 0, 0, 1}});
    interp.Snap();
    // received after offset: (0, 1, 0) shifted by (1, 0, 0).
    EXPECT_EQ(display.shown.back().t, (v3d_CUtilVec3<float>{1, 1, 0}));

    display.Clear();
    interp.SetPosOffset(1, Transf::Identity());
    interp.Snap();
    interp.CorrectPos(1, turn);
    // One entry comes from the snap and one from CorrectPos, which sends the corrected place at
    // once without waiting for a time step.
    ASSERT_EQ(display.shown.size(), 2u);
    EXPECT_EQ(display.shown[0], At(1));
    EXPECT_NEAR(display.shown[1].q.z, std::sqrt(0.5f), 1e-6f) << "from, turned first";
    // The turn is applied before the received place, so it leaves the translation alone. Applied
    // after it, the turn would have carried (1, 0, 0) to (0, 1, 0).
    EXPECT_EQ(display.shown[1].t, (v3d_CUtilVec3<float>{1, 0, 0}));
}

TEST_F(InterpTest, PhysicsStatesBlendAndJump) {
    interp.CreatePos(1, 0, kNone, kNone);
    interp.SetPosPhys(1, v3d_CUtilStr("body"));
    interp.SetPosPhysState(1, At(2), At(4));
    interp.AdvanceSimTime(0.04f);
    interp.Snap();
    display.Clear();
    interp.SetPosPhysState(1, At(4), At(8));
    interp.AdvanceSimTime(0.04f);
    // The snap left the spans: 0 remaining and 0.08 next, so 0.02 is a quarter of the new segment.
    interp.AdvanceLocalTime(0.02f);
    // A quarter of the way in both transforms: 2 + 0.25 * (4 - 2) = 2.5 and 4 + 0.25 * (8 - 4) =
    // 5.
    EXPECT_EQ(display.lines.back(), "SetPosPhysState 1 (2.5,0,0|0,0,0,1) (5,0,0|0,0,0,1)");

    display.Clear();
    // A jump does not wait for the next step: the newest received state goes out first and the
    // jump count after it, so the receiver already has the new place when it sees the jump.
    interp.IncPosJumpCount(1);
    EXPECT_EQ(display.lines,
              (std::vector<std::string>{"SetPosPhysState 1 (4,0,0|0,0,0,1) (8,0,0|0,0,0,1)", "IncPosJumpCount 1"}));
    // An empty body name ends the physics of the position, and states that come after it are not
    // passed on.
    interp.SetPosPhys(1, v3d_CUtilStr());
    display.Clear();
    interp.SetPosPhysState(1, At(5), At(5));
    EXPECT_TRUE(display.lines.empty());
}

TEST_F(InterpTest, CommandsOnAbsentRecordsReadNothing) {
    // Creating and destroying mode 2 leaves its id inside the mode table with no record behind it.
    // That is another case than id 9 below, which lies outside the table and throws.
    interp.CreateMode(2, kNone, kNone);
    interp.DestroyMode(2);
    // Position 7 was never created. Its transforms, physics states, offsets and corrections vanish
    // here, while SetPosPhys goes on to the target.
    interp.SetPosTransf(7, At(1));
    interp.SetPosPhysState(7, At(1), At(1));
    interp.SetPosOffset(7, At(1));
    interp.CorrectPos(7, At(1));
    interp.SetPosPhys(7, v3d_CUtilStr("body"));
    interp.SetModeTarget(2, 1, 0);
    interp.JumpModePhase(2, 0.5f);
    interp.ExecBlock(kNone, v3d_CUtilStr("res"), 1);
    EXPECT_EQ(display.lines,
              (std::vector<std::string>{"CreateMode 2 \"\" \"\"", "DestroyMode 2", "SetPosPhys 7 \"body\"",
                                        "SetModeTarget 2 1 0", "JumpModePhase 2 0.5"}))
        << "passed on for the store behind to refuse";
    EXPECT_THROW(interp.SetModeVel(9, 1), v3d_CUtilMsg) << "outside the mode table";
    // A negative id can never name a record, so creation throws instead of growing a table.
    EXPECT_THROW(interp.CreatePos(-1, 0, kNone, kNone), v3d_CUtilMsg);
}

namespace {

// A client image's display: the definition managers and the interpolation behind the first fan-out,
// the display simulation behind the interpolation, the store last.
class ClientDisplay {
public:
    ClientDisplay() {
        // Targets are served in the order they are added, so the managers have already handled a
        // command about a definition when the interpolation and the stages behind it get it.
        head.AddTarget(posGens.Get());
        head.AddTarget(models.Get());
        head.AddTarget(&interp);
        interp.SetTarget(&sim);
        sim.SetTarget(&store);
    }

    // The cast is unchecked: `id` must belong to a definition whose name begins with "g", since
    // the object factory makes other classes for other letters.
    FakePosGen& Generator(int id) const { return *static_cast<FakePosGen*>(posGens->GetAt(id)); }

    // Members are destroyed from last to first, so the stages go before the managers, factory and
    // memory stack that were handed to them as plain pointers.
    v3d_CUtilPtr<v3d_CUtilMemStack> stack{new v3d_CUtilMemStackStd};
    v3d_CUtilPtr<FakeObjFactory> objects{new FakeObjFactory};
    v3d_CUtilPtr<v3d_CEngEmpPosGenDefMgr> posGens{new v3d_CEngEmpPosGenDefMgr(nullptr, objects.Get())};
    v3d_CUtilPtr<v3d_CEngEmpModelDefMgr> models{new v3d_CEngEmpModelDefMgr(nullptr, objects.Get())};
    v3d_CEngEmpStore store;
    v3d_CEngEmpSim sim{nullptr, stack.Get(), posGens.Get(), models.Get(), nullptr, {}};
    v3d_CEngEmpInterp interp;
    v3d_CEngEmpDistrib head;
};

}  // namespace

// What is drawn is generated only when read and once per change: once per frame while the mode moves,
// first as the interpolation blends it and then as the display simulation runs it, never while
// nobody reads, and no more once the mode has arrived.
TEST(ClientDisplayTest, AGeneratorRunsOncePerChangeThatIsRead) {
    ClientDisplay client;
    v3d_CEngEmpBase& server = client.head;
    server.CreatePosGen(1, kNone, v3d_CUtilStr("gen"));
    server.CreateMode(1, kNone, kNone);
    server.SetModeEnable(1, true);
    server.SetModeVel(1, 2);
    server.MarkModeJump(1);
    server.CreatePos(1, 0, kNone, kNone);
    server.SetPosEnable(1, true);
    server.SetPosTransf(1, At(0));
    server.IncPosJumpCount(1);
    server.SetPosPosGen(1, 1);
    server.SetPosModeAt(1, 0, 1);
    FakePosGen& gen = client.Generator(1);

    int reads = 0;
    auto frame = [&](bool read) {
        server.AdvanceLocalTime(0.01f);
        if (!read) return;
        // The read is what makes the simulation stage bring the transform up to date; its value is
        // not needed here.
        client.sim.GetPosTotalTransf(1);
        ++reads;
    };
    auto serverFrame = [&](bool read) {
        // One received step of 0.04 and four frames of 0.01, so the display has caught up after
        // each call.
        server.AdvanceSimTime(0.04f);
        for (int i = 0; i < 4; ++i) frame(read);
    };
    serverFrame(true);
    serverFrame(true);  // the position has settled at its place; the mode stands still
    const int settled = gen.generations;
    serverFrame(true);
    EXPECT_EQ(gen.generations, settled) << "nothing changed";

    server.SetModeTarget(1, 1, 0);  // half a second of motion at 2 per second
    int before = gen.generations;
    reads = 0;
    // Five calls take 0.2 of the 0.5 seconds of motion, so the phase is different in each of the
    // twenty reads.
    for (int i = 0; i < 5; ++i) serverFrame(true);
    EXPECT_EQ(gen.generations - before, reads) << "once per frame while the mode moves";
    EXPECT_GT(client.sim.GetModePhase(1), 0.0f);

    before = gen.generations;
    // The unread frames take the motion to about 0.32 seconds, so the mode is still moving and the
    // generator is out of date at the next read.
    for (int i = 0; i < 3; ++i) serverFrame(false);
    EXPECT_EQ(gen.generations, before) << "never while unread";
    frame(true);
    // Twelve unread frames cost a single generation, because only the state at the time of the
    // read is made.
    EXPECT_EQ(gen.generations, before + 1);

    // Another 0.8 seconds, well past the end of the motion, so the phase must have stopped at its
    // target.
    for (int i = 0; i < 20; ++i) serverFrame(true);
    EXPECT_FLOAT_EQ(client.sim.GetModePhase(1), 1.0f);
    before = gen.generations;
    serverFrame(true);
    EXPECT_EQ(gen.generations, before) << "the mode has arrived";
}
