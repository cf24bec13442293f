// What a box query, a trace and a collision move of fixed size cost in scenes of 1,000, 10,000 and
// 100,000 instances of equal density (one per 64 cubic units), and the heap the scene takes per
// instance. Every query runs in a frame of the temporary allocator and must take nothing from the heap
// once warm: a block taken fails the benchmark. The comparisons then time the same queries in the
// scene of 100,000 instances against the scene of 1,000 in alternating rounds, so that the ratio shows
// what the scene's size alone costs a query of the same reach.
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
#include "support/compare.h"

namespace {

using bench::AllocationCounter;
using bench::Allocations;

// A multiple of 4 and of 2, so a probe keeps the same trace direction (i % 4) and the same sign of
// motion (i % 2) each time i wraps. One warm pass over the probes thus runs every query the timed
// loop will repeat.
constexpr int kProbes = 256;

struct World {
    std::unique_ptr<SpaceScene> scene = std::make_unique<SpaceScene>();
    // Edge of the cube the instances fill; 0 marks a world not built yet.
    float side = 0;
    std::vector<Vec3> probes;
    double bytesPerInst = 0;
    double nodeBytesPerInst = 0;
};

// Builds the world for a count on the first call and keeps it, so every benchmark and comparison
// of that size shares one scene. References into a std::map stay valid as other sizes are added.
World& WorldOf(int count) {
    static std::map<int, World> worlds;
    World& w = worlds[count];
    if (w.side > 0) return w;
    // The volume is 64 * count, which keeps the density equal: 1,000 instances give a side of 40,
    // and 100,000 about 186.
    w.side = 4 * std::cbrt(static_cast<float>(count));
    // Seeded by the count, so the same build gives the same scene and probes on each run.
    std::mt19937 rng(static_cast<unsigned>(count));
    auto uniform = [&rng](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    SpaceScene& scene = *w.scene;
    scene.SetModel(1, v3d_CUtilPtr<TestModelDef>(new TestModelDef(TestMesh::Box({-1, -0.5f, -0.7f}, {1, 0.5f, 0.7f}))));
    // Read once the scene and its model exist, so that only what the instances add is divided
    // among them.
    const std::size_t before = mallinfo2().uordblks;
    for (int id = 1; id <= count; ++id) {
        // The axis has a fixed z of 1, so its length can't be zero.
        const v3d_CUtilQuat<float> q =
            v3d_CUtilQuat<float>::FromAxisAngle({uniform(-1, 1), uniform(-1, 1), 1}, uniform(0, 6.2f));
        scene.SetPos(id, {{uniform(0, w.side), uniform(0, w.side), uniform(0, w.side)}, q});
        scene.AddInst(id, id, 1, 0x10);
        scene.SetInstGroup(id, 0);
    }
    // Comes before both figures are taken, so that they cover the instances' finished placement.
    scene.Insts().FlushPending();
    w.bytesPerInst = static_cast<double>(mallinfo2().uordblks - before) / count;
    w.nodeBytesPerInst =
        static_cast<double>(scene.Insts().GetTree().GetPooledNodeCount()) * sizeof(v3d_CEngEmpFractalNode) / count;
    // Probes stay 4 away from the faces, so a query box of half extent 4 lies wholly inside the
    // cube. This needs a side of at least 8, hence a count of at least 8.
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

struct BoxCounts {
    int found = 0;
    long long nodes = 0;
};

// Adds to the counts and never resets them, so the caller divides by all its runs. The index must
// not be negative.
void BoxOnce(World& w, int i, BoxCounts& counts) {
    SpaceScene& scene = *w.scene;
    v3d_CEngUtilBoundTestBox test;
    test.centre = w.probes[static_cast<std::size_t>(i % kProbes)];
    test.halfExtents = {4, 4, 4};
    v3d_CEngBoundTest* tests[] = {&test};
    // Declared before the id array and the job, so it is destroyed after them and gives back the
    // stack memory they used.
    v3d_CUtilMemStackFrame frame(scene.Stack());
    v3d_CUtilMemStackArray<int> ids;
    CountingJob job(scene.Stack(), tests, &ids);
    scene.EnumInsts(job, -1);
    counts.found += ids.GetCount();
    counts.nodes += job.nodes;
}

bool TraceOnce(World& w, int i) {
    static const Vec3 dirs[4] = {{1, 0.3f, 0.2f}, {-0.4f, 1, 0.1f}, {0.2f, -0.5f, 1}, {-1, -1, -1}};
    const Vec3 s = w.probes[static_cast<std::size_t>(i % kProbes)];
    const Vec3 d = dirs[i % 4];
    v3d_CEngEmpTraceResult result;
    // The directions aren't unit vectors; dividing by the length makes each trace 12 long. For
    // {-1, -1, -1}, of length 1.73, the factor is 6.93.
    return w.scene->TraceScene(result, false, -1, v3d_EngMat4x4f::Identity(), {1e6f, 1e6f, 1e6f}, {0, 0, 0}, 0, 0, 0, s,
                               s + d * (12 / d.GetLength())) != 0;
}

int MoveOnce(World& w, int i) {
    SpaceScene& scene = *w.scene;
    static const v3d_CUtilMat3x3<float> axes{{0.5f, 0, 0, 0, 0.8f, 0, 0, 0, 1.2f}};
    v3d_CUtilMemStackFrame frame(scene.Stack());
    v3d_CEngFrmCollTouches touches;
    Vec3 displacement;
    // A copy, so the probe itself stays put and each pass starts its moves from the same places.
    Vec3 p = w.probes[static_cast<std::size_t>(i % kProbes)];
    // About 3.44 long, forwards for even i and backwards for odd.
    const Vec3 motion = Vec3{1, 0.5f, -0.25f} * (i % 2 == 0 ? 3.0f : -3.0f);
    return FrmColl_QueryB(touches, displacement, scene.Stack(), p, scene, 0, 0, {0, 0, 0}, axes, 0, 0, 0, 0, motion,
                          1.01f, 2);
}

void BoxQuery(benchmark::State& state) {
    World& w = WorldOf(static_cast<int>(state.range(0)));
    BoxCounts counts;
    // The warm pass also adds to the counts, which is why the averages divide by i + kProbes:
    // after 1,000 timed queries, by 1,256.
    for (int i = 0; i < kProbes; ++i) BoxOnce(w, i, counts);
    int i = 0;
    {
        // The inner scope ends the counting before the counters are set below, since adding an
        // entry to their map takes heap memory.
        AllocationCounter count(state, Allocations::Forbidden);
        for (auto _ : state) BoxOnce(w, i++, counts);
    }
    state.counters["found_per_query"] = static_cast<double>(counts.found) / (i + kProbes);
    state.counters["nodes_per_query"] = static_cast<double>(counts.nodes) / (i + kProbes);
    ReportMemory(state, w);
}

void Trace(benchmark::State& state) {
    World& w = WorldOf(static_cast<int>(state.range(0)));
    int hits = 0;
    for (int i = 0; i < kProbes; ++i) hits += TraceOnce(w, i);
    int i = 0;
    {
        AllocationCounter count(state, Allocations::Forbidden);
        for (auto _ : state) hits += TraceOnce(w, i++);
    }
    state.counters["hit_rate"] = static_cast<double>(hits) / (i + kProbes);
}

void CollisionMove(benchmark::State& state) {
    World& w = WorldOf(static_cast<int>(state.range(0)));
    for (int i = 0; i < kProbes; ++i) benchmark::DoNotOptimize(MoveOnce(w, i));
    int i = 0;
    // Needs no inner scope, as nothing follows the loop.
    AllocationCounter count(state, Allocations::Forbidden);
    for (auto _ : state) benchmark::DoNotOptimize(MoveOnce(w, i++));
}

BENCHMARK(BoxQuery)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(Trace)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(CollisionMove)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// A side's run: the same probes, each query run over every probe several times.
template <class Query>
bench::Comparison LargeAgainstSmall(const char* name, int passes, Query query) {
    auto run = [passes, query](int count) {
        return [passes, query, count] {
            // Looked up when the side runs, so making the comparison builds no scene.
            World& w = WorldOf(count);
            // Both sides start at probe 0 and run the same number of queries: 16 passes make
            // 4,096, 2 passes 512.
            for (int i = 0; i < passes * kProbes; ++i) query(w, i);
        };
    };
    return {name, {"100,000 instances", run(100000)}, {"1,000 instances", run(1000)}, 15};
}

BENCH_COMPARE([] {
    return LargeAgainstSmall("box query", 16, [](World& w, int i) {
        BoxCounts counts;
        BoxOnce(w, i, counts);
        benchmark::DoNotOptimize(counts);
    });
});
BENCH_COMPARE([] {
    return LargeAgainstSmall("trace", 16, [](World& w, int i) { benchmark::DoNotOptimize(TraceOnce(w, i)); });
});
BENCH_COMPARE([] {
    return LargeAgainstSmall("collision move", 2, [](World& w, int i) { benchmark::DoNotOptimize(MoveOnce(w, i)); });
});

}  // namespace
