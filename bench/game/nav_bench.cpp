// What the world's segment queries and the path search cost.
//
// Segment queries walk a model's collision tree without a stack, entering only the boxes the segment
// meets, so on a ground of 100,352 triangles a short segment tests a handful of them, and a ground of
// sixteen times fewer costs about as much; the brute-force loop over every triangle is the floor they
// are measured against, and every query's answer is checked against it. A query takes no heap block. A warm path search
// takes its search nodes from the pool and its tables keep their storage: a search that fails at the 10,000-expansion
// limit takes no heap block at all, and one that succeeds takes only the path it returns. Each benchmark fails when an
// answer is wrong, when a search makes search nodes once warm, or when a search that must not allocate does.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "eng/interf/eng_inst.h"
#include "eng/interf/eng_pos.h"
#include "eng/interf/eng_res.h"
#include "eng/model/model_def.h"
#include "eng/model/model_factory.h"
#include "eng/state/state_imp.h"
#include "game/nav/path_finder.h"
#include "game/nav/world_collision.h"
#include "model_builder.h"
#include "support/alloc_count.h"
#include "support/model_files.h"
#include "support/report_count.h"

using nav::NavVec3f;

namespace {

using bench::AllocationCounter;
using bench::Allocations;

/// 224 by 224 quads: 100,352 triangles; the smaller grids show how the cost grows.
constexpr int kGridQuads = 224;
constexpr float kGridHalf = 100;

float Height(float x, float y) {
    return 2.0f * std::sin(x * 0.31f) * std::cos(y * 0.23f);
}

struct Ground {
    bench::ReportCounter reports;
    v3d_CUtilPtr<v3d_CUtilMemStack> stack = new v3d_CUtilMemStackStd;
    ModelSource source;
    v3d_CUtilPtr<bench::OneFileResMgr> resMgr;
    v3d_CUtilPtr<v3d_CEngModelStdModelFactory> factory = new v3d_CEngModelStdModelFactory;
    v3d_CUtilPtr<v3d_CEngImpState> state = new v3d_CEngImpState(nullptr, stack.Get(), nullptr, {});
    v3d_CUtilPtr<v3d_CEngModel> model;
    v3d_CUtilPtr<v3d_CEngPos> pos;
    v3d_CUtilPtr<v3d_CEngInst> inst;
    std::vector<std::array<NavVec3f, 3>> triangles;
    std::vector<std::array<NavVec3f, 2>> segments;
    int quads;

    explicit Ground(int quads = kGridQuads) : quads(quads) {
        source.name = "ground";
        source.usage = 0x8;
        source.frames.resize(1);
        bench::AddGrid(source, quads, kGridHalf, Height);
        const ModelSource models[] = {source};
        const ModelBuild build = ModelBuilder_Build(models);
        if (!build.chunk) return;
        resMgr = new bench::OneFileResMgr(ModelBuilder_Store(build.chunk.Get(), false));
        v3d_CEngObjFactoryEnv env;
        env.msgHandler = reports.Handler();
        env.resMgr = resMgr.Get();
        factory->SetEnv(env, "bench");
        v3d_CUtilPtr<v3d_CEngObj> made;
        factory->CreateObj(made, "bench", "", "ground.smr#ground", nullptr, nullptr);
        auto* def = dynamic_cast<v3d_CEngModelStdModelDef*>(made.Get());
        if (def == nullptr) return;
        model = state->NewModelFromDef("bench", def);
        pos = state->NewPos("bench", "ground");
        pos->SetEnable(true);
        pos->SetTransf({{3, -2, 0}, {0, 0, std::sin(0.2f), std::cos(0.2f)}});
        inst = state->NewInst("bench", "ground");
        inst->SetKindBase(1);
        inst->SetIlkInt(0x1);
        inst->SetModel(model.Get());
        inst->SetPos(pos.Get());
        const v3d_CUtilTranslQuat<float> at = pos->GetTransf();
        const auto& v = source.frames[0].vertices;
        for (const ModelSourceTriangle& t : source.triangles) {
            triangles.push_back({at.TransformPoint(v[std::size_t(t.corners[0])].position),
                                 at.TransformPoint(v[std::size_t(t.corners[1])].position),
                                 at.TransformPoint(v[std::size_t(t.corners[2])].position)});
        }
        // Downward probes and short slanted lines over the ground, as feet and line-of-sight tests ask.
        std::mt19937 rng(3);
        std::uniform_real_distribution<float> u(-80, 80);
        std::uniform_real_distribution<float> off(-3, 3);
        for (int i = 0; i < 256; ++i) {
            const NavVec3f top{u(rng), u(rng), 3.5f};
            segments.push_back({top, top + NavVec3f{off(rng), off(rng), -7}});
        }
    }

    bool Ready() const { return inst && triangles.size() == std::size_t(2 * quads * quads); }

    /// The nearest front-face distance by testing every triangle; false when free.
    bool BruteForce(const NavVec3f& s, const NavVec3f& e, float& distance) const {
        float best = 1;
        bool hit = false;
        for (const auto& t : triangles) {
            if (!nav::SegmentHitsTriangleFront(s, e, t[0], t[1], t[2])) continue;
            const float at = nav::TrianglePlaneParameter(s, e, t[0], t[1], t[2]);
            if (at < best) {
                best = at;
                hit = true;
            }
        }
        distance = best * (e - s).GetLength();
        return hit;
    }
};

void SegmentClosestHitOnAGround(benchmark::State& state) {
    Ground ground(static_cast<int>(state.range(0)));
    if (!ground.Ready()) {
        state.SkipWithError("the ground model was not made");
        return;
    }
    const nav::CollisionScene scene{*ground.state, *ground.stack};
    for (const auto& s : ground.segments) {
        float expected = 0, got = 0;
        const bool hit = ground.BruteForce(s[0], s[1], expected);
        const bool free = nav::SegmentClosestHit(s[0], s[1], scene, 1, 1, got);
        if (free == hit || (hit && std::fabs(got - expected) > 1e-3f)) {
            state.SkipWithError("a query disagrees with the brute force over every triangle");
            return;
        }
    }
    std::size_t i = 0;
    int hits = 0;
    {
        AllocationCounter count(state, Allocations::Forbidden);
        for (auto _ : state) {
            const auto& s = ground.segments[i++ % ground.segments.size()];
            float d = 0;
            hits += nav::SegmentClosestHit(s[0], s[1], scene, 1, 1, d) ? 0 : 1;
            benchmark::DoNotOptimize(d);
        }
    }
    benchmark::DoNotOptimize(hits);
    state.counters["triangles"] = double(ground.triangles.size());
    ground.reports.FailOnErrors(state);
}
BENCHMARK(SegmentClosestHitOnAGround)->Arg(56)->Arg(112)->Arg(kGridQuads)->Unit(benchmark::kMicrosecond);

void SegmentBruteForceOn100kTriangles(benchmark::State& state) {
    Ground ground;
    if (!ground.Ready()) {
        state.SkipWithError("the ground model was not made");
        return;
    }
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& s = ground.segments[i++ % ground.segments.size()];
        float d = 0;
        benchmark::DoNotOptimize(ground.BruteForce(s[0], s[1], d));
    }
    state.counters["triangles"] = double(ground.triangles.size());
}
BENCHMARK(SegmentBruteForceOn100kTriangles)->Unit(benchmark::kMicrosecond);

/// A grid of n by n unit cells, each linked to its four neighbours at cost 10; the far corner may be
/// left without links.
struct GridGraph {
    explicit GridGraph(int n, bool cornerCutOff = false) : n(n) {
        const auto linked = [&](int x, int y) { return !cornerCutOff || x != n - 1 || y != n - 1; };
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x) {
                v3d_CUtilPtr<nav::NavGraphNode> node = new nav::NavGraphNode;
                node->index = Index(x, y);
                const float fx = float(x), fy = float(y);
                node->polygon = {{fx, fy, 0}, {fx + 1, fy, 0}, {fx + 1, fy + 1, 0}, {fx, fy + 1, 0}};
                const int around[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
                for (const auto& a : around) {
                    const bool inside = a[0] >= 0 && a[0] < n && a[1] >= 0 && a[1] < n;
                    if (inside && linked(x, y) && linked(a[0], a[1])) node->links.Add({Index(a[0], a[1]), 10});
                }
                graph->AddNode(node);
            }
        }
        graph->ComputeSharedEdges();
        graph->Reset();
    }
    nav::NavIndex Index(int x, int y) const { return static_cast<nav::NavIndex>(y * n + x); }
    nav::NavGraphNode& At(int x, int y) const { return *graph->GetNode(Index(x, y)); }

    int n;
    v3d_CUtilPtr<nav::DynamicNavGraph> graph = new nav::DynamicNavGraph;
};

void WarmPathSearchAcross100By100Cells(benchmark::State& state) {
    const GridGraph grid(100);
    nav::PathFinder finder;
    if (!finder.FindPath(*grid.graph, grid.At(0, 0), grid.At(99, 99), 10000)) {
        state.SkipWithError("no path across the grid");
        return;
    }
    const int made = finder.GetNodesMade();
    std::size_t length = 0;
    {
        AllocationCounter count(state);
        for (auto _ : state) {
            const v3d_CUtilPtr<nav::Path> path = finder.FindPath(*grid.graph, grid.At(0, 0), grid.At(99, 99), 10000);
            length = path ? path->nodes.size() : 0;
        }
    }
    if (length != 199) state.SkipWithError("the path is not the shortest one");
    if (finder.GetNodesMade() != made) state.SkipWithError("a warm search made search nodes");
    state.counters["expansions"] = finder.GetLastExpansions();
    state.counters["nodes_made"] = made;
}
BENCHMARK(WarmPathSearchAcross100By100Cells)->Unit(benchmark::kMicrosecond);

void FailingSearchStopsAt10000Expansions(benchmark::State& state) {
    // 120 by 120 cells with the goal's corner cut off: the search gives up after 10,001 expansions.
    const GridGraph grid(120, true);
    nav::PathFinder finder;
    nav::NavGraphNode& goal = grid.At(119, 119);
    (void)finder.FindPath(*grid.graph, grid.At(0, 0), goal, 10000);
    const int made = finder.GetNodesMade();
    bool found = false;
    {
        AllocationCounter count(state, Allocations::Forbidden);
        for (auto _ : state) found = finder.FindPath(*grid.graph, grid.At(0, 0), goal, 10000) || found;
    }
    if (found) state.SkipWithError("the cut-off goal was reached");
    if (finder.GetLastExpansions() != 10001) state.SkipWithError("the search did not stop at the limit");
    if (finder.GetNodesMade() != made) state.SkipWithError("a warm search made search nodes");
    state.counters["expansions"] = finder.GetLastExpansions();
}
BENCHMARK(FailingSearchStopsAt10000Expansions)->Unit(benchmark::kMicrosecond);

}  // namespace
