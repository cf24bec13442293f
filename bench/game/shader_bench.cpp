// The game's shaders per frame: creating, enlisting and performing the jobs of the basic shader with
// its plain and its box lighting, of the particles (all squares in one paint), of the screen rectangle,
// of the full-screen effect with glow and streaks, of the simple shadow volume built on the processor and
// of the underwater surface over the model and as its projected dome,
// allocates nothing on the heap (only the frame's
// allocator), over the driver that draws nothing.
#include <benchmark/benchmark.h>

#include <string>

#include "eng/interf/gfx_env.h"
#include "eng/interf/model_mesh.h"
#include "eng/interf/render_ctx.h"
#include "eng/shvol/shvol_meshes.h"
#include "frm/eng/paint/paint_fakes.h"
#include "frm/eng/render/null_gfx.h"
#include "frm/eng/render/render_ctx_std.h"
#include "game/base/globals.h"
#include "game/render/gui_gfx.h"
#include "game/shader/render_target.h"
#include "game/shader/shader_factory.h"
#include "support/alloc_count.h"
#include "util/mem/mem_stack.h"

namespace {

using bench::AllocationCounter;
using bench::Allocations;

constexpr const char* kPasses =
    "passes { method_mask 1 key_group 2 material { diffuse 1. 1. 1. } samplers attr_channels }"
    " { method_mask 1 key_group 4 samplers attr_channels }";

/// One instance of the type, drawn as a frame of the render does: a job, its entries for the methods,
/// each entry.
void ShaderFrames(benchmark::State& state, const char* type, const std::string& keys,
                  std::initializer_list<std::uint32_t> methods = {0x100000}, int expectedPasses = 2,
                  void (*ready)() = nullptr, const v3d_CEngModelMesh* posed = nullptr, float depth = 10) {
    MsgRecorder msgs;
    v3d_CUtilPtr<FakeShaderEnv> shaderEnv = new FakeShaderEnv(msgs.Handler());
    v3d_CUtilPtr<zt_CEngShaderCompFactory> factory = new zt_CEngShaderCompFactory;
    factory->SetEnv(shaderEnv.Get(), "bench");
    v3d_CUtilPtr<NullGfx> gfx = new NullGfx;
    v3d_CUtilPtr<v3d_CEngGfxEnv> gfxEnv = new v3d_CEngGfxEnv;
    gfxEnv->gfxEng = gfx;
    const int texId = gfx->CreateTex("bench", v3d_DrvGfxTexProp::None, 64, 32, 1);
    render::GuiGfx_Set(gfxEnv.Get());
    shader::RenderTarget_CreateAll();
    v3d_CUtilPtr<v3d_CEngUtilStdRenderCtx> renderCtx = new v3d_CEngUtilStdRenderCtx(msgs.Handler(), "bench");

    const v3d_CUtilQlmChunkPtr chunk = ParseQlm(ready == nullptr ? std::string(kPasses) + " " + keys : keys);
    v3d_CUtilPtr<v3d_CEngShaderDef> def;
    factory->CreateDef(def, "bench.sdr", "", type, nullptr, chunk.Get());
    v3d_CUtilPtr<v3d_CEngShaderGfx> shaderGfx;
    def->CreateGfx(shaderGfx, nullptr, gfxEnv.Get());
    v3d_CUtilPtr<v3d_CEngShaderInst> inst;
    shaderGfx->CreateInst(inst, 1);
    if (ready != nullptr) ready();

    // A posed model of 200 vertices for the box lighting.
    std::vector<v3d_CUtilVec3<float>> points(200);
    for (std::size_t i = 0; i < points.size(); ++i) points[i] = {float(i % 10), float(i / 10 % 10), float(i / 100)};
    v3d_CEngModelMesh mesh;
    mesh.vertexCount = static_cast<int>(points.size());
    mesh.points.SetTransient(points.data());
    // Particles need triangles: 66 of them over the same points.
    std::vector<std::uint16_t> indices;
    if (std::string_view(type) == "partic") {
        for (std::uint16_t i = 0; i < 198; ++i) indices.push_back(i);
        mesh.indices = indices;
    }

    v3d_CUtilPtr<v3d_CUtilMemStack> stack = new v3d_CUtilMemStackStd;
    v3d_CEngViewRec view;
    view.width = 1280;
    view.height = 720;
    view.proj = v3d_CUtilMat4x4<float>::Identity();
    const int texIds[1] = {texId};
    int passes = 0;
    const auto frame = [&](int step) {
        v3d_CUtilMemStackFrame held(*stack);
        v3d_CEngRenderFrame renderFrame;
        v3d_CUtilMemStackArray<v3d_CEngRenderBegin*> begins;
        renderFrame.beginList = &begins;
        v3d_CEngRenderJobCtx jobCtx;
        jobCtx.frame = &renderFrame;
        jobCtx.renderCtx = renderCtx.Get();
        jobCtx.memStack = stack.Get();
        jobCtx.view = &view;
        jobCtx.gfx = gfx.Get();
        jobCtx.gfxEnv = gfxEnv.Get();
        jobCtx.camera = v3d_CUtilTranslQuat<float>::Identity();
        v3d_CEngRenderJob job;
        job.jobCtx = &jobCtx;
        job.transf = {{0.01f * float(step % 100), 0, depth}, {0, 0, 0, 1}};
        job.poseFetched = job.plainGeomQueried = job.skinnedGeomQueried = job.texturesFetched = true;
        job.plainGeom = &mesh;
        job.skinnedGeom = posed;
        job.texCount = 1;
        job.texIds = texIds;
        for (int i = 0; i < 4; ++i) {
            v3d_CDrvGfxLight light;
            light.position = {float(i), -2, 9};
            light.colour = {1, 0.5f, 0.25f};
            light.range = 10;
            job.lights.PushBack(*stack, light);
        }
        v3d_CEngShaderJob* shaderJob = inst->CreateJob(&job);
        for (const std::uint32_t method : methods) {
            v3d_CEngRenderList list;
            shaderJob->Enlist(&job, method, 1, list);
            v3d_EngPerformValue value = nullptr;
            for (const v3d_CEngRenderPass& pass : list) value = pass.shaderJob->Perform(pass, value);
            passes += list.GetCount();
        }
    };
    stack->BeginFrame();
    for (int warm = 0; warm < 3; ++warm) frame(warm);
    passes = 0;
    gfx->paints = 0;
    int step = 0;
    {
        AllocationCounter count(state, Allocations::Forbidden);
        for (auto _ : state) frame(++step);
    }
    stack->EndFrame();
    shader::RenderTarget_Forget();
    render::GuiGfx_Set(nullptr);
    if (passes != expectedPasses * step) state.SkipWithError("not every pass was enlisted");
    if (std::string_view(type) == "partic" && gfx->paints != step) state.SkipWithError("not one paint per frame");
    state.counters["passes_per_frame"] = step > 0 ? double(passes) / double(step) : 0;
    state.counters["paints_per_frame"] = step > 0 ? double(gfx->paints) / double(step) : 0;
}

void BasicPlainLighting(benchmark::State& state) {
    ShaderFrames(state, "basic", "use_blitz 1");
}
void BasicBoxLighting(benchmark::State& state) {
    ShaderFrames(state, "basic", "use_blitz 1 blitz_box 1");
}
void BasicOpacity(benchmark::State& state) {
    ShaderFrames(state, "basic", "use_opacity 1 default_pass_array 0 1 no_fixed_fog 1");
}
/// 66 moving, flickering particles: one entry and one paint per frame.
void Particles(benchmark::State& state) {
    const std::string keys =
        "key_group 5 blend_mode_src \"src_alpha\" blend_mode_dest \"one\" anim_slot -1 anim_vel 0.5 partic_tex \"\""
        " size 0.2 color 1. 0.8 0.5 alpha 1. asynch 2 move_enable 1 move_normal 0. move_delta 0. 0. 1."
        " move_curve 0. 0. -0.5 move_vari 0.2 0.2 0.2 move_disturb 0.1 0.1 0.1 fade_in_end 0.2 fade_out_start 0.7"
        " disturb_vel 2. flicker_amp 0.3 flicker_vel 4. material { diffuse 1. 1. 1. }";
    ShaderFrames(state, "partic", keys, {0x100000}, 1, [] {});
}
void ScreenRectangle(benchmark::State& state) {
    ShaderFrames(state, "rect", "x_offset 100 y_offset 100");
}

void FullscreenGlowAndStreaks(benchmark::State& state) {
    const std::string passes = "{ key_group 0 samplers attr_channels }";
    const std::string keys = "method_mask 1 key_group 30000 glow_method_paint 8 distort_method_paint 16 glow_pass " +
                             passes + " streak_pass " + passes + " distort_pass " + passes + " passes " + passes +
                             passes + passes;
    // Its instance sets the effect to its defaults: the levels go up once it exists.
    ShaderFrames(state, "fullscreen", keys, {0x20000, 0x80000}, 2, [] {
        base::Globals().effects.glowLevel = 1;
        base::Globals().effects.streakLevel = 1;
    });
    base::Globals().effects = base::ScreenEffectParams{};
}

// The simple shadow of a closed box, its volume built on the processor every frame: two passes.
void SimpleShadowVolume(benchmark::State& state) {
    const MeshData box = BoxMesh({-1, -1, -1}, {1, 1, 1});
    const v3d_CEngModelMesh mesh = box.Mesh();
    ShaderFrames(
        state, "shvol_simple",
        "child_type \"none\" child_param { } key_group_mark 22000 key_group_draw 22001 length 20.0 color 0.0 0.0 "
        "0.0 alpha 0.5 blend_mode_src \"src_alpha\" blend_mode_dest \"inv_src_alpha\"",
        {0x100000}, 2, [] {}, &mesh);
}

// The underwater surface with its water values, once over the model and once as the projected dome in
// front of the viewer: its nine constants and three texture matrices each frame.
void Underwater(benchmark::State& state) {
    ShaderFrames(state, "underwater", "water_parameters 1");
}
void UnderwaterDome(benchmark::State& state) {
    ShaderFrames(state, "underwater", "water_parameters 1 vertex_projection 1", {0x100000}, 2, nullptr, nullptr, -10);
    if (state.counters["paints_per_frame"] < 2) state.SkipWithError("the dome was not drawn");
}

BENCHMARK(BasicPlainLighting);
BENCHMARK(BasicBoxLighting);
BENCHMARK(BasicOpacity);
BENCHMARK(Particles);
BENCHMARK(ScreenRectangle);
BENCHMARK(FullscreenGlowAndStreaks);
BENCHMARK(SimpleShadowVolume);
BENCHMARK(Underwater);
BENCHMARK(UnderwaterDome);

}  // namespace
