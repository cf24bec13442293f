/*
 * Draws a quad whose size on screen follows a texture's extent by changing the driver's
 * transforms, so the same four corners serve every size. The definition parses the chunk into
 * shared data and a paint variant, and the graphics side and the instance each wrap that variant
 * for their own stage. Per frame, CreateJob fetches what the job will read, Enlist adds the
 * variant's passes, and Perform sets the transforms and hands the quad to one pass. Without passes
 * the chain is still built, but CreateJob returns null.
 */
#include "game/shader/rect_shader.h"

#include "drv/interf/gfx_eng.h"
#include "eng/interf/access_gfx.h"
#include "eng/interf/access_int.h"
#include "eng/interf/model.h"
#include "eng/interf/model_mesh.h"
#include "frm/eng/render/job_model.h"
#include "frm/eng/render/job_ops.h"
#include "frm/eng/render/render_list.h"
#include "game/shader/shader_util.h"
#include "util/mem/mem_stack.h"
#include "util/quilm/extract.h"

namespace {

using Vec3 = v3d_CUtilVec3<float>;
using Vec4 = v3d_CUtilVec4<float>;

constexpr v3d_CUtilVec3<float> kQuadPoints[4] = {{-1, -1, 0}, {-1, 1, 0}, {1, -1, 0}, {1, 1, 0}};
constexpr v3d_CUtilVec2<float> kQuadCoords[4] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
// Both triangles share the edge between corners 1 and 2 and wind the same way, so one culling
// setting treats them alike.
constexpr std::uint16_t kQuadIndices[6] = {0, 1, 2, 2, 1, 3};
constexpr std::int32_t kQuadIndexCount[1] = {6};
constexpr std::int32_t kQuadVertexCount[1] = {4};
constexpr std::int32_t kQuadTexIndex[1] = {0};

/// The unit quad on the frame's allocator, in the colour given (none for null).
const v3d_CEngModelMesh* MakeUnitQuad(v3d_CUtilMemStack& stack, const Vec4* colour) {
    // Layer and mesh are placed in the allocator's memory and nothing here deletes them, so the
    // returned pointer must not be kept beyond the frame.
    auto* layer = new (stack.AllocItems<v3d_CEngModelTexLayer>(1)) v3d_CEngModelTexLayer;
    layer->coords.SetTransient(kQuadCoords);
    layer->texIndexPerFamily = kQuadTexIndex;
    auto* mesh = new (stack.AllocItems<v3d_CEngModelMesh>(1)) v3d_CEngModelMesh;
    mesh->boundHalfExtents = {1, 1, 0};
    mesh->vertexCount = 4;
    mesh->indices = kQuadIndices;
    mesh->familyIndexCounts = kQuadIndexCount;
    mesh->familyVertexCounts = kQuadVertexCount;
    mesh->points.SetTransient(kQuadPoints);
    mesh->texLayers = {layer, 1};
    if (colour != nullptr) {
        Vec4* colours = stack.AllocItems<Vec4>(4);
        // One colour on all corners gives an even tint; for a null colour the mesh's colour stream
        // stays unset.
        for (int i = 0; i < 4; ++i) colours[i] = *colour;
        mesh->colours.SetTransient(colours);
    }
    return mesh;
}

}  // namespace

// ---- job

void ShaderZantorRectJob::Enlist(v3d_CEngRenderJob* job, std::uint32_t method, std::uint32_t selector,
                                 v3d_CEngRenderList& list) {
    if (job == nullptr || (method & shader::kShaderMethodPaint) == 0 || !m_variant->HasMethodBits(selector)) return;
    // Computed once, so all passes of this instance are enlisted with the same order value.
    const float order = EngUtil_JobOrderValue(*job);
    m_variant->EnlistPasses(list, job, this, selector, order);
}

v3d_EngPerformValue ShaderZantorRectJob::Perform(const v3d_CEngRenderPass& entry, v3d_EngPerformValue value) {
    v3d_CEngRenderJob* job = entry.job;
    if (job == nullptr || job->jobCtx == nullptr) return value;
    v3d_CEngRenderJobCtx& ctx = *job->jobCtx;
    if (ctx.gfx == nullptr || ctx.memStack == nullptr || ctx.view == nullptr) return value;
    const int n = m_data.sizeReference;
    // The index comes unchecked from the chunk, and the texture count is known only per job, so
    // the range is tested here. Every early exit lies before the first transform change, which is
    // why the incoming value can be handed back as it is.
    if (n < 0 || n >= job->texCount || job->texIds == nullptr) return value;
    const int texId = job->texIds[n];
    if (texId == 0) return value;
    int width = 0, height = 0, depth = 0;
    ctx.gfx->GetTexExtent(texId, width, height, depth);
    const v3d_CEngViewRec& view = *ctx.view;
    if (width <= 0 || height <= 0 || !(view.width > 0) || !(view.height > 0)) return value;

    // Quad and device space are both 2 units wide, so the plain ratio is the scale: a 64 pixel
    // texture in a 640 pixel view gives 0.1, a quad from -0.1 to 0.1, which covers 64 pixels.
    const float sx = static_cast<float>(width) / view.width;
    const float sy = static_cast<float>(height) / view.height;
    // Maps 0 to 640 onto -1 to 1: 320 gives 0 and 480 gives 0.5. The reference stays 640 by 480
    // for every view, so the position scales with the view while the pixel size does not.
    float tx = static_cast<float>(m_data.xOffset) / 320.0f - 1.0f;
    // The offset counts upwards from the bottom edge; the engine's device y runs downwards.
    float ty = 1.0f - static_cast<float>(m_data.yOffset) / 240.0f;
    // Replaces both offsets computed above; the scale is kept.
    if (m_data.useInstanceCenter) {
        v3d_CEngAccessInt* access = job->gfxAccess != nullptr ? job->gfxAccess->GetAccess() : nullptr;
        const int pos = access != nullptr ? access->GetInstPos(job->instId) : 0;
        // Position 0 counts as none; a default vector is then projected in place of the instance's
        // position.
        const Vec3 at = access != nullptr && pos > 0 ? access->GetPosTransf(pos).t : Vec3{};
        // World to camera space: the camera's position is subtracted first, then its rotation
        // undone. Swapping the steps would shift the point wrongly for a turned camera.
        const Vec3 p = ctx.camera.q.GetInverse().RotateVector(at - ctx.camera.t);
        const v3d_CUtilMat4x4<float>& proj = view.proj;
        tx = proj.At(0, 0) * p.x + proj.At(0, 1) * p.y + proj.At(0, 2) * p.z + proj.At(0, 3);
        ty = proj.At(1, 0) * p.x + proj.At(1, 1) * p.y + proj.At(1, 2) * p.z + proj.At(1, 3);
    }
    v3d_CUtilMat4x4<float> m = v3d_CUtilMat4x4<float>::Identity();
    m.At(0, 0) = sx;
    m.At(1, 1) = sy;
    m.At(0, 3) = tx;
    m.At(1, 3) = ty;
    // World and projection are reset so that the matrix in the view slot alone carries the quad's
    // corners to the screen.
    ctx.gfx->ResetTransf(v3d_DrvGfxTransf::World, 0);
    ctx.gfx->SetTransf(v3d_DrvGfxTransf::View, 0, m);
    ctx.gfx->ResetTransf(v3d_DrvGfxTransf::Projection, 0);

    const v3d_CEngModelMesh* model = job->plainGeom;
    // Only the model's first vertex colour is used; the vertex count is tested so that an empty
    // mesh is not read.
    const Vec4* colour = model != nullptr && model->colours.data != nullptr && model->vertexCount > 0
                             ? &model->colours.data[0]
                             : nullptr;
    const v3d_CEngModelMesh* quad = MakeUnitQuad(*ctx.memStack, colour);
    // The low 16 bits of the key select the pass; the bits above must be masked off.
    m_variant->SetupPass(static_cast<int>(entry.key & 0xFFFF), job, quad, value);
    // Puts back the view's projection, which was reset only for this rectangle.
    ctx.gfx->SetTransf(v3d_DrvGfxTransf::Projection, 0, view.proj);
    return nullptr;
}

// ---- instance

ShaderZantorRectInst::ShaderZantorRectInst(ShaderZantorRectData* data, v3d_CEngUtilPaintVariantGfx* variant)
    : m_data(data) {
    if (variant != nullptr) m_variant = new v3d_CEngUtilPaintVariantInst(variant);
}

void ShaderZantorRectInst::SetModelInst(v3d_CEngModelInst*) {
    if (m_variant) m_variant->ClearBatches();
}

v3d_CEngShaderJob* ShaderZantorRectInst::CreateJob(v3d_CEngRenderJob* job) {
    if (!m_variant || job == nullptr || job->jobCtx == nullptr || job->jobCtx->memStack == nullptr) return nullptr;
    // The rectangle is sized by the instance's textures, whatever the passes bind.
    EngUtil_JobFetchTextures(*job);
    EngUtil_JobEnsurePoseQuery(*job);
    if (v3d_EngPaintHasNeeds(m_variant->GetNeeds(), v3d_EngPaintNeeds::Lights))
        EngUtil_JobCollectLights(*job, nullptr, false);
    // The job holds a reference to the data and a plain pointer to the variant, so the instance
    // must outlive every use of the job.
    return new (job->jobCtx->memStack->AllocItems<ShaderZantorRectJob>(1))
        ShaderZantorRectJob(*m_data, m_variant.Get());
}

// ---- graphics side and definition

void ShaderZantorRectGfx::CreateInst(v3d_CUtilPtr<v3d_CEngShaderInst>& result, int) {
    result = new ShaderZantorRectInst(m_data.Get(), m_variant.Get());
}

ShaderZantorRectDef::ShaderZantorRectDef(v3d_CEngShaderEnv* env, const v3d_CUtilStr& info, v3d_CEngShaderFactory*,
                                         v3d_CUtilQlmChunk* params)
    : m_env(env), m_data(new ShaderZantorRectData) {
    ShaderZantorRectData& d = *m_data;
    d.info = info;
    v3d_CUtilQlmExtract fields(env->GetMsgHandler(), params);
    v3d_CUtilQlmChunkArray passes;
    fields.ExtractChunkArray(passes, "passes", true);
    d.sizeReference = fields.ExtractInt("size_reference", false, 0);
    d.xOffset = fields.ExtractInt("x_offset", false, 320);
    d.yOffset = fields.ExtractInt("y_offset", false, 240);
    d.useInstanceCenter = fields.ExtractBool("use_instance_center", false, false);
    fields.Finish();
    // An empty array leaves the variant null, and CreateGfx passes that null on to the instances.
    if (!passes.IsEmpty()) m_variant = new v3d_CEngUtilPaintVariantDef(env, info, passes);
}

void ShaderZantorRectDef::GetBound(v3d_CUtilVec3<float>& centre, v3d_CUtilVec3<float>& halfExtents, v3d_EngParamBlock,
                                   v3d_CEngModelDef* modelDef, bool finalData) {
    v3d_EngModelBound(modelDef, finalData, centre, halfExtents);
}

std::uint32_t ShaderZantorRectDef::GetMethodMask(v3d_EngParamBlock, v3d_CEngModelDef* modelDef, bool finalData) {
    // Enlist accepts nothing but the paint method, so its bit is set whatever the model reports.
    return shader::kShaderMethodPaint | v3d_EngModelMethods(modelDef, finalData);
}

void ShaderZantorRectDef::CreateGfx(v3d_CUtilPtr<v3d_CEngShaderGfx>& result, v3d_CUtilNotifyStore* changes,
                                    v3d_CEngGfxEnv* gfxEnv) {
    v3d_CUtilPtr<v3d_CEngUtilPaintVariantGfx> variant;
    if (m_variant) variant = new v3d_CEngUtilPaintVariantGfx(changes, gfxEnv, m_variant.Get());
    result = new ShaderZantorRectGfx(m_data.Get(), variant.Get());
}
