// What one frame of a view port's render costs with a driver that draws nothing, over a real engine
// state: per visible instance as their number grows from 100 to 10,000, and with 1,000 in view beside
// 100,000 further instances out of view behind the camera. Each visible instance's shader queries its
// posed model, builds its draw records and paints them, as a paint pass does. Once warm, a frame must
// take nothing from the heap: a block taken fails the benchmark. The comparison times the frame of
// 1,000 in view beside the 100,000 out of view against the same 1,000 alone.
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "frm/eng/render/draw_recs.h"
#include "frm/eng/render/job_model.h"
#include "frm/eng/render/null_gfx.h"
#include "frm/eng/render/render_begin.h"
#include "frm/eng/render/render_ctx_std.h"
#include "frm/eng/render/render_scene.h"
#include "support/alloc_count.h"
#include "support/compare.h"

namespace {

using bench::AllocationCounter;
using bench::Allocations;

// One pass: the posed model, its draw records and their paint.
class BenchShader final : public v3d_CEngShaderInst, public v3d_CEngShaderJob {
public:
    void AddNotify(v3d_CUtilNotify*) override {}
    void Restart() override {}
    void SetModelInst(v3d_CEngModelInst*) override {}
    void SetQueryResult(v3d_CEngRenderJob*) override {}
    void UpdateIdle(v3d_CEngRenderJob*) override {}
    bool NeedsModelData() override { return false; }
    v3d_CEngShaderJob* CreateJob(v3d_CEngRenderJob*) override { return this; }
    void Enlist(v3d_CEngRenderJob* job, std::uint32_t, std::uint32_t, v3d_CEngRenderList& list) override {
        EngUtil_AddKeyedPass(list, job, this, 2, EngUtil_JobOrderValue(*job), 0);
    }
    v3d_EngPerformValue Perform(const v3d_CEngRenderPass& entry, v3d_EngPerformValue) override {
        v3d_CEngRenderJob& job = *entry.job;
        EngUtil_JobEnsurePoseQuery(job);
        if (job.plainGeom == nullptr) return nullptr;
        auto* stream = job.jobCtx->memStack->AllocItems<v3d_CDrvGfxStream>(1);
        *stream = EngUtil_MeshPositionStream(*job.plainGeom);
        for (const v3d_CDrvGfxDrawRec& rec :
             EngUtil_MakeDrawRecs("bench", nullptr, *job.jobCtx->memStack, 0, *job.plainGeom, {stream, 1}))
            job.jobCtx->gfx->Paint(&rec, 0);
        return reinterpret_cast<v3d_EngPerformValue>(this);
    }
};

struct World {
    std::unique_ptr<RenderScene> scene;
    v3d_CUtilPtr<v3d_CEngUtilStdRenderCtx> ctx;
    int visible = 0;
};

World& WorldOf(int visible, int hidden) {
    static std::map<std::pair<int, int>, World> worlds;
    World& w = worlds[{visible, hidden}];
    if (w.scene) return w;
    w.scene = std::make_unique<RenderScene>(new NullGfx);
    RenderScene& scene = *w.scene;
    v3d_CEngShader* shader = scene.MakeShader(static_cast<std::uint32_t>(v3d_EngKind::PaintMain), 0.5f);
    v3d_CUtilPtr<BenchShader> painter(new BenchShader);
    std::mt19937 rng(static_cast<unsigned>(visible + hidden));
    auto uniform = [&rng](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    const auto place = [&](float x, float y, float z) {
        const int id = scene.AddInstAt("i" + std::to_string(scene.insts.size()), x, y, z, shader);
        if (static_cast<int>(scene.access->shaders.size()) <= id) scene.access->shaders.resize(id + 1);
        scene.access->shaders[id] = painter.Get();
    };
    // Out of view, and made first so that those in view have the large ids: behind the camera, spread
    // over a region far larger than the view.
    for (int i = 0; i < hidden; ++i) place(uniform(-2000, 2000), uniform(-2000, 2000), uniform(-4000, -10));
    // In view: inside the opening (1 by 0.75 at distance 1) between 20 and 220 units ahead.
    for (int i = 0; i < visible; ++i) {
        const float z = uniform(20, 220);
        place(uniform(-0.8f, 0.8f) * z, uniform(-0.6f, 0.6f) * z, z);
    }
    w.ctx = new v3d_CEngUtilStdRenderCtx(nullptr, "bench");
    w.ctx->SetViewCtx(scene.access.Get());
    w.ctx->SetEnabled(true);
    v3d_CEngViewRec view = MakeView();
    view.renderCullPix = 1;
    w.ctx->SetView(view);
    w.visible = visible;
    return w;
}

void Frame(benchmark::State& state, int visible, int hidden) {
    World& w = WorldOf(visible, hidden);
    v3d_CEngUtilStdRenderBeginMain begin(w.scene->env->gfxEng.Get(), 0, {0, 0, 0, 1}, 1, 0);
    auto once = [&] {
        const v3d_CEngViewRec view = w.ctx->GetView();
        w.ctx->RenderFramed(&view, 0, &begin);
    };
    for (int i = 0; i < 3; ++i) once();
    auto* gfx = static_cast<NullGfx*>(w.scene->env->gfxEng.Get());
    gfx->paints = 0;
    {
        AllocationCounter counter(state, Allocations::Forbidden);
        for (auto _ : state) once();
    }
    state.counters["painted_per_frame"] = static_cast<double>(gfx->paints) / static_cast<double>(state.iterations());
    state.counters["time_per_visible"] = benchmark::Counter(
        static_cast<double>(visible), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A side's run: 20 frames of one world, built once and kept.
bench::Comparison FrameBesideHiddenAgainstAlone() {
    auto run = [](int hidden) {
        return [hidden] {
            World& w = WorldOf(1000, hidden);
            v3d_CEngUtilStdRenderBeginMain begin(w.scene->env->gfxEng.Get(), 0, {0, 0, 0, 1}, 1, 0);
            for (int i = 0; i < 20; ++i) {
                const v3d_CEngViewRec view = w.ctx->GetView();
                w.ctx->RenderFramed(&view, 0, &begin);
            }
        };
    };
    return {"frame of 1,000 in view", {"beside 100,000 out of view", run(100000)}, {"alone", run(0)}, 15};
}
BENCH_COMPARE(FrameBesideHiddenAgainstAlone);

void FrameInView(benchmark::State& state) {
    Frame(state, static_cast<int>(state.range(0)), 0);
}

void FrameBesideHidden(benchmark::State& state) {
    Frame(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
}

}  // namespace

BENCHMARK(FrameInView)->Arg(100)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(FrameBesideHidden)->Args({1000, 100000})->Unit(benchmark::kMicrosecond);
