// What a time step of the engine state costs: the scene holds n positions, 100 of which are moved by
// modes that run without end; each step advances both clocks through the pipeline (simulation and
// store) and reads the moving positions, as the registries and the renderer do. The cost should not
// grow with n: only the moving positions are invalidated and evaluated again. Each benchmark reports
// its heap allocations per step.
#include <benchmark/benchmark.h>

#include <cfloat>

#include "eng/emp/def_mgr.h"
#include "eng/emp/fan_out.h"
#include "eng/emp/sim_stage.h"
#include "eng/emp/store.h"
#include "support/alloc_count.h"
#include "util/mem/mem_stack.h"

namespace {

using bench::AllocationCounter;
using Transf = v3d_EngTranslQuatf;

constexpr int kMoving = 100;
constexpr float kStep = 1.0f / 60.0f;

// Moves its position along x by its first mode's phase.
class SlideGen final : public v3d_CEngPosGenDef {
public:
    void AddNotify(v3d_CUtilNotify* notice) override { m_changes.Attach(notice); }
    void Generate(v3d_CUtilMemStack& stack, v3d_CUtilMemStackArray<Transf>& out, bool, const v3d_CEngPosGenInput& input,
                  v3d_CUtilPtr<v3d_CCompObj>&) override {
        Transf t = input.local;
        if (!input.modePhases.empty()) t.t.x += input.modePhases[0];
        for (const Transf& parent : input.parents) t = parent.Concat(t);
        out.PushBack(stack, t);
    }
    int GetPosCount(bool) override { return 0; }
    v3d_CUtilStr GetPosName(bool, int) override { return {}; }
    int GetModeCount(bool) override { return 1; }
    v3d_CUtilStr GetModeName(bool, int) override { return {}; }
    float GetModeDuration(bool, int) override { return 1; }

private:
    v3d_CUtilNotifyMgr m_changes;
};

class SlideFactory final : public v3d_CEngObjFactory {
public:
    void SetEnv(const v3d_CEngObjFactoryEnv&, const v3d_CUtilStr&) override {}
    void CreateObj(v3d_CUtilPtr<v3d_CEngObj>& result, const v3d_CUtilStr&, const v3d_CUtilStr&, const v3d_CUtilStr&,
                   v3d_CCompObj*, v3d_CCompObj*) override {
        result = new SlideGen;
    }
};

void BM_AdvanceTimeWith100MovingPositions(benchmark::State& state) {
    const int total = static_cast<int>(state.range(0));
    v3d_CUtilPtr<v3d_CUtilMemStack> stack(new v3d_CUtilMemStackStd);
    v3d_CUtilPtr<SlideFactory> factory(new SlideFactory);
    v3d_CUtilPtr<v3d_CEngEmpPosGenDefMgr> posGens(new v3d_CEngEmpPosGenDefMgr(nullptr, factory.Get()));
    v3d_CUtilPtr<v3d_CEngEmpModelDefMgr> models(new v3d_CEngEmpModelDefMgr(nullptr, nullptr));
    v3d_CEngEmpSim sim(nullptr, stack.Get(), posGens.Get(), models.Get(), nullptr, {.finalData = true});
    v3d_CEngEmpStore store;
    v3d_CEngEmpDistrib head, behind;
    head.AddTarget(posGens.Get());
    head.AddTarget(models.Get());
    head.AddTarget(&sim);
    sim.SetTarget(&behind);
    behind.AddTarget(&store);

    head.CreatePosGen(1, "", "slide");
    for (int id = 1; id <= total; ++id) {
        head.CreatePos(id, id, "", "p");
        head.SetPosEnable(id, true);
        head.SetPosTransf(id, {{static_cast<float>(id), 0, 0}, {0, 0, 0, 1}});
        if (id > kMoving) continue;
        head.CreateMode(id, "", "m");
        head.SetModeEnable(id, true);
        head.SetModeVel(id, 1);
        head.SetModeTarget(id, FLT_MAX, 0);
        head.SetPosPosGen(id, 1);
        head.SetPosModeAt(id, 0, id);
    }
    for (int id = 1; id <= total; ++id) sim.GetPosTotalTransf(id);

    float sum = 0;
    const auto step = [&] {
        head.AdvanceSimTime(kStep);
        head.AdvanceLocalTime(kStep);
        for (int id = 1; id <= kMoving; ++id) sum += sim.GetPosTotalTransf(id).t.x;
    };
    for (int i = 0; i < 4; ++i) step();
    {
        const AllocationCounter allocations(state);
        for (auto _ : state) step();
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_AdvanceTimeWith100MovingPositions)->Arg(1000)->Arg(10000)->Arg(100000);

}  // namespace
