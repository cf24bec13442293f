/*
 * Adds fog to the render while the camera is inside a convex mesh. The definition parses the
 * parameters and copies them to each graphics side, which copies them to its instances. The work
 * happens in CreateJob: EngSpecial_ApplyAtmosphere measures how deep the eye lies in the mesh,
 * scales the density and blends it into the fog kept in the job context.
 */
#include "eng/special/atmosph.h"

#include <algorithm>

#include "drv/interf/gfx_eng.h"
#include "eng/special/special_child.h"
#include "eng/special/special_math.h"
#include "frm/eng/render/job_model.h"
#include "frm/eng/render/job_ops.h"
#include "util/quilm/extract.h"

v3d_CEngShaderJob* v3d_CEngShaderSpecialAtmosphInst::CreateJob(v3d_CEngRenderJob* job) {
    if (job != nullptr) EngSpecial_ApplyAtmosphere(m_data, *job);
    return nullptr;
}

void v3d_CEngShaderSpecialAtmosphGfx::CreateInst(v3d_CUtilPtr<v3d_CEngShaderInst>& result, int) {
    result = new v3d_CEngShaderSpecialAtmosphInst(m_data);
}

v3d_CEngShaderSpecialAtmosphDef::v3d_CEngShaderSpecialAtmosphDef(v3d_CEngShaderEnv* env, const v3d_CUtilStr&,
                                                                 v3d_CUtilQlmChunk* params) {
    v3d_CUtilQlmExtract(env->GetMsgHandler(), params)
        .Require("key_group", m_data.keyGroup, 0)
        .Get("border", m_data.border, 0.0f)
        .Require("color", m_data.colour, {0, 0, 0})
        .Get("density", m_data.density, 0.0f)
        .Get("density_anim_slot", m_data.densityAnimSlot, -1)
        .Finish();
}

void v3d_CEngShaderSpecialAtmosphDef::GetBound(v3d_CUtilVec3<float>& centre, v3d_CUtilVec3<float>& halfExtents,
                                               v3d_EngParamBlock, v3d_CEngModelDef* modelDef, bool finalData) {
    v3d_EngModelBound(modelDef, finalData, centre, halfExtents);
}

std::uint32_t v3d_CEngShaderSpecialAtmosphDef::GetMethodMask(v3d_EngParamBlock, v3d_CEngModelDef* modelDef,
                                                             bool finalData) {
    // The EyeInsideMain bit is what lets the enumeration of the camera position reach the
    // instance; the model's own method bits are added to it.
    return static_cast<std::uint32_t>(v3d_EngKind::EyeInsideMain) | v3d_EngModelMethods(modelDef, finalData);
}

void v3d_CEngShaderSpecialAtmosphDef::CreateGfx(v3d_CUtilPtr<v3d_CEngShaderGfx>& result, v3d_CUtilNotifyStore*,
                                                v3d_CEngGfxEnv*) {
    result = new v3d_CEngShaderSpecialAtmosphGfx(m_data);
}

void EngSpecial_ApplyAtmosphere(const v3d_CEngShaderSpecialAtmosphData& data, v3d_CEngRenderJob& job) {
    if (job.jobCtx == nullptr) return;
    v3d_CEngRenderJobCtx& jobCtx = *job.jobCtx;
    EngUtil_JobEnsurePoseQuery(job);
    const v3d_CEngModelMesh* mesh = job.plainGeom;
    if (mesh == nullptr || mesh->points.data == nullptr || mesh->indices.data() == nullptr) return;
    // The clamp keeps a negative vertex count from turning into a huge unsigned size.
    const std::span<const v3d_CUtilVec3<float>> points(mesh->points.data,
                                                       static_cast<std::size_t>(std::max(mesh->vertexCount, 0)));
    // The camera is the origin of the space job.transf leads to, so the inverse gives the eye in
    // mesh coordinates. With no turn or scale and a translation of (0, 0, 5), the eye is at (0, 0,
    // -5).
    const v3d_CUtilVec3<float> eye = job.transf.InverseTransformPoint({0, 0, 0});
    const float depth = EngSpecial_ConvexDepth(eye, mesh->boundCentre, mesh->boundHalfExtents, points, mesh->indices);
    // An eye outside or exactly on a face adds nothing, and neither does a NaN depth.
    if (!(depth > 0)) return;
    float density = EngUtil_InstModePhase(job, data.densityAnimSlot, 0, data.density);
    // The fade is linear: with border 2, depth 0.5 leaves a quarter of the density. A border of 0
    // never divides, because depth is above 0 here and so not below the border.
    if (depth < data.border) density *= depth / data.border;
    // Starting from the context's running values lets several atmospheres in one render add up
    // instead of replacing each other.
    v3d_CEngSpecialFog fog{jobCtx.fogDensity, jobCtx.fogWeightSum, jobCtx.fogColour};
    EngSpecial_BlendFog(fog, density, data.colour);
    jobCtx.fogDensity = fog.densityMax;
    jobCtx.fogWeightSum = fog.weightSum;
    jobCtx.fogColour = fog.colour;
    // The driver gets the blend so far after each instance, so the last call carries them all.
    // Without a driver the context still keeps the result.
    if (jobCtx.gfx != nullptr) jobCtx.gfx->SetFog(fog.densityMax, fog.colour);
}
