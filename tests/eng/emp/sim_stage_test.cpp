/*
 * Drives the simulation stage directly and checks the positions it evaluates from local
 * transforms, generators, modes and parents. Commands go in through sim, which forwards them to a
 * recorder, while queries such as GetPosTotalTransf and IsPosValid evaluate a position on demand
 * and keep the result until an input changes. Counting observers show when an invalidation
 * happens, and the generator's call count shows when a position is evaluated again. Derived
 * fixtures change the clock settings or add a fake physics world with scripted answers.
 */
#include "eng/emp/sim_stage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "eng/emp/fake_defs.h"
#include "eng/emp/random_commands.h"
#include "eng/interf/emp_recorder.h"
#include "eng/interf/emp_values.h"
#include "util/mem/mem_stack.h"

namespace {

using Transf = v3d_EngTranslQuatf;

constexpr const char* kOutOfRange = "util/cont/util_array.idx_out_of_range";

// Counts notifications. One notification uses up the attachment, so a test attaches the observer
// again before each change it wants to count.
class CountingObserver final : public v3d_CUtilNotify {
public:
    void OnNotify() override { ++calls; }
    int calls = 0;
};

// A physics world that moves the bodies it is told to, and records every call.
class FakePhysWorld final : public v3d_CEngPhysWorld {
public:
    void DestroyShape(int shapeId) override { calls.push_back("DestroyShape " + std::to_string(shapeId)); }
    void DestroyBody(int bodyId) override { calls.push_back("DestroyBody " + std::to_string(bodyId)); }
    int CreateBody(int posId, int shapeId, bool large) override {
        calls.push_back("CreateBody " + std::to_string(posId) + " " + std::to_string(shapeId) +
                        (large ? " large" : ""));
        // Ids count up from 1 in each world, so the expected call lists can name bodies by number.
        return ++lastBody;
    }
    // Only the number of world transforms is recorded, not their values.
    void SetBodyInput(int bodyId, const Transf&, std::span<const float>, std::span<const Transf> world) override {
        calls.push_back("SetBodyInput " + std::to_string(bodyId) + " " + std::to_string(world.size()));
    }
    void SetBodyState(int bodyId, const Transf& a, const Transf&) override {
        // The cast drops the fraction, so only whole x values can be told apart in the recorded
        // line.
        calls.push_back("SetBodyState " + std::to_string(bodyId) + " x=" + std::to_string(static_cast<int>(a.t.x)));
    }
    void GetBodyState(int, Transf& a, Transf& b) override {
        // Every body reports the same place whatever was set before, so an x of 7 in the physics
        // tests can only have come from the world.
        a = {{7, 0, 0}, {0, 0, 0, 1}};
        b = {};
    }
    void GetBodyTransfs(int, v3d_CUtilArray<Transf>& out) override {
        out.Clear();
        out.PushBack({{7, 0, 0}, {0, 0, 0, 1}});
    }
    void Step(float, v3d_CUtilArray<int>& movedPosIds) override {
        // Reports the ids in moveNext as moved and computes no motion. The list stays in force for
        // later steps until a test changes it.
        movedPosIds.Clear();
        for (int id : moveNext) movedPosIds.PushBack(id);
    }

    std::vector<std::string> calls;
    std::vector<int> moveNext;
    int lastBody = 0;
};

class FakePhysFactory final : public v3d_CEngPhysFactory {
public:
    v3d_CUtilPtr<v3d_CEngPhysWorld> CreateWorld(const v3d_CUtilStr& name) override {
        EXPECT_TRUE(name.IsEmpty());
        // Kept as well as returned, so a test can reach the world the simulation works with.
        world = new FakePhysWorld;
        return world;
    }
    v3d_CUtilPtr<FakePhysWorld> world;
};

void ExpectTransf(const Transf& got, const Transf& want, const char* what = "") {
    // Quaternions are compared part by part, so q and -q count as different although they turn
    // alike.
    const float g[] = {got.t.x, got.t.y, got.t.z, got.q.x, got.q.y, got.q.z, got.q.w};
    const float w[] = {want.t.x, want.t.y, want.t.z, want.q.x, want.q.y, want.q.z, want.q.w};
    for (int i = 0; i < 7; ++i) EXPECT_NEAR(g[i], w[i], 1e-5f) << what << " component " << i;
}

const Transf kIdentity = Transf::Identity();
Transf Moved(float x, float y, float z) {
    return {{x, y, z}, {0, 0, 0, 1}};
}

class SimTest : public ::testing::Test {
protected:
    explicit SimTest(v3d_CEngEmpSim::Config config = {}, v3d_CEngPhysFactory* phys = nullptr)
        : posGens(new v3d_CEngEmpPosGenDefMgr(nullptr, factory.Get())),
          models(new v3d_CEngEmpModelDefMgr(nullptr, factory.Get())),
          sim(nullptr, stack.Get(), posGens.Get(), models.Get(), phys, config) {
        sim.SetTarget(&rec);
    }

    // An enabled position with a local transform and parents.
    void Pos(int id, const Transf& local, std::initializer_list<int> parents = {}) {
        sim.CreatePos(id, 0, "", "p");
        // A new position starts disabled, and a disabled one is invalid together with the
        // positions below it.
        sim.SetPosEnable(id, true);
        sim.SetPosTransf(id, local);
        int slot = 0;
        // Slots fill from 0 in the order given, which is also the order in which the parents
        // apply.
        for (int parent : parents) sim.SetPosParentAt(id, slot++, parent);
    }
    // An enabled mode moving at velocity toward target.
    void RunningMode(int id, float velocity, float target, int bits = 0) {
        sim.CreateMode(id, "", "m");
        if (bits != 0) sim.SetModeProperty(id, bits);
        sim.SetModeEnable(id, true);
        sim.SetModeVel(id, velocity);
        sim.SetModeTarget(id, target, 0);
    }
    FakePosGen* PosGen(int id) {
        // Goes to the manager directly, so no CreatePosGen line lands in rec. The cast below holds
        // as long as the factory makes FakePosGen objects.
        posGens->CreatePosGen(id, "", "g");
        return static_cast<FakePosGen*>(posGens->GetAt(id));
    }

    v3d_CUtilPtr<v3d_CUtilMemStack> stack{new v3d_CUtilMemStackStd};
    v3d_CUtilPtr<FakeObjFactory> factory{new FakeObjFactory};
    v3d_CUtilPtr<v3d_CEngEmpPosGenDefMgr> posGens;
    v3d_CUtilPtr<v3d_CEngEmpModelDefMgr> models;
    EmpRecorder rec;
    v3d_CEngEmpSim sim;
};

TEST_F(SimTest, ParentsApplyInSlotOrderAfterTheLocalTransform) {
    // A quaternion holds the half angle: for 90 degrees that is 45, whose sine and cosine are both
    // the root of one half.
    const float s = std::sqrt(0.5f);
    Pos(1, {{1, 0, 0}, {0, 0, s, s}});  // 90 degrees about z
    Pos(2, Moved(0, 2, 0));
    // The slot order shows in the result: applying position 2 first would give (1, 2, 0), turned
    // to (-2, 1, 0) and moved to (-1, 1, 0).
    Pos(3, Moved(1, 0, 0), {1, 2});
    // P1 applied after (P0 applied after L): (1,0,0) turned to (0,1,0), plus (1,0,0), plus (0,2,0).
    ExpectTransf(sim.GetPosTotalTransf(3), {{1, 3, 0}, {0, 0, s, s}});
    EXPECT_TRUE(sim.IsPosValid(3));
}

TEST_F(SimTest, EmptyParentSlotGivesTheZeroTransformAndStaysValid) {
    Pos(1, Moved(1, 2, 3));
    // The new slot holds id 0, no parent. That yields a zero transform yet keeps the position
    // valid, while a slot naming a position that does not exist makes it invalid.
    sim.SetPosParentCount(1, 1);
    EXPECT_TRUE(sim.IsPosValid(1));
    EXPECT_TRUE(sim.GetPosTotalTransf(1).IsAllZero());
}

TEST_F(SimTest, DisabledOrMissingInputsMakeThePositionInvalid) {
    sim.CreateMode(1, "", "m");  // disabled
    Pos(2, Moved(1, 0, 0));
    sim.SetPosModeAt(2, 0, 1);
    EXPECT_FALSE(sim.IsPosValid(2));
    EXPECT_TRUE(sim.GetPosTotalTransf(2).IsAllZero());
    v3d_CUtilArray<Transf> list;
    // An invalid position that exists appends nothing, unlike the id without a position further
    // down.
    sim.GetPosTotalTransfList(2, list);
    EXPECT_EQ(list.GetCount(), 0);

    sim.SetModeEnable(1, true);
    EXPECT_TRUE(sim.IsPosValid(2));
    // Writing slot 1 of a list of one grows it, so both slots now count for validity.
    sim.SetPosModeAt(2, 1, 9);  // no such mode
    EXPECT_FALSE(sim.IsPosValid(2));
    sim.SetPosModeAt(2, 1, 0);  // an empty slot gives phase 0
    EXPECT_TRUE(sim.IsPosValid(2));

    Pos(3, kIdentity, {8});  // no such parent
    EXPECT_FALSE(sim.IsPosValid(3));
    sim.GetPosTotalTransfList(99, list);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_TRUE(list.GetAt(0).IsAllZero()) << "a missing position appends one zero transform";
    sim.CreatePos(4, 0, "", "p");
    EXPECT_FALSE(sim.IsPosValid(4)) << "a new position is disabled";
}

TEST_F(SimTest, DisablingAParentInvalidatesEveryPositionBelowAtOnce) {
    Pos(1, Moved(1, 0, 0));
    Pos(2, Moved(1, 0, 0), {1});
    Pos(3, Moved(1, 0, 0), {2});
    // Reading the last position first evaluates the whole chain, so the change below has cached
    // results to invalidate.
    ExpectTransf(sim.GetPosTotalTransf(3), Moved(3, 0, 0));
    CountingObserver grandchild;
    sim.AddPosNotify(3, &grandchild);
    sim.SetPosEnable(1, false);
    EXPECT_EQ(grandchild.calls, 1);
    EXPECT_FALSE(sim.IsPosValid(3));
    sim.SetPosEnable(1, false);
    EXPECT_EQ(grandchild.calls, 1) << "one-shot, and an unchanged value invalidates nothing";
}

TEST_F(SimTest, UnchangedTransformDoesNotInvalidate) {
    Pos(1, Moved(1, 0, 0));
    sim.GetPosTotalTransf(1);
    CountingObserver observer;
    sim.AddPosNotify(1, &observer);
    // The observer is still attached after a set to an equal value, so the later count of 1
    // belongs to the real change.
    sim.SetPosTransf(1, Moved(1, 0, 0));
    EXPECT_EQ(observer.calls, 0);
    sim.SetPosTransf(1, Moved(2, 0, 0));
    EXPECT_EQ(observer.calls, 1);
}

TEST_F(SimTest, DestroyedParentLeavesTheChildsCachedTransform) {
    Pos(1, Moved(1, 0, 0));
    Pos(2, Moved(1, 0, 0), {1});
    ExpectTransf(sim.GetPosTotalTransf(2), Moved(2, 0, 0));
    // Destroying does not invalidate the children. Position 2 keeps (2, 0, 0) until a change of
    // its own forces an evaluation, which then misses the parent.
    sim.DestroyPos(1);
    ExpectTransf(sim.GetPosTotalTransf(2), Moved(2, 0, 0));
    sim.SetPosTransf(2, Moved(5, 0, 0));
    EXPECT_FALSE(sim.IsPosValid(2)) << "the next evaluation finds the parent missing";
}

TEST_F(SimTest, ParentCircleEndsInvalidInsteadOfLooping) {
    // Position 1 names 2 before it exists, which is allowed; creating 2 closes the circle.
    Pos(1, kIdentity, {2});
    Pos(2, kIdentity, {1});
    EXPECT_FALSE(sim.IsPosValid(1));
    // Invalidation can travel around the same circle and has to end too.
    sim.SetPosTransf(2, Moved(1, 0, 0));
    EXPECT_FALSE(sim.IsPosValid(2));
}

TEST_F(SimTest, ModeObserversHearEveryChangeButTheTarget) {
    sim.CreateMode(1, "", "m");
    // The last entry enables a mode that is enabled already. It still notifies, while SetPosEnable
    // stays silent for an unchanged value.
    const std::function<void()> changes[] = {
        [&] { sim.SetModeEnable(1, true); }, [&] { sim.SetModeProperty(1, 0); }, [&] { sim.JumpModePhase(1, 0.5f); },
        [&] { sim.MarkModeJump(1); },        [&] { sim.SetModeVel(1, 1); },      [&] { sim.SetModeEnable(1, true); },
    };
    CountingObserver observer;
    for (const auto& change : changes) {
        sim.AddModeNotify(1, &observer);
        change();
    }
    EXPECT_EQ(observer.calls, 6);
    sim.AddModeNotify(1, &observer);
    sim.SetModeTarget(1, 2, 0.5f);
    EXPECT_EQ(observer.calls, 6);
}

TEST_F(SimTest, MovingModeInvalidatesItsPositionsOncePerStepWhileRead) {
    FakePosGen* gen = PosGen(1);
    RunningMode(1, 1, 1);
    Pos(1, kIdentity);
    sim.SetPosPosGen(1, 1);
    sim.SetPosModeAt(1, 0, 1);
    ExpectTransf(sim.GetPosTotalTransf(1), Moved(0, 0, 0));
    EXPECT_EQ(gen->generations, 1);
    sim.GetPosTotalTransf(1);
    EXPECT_EQ(gen->generations, 1) << "cached until invalidated";

    sim.AdvanceSimTime(0.25f);
    ExpectTransf(sim.GetPosTotalTransf(1), Moved(0.25f, 0, 0));
    EXPECT_EQ(gen->generations, 2);
    EXPECT_FLOAT_EQ(sim.GetModePhase(1), 0.25f);

    sim.AdvanceSimTime(0.25f);
    sim.AdvanceSimTime(0.25f);  // not read in between: one evaluation
    ExpectTransf(sim.GetPosTotalTransf(1), Moved(0.75f, 0, 0));
    EXPECT_EQ(gen->generations, 3);

    // 0.75 + 0.5 would be 1.25, but the phase stops at the target of 1, and this last movement
    // still invalidates the position once.
    sim.AdvanceSimTime(0.5f);  // reaches the target
    ExpectTransf(sim.GetPosTotalTransf(1), Moved(1, 0, 0));
    EXPECT_EQ(gen->generations, 4);
    sim.AdvanceSimTime(0.5f);
    sim.GetPosTotalTransf(1);
    EXPECT_EQ(gen->generations, 4) << "a mode that stopped moves nothing";
    EXPECT_FALSE(sim.IsModeMoving(1));
}

TEST_F(SimTest, GeneratorGetsPhasesSwitchesParentsAndFinalDataFlag) {
    FakePosGen* gen = PosGen(2);
    RunningMode(1, 1, 10);
    // Time passes before the positions exist, so they must take the mode's current phase, 2 after
    // 2 seconds at velocity 1, and not start from 0.
    sim.AdvanceSimTime(2);
    Pos(1, Moved(0, 5, 0));
    Pos(2, Moved(0, 1, 0), {1});
    sim.SetPosModeAt(2, 0, 1);
    sim.SetPosSwitchAt(2, 1, 4);
    sim.SetPosPosGen(2, 2);
    // x = 2 is the phase of the mode, and y = 6 is the local 1 plus the parent's 5.
    ExpectTransf(sim.GetPosTotalTransf(2), Moved(2, 6, 0));
    EXPECT_FALSE(gen->lastFinalData);
}

TEST_F(SimTest, ValidPositionWithoutWorldTransformAnswersTheZeroTransform) {
    FakePosGen* gen = PosGen(1);
    // The generator now gives no transforms at all. Validity depends on the inputs, so the
    // position stays valid while the read falls back to zero.
    gen->outputs = 0;
    Pos(1, Moved(3, 0, 0));
    sim.SetPosPosGen(1, 1);
    EXPECT_TRUE(sim.IsPosValid(1));
    EXPECT_TRUE(sim.GetPosTotalTransf(1).IsAllZero());
    EXPECT_TRUE(sim.GetPosLastTotalTransf(1).IsAllZero());

    Pos(2, Moved(3, 0, 0));
    sim.SetPosPhys(2, "body");  // no physics step has filled its transforms
    EXPECT_TRUE(sim.IsPosValid(2));
    EXPECT_TRUE(sim.GetPosTotalTransf(2).IsAllZero());
    sim.SetPosPhys(2, "");  // keeps the physics state
    EXPECT_TRUE(sim.GetPosTotalTransf(2).IsAllZero());
}

TEST_F(SimTest, ChangedDefinitionInvalidatesEveryTime) {
    FakePosGen* gen = PosGen(1);
    Pos(1, kIdentity);
    sim.SetPosPosGen(1, 1);
    // The first round generates twice and the later ones once, since their first read is cached:
    // 2, 3, 4. The position has to go on listening after each notification for this to hold.
    for (int change = 1; change <= 3; ++change) {
        sim.GetPosTotalTransf(1);
        gen->changes.NotifyAll();
        sim.GetPosTotalTransf(1);
        EXPECT_EQ(gen->generations, change + 1) << change;
    }
    // Without the generator the position no longer reacts to it, so the count stays at 4.
    sim.SetPosPosGen(1, 0);
    gen->changes.NotifyAll();
    ExpectTransf(sim.GetPosTotalTransf(1), kIdentity);
    EXPECT_EQ(gen->generations, 4);
}

TEST_F(SimTest, CommandsPassOnAfterTheStagesWorkAndClocksBefore) {
    // Asks the simulation for its state at the moment a command arrives, which shows whether the
    // stage did its own work before or after passing it on.
    struct Probe final : v3d_CEngEmpBase {
        void AdvanceSimTime(float) override { seen.push_back(sim->GetSimTime()); }
        void SetModeVel(int id, float) override { seen.push_back(sim->IsModeMoving(id) ? 1 : 0); }
        v3d_CEngEmpSim* sim = nullptr;
        std::vector<double> seen;
    } probe;
    probe.sim = &sim;
    sim.SetTarget(&probe);
    sim.CreateMode(1, "", "m");
    sim.SetModeEnable(1, true);
    sim.SetModeTarget(1, 4, 0);
    // The clock step goes on first: the probe still reads time 0, and then the simulation moves to
    // 1.
    sim.AdvanceSimTime(1);
    sim.SetModeVel(1, 2);  // the probe sees the mode moving already
    EXPECT_EQ(probe.seen, (std::vector<double>{0, 1}));
    EXPECT_EQ(sim.GetSimTime(), 1);
}

TEST_F(SimTest, PassesEveryCommandOnButTheAlias) {
    Pos(1, kIdentity);
    sim.SetPosAlias(1, 5);
    EXPECT_EQ(sim.GetPosAlias(1), 5);
    // Alias 0 removes the alias, and the position answers with its own id; a position that does
    // not exist answers 0.
    sim.SetPosAlias(1, 0);
    EXPECT_EQ(sim.GetPosAlias(1), 1);
    EXPECT_EQ(sim.GetPosAlias(2), 0);
    // Setting an alias on a missing position is ignored, and no alias command shows up in the
    // recorder.
    sim.SetPosAlias(2, 5);
    sim.StopSound(3);
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"CreatePos 1 0 \"\" \"p\"", "SetPosEnable 1 1",
                                                   "SetPosTransf 1 (0,0,0|0,0,0,1)", "StopSound 3"}));
}

TEST_F(SimTest, EmptySlotsPassThroughAndRangesThrow) {
    // Creating and destroying leaves slot 1 empty but within the array, a different case from id
    // 5, which was never created and lies past the end.
    Pos(1, kIdentity);
    sim.DestroyPos(1);
    sim.CreateMode(1, "", "m");
    sim.DestroyMode(1);
    rec.lines.clear();
    sim.SetPosTransf(1, Moved(1, 0, 0));
    sim.SetPosParentAt(1, 0, 2);
    sim.SetModeEnable(1, true);
    sim.SetModeTarget(1, 1, 0);
    EXPECT_EQ(rec.lines.size(), 4u) << "left to the store to report";
    EXPECT_FALSE(sim.IsPosValid(1));

    const auto code = [](const std::function<void()>& command) {
        try {
            command();
        } catch (const v3d_CUtilMsg& msg) {
            // The argument names the array operation that threw, which tells a failed lookup
            // (operator[]) from a failed write (SetAt) or resize (SetCount).
            return std::string(msg.m_Code.View()) + " " + std::string(msg.GetArg(1).View());
        }
        return std::string();
    };
    const std::string oor = kOutOfRange;
    EXPECT_EQ(code([&] { sim.SetPosTransf(5, {}); }), oor + " operator[]");
    EXPECT_EQ(code([&] { sim.SetModeVel(5, 1); }), oor + " operator[]");
    EXPECT_EQ(code([&] { sim.DestroyPos(5); }), oor + " SetAt");
    EXPECT_EQ(code([&] { sim.DestroyMode(5); }), oor + " SetAt");

    // Parent 1 is destroyed, so position 2 is invalid from the start. The failing commands must
    // leave that slot as it is.
    Pos(2, kIdentity, {1});
    rec.lines.clear();
    EXPECT_EQ(code([&] { sim.SetPosParentAt(2, -1, 1); }), oor + " SetAt");
    EXPECT_EQ(code([&] { sim.SetPosModeCount(2, -1); }), oor + " SetCount");
    EXPECT_EQ(code([&] { sim.SetPosSwitchCount(2, -1); }), oor + " SetCount");
    EXPECT_EQ(code([&] { sim.SetPosSwitchAt(2, -1, 0); }), oor + " SetAt");
    EXPECT_TRUE(rec.lines.empty()) << "nothing passed on";
    EXPECT_FALSE(sim.IsPosValid(2)) << "its one parent slot is unchanged";
}

TEST_F(SimTest, ResetDropsEverythingWithoutCallingObservers) {
    RunningMode(1, 1, 5);
    Pos(1, kIdentity);
    sim.AdvanceSimTime(1);
    sim.AdvanceLocalTime(1);
    CountingObserver onPos, onMode;
    sim.AddPosNotify(1, &onPos);
    sim.AddModeNotify(1, &onMode);
    sim.Reset();
    // Observers are detached unheard, so an owner that keeps a result must drop it by itself on a
    // reset.
    EXPECT_EQ(onPos.calls + onMode.calls, 0);
    EXPECT_FALSE(onPos.IsAttached());
    EXPECT_FALSE(onMode.IsAttached());
    EXPECT_EQ(sim.GetSimTime(), 0);
    EXPECT_EQ(sim.GetLocalTime(), 0);
    EXPECT_EQ(sim.GetModePhase(1), 0);
}

// A transform read again without a change comes from the dense copy; every command that
// re-evaluates a position must reach that copy, or the read answers an old transform.
TEST_F(SimTest, ReadTransformsFollowEveryChange) {
    RandomCommands commands(3);
    commands.CreateAll(sim);
    // Counts reads away from the origin, so that the test cannot pass on zero transforms alone.
    int moved = 0;
    for (int step = 0; step < 3000; ++step) {
        commands.Send(sim, 1);
        // Ids 0, 13 and 14 are never created and cover the answer for missing positions.
        for (int id = 0; id <= 14; ++id) {
            // The plain read has to come first: IsPosValid would evaluate an invalidated position
            // and hide an old copy.
            const Transf read = sim.GetPosTotalTransf(id);
            sim.IsPosValid(id);  // evaluates again where the position was invalidated
            const Transf fresh = sim.GetPosLastTotalTransf(id);
            // Compares bits, so 0 and -0 differ and equal NaN patterns match. This relies on the
            // transform having no padding.
            ASSERT_EQ(std::memcmp(&read, &fresh, sizeof(Transf)), 0) << "id " << id << " at step " << step;
            if (fresh.t.x != 0 || fresh.t.y != 0 || fresh.t.z != 0) ++moved;
        }
    }
    EXPECT_GT(moved, 0);
}

// Here the local clock follows simulation time, and AdvanceLocalTime does not move it.
class ClientSimTest : public SimTest {
protected:
    ClientSimTest() : SimTest({.localFollowsSim = true, .finalData = false}) {}
};

TEST_F(ClientSimTest, SimulationStepMovesBothClocks) {
    constexpr int kLocal = static_cast<int>(v3d_EngEmpModeProp::LocalClock);
    // One mode runs on each clock, and both must reach 0.5 from the single simulation step.
    RunningMode(1, 1, 10, kLocal);
    RunningMode(2, 1, 10);
    sim.AdvanceSimTime(0.5f);
    EXPECT_EQ(sim.GetSimTime(), 0.5);
    EXPECT_EQ(sim.GetLocalTime(), 0.5);
    EXPECT_FLOAT_EQ(sim.GetModePhase(1), 0.5f);
    EXPECT_FLOAT_EQ(sim.GetModePhase(2), 0.5f);
    sim.AdvanceLocalTime(3);
    EXPECT_EQ(sim.GetLocalTime(), 0.5) << "local steps do not count here";
}

class PhysSimTest : public SimTest {
protected:
    PhysSimTest() : SimTest({.localFollowsSim = false, .finalData = true}, physFactory.Get()) {}
    // The factory holds the newest world, so this is the one made for the simulation of the
    // current test.
    FakePhysWorld& World() { return *physFactory->world; }

    // Static because the base class constructor takes the factory before any ordinary member of
    // this class is built. The tests of the fixture share it, while each simulation gets a world
    // of its own.
    static inline v3d_CUtilPtr<FakePhysFactory> physFactory{new FakePhysFactory};
};

TEST_F(PhysSimTest, BodiesAreMadeFromTheModelAndMoveThePosition) {
    v3d_CUtilPtr<FakeModelDef> model(new FakeModelDef);
    model->shapeId = 40;
    model->halfExtents = {10, 1, 1};  // longer than 10: a large body
    models->CreateModel(3, "", "m", model.Get());
    Pos(1, Moved(2, 0, 0));
    // The model is set before the physics name, because the body is made when the name is set and
    // takes its shape and size from the model.
    sim.SetPosModel(1, 3);
    sim.SetPosPhys(1, "body");
    EXPECT_EQ(World().calls, (std::vector<std::string>{"CreateBody 1 40 large", "SetBodyState 1 x=2"}));

    World().calls.clear();
    World().moveNext = {1};
    CountingObserver observer;
    sim.AddPosNotify(1, &observer);
    rec.lines.clear();
    // The clock command goes on first; then the stage sends a SetPosPhysState of its own for the
    // moved position, so that later stages learn the new state.
    sim.AdvanceLocalTime(0.5f);
    EXPECT_EQ(sim.GetLocalTime(), 0.5);
    EXPECT_EQ(rec.lines,
              (std::vector<std::string>{"AdvanceLocalTime 0.5", "SetPosPhysState 1 (7,0,0|0,0,0,1) (0,0,0|0,0,0,0)"}));
    EXPECT_EQ(observer.calls, 1);
    ExpectTransf(sim.GetPosTotalTransf(1), Moved(7, 0, 0));
    Transf a, b;
    sim.GetPosPhysState(1, a, b);
    ExpectTransf(a, Moved(7, 0, 0));

    World().calls.clear();
    World().moveNext = {};
    sim.AdvanceLocalTime(0.5f);  // the moved body gets its kinematic input first
    EXPECT_EQ(World().calls, std::vector<std::string>{"SetBodyInput 1 1"});

    World().calls.clear();
    sim.SetPosTransf(1, Moved(9, 0, 0));
    EXPECT_EQ(observer.calls, 1) << "invalidation stops at a position moved by physics";
    // The body is destroyed before the shape it was made with.
    sim.DestroyPos(1);
    EXPECT_EQ(World().calls, (std::vector<std::string>{"DestroyBody 1", "DestroyShape 40"}));
}

TEST_F(PhysSimTest, ABodyTakesOverATransformReadBefore) {
    Pos(1, Moved(2, 0, 0));
    // Leaves (2, 0, 0) in the cache, so the second read shows whether the body's transform
    // replaces it.
    ExpectTransf(sim.GetPosTotalTransf(1), Moved(2, 0, 0));
    sim.SetPosPhys(1, "body");
    World().moveNext = {1};
    sim.AdvanceLocalTime(0.5f);
    ExpectTransf(sim.GetPosTotalTransf(1), Moved(7, 0, 0));
    World().moveNext = {};
}

TEST_F(PhysSimTest, ResetAndEmptyNameDropTheBody) {
    Pos(1, kIdentity);
    sim.SetPosPhys(1, "body");  // no model: no shape, not large
    Pos(2, kIdentity);
    sim.SetPosPhys(2, "body");
    sim.SetPosPhys(1, "");
    sim.Reset();
    // Without a model the shape id is 0, so only bodies are destroyed and no DestroyShape appears.
    EXPECT_EQ(World().calls, (std::vector<std::string>{"CreateBody 1 0", "SetBodyState 1 x=0", "CreateBody 2 0",
                                                       "SetBodyState 2 x=0", "DestroyBody 1", "DestroyBody 2"}));
}

}  // namespace
