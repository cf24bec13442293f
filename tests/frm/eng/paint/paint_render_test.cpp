// Paint passes inside a whole render: a shader whose jobs draw a paint variant, over a real engine
// state, the standard render context and the recording driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "drv/support/gfx_recorder.h"
#include "frm/eng/paint/paint_fakes.h"
#include "frm/eng/paint/paint_inst.h"
#include "frm/eng/render/job_model.h"
#include "frm/eng/render/render_ctx_std.h"
#include "frm/eng/render/render_scene.h"

namespace {

/// What a shader module's instance does with a paint variant: one entry per pass of the enumerated
/// method, drawn with the model its needs ask for.
class VariantShader final : public v3d_CEngShaderInst, public v3d_CEngShaderJob {
public:
    explicit VariantShader(v3d_CEngUtilPaintVariantGfx* gfx) : m_variant(new v3d_CEngUtilPaintVariantInst(gfx)) {}

    void AddNotify(v3d_CUtilNotify*) override {}
    void Restart() override {}
    void SetModelInst(v3d_CEngModelInst*) override { m_variant->ClearBatches(); }
    void SetQueryResult(v3d_CEngRenderJob*) override {}
    void UpdateIdle(v3d_CEngRenderJob*) override {}
    bool NeedsModelData() override { return false; }
    v3d_CEngShaderJob* CreateJob(v3d_CEngRenderJob*) override { return this; }

    void Enlist(v3d_CEngRenderJob* job, std::uint32_t method, std::uint32_t, v3d_CEngRenderList& list) override {
        m_variant->EnlistPasses(list, job, this, method, EngUtil_JobOrderValue(*job));
    }
    v3d_EngPerformValue Perform(const v3d_CEngRenderPass& entry, v3d_EngPerformValue value) override {
        v3d_CEngRenderJob& job = *entry.job;
        const bool skinned = v3d_EngPaintHasNeeds(m_variant->GetNeeds(), v3d_EngPaintNeeds::SkinnedGeom);
        if (skinned)
            EngUtil_JobEnsurePoseQueryEx(job);
        else
            EngUtil_JobEnsurePoseQuery(job);
        EngUtil_JobSetupCamera(job);
        return m_variant->SetupPass(static_cast<int>(entry.key & 0xFFFF), &job, m_variant->GeometryOf(job), value);
    }

private:
    v3d_CUtilPtr<v3d_CEngUtilPaintVariantInst> m_variant;
};

class PaintRenderTest : public ::testing::Test {
protected:
    PaintRenderTest() : gfx(new GfxRecorder), scene(gfx.Get(), msgs.Handler()) {}

    v3d_CUtilPtr<v3d_CEngUtilPaintVariantGfx> VariantGfx(std::string_view passes) {
        const v3d_CUtilQlmChunkPtr chunk = ParseQlm(passes);
        v3d_CUtilQlmChunkArray chunks;
        v3d_CUtilQlmExtract(msgs.Handler(), chunk).ExtractChunkArray(chunks, "passes", true);
        v3d_CUtilPtr<v3d_CEngUtilPaintVariantDef> def =
            new v3d_CEngUtilPaintVariantDef(shaderEnv.Get(), "test.sdr#box", chunks);
        return new v3d_CEngUtilPaintVariantGfx(nullptr, scene.env.Get(), def.Get());
    }
    void Paint(int instId, v3d_CEngUtilPaintVariantGfx* variant) {
        if (static_cast<int>(scene.access->shaders.size()) <= instId) scene.access->shaders.resize(instId + 1);
        scene.access->shaders[instId] = new VariantShader(variant);
    }
    /// As the view port renders: a copy of the view made before the sizes are brought up to date.
    void Render(v3d_CEngRenderCtx& ctx) {
        const v3d_CEngViewRec copy = ctx.GetView();
        gfx->calls.clear();
        ctx.RenderFramed(&copy, 0, nullptr);
    }
    std::size_t Count(std::string_view prefix) const { return gfx->CallsStartingWith(prefix).size(); }

    MsgRecorder msgs;
    v3d_CUtilPtr<FakeShaderEnv> shaderEnv = new FakeShaderEnv(msgs.Handler());
    v3d_CUtilPtr<GfxRecorder> gfx;
    RenderScene scene;
};

TEST_F(PaintRenderTest, InstancesSharingAPassSetItsStateOncePerJobContext) {
    const auto shared = VariantGfx(R"(passes { method_mask 0x100000 key_group 2 paint_mode "line" paint_ext 3.0
        samplers attr_channels })");
    const auto other = VariantGfx(R"(passes { method_mask 0x100000 key_group 2 cull_mode "none"
        samplers attr_channels })");
    v3d_CEngShader* shader = scene.MakeShader();
    Paint(scene.AddInstAt("a1", 0, 0, 10, shader), shared.Get());
    Paint(scene.AddInstAt("a2", 0, 0, 11, shader), shared.Get());
    Paint(scene.AddInstAt("b", 0, 0, 12, shader), other.Get());
    Paint(scene.AddInstAt("a3", 0, 0, 13, shader), shared.Get());

    v3d_CUtilPtr<v3d_CEngUtilStdRenderCtx> ctx(new v3d_CEngUtilStdRenderCtx(msgs.Handler(), "main"));
    ctx->SetViewCtx(scene.access.Get());
    ctx->SetEnabled(true);
    v3d_CEngViewRec view = MakeView();
    view.renderMeshPix = 4;
    ctx->SetView(view);
    Render(*ctx);

    // Near to far: a1, a2 share the block, b sets its own, a3 sets the shared one again.
    EXPECT_EQ(gfx->CallsStartingWith("SetFillMode("),
              (std::vector<std::string>{"SetFillMode(1)", "SetFillMode(0)", "SetFillMode(1)"}));
    EXPECT_EQ(Count("SetPaintExt(3)"), 2u);
    EXPECT_EQ(Count("Paint("), 4u);
    EXPECT_EQ(Count("ResetTex(0)"), 4u) << "samplers are set for every draw";
    EXPECT_TRUE(msgs.errors.empty());

    // The view port's first copy has no viewport size yet: the query asks for no detail then, and for
    // the mesh threshold over the size afterwards.
    EXPECT_EQ(scene.boxDef->lastQuery.detailScale.x, 0.0f);
    EXPECT_EQ(scene.boxDef->lastQuery.detailScale.y, 0.0f);
    Render(*ctx);
    EXPECT_EQ(scene.boxDef->lastQuery.detailScale.x, 4.0f / 640);
    EXPECT_EQ(scene.boxDef->lastQuery.detailScale.y, 4.0f / 480);
    EXPECT_EQ(Count("SetFillMode("), 3u);
}

}  // namespace
