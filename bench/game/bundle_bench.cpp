// Collision queries on a bundled ground of 45,000 triangles: the gather through the model's spatial tree
// passes every node whose box misses the query with its whole subtree, against visiting every node and
// testing each of its triangles. The tree's answer holds every triangle the full visit finds.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "bundle_writer.h"
#include "game/world/location_bundle.h"
#include "game/world/location_model.h"
#include "model_builder.h"
#include "util/mem/mem_stack.h"

namespace {

using Vec3 = v3d_CUtilVec3<float>;
// Cells per side: 150 x 150 cells of two triangles give the 45,000 triangles, over 151 x 151
// vertices.
constexpr int kGrid = 150;

// The ground goes through the whole bundle path in memory: built, stored, read as bundle models,
// written to bytes and read back. If that last reading fails, inst stays null, which both
// benchmarks test before they use anything else.
struct Ground {
    v3d_CUtilPtr<world::ModelDef> def;
    v3d_CUtilPtr<v3d_CEngModelInst> inst;
    std::vector<Vec3> probes;

    Ground() {
        ModelSource m;
        m.name = "ground";
        m.usage = 0x18;
        m.frames.resize(1);
        for (int j = 0; j <= kGrid; ++j) {
            for (int i = 0; i <= kGrid; ++i) {
                ModelSourceVertex v;
                // Vertices lie one unit apart from -75 to 75, and the height stays within 2 of
                // zero.
                const float x = -75 + float(i), y = -75 + float(j);
                v.position = {x, y, 2 * std::sin(x * 0.3f) * std::cos(y * 0.2f)};
                m.frames[0].vertices.push_back(v);
            }
        }
        for (int j = 0; j < kGrid; ++j) {
            for (int i = 0; i < kGrid; ++i) {
                // A row holds kGrid + 1 vertices, so a + kGrid + 1 is the vertex one row on. The
                // first cell has the corners 0, 1, 151 and 152 and gives the triangles 0, 1, 152
                // and 0, 152, 151, which share the diagonal and wind the same way.
                const int a = j * (kGrid + 1) + i;
                m.triangles.push_back({{a, a + 1, a + kGrid + 2}, 0});
                m.triangles.push_back({{a, a + kGrid + 2, a + kGrid + 1}, 0});
            }
        }
        const ModelBuild build = ModelBuilder_Build(std::span<const ModelSource>(&m, 1));
        BundleFileIn file{"ground_mr", {}};
        BundleWriter_ReadModels(ModelBuilder_Store(build.chunk.Get(), false), "ground.smr", file.models);
        world::LocationBundleContent content;
        std::string error;
        if (world::LocationBundle_Read(BundleWriter_Build({file}, "").bytes, content, error) && content.block) {
            def = new world::ModelDef(content.block, content.block->GetFiles()[0].models[0]);
            inst = def->CreateInst();
        }
        std::mt19937 rng(11);
        // A probe's box reaches 1 to each side, so centres within 74 keep it over the ground,
        // which ends at 75. At z 0 it reaches 3 up and down, beyond the ground's height of 2, so
        // no probe comes out empty.
        std::uniform_real_distribution<float> xy(-74, 74);
        for (int i = 0; i < 256; ++i) probes.push_back({xy(rng), xy(rng), 0});
    }
};

const Ground& Shared() {
    // Built on the first call and then kept, so both benchmarks ask the same probes of the same
    // ground and building it stays outside the timed loops.
    static const Ground g;
    return g;
}

/// A query of the 2 x 2 x 6 box around p.
v3d_CEngModelQuery BoxAt(const Vec3& p) {
    v3d_CEngModelQuery q;
    q.purpose = v3d_EngModelPurpose::Collision;
    q.queryTransf.At(0, 0) = 1;
    q.queryTransf.At(1, 1) = 1;
    // The transform takes a point into the box's own space, where the extents are 1 on each axis.
    // A third in z therefore makes the box reach 3 up and down: a point 3 above p lands on exactly
    // 1.
    q.queryTransf.At(2, 2) = 1.0f / 3;
    q.queryTransf.At(0, 3) = -p.x;
    q.queryTransf.At(1, 3) = -p.y;
    // The offset is scaled like the axis, as z / 3 - p.z / 3 equals (z - p.z) / 3.
    q.queryTransf.At(2, 3) = -p.z / 3;
    q.queryTransf.At(3, 3) = 1;
    q.queryExtents = {1, 1, 1};
    return q;
}

/// Triangles whose bounds meet the box around p, found by visiting every node of the tree.
int ByEveryNode(const world::LocationSubMesh& sm, const Vec3& p) {
    // A node is a word of flags and a count, then one word per triangle if it has any, then one
    // word for each child present. Triangle words are positions in the index list and child words
    // are positions in this same array.
    const std::vector<std::uint32_t>& words = sm.treeWords;
    std::vector<std::uint8_t> seen(words.size(), 0);
    std::vector<std::uint32_t> stack{0};
    int found = 0;
    while (!stack.empty()) {
        std::uint32_t at = stack.back();
        stack.pop_back();
        // Positions outside the array are dropped and a node is visited once, so the walk ends
        // even if child words repeat or form a loop.
        if (at >= words.size() || seen[at]) continue;
        seen[at] = 1;
        const std::uint32_t w = words[at++];
        if ((w & v3d_EngModelTreeHasTriangles) != 0) {
            for (std::uint32_t k = 0; k < (w & v3d_EngModelTreeCountMask) && at < words.size(); ++k, ++at) {
                const std::uint32_t first = words[at];
                if (first + 2 >= sm.indices.size()) continue;
                Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
                for (int c = 0; c < 3; ++c) {
                    const Vec3& v = sm.positions[sm.indices[first + std::uint32_t(c)]];
                    lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
                    hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
                }
                // The half sizes 1, 1 and 3 have to agree with BoxAt, or the check in
                // GatherByTheTree compares two different boxes. Bounds that only touch count as
                // meeting.
                if (lo.x <= p.x + 1 && hi.x >= p.x - 1 && lo.y <= p.y + 1 && hi.y >= p.y - 1 && lo.z <= p.z + 3 &&
                    hi.z >= p.z - 3)
                    ++found;
            }
        }
        for (std::uint32_t bit :
             {std::uint32_t(v3d_EngModelTreeHasFirstChild), std::uint32_t(v3d_EngModelTreeHasSecondChild)}) {
            // The loop above has moved at past the triangle words, so the child words come next,
            // first child before second. The mask strips the flag bits and leaves the child's
            // position.
            if ((w & bit) != 0 && at < words.size()) stack.push_back(words[at++] & v3d_EngModelTreeCountMask);
        }
    }
    return found;
}

void GatherByTheTree(benchmark::State& state) {
    const Ground& g = Shared();
    if (!g.inst) return state.SkipWithError("the ground did not bundle");
    const world::LocationSubMesh& sm = g.def->GetModel().subMeshes[0];
    v3d_CUtilMemStackStd mem;
    // The tree's answer holds every triangle the full visit finds.
    for (const Vec3& p : g.probes) {
        // The mesh is gathered into mem, so it is used only while this frame is open; a frame per
        // query keeps the stack from growing with the number of probes.
        const v3d_CUtilMemStackFrame frame(mem);
        const v3d_CEngModelMesh* mesh = g.inst->Query(mem, BoxAt(p));
        if (mesh == nullptr || int(mesh->indices.size() / 3) < ByEveryNode(sm, p))
            return state.SkipWithError("the tree lost a triangle");
    }
    std::size_t i = 0;
    double triangles = 0;
    for (auto _ : state) {
        const v3d_CUtilMemStackFrame frame(mem);
        // The mask goes round the probes and relies on there being exactly 256 of them.
        const v3d_CEngModelMesh* mesh = g.inst->Query(mem, BoxAt(g.probes[i++ & 255]));
        triangles += double(mesh->indices.size() / 3);
        benchmark::DoNotOptimize(mesh);
    }
    state.counters["triangles"] = double(sm.indices.size() / 3);
    // The sum over all iterations is divided by their number, which gives the mean triangles per
    // query, comparable with the same counter of GatherByEveryNode.
    state.counters["gathered"] = benchmark::Counter(triangles, benchmark::Counter::kAvgIterations);
}
BENCHMARK(GatherByTheTree);

void GatherByEveryNode(benchmark::State& state) {
    const Ground& g = Shared();
    if (!g.inst) return state.SkipWithError("the ground did not bundle");
    const world::LocationSubMesh& sm = g.def->GetModel().subMeshes[0];
    std::size_t i = 0;
    double found = 0;
    for (auto _ : state) found += ByEveryNode(sm, g.probes[i++ & 255]);
    state.counters["triangles"] = double(sm.indices.size() / 3);
    state.counters["gathered"] = benchmark::Counter(found, benchmark::Counter::kAvgIterations);
}
BENCHMARK(GatherByEveryNode);

}  // namespace
