// The stages chained as the engine state chains them: a first fan-out with the definition managers
// the simulation needs and the simulation, which passes every command on to a second fan-out with
// the store and the other managers. A client image puts the reference-state checker in front.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eng/emp/cmd_stream.h"
#include "eng/emp/def_mgr.h"
#include "eng/emp/fake_defs.h"
#include "eng/emp/fan_out.h"
#include "eng/emp/random_commands.h"
#include "eng/emp/ref_state.h"
#include "eng/emp/sim_stage.h"
#include "eng/emp/store.h"
#include "eng/emp/store_dump.h"
#include "eng/interf/emp_values.h"
#include "support/byte_stream.h"
#include "support/mutation.h"
#include "util/mem/mem_stack.h"
#include "util/stream/msg_recorder.h"

namespace {

using Transf = v3d_EngTranslQuatf;

// Owns one full chain for a test. Members are built in the order they are declared, so the
// factories come before the managers that hold their pointers, and a stage comes after the stages
// it passes commands to; destruction runs the other way round. Moving a member can hand a
// constructor the address of something not yet built.
struct Pipeline {
    explicit Pipeline(v3d_CUtilMsgHandler* handler)
        : posGens(new v3d_CEngEmpPosGenDefMgr(handler, objects.Get())),
          models(new v3d_CEngEmpModelDefMgr(handler, objects.Get())),
          shaders(handler, shaderFactory.Get()),
          texs(handler, texFactory.Get()),
          waves(handler, waveFactory.Get()),
          modelInsts(handler, models.Get()),
          sim(handler, stack.Get(), posGens.Get(), models.Get(), nullptr,
              {.localFollowsSim = false, .finalData = true}),
          checker(nullptr, &head) {
        // The simulation looks definitions up in these two managers, so they are added ahead of
        // it.
        head.AddTarget(posGens.Get());
        head.AddTarget(models.Get());
        head.AddTarget(&sim);
        sim.SetTarget(&behind);
        behind.AddTarget(&store);
        behind.AddTarget(&waves);
        behind.AddTarget(&texs);
        behind.AddTarget(&modelInsts);
        behind.AddTarget(&shaders);
    }

    /// What the engine state's time step does.
    void AdvanceTime(float step) {
        // Both clocks get the same step, simulation time first. With localFollowsSim off, the
        // local clock would stand still without the second call.
        head.AdvanceSimTime(step);
        head.AdvanceLocalTime(step);
    }

    v3d_CUtilPtr<v3d_CUtilMemStack> stack{new v3d_CUtilMemStackStd};
    v3d_CUtilPtr<FakeObjFactory> objects{new FakeObjFactory};
    v3d_CUtilPtr<FakeShaderFactory> shaderFactory{new FakeShaderFactory};
    v3d_CUtilPtr<FakeTexFactory> texFactory{new FakeTexFactory};
    v3d_CUtilPtr<FakeWaveFactory> waveFactory{new FakeWaveFactory};
    v3d_CUtilPtr<v3d_CEngEmpPosGenDefMgr> posGens;
    v3d_CUtilPtr<v3d_CEngEmpModelDefMgr> models;
    v3d_CEngEmpShaderDefMgr shaders;
    v3d_CEngEmpTexDefMgr texs;
    v3d_CEngEmpWaveDataMgr waves;
    v3d_CEngEmpModelInstMgr modelInsts;
    v3d_CEngEmpStore store;
    v3d_CEngEmpDistrib behind;
    v3d_CEngEmpSim sim;
    v3d_CEngEmpDistrib head;
    v3d_CEngEmpExecBlock checker;
};

void ExpectAt(const Transf& got, float x, float y, float z, const std::string& what) {
    EXPECT_NEAR(got.t.x, x, 1e-5f) << what;
    EXPECT_NEAR(got.t.y, y, 1e-5f) << what;
    EXPECT_NEAR(got.t.z, z, 1e-5f) << what;
}

// Position 1 moves by mode 1, position 2 hangs from it, and position 3 hangs from 2 and adds mode
// 2 on the local clock. At time 1.5 the child stands at x = 3 and the grandchild at x = 4.5; the
// offsets in y and z come from the local transforms.
TEST(PipelineTest, ChildFollowsItsParentAndRunningModesThroughAdvanceTime) {
    MsgRecorder msgs;
    Pipeline p(msgs.Handler());
    v3d_CEngEmpBase& state = p.head;
    state.CreatePosGen(1, "level", "gen");  // moves its position along x by its first mode's phase
    state.CreateMode(1, "level", "walk");
    state.SetModeEnable(1, true);
    state.SetModeVel(1, 2);
    // Velocity 2 for 2.25 seconds reaches phase 4.5, far short of 100, so the mode keeps moving
    // for the whole test.
    state.SetModeTarget(1, 100, 0);
    state.CreateMode(2, "level", "sway");
    state.SetModeProperty(2, static_cast<int>(v3d_EngEmpModeProp::LocalClock));
    state.SetModeEnable(2, true);
    state.SetModeVel(2, 1);
    state.SetModeTarget(2, 100, 0);

    state.CreatePos(1, 1, "level", "parent");
    state.SetPosEnable(1, true);
    state.SetPosTransf(1, Transf::Identity());
    state.SetPosPosGen(1, 1);
    state.SetPosModeAt(1, 0, 1);
    state.CreatePos(2, 2, "level", "child");
    state.SetPosEnable(2, true);
    state.SetPosTransf(2, {{0, 1, 0}, {0, 0, 0, 1}});
    state.SetPosParentAt(2, 0, 1);
    state.CreatePos(3, 3, "level", "grandchild");
    state.SetPosEnable(3, true);
    state.SetPosTransf(3, {{0, 0, 1}, {0, 0, 0, 1}});
    state.SetPosPosGen(3, 1);
    state.SetPosModeAt(3, 0, 2);
    state.SetPosParentAt(3, 0, 2);

    float time = 0;
    for (int round = 0; round < 8; ++round) {
        const std::string what = "at " + std::to_string(time);
        ExpectAt(p.sim.GetPosTotalTransf(2), 2 * time, 1, 0, what + " child");       // walks 2 a second
        ExpectAt(p.sim.GetPosTotalTransf(3), 3 * time, 1, 1, what + " grandchild");  // and sways 1 a second
        // Nine steps in all: seven rounds of one and one round of two. The double step checks that
        // a position left unread after an invalidation is still right at the next read.
        const int steps = round == 4 ? 2 : 1;  // the first of two steps goes unread
        for (int i = 0; i < steps; ++i) p.AdvanceTime(0.25f);
        time += 0.25f * static_cast<float>(steps);
    }
    // Nine steps of 0.25 add up exactly in binary, so the clocks can be compared without a
    // tolerance.
    EXPECT_EQ(p.store.GetSimTime(), 2.25);
    EXPECT_EQ(p.store.GetLocalTime(), 2.25);
    EXPECT_EQ(msgs.ErrorCount(), 0);
}

TEST(PipelineTest, StoreBehindTheSimulationGetsEveryCommandOnce) {
    for (std::uint32_t seed = 1; seed <= 10; ++seed) {
        MsgRecorder msgs;
        Pipeline p(msgs.Handler());
        v3d_CEngEmpStore direct;
        // Two generators with one seed give the same sequence, and each keeps its own record of
        // live objects, so both targets are fed alike.
        RandomCommands a(seed), b(seed);
        a.CreateAll(p.head);
        a.Send(p.head, 500);
        b.CreateAll(direct);
        b.Send(direct, 500);
        // Without a physics factory the simulation has no body states of its own to pass on, so
        // both stores should hold equal values.
        EXPECT_EQ(DumpStore(p.store), DumpStore(direct)) << "seed " << seed;
    }
}

TEST(PipelineTest, DamagedStreamsIntoTheWholePipelineThrowMessagesOnly) {
    v3d_CUtilPtr<ByteStream> stream(new ByteStream);
    {
        v3d_CEngEmpSend writer(stream.Get());
        RandomCommands commands(3);
        commands.CreateAll(writer);
        commands.Send(writer, 250);
        // The generator sends no ExecBlock, so one is added by hand. The checker in Pipeline has
        // no resource manager and loads nothing for it.
        writer.ExecBlock("", "", 0);
    }
    const MutationReport report = RunMutations(stream->Bytes(), 21, 1000, [](std::span<const std::uint8_t> bytes) {
        // A fresh pipeline for every input keeps the damage of one run out of the next.
        MsgRecorder msgs;
        Pipeline p(msgs.Handler());
        v3d_CUtilPtr<ByteStream> in(new ByteStream(bytes));
        try {
            EngEmp_ReadAllCommands("link", p.checker, *in);
        } catch (const v3d_CUtilMsg&) {
            // Whatever arrived before the bad command is read as well.
            for (int id = 0; id < 16; ++id) p.sim.GetPosTotalTransf(id);
            // Rethrown so that RunMutations still learns that the input was refused.
            throw;
        }
        // Positions are evaluated when read, so a bad reference taken in by the reader may show
        // only here. The range covers the ids 1 to 12 that the commands use, plus 0 and a few
        // above.
        for (int id = 0; id < 16; ++id) p.sim.GetPosTotalTransf(id);
    });
    EXPECT_TRUE(report.failures.empty()) << report.Summary();
}

}  // namespace
