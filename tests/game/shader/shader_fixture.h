// What the game shader tests share: the module's factory over a shader environment of the paint
// tests, the recording driver, and one render job in a job context of that driver inside an open
// allocator frame (no graphics access: the instance's transform is the job's). Header only, in an
// anonymous namespace.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "drv/support/gfx_recorder.h"
#include "eng/interf/gfx_env.h"
#include "frm/eng/paint/paint_fakes.h"
#include "game/base/reset.h"
#include "game/shader/fullscreen_fx.h"
#include "game/shader/shader_factory.h"
#include "game/shader/shader_util.h"
#include "util/mem/mem_stack.h"

namespace {

class ShaderFixture : public ::testing::Test {
protected:
    ShaderFixture() {
        gfxEnv->gfxEng = gfx;
        factory->SetEnv(shaderEnv.Get(), "test");
        view.stencilFunc = 7;
        view.width = 640;
        view.height = 480;
        view.proj = v3d_CUtilMat4x4<float>::Identity();
        view.camera = v3d_CUtilTranslQuat<float>::Identity();
        jobCtx.memStack = stack.Get();
        jobCtx.view = &view;
        jobCtx.gfx = gfx.Get();
        jobCtx.gfxEnv = gfxEnv.Get();
        jobCtx.camera = v3d_CUtilTranslQuat<float>::Identity();
        job.jobCtx = &jobCtx;
        job.transf = v3d_CUtilTranslQuat<float>::Identity();
        // No query interface: the geometry counts as asked for.
        job.poseFetched = job.plainGeomQueried = job.skinnedGeomQueried = true;
        stack->BeginFrame();
    }
    ~ShaderFixture() override {
        stack->EndFrame();
        shader::FullscreenFx_Reset();
        shader::ShaderUtil_ResetOpticsMatrices();
        base::ResetGameBase();
    }

    /// A definition of the type from the parameter text, made at the position "test.sdr|1,1".
    v3d_CUtilPtr<v3d_CEngShaderDef> Def(std::string_view type, std::string_view params) {
        const v3d_CUtilQlmChunkPtr chunk = ParseQlm(params);
        v3d_CUtilPtr<v3d_CEngShaderDef> def;
        factory->CreateDef(def, "test.sdr|1,1", "", v3d_CUtilStr(type), nullptr, chunk.Get());
        return def;
    }
    /// The shader instance of a definition on the recording driver, for instance id 1.
    v3d_CUtilPtr<v3d_CEngShaderInst> Inst(v3d_CEngShaderDef* def) {
        v3d_CUtilPtr<v3d_CEngShaderGfx> shaderGfx;
        def->CreateGfx(shaderGfx, nullptr, gfxEnv.Get());
        v3d_CUtilPtr<v3d_CEngShaderInst> inst;
        if (shaderGfx) shaderGfx->CreateInst(inst, 1);
        gfxs.push_back(shaderGfx);
        return inst;
    }
    /// The entries the job enlists for the method and selector.
    v3d_CEngRenderList Enlist(v3d_CEngShaderJob* shaderJob, std::uint32_t method = 0x100000,
                              std::uint32_t selector = 1) {
        v3d_CEngRenderList list;
        if (shaderJob != nullptr) shaderJob->Enlist(&job, method, selector, list);
        return list;
    }
    void AddLight(const v3d_CUtilVec3<float>& at, const v3d_CUtilVec3<float>& colour, float range = 10) {
        v3d_CDrvGfxLight light;
        light.position = at;
        light.colour = colour;
        light.range = range;
        job.lights.PushBack(*stack, light);
    }

    MsgRecorder msgs;
    v3d_CUtilPtr<FakeShaderEnv> shaderEnv = new FakeShaderEnv(msgs.Handler());
    v3d_CUtilPtr<zt_CEngShaderCompFactory> factory = new zt_CEngShaderCompFactory;
    v3d_CUtilPtr<GfxRecorder> gfx = new GfxRecorder;
    v3d_CUtilPtr<v3d_CEngGfxEnv> gfxEnv = new v3d_CEngGfxEnv;
    v3d_CUtilPtr<v3d_CUtilMemStack> stack = new v3d_CUtilMemStackStd;
    v3d_CEngViewRec view;
    v3d_CEngRenderJobCtx jobCtx;
    v3d_CEngRenderJob job;
    std::vector<v3d_CUtilPtr<v3d_CEngShaderGfx>> gfxs;
};

/// Passes that take part in the paint method for selector bit 1, in key groups 2, 4 and 6.
constexpr std::string_view kThreePasses =
    "passes { method_mask 1 key_group 2 samplers attr_channels } { method_mask 1 key_group 4 samplers attr_channels }"
    " { method_mask 2 key_group 6 samplers attr_channels }";

}  // namespace
