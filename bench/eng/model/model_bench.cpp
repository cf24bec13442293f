// What a standard model's queries cost as its mesh grows, on models the builder makes of a hilly grid.
// A paint query of one frame hands out the model's arrays in place: its cost must not grow with the
// vertices, and it must not touch the heap once warm. A collision query of a fixed box walks the spatial
// tree: its cost grows with the triangles it finds, not with the mesh, since it passes by every subtree
// whose box misses the query's; beside it, a box over the whole ground visits every node.
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <string>

#include "comp/core/res_mgr.h"
#include "eng/model/model_def.h"
#include "eng/model/model_factory.h"
#include "model_builder.h"
#include "support/alloc_count.h"
#include "support/model_files.h"
#include "util/mem/mem_stack.h"
#include "util/stream/mem_stream.h"

namespace {

using bench::AllocationCounter;
using bench::Allocations;
using bench::OneFileResMgr;

/// A grid of n by n quads over 100 by 100 units, with hills; paint, collision and traces.
std::vector<std::uint8_t> Ground(int n) {
    std::vector<ModelSource> models(1);
    ModelSource& m = models[0];
    m.name = "ground";
    m.usage = 0x19;
    m.hasNormals = true;
    m.frames.resize(1);
    bench::AddGrid(m, n, 50, [](float x, float y) { return 3 * std::sin(x * 0.2f) * std::cos(y * 0.15f); }, {0, 0, 1});
    const ModelBuild build = ModelBuilder_Build(models);
    return ModelBuilder_Store(build.chunk.Get(), false);
}

struct Model {
    v3d_CUtilPtr<v3d_CEngModelStdModelFactory> factory;
    v3d_CUtilPtr<v3d_CEngModelInst> inst;
    const v3d_CEngModelStdModelData* data = nullptr;
};

Model& ModelOf(int n) {
    static std::map<int, Model> models;
    Model& model = models[n];
    if (model.inst) return model;
    model.factory = new v3d_CEngModelStdModelFactory;
    v3d_CEngObjFactoryEnv env;
    v3d_CUtilPtr<OneFileResMgr> resMgr = new OneFileResMgr(Ground(n));
    env.resMgr = resMgr.Get();
    model.factory->SetEnv(env, "bench");
    v3d_CUtilPtr<v3d_CEngObj> made;
    model.factory->CreateObj(made, "bench", "", "ground.smr#ground", nullptr, nullptr);
    auto* def = dynamic_cast<v3d_CEngModelStdModelDef*>(made.Get());
    model.inst = def->CreateInst();
    model.data = def->GetData(true);
    return model;
}

void PaintQuery(benchmark::State& state) {
    Model& model = ModelOf(static_cast<int>(state.range(0)));
    v3d_CUtilMemStackStd mem;
    const v3d_CEngModelQuery query;
    auto once = [&] {
        const v3d_CUtilMemStackFrame frame(mem);
        const v3d_CEngModelMesh* mesh = model.inst->Query(mem, query);
        benchmark::DoNotOptimize(mesh);
        return mesh != nullptr && mesh->points.data == model.data->variants[0].points.data();
    };
    if (!once()) state.SkipWithError("the record does not point at the model's own points");
    {
        AllocationCounter allocations(state, Allocations::Forbidden);
        for (auto _ : state) once();
    }
    state.counters["vertices"] = model.data->variants[0].vertexCount;
}

/// Arguments: the grid's size, the query box's half extent.
void TreeQuery(benchmark::State& state) {
    Model& model = ModelOf(static_cast<int>(state.range(0)));
    v3d_CUtilMemStackStd mem;
    v3d_CEngModelQuery query;
    query.purpose = v3d_EngModelPurpose::Collision;
    const float extent = static_cast<float>(state.range(1));
    query.queryExtents = {extent, extent, extent};
    long long triangles = 0;
    int i = 0;
    auto once = [&] {
        // A box of fixed size at one of a few places on the ground.
        query.queryTransf = v3d_CUtilMat4x4<float>::Identity();
        query.queryTransf.At(0, 3) = -float((i * 37) % 80 - 40);
        query.queryTransf.At(1, 3) = -float((i * 53) % 80 - 40);
        ++i;
        const v3d_CUtilMemStackFrame frame(mem);
        const v3d_CEngModelMesh* mesh = model.inst->Query(mem, query);
        triangles += mesh != nullptr ? static_cast<long long>(mesh->indices.size() / 3) : 0;
    };
    for (int warm = 0; warm < 160; ++warm) once();
    triangles = 0;
    i = 0;
    {
        AllocationCounter allocations(state, Allocations::Forbidden);
        for (auto _ : state) once();
    }
    state.counters["mesh_triangles"] = static_cast<double>(model.data->variants[0].indices.size() / 3);
    state.counters["found_per_query"] = static_cast<double>(triangles) / static_cast<double>(std::max(i, 1));
}

}  // namespace

// 512, 8,192 and 51,200 triangles (289 to 25,921 vertices).
BENCHMARK(PaintQuery)->Arg(16)->Arg(64)->Arg(160)->Unit(benchmark::kNanosecond);
// A box of 2 at a few places, and one of 200 that holds the ground wherever it stands.
BENCHMARK(TreeQuery)
    ->Args({16, 2})
    ->Args({64, 2})
    ->Args({160, 2})
    ->Args({16, 200})
    ->Args({64, 200})
    ->Args({160, 200})
    ->Unit(benchmark::kMicrosecond);
