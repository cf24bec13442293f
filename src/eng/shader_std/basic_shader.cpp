/*
 * Turns a chunk of passes into render-list entries and draws them, in three layers that each wrap
 * the matching layer of a paint variant: definition, graphics side and instance. For a job,
 * CreateJob prepares what the variant needs, Enlist adds the entries with their order value, and
 * Perform later draws the pass an entry names. A missing variant is passed down as null through
 * all three layers, so the instance methods test for it before they use it.
 */
#include "eng/shader_std/basic_shader.h"

#include "eng/interf/access_gfx.h"
#include "eng/interf/access_int.h"
#include "eng/interf/model.h"
#include "frm/eng/render/job_model.h"
#include "frm/eng/render/job_ops.h"
#include "frm/eng/render/render_list.h"
#include "util/quilm/extract.h"

// ---- definition

v3d_CEngShaderStdBasicDef::v3d_CEngShaderStdBasicDef(v3d_CEngShaderEnv* env, const v3d_CUtilStr& info,
                                                     const v3d_CUtilQlmChunk* params)
    : m_env(env) {
    v3d_CUtilQlmExtract fields(env->GetMsgHandler(), const_cast<v3d_CUtilQlmChunk*>(params));
    ReadKeys(info, fields);
    // Finish comes after every key has been extracted, since it reports the fields nobody asked
    // for; a key read later would be reported as unknown.
    fields.Finish();
}

void v3d_CEngShaderStdBasicDef::ReadKeys(const v3d_CUtilStr& info, v3d_CUtilQlmExtract& fields) {
    v3d_CUtilQlmChunkArray passes;
    v3d_CUtilStr passesInfo;
    fields.ExtractChunkArray(passes, passesInfo, "passes", true);
    // Without passes m_variant stays null, which is what the graphics side and the instance test;
    // the two flags below are still read, so they count as known fields.
    if (!passes.IsEmpty()) m_variant = new v3d_CEngUtilPaintVariantDef(m_env.Get(), info, passes);
    m_sortByModel = fields.ExtractBool("sort_by_model", false, false);
    m_entireEffects = fields.ExtractBool("entire_effects", false, false);
}

void v3d_CEngShaderStdBasicDef::GetBound(v3d_CUtilVec3<float>& centre, v3d_CUtilVec3<float>& halfExtents,
                                         v3d_EngParamBlock, v3d_CEngModelDef* modelDef, bool finalData) {
    v3d_EngModelBound(modelDef, finalData, centre, halfExtents);
}

std::uint32_t v3d_CEngShaderStdBasicDef::GetMethodMask(v3d_EngParamBlock, v3d_CEngModelDef* modelDef, bool finalData) {
    // The main paint bit is set even when the model contributes no methods, because Enlist accepts
    // only calls that carry this bit.
    return static_cast<std::uint32_t>(v3d_EngKind::PaintMain) | v3d_EngModelMethods(modelDef, finalData);
}

void v3d_CEngShaderStdBasicDef::CreateGfx(v3d_CUtilPtr<v3d_CEngShaderGfx>& result, v3d_CUtilNotifyStore* changes,
                                          v3d_CEngGfxEnv* gfxEnv) {
    result = MakeGfx(changes, gfxEnv);
}

v3d_CUtilPtr<v3d_CEngShaderStdBasicGfx> v3d_CEngShaderStdBasicDef::MakeGfx(v3d_CUtilNotifyStore* changes,
                                                                           v3d_CEngGfxEnv* gfxEnv) {
    return new v3d_CEngShaderStdBasicGfx(this, changes, gfxEnv);
}

// ---- graphics side

v3d_CEngShaderStdBasicGfx::v3d_CEngShaderStdBasicGfx(v3d_CEngShaderStdBasicDef* def, v3d_CUtilNotifyStore* changes,
                                                     v3d_CEngGfxEnv* gfxEnv)
    : m_def(def) {
    if (def->GetVariant() != nullptr) m_variant = new v3d_CEngUtilPaintVariantGfx(changes, gfxEnv, def->GetVariant());
}

bool v3d_CEngShaderStdBasicGfx::IsValid() {
    // A definition without a variant and a variant whose device side is not ready both count as
    // not valid.
    return m_variant && m_variant->IsValid();
}

void v3d_CEngShaderStdBasicGfx::CreateInst(v3d_CUtilPtr<v3d_CEngShaderInst>& result, int instId) {
    result = MakeInst(instId);
}

v3d_CUtilPtr<v3d_CEngShaderInst> v3d_CEngShaderStdBasicGfx::MakeInst(int) {
    return new v3d_CEngShaderStdBasicInst(this);
}

// ---- instance and job

v3d_CEngShaderStdBasicInst::v3d_CEngShaderStdBasicInst(v3d_CEngShaderStdBasicGfx* gfx) : m_gfx(gfx) {
    if (gfx->GetVariant() != nullptr) m_variant = new v3d_CEngUtilPaintVariantInst(gfx->GetVariant());
}

void v3d_CEngShaderStdBasicInst::SetModelInst(v3d_CEngModelInst*) {
    // Batches are prepared for the mesh of a particular model, so they are dropped here and built
    // again by the next SetQueryResult.
    if (m_variant) m_variant->ClearBatches();
}

void v3d_CEngShaderStdBasicInst::SetQueryResult(v3d_CEngRenderJob* job) {
    if (!m_variant || job == nullptr) return;
    // Uses the same GeometryOf as DrawPass, so the batches belong to the mesh that is drawn; a
    // deriving type that draws another mesh has to keep the two in step.
    m_variant->PrepareBatches(job, GeometryOf(*job), m_gfx->GetDef()->GetEnv()->GetGfxBatchMgr());
}

const v3d_CEngModelMesh* v3d_CEngShaderStdBasicInst::GeometryOf(const v3d_CEngRenderJob& job) const {
    return m_variant ? m_variant->GeometryOf(job) : job.plainGeom;
}

float v3d_CEngShaderStdBasicInst::OrderOf(const v3d_CEngRenderJob& job) const {
    if (!m_gfx->GetDef()->SortsByModel()) return EngUtil_JobOrderValue(job);
    v3d_CEngAccessInt* access = job.gfxAccess != nullptr ? job.gfxAccess->GetAccess() : nullptr;
    // Instances with the same model id get the same order value and so can stand next to each
    // other in their key group. A job without instance access gets 0.
    return access != nullptr ? static_cast<float>(access->GetInstModel(job.instId)) : 0.0f;
}

v3d_CEngShaderJob* v3d_CEngShaderStdBasicInst::CreateJob(v3d_CEngRenderJob* job) {
    // The instance is returned even when there is nothing to prepare, so the caller still gets a
    // job; Enlist then adds nothing for it.
    if (!m_variant || job == nullptr) return this;
    m_variant->PrepareJob(*job, m_gfx->GetDef()->CollectsEntireEffects());
    return this;
}

void v3d_CEngShaderStdBasicInst::Enlist(v3d_CEngRenderJob* job, std::uint32_t method, std::uint32_t selector,
                                        v3d_CEngRenderList& list) {
    // Two separate filters: method has to include the main paint, and selector has to share a bit
    // with the variant's passes. The second test also spares working out the order value when no
    // pass would be enlisted.
    if (!m_variant || job == nullptr || (method & static_cast<std::uint32_t>(v3d_EngKind::PaintMain)) == 0) return;
    if (!m_variant->HasMethodBits(selector)) return;
    const float order = OrderOf(*job);
    m_variant->EnlistPasses(list, job, this, selector, order);
}

// Only forwards, so a deriving instance can override Perform, do its own work around the draw and
// still call DrawPass.
v3d_EngPerformValue v3d_CEngShaderStdBasicInst::Perform(const v3d_CEngRenderPass& entry, v3d_EngPerformValue value) {
    return DrawPass(entry, value);
}

v3d_EngPerformValue v3d_CEngShaderStdBasicInst::DrawPass(const v3d_CEngRenderPass& entry, v3d_EngPerformValue value) {
    if (!m_variant || entry.job == nullptr) return value;
    v3d_CEngRenderJob& job = *entry.job;
    EngUtil_JobSetupCamera(job);
    // The low 16 bits of the key carry the pass index: a key of 0x00050002 draws pass 2. The
    // perform value goes through SetupPass and its result is returned to the caller.
    return m_variant->SetupPass(static_cast<int>(entry.key & 0xFFFF), &job, GeometryOf(job), value);
}
