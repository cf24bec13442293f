/*
 * Paints a variant's passes over the whole screen for instances reached by the eye-inside
 * enumeration. The definition reads the passes, and the graphics side and the instance each hold
 * their own side of the same variant. For each render the instance makes a job that only borrows
 * its variant, so the instance must outlive the job. Enlist adds the passes to the render list,
 * and Perform later draws one list entry on a quad whose corners are already screen positions.
 */
#include "eng/special/rect.h"

#include "eng/special/special_child.h"
#include "frm/eng/paint/paint_gfx.h"
#include "frm/eng/paint/paint_inst.h"
#include "frm/eng/render/job_ops.h"
#include "frm/eng/render/render_list.h"
#include "util/mem/mem_stack.h"
#include "util/quilm/extract.h"

namespace {

constexpr std::uint32_t kEyeInside = static_cast<std::uint32_t>(v3d_EngKind::EyeInsideMain);

// Counter-clockwise on the screen (y down), so that the passes' default back-face culling keeps it.
constexpr v3d_CUtilVec3<float> kQuadPoints[4] = {{-1, -1, 0}, {-1, 1, 0}, {1, -1, 0}, {1, 1, 0}};
// Paired by index with the points above, so the corner at (-1, -1) reads the texture at (0, 0) and
// the corner at (1, 1) reads it at (1, 1).
constexpr v3d_CUtilVec2<float> kQuadCoords[4] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
// Both triangles share the edge from 1 to 2 and run the same way round. Changing the order of one
// alone would let culling drop half of the quad.
constexpr std::uint16_t kQuadIndices[6] = {0, 1, 2, 2, 1, 3};
constexpr std::int32_t kQuadIndexCount[1] = {6};
constexpr std::int32_t kQuadVertexCount[1] = {4};
constexpr std::int32_t kQuadTexIndex[1] = {0};

// Only the mesh and its layer are allocated. Their arrays point at the constant tables above,
// which last for the whole program, while the two objects last no longer than their memory on the
// stack. The one-element tables describe a single family of 4 vertices and 6 indices.
const v3d_CEngModelMesh* MakeScreenQuad(v3d_CUtilMemStack& stack) {
    auto* layer = new (stack.AllocItems<v3d_CEngModelTexLayer>(1)) v3d_CEngModelTexLayer;
    layer->coords.data = kQuadCoords;
    layer->texIndexPerFamily = kQuadTexIndex;
    auto* mesh = new (stack.AllocItems<v3d_CEngModelMesh>(1)) v3d_CEngModelMesh;
    mesh->boundHalfExtents = {1, 1, 0};
    mesh->vertexCount = 4;
    mesh->indices = kQuadIndices;
    mesh->familyIndexCounts = kQuadIndexCount;
    mesh->familyVertexCounts = kQuadVertexCount;
    mesh->points.data = kQuadPoints;
    mesh->texLayers = {layer, 1};
    return mesh;
}

}  // namespace

void v3d_CEngShaderSpecialRectJob::Enlist(v3d_CEngRenderJob* job, std::uint32_t method, std::uint32_t selector,
                                          v3d_CEngRenderList& list) {
    // The method is compared as a whole, not as a bit, so the model's other methods that
    // GetMethodMask also reports enlist nothing here.
    if (method != kEyeInside || !m_variant->HasMethodBits(selector)) return;
    const float order = EngUtil_JobOrderValue(*job);
    m_variant->EnlistPasses(list, job, this, selector, order);
}

v3d_EngPerformValue v3d_CEngShaderSpecialRectJob::Perform(const v3d_CEngRenderPass& entry, v3d_EngPerformValue value) {
    v3d_CEngRenderJob* job = entry.job;
    // An incomplete job draws nothing and hands the incoming value back unchanged, so the caller
    // can go on with it.
    if (job == nullptr || job->jobCtx == nullptr || job->jobCtx->gfx == nullptr || job->jobCtx->memStack == nullptr)
        return value;
    v3d_CEngRenderJobCtx& jobCtx = *job->jobCtx;
    v3d_CDrvGfxEng& gfx = *jobCtx.gfx;
    // The quad's points run from -1 to 1 and must not be moved by the camera or the instance, so
    // all three transforms are reset before the pass is set up.
    gfx.ResetTransf(v3d_DrvGfxTransf::View, 0);
    gfx.ResetTransf(v3d_DrvGfxTransf::World, 0);
    gfx.ResetTransf(v3d_DrvGfxTransf::Projection, 0);
    // The low 16 bits of the key are the pass index: a key of 0x00050002 selects pass 2.
    const v3d_EngPerformValue result =
        m_variant->SetupPass(static_cast<int>(entry.key & 0xFFFF), job, MakeScreenQuad(*jobCtx.memStack), value);
    // Later entries expect the view's projection, so it is put back after the quad. Without a view
    // there is nothing to restore from.
    if (jobCtx.view != nullptr) gfx.SetTransf(v3d_DrvGfxTransf::Projection, 0, jobCtx.view->proj);
    return result;
}

v3d_CEngShaderJob* v3d_CEngShaderSpecialRectInst::CreateJob(v3d_CEngRenderJob* job) {
    if (job == nullptr || job->jobCtx == nullptr || job->jobCtx->memStack == nullptr) return nullptr;
    // Lights are gathered only when a pass of the variant asks for them, and before the job
    // exists, so that they are ready by the time it performs.
    if (v3d_EngPaintHasNeeds(m_variant->GetNeeds(), v3d_EngPaintNeeds::Lights))
        EngUtil_JobCollectLights(*job, nullptr, false);
    return new (job->jobCtx->memStack->AllocItems<v3d_CEngShaderSpecialRectJob>(1))
        v3d_CEngShaderSpecialRectJob(m_variant.Get());
}

void v3d_CEngShaderSpecialRectGfx::CreateInst(v3d_CUtilPtr<v3d_CEngShaderInst>& result, int) {
    result = new v3d_CEngShaderSpecialRectInst(m_variant.Get());
}

v3d_CEngShaderSpecialRectDef::v3d_CEngShaderSpecialRectDef(v3d_CEngShaderEnv* env, const v3d_CUtilStr& info,
                                                           v3d_CUtilQlmChunk* params) {
    v3d_CUtilQlmExtract fields(env->GetMsgHandler(), params);
    v3d_CUtilQlmChunkArray passes;
    fields.ExtractChunkArray(passes, "passes", true);
    fields.Finish();
    m_variant = new v3d_CEngUtilPaintVariantDef(env, info, passes);
}

void v3d_CEngShaderSpecialRectDef::GetBound(v3d_CUtilVec3<float>& centre, v3d_CUtilVec3<float>& halfExtents,
                                            v3d_EngParamBlock, v3d_CEngModelDef* modelDef, bool finalData) {
    v3d_EngModelBound(modelDef, finalData, centre, halfExtents);
}

std::uint32_t v3d_CEngShaderSpecialRectDef::GetMethodMask(v3d_EngParamBlock, v3d_CEngModelDef* modelDef,
                                                          bool finalData) {
    // The eye-inside bit is added whatever the model reports, since Enlist answers to no other
    // method.
    return kEyeInside | v3d_EngModelMethods(modelDef, finalData);
}

void v3d_CEngShaderSpecialRectDef::CreateGfx(v3d_CUtilPtr<v3d_CEngShaderGfx>& result, v3d_CUtilNotifyStore* changes,
                                             v3d_CEngGfxEnv* gfxEnv) {
    result = new v3d_CEngShaderSpecialRectGfx(new v3d_CEngUtilPaintVariantGfx(changes, gfxEnv, m_variant.Get()));
}
