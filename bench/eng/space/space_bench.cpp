// What a box query, a trace and a collision move of fixed size cost in scenes of 1,000, 10,000 and
// 100,000 instances of equal density (one per 64 cubic units), and the heap the scene takes per
// instance. Every query runs in a frame of the temporary allocator and must take nothing from the heap
// once warm: a block taken fails the benchmark.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "eng/interf/bound_test_std.h"
#include "eng/interf/enum_job_std.h"
#include "eng/space/space_scene.h"
#include "frm/eng/coll/frm_coll.h"
#include "support/alloc_count.h"

namespace {

using bench::AllocationCounter;
using bench::Allocations;

constexpr int kProbes = 256;

struct World {
    std::unique_ptr<SpaceScene> scene = std::make_unique<SpaceScene>();
    float side = 0;
    std::vector<Vec3> probes;
    double bytesPerInst = 0;
    double nodeBytesPerInst = 0;
};

World& WorldOf(int count) {
    static std::map<int, World> worlds;
    World& w = worlds[count];
    if (w.side > 0) return w;
    w.side = 4 * std::cbrt(static_cast<float>(count));
    std::mt19937 rng(static_cast<unsigned>(count));
    auto uniform = [&rng](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    SpaceScene& scene = *w.scene;
    scene.SetModel(1, v3d_CUtilPtr<TestModelDef>(new TestModelDef(TestMesh::Box({-1, -0.5f, -0.7f}, {1, 0.5f, 0.7f}))));
    const std::size_t before = mallinfo2().uordblks;
    for (int id = 1; id <= count; ++id) {
        const v3d_CUtilQuat<float> q =
            v3d_CUtilQuat<float>::FromAxisAngle({uniform(-1, 1), uniform(-1, 1), 1}, uniform(0, 6.2f));
        scene.SetPos(id, {{uniform(0, w.side), uniform(0, w.side), uniform(0, w.side)}, q});
        scene.AddInst(id, id, 1, 0x10);
        scene.SetInstGroup(id, 0);
    }
    scene.Insts().FlushPending();
    w.bytesPerInst = static_cast<double>(mallinfo2().uordblks - before) / count;
    w.nodeBytesPerInst =
        static_cast<double>(scene.Insts().GetTree().GetPooledNodeCount()) * sizeof(v3d_CEngEmpFractalNode) / count;
    for (int i = 0; i < kProbes; ++i)
        w.probes.push_back({uniform(4, w.side - 4), uniform(4, w.side - 4), uniform(4, w.side - 4)});
    return w;
}

void ReportMemory(benchmark::State& state, const World& w) {
    state.counters["heap_bytes_per_inst"] = w.bytesPerInst;
    state.counters["node_bytes_per_inst"] = w.nodeBytesPerInst;
}

// The standard job, counting the nodes the walk enters.
class CountingJob final : public v3d_CEngUtilEnumJobStd {
public:
    using v3d_CEngUtilEnumJobStd::v3d_CEngUtilEnumJobStd;
    void VisitNode(v3d_EngTreeHandle) override { ++nodes; }
    int nodes = 0;
};

void BoxQuery(benchmark::State& state) {
    World& w = WorldOf(static_cast<int>(state.range(0)));
    SpaceScene& scene = *w.scene;
    int found = 0;
    long long nodes = 0;
    auto once = [&](int i) {
        v3d_CEngUtilBoundTestBox test;
        test.centre = w.probes[static_cast<std::size_t>(i % kProbes)];
        test.halfExtents = {4, 4, 4};
        v3d_CEngBoundTest* tests[] = {&test};
        v3d_CUtilMemStackFrame frame(scene.Stack());
        v3d_CUtilMemStackArray<int> ids;
        CountingJob job(scene.Stack(), tests, &ids);
        scene.EnumInsts(job, -1);
        found += ids.GetCount();
        nodes += job.nodes;
    };
    for (int i = 0; i < kProbes; ++i) once(i);
    int i = 0;
    {
        AllocationCounter count(state, Allocations::Forbidden);
        for (auto _ : state) once(i++);
    }
    state.counters["found_per_query"] = static_cast<double>(found) / (i + kProbes);
    state.counters["nodes_per_query"] = static_cast<double>(nodes) / (i + kProbes);
    ReportMemory(state, w);
}

void Trace(benchmark::State& state) {
    World& w = WorldOf(static_cast<int>(state.range(0)));
    SpaceScene& scene = *w.scene;
    const Vec3 dirs[4] = {{1, 0.3f, 0.2f}, {-0.4f, 1, 0.1f}, {0.2f, -0.5f, 1}, {-1, -1, -1}};
    int hits = 0;
    auto once = [&](int i) {
        const Vec3 s = w.probes[static_cast<std::size_t>(i % kProbes)];
        const Vec3 d = dirs[i % 4];
        v3d_CEngEmpTraceResult result;
        hits += scene.TraceScene(result, false, -1, v3d_EngMat4x4f::Identity(), {1e6f, 1e6f, 1e6f}, {0, 0, 0}, 0, 0, 0,
                                 s, s + d * (12 / d.GetLength())) != 0;
    };
    for (int i = 0; i < kProbes; ++i) once(i);
    int i = 0;
    {
        AllocationCounter count(state, Allocations::Forbidden);
        for (auto _ : state) once(i++);
    }
    state.counters["hit_rate"] = static_cast<double>(hits) / (i + kProbes);
}

void CollisionMove(benchmark::State& state) {
    World& w = WorldOf(static_cast<int>(state.range(0)));
    SpaceScene& scene = *w.scene;
    v3d_CUtilMat3x3<float> axes{{0.5f, 0, 0, 0, 0.8f, 0, 0, 0, 1.2f}};
    auto once = [&](int i) {
        v3d_CUtilMemStackFrame frame(scene.Stack());
        v3d_CEngFrmCollTouches touches;
        Vec3 displacement;
        Vec3 p = w.probes[static_cast<std::size_t>(i % kProbes)];
        const Vec3 motion = Vec3{1, 0.5f, -0.25f} * (i % 2 == 0 ? 3.0f : -3.0f);
        benchmark::DoNotOptimize(FrmColl_QueryB(touches, displacement, scene.Stack(), p, scene, 0, 0, {0, 0, 0}, axes,
                                                0, 0, 0, 0, motion, 1.01f, 2));
    };
    for (int i = 0; i < kProbes; ++i) once(i);
    int i = 0;
    AllocationCounter count(state, Allocations::Forbidden);
    for (auto _ : state) once(i++);
}

BENCHMARK(BoxQuery)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(Trace)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(CollisionMove)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
