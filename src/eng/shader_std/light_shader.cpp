/*
 * Turns a chunk of keys into a point light and gives its record to the jobs it lights. The
 * definition keeps the parameters, the graphics side makes instances, and an instance serves as
 * its own shader job because it stores nothing per render. Lighting a job takes two steps:
 * EnlistLight decides whether the light applies and adds an entry, then PerformLight turns that
 * entry into a record weighed for that job. CreateJob separately publishes the light in the world
 * frame as job parameters, while records stay in the camera frame.
 */
#include "eng/shader_std/light_shader.h"

#include <cmath>

#include "eng/interf/access_gfx.h"
#include "eng/interf/access_int.h"
#include "eng/interf/model_mesh.h"
#include "eng/shader_std/light_record.h"
#include "frm/eng/render/job_ops.h"
#include "frm/eng/render/render_list.h"
#include "util/quilm/extract.h"

namespace {

class LightGfx final : public v3d_CEngShaderGfx {
public:
    explicit LightGfx(v3d_CEngShaderStdLightDef* def) : m_def(def) {}
    void AddNotify(v3d_CUtilNotify*) override {}
    // Nothing of the device is held here, so the graphics side has no way to become invalid.
    bool IsValid() override { return true; }
    void CreateInst(v3d_CUtilPtr<v3d_CEngShaderInst>& result, int) override {
        result = new v3d_CEngShaderStdLightInst(m_def.Get());
    }

private:
    v3d_CUtilPtr<v3d_CEngShaderStdLightDef> m_def;
};

float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

v3d_CUtilVec3<float> ChannelPhases(v3d_CEngRenderJob& job) {
    return {EngUtil_InstModePhase(job, 1, 0, 0), EngUtil_InstModePhase(job, 2, 0, 0),
            EngUtil_InstModePhase(job, 3, 0, 0)};
}

}  // namespace

v3d_CUtilVec3<float> v3d_CEngShaderStdLightParams::ColourAt(const v3d_CUtilVec3<float>& phases) const noexcept {
    const v3d_CUtilVec3<float> from = baseColour * multiplier;
    const v3d_CUtilVec3<float> to = secColour * secMultiplier;
    // Each channel moves on its own phase. With red running from 2 to 0.5 and green from 2 to 0,
    // phases of 0.5 and 0 give red 1.25 and green 2.
    return {Lerp(from.x, to.x, phases.x), Lerp(from.y, to.y, phases.y), Lerp(from.z, to.z, phases.z)};
}

v3d_CEngShaderStdLightDef::v3d_CEngShaderStdLightDef(v3d_CUtilMsgHandler* handler, const v3d_CUtilQlmChunk* params) {
    // The extractor reads a chunk it does not change.
    v3d_CUtilQlmExtract fields(handler, const_cast<v3d_CUtilQlmChunk*>(params));
    v3d_CEngShaderStdLightParams& p = m_params;
    p.emitting = fields.ExtractInt("emitting", false, 1) != 0;
    p.baseColour = fields.ExtractVec3f("basecolor", false, p.baseColour);
    p.multiplier = fields.ExtractFloat("multiplier", false, p.multiplier);
    // The first colour and multiplier must be read before this pair, since they are its defaults.
    // With basecolor 1 0.5 0, multiplier 2 and no second keys, both ends are (2, 1, 0) and the
    // phases change nothing.
    p.secColour = fields.ExtractVec3f("sec_basecolor", false, p.baseColour);
    p.secMultiplier = fields.ExtractFloat("sec_multiplier", false, p.multiplier);
    p.range = fields.ExtractFloat("range", true, 0);
    // A reach without end would be a bound without end for every enumeration: no light instead.
    if (!std::isfinite(p.range)) p.range = 0;
    p.excludeMask = fields.ExtractInt("exclude_mask", false, 0);
    fields.Finish();
}

void v3d_CEngShaderStdLightDef::GetBound(v3d_CUtilVec3<float>& centre, v3d_CUtilVec3<float>& halfExtents,
                                         v3d_EngParamBlock, v3d_CEngModelDef*, bool) {
    // A negative range gives an empty cube, not one with its sides reversed. The stored range
    // stays negative, so users of the parameters test it themselves.
    const float r = m_params.range > 0 ? m_params.range : 0.0f;
    centre = {};
    halfExtents = {r, r, r};
}

std::uint32_t v3d_CEngShaderStdLightDef::GetMethodMask(v3d_EngParamBlock, v3d_CEngModelDef*, bool) {
    // The bit is given even to a light that does not emit; EnlistLight turns that one away later.
    return static_cast<std::uint32_t>(v3d_EngKind::Light);
}

void v3d_CEngShaderStdLightDef::CreateGfx(v3d_CUtilPtr<v3d_CEngShaderGfx>& result, v3d_CUtilNotifyStore*,
                                          v3d_CEngGfxEnv*) {
    result = new LightGfx(this);
}

v3d_CEngShaderJob* v3d_CEngShaderStdLightInst::CreateJob(v3d_CEngRenderJob* job) {
    if (job == nullptr || job->jobCtx == nullptr || job->jobCtx->memStack == nullptr) return this;
    const v3d_CEngShaderStdLightParams& p = m_def->GetParams();
    v3d_CUtilMemStack& stack = *job->jobCtx->memStack;
    // A job's transform leads to the camera frame, and the camera's leads on to the world.
    const v3d_CUtilTranslQuat<float> world = job->jobCtx->camera.Concat(job->transf);
    // Position and range go in before the colour: the paintlight job reads them back as vector 0.
    job->params.vectors.PushBack(stack, v3d_CUtilVec4<float>::FromVec3(world.t, p.range));
    job->params.vectors.PushBack(stack, v3d_CUtilVec4<float>::FromVec3(p.ColourAt(ChannelPhases(*job)), 1));
    return this;
}

v3d_EngPerformValue v3d_CEngShaderStdLightInst::EnlistLight(v3d_CEngRenderJob* lightJob, v3d_EngPerformValue value,
                                                            v3d_CEngRenderJob* litJob, v3d_CEngRenderList& lightList) {
    const v3d_CEngShaderStdLightParams& p = m_def->GetParams();
    // The range test matters beyond saving work: in a record, a range of 0 or less means no limit,
    // so such a light would reach everything.
    if (lightJob == nullptr || litJob == nullptr || !p.emitting || p.range <= 0) return value;
    // With a mask of 6, an instance of group 4 is left unlit and one of group 1 is lit. A job
    // without instance access cannot be excluded.
    if (p.excludeMask != 0 && litJob->gfxAccess != nullptr) {
        v3d_CEngAccessInt* access = litJob->gfxAccess->GetAccess();
        if (access != nullptr && (access->GetInstGroup(litJob->instId) & p.excludeMask) != 0) return value;
    }
    // Not through the walls of a visibility cell: what cannot be seen from the light is not lit by it.
    if (lightJob->jobCtx != nullptr &&
        !EngUtil_JobSeenFrom(*litJob, lightJob->jobCtx->camera.Concat(lightJob->transf).t))
        return value;
    EngUtil_AddKeyedPass(lightList, lightJob, this, 0, 0, 0);
    return value;
}

void v3d_CEngShaderStdLightInst::PerformLight(const v3d_CEngRenderPass& entry, v3d_CEngRenderJob* litJob) {
    if (entry.job == nullptr || litJob == nullptr) return;
    // Weighed where the lit object is, not where its origin happens to lie.
    const v3d_CUtilVec3<float> litPoint =
        litJob->plainGeom != nullptr ? litJob->transf.TransformPoint(litJob->plainGeom->boundCentre) : litJob->transf.t;
    EngUtil_JobInsertLight(*litJob, MakeRecord(m_def->GetParams(), *entry.job, litPoint));
}

v3d_CDrvGfxLight v3d_CEngShaderStdLightInst::MakeRecord(const v3d_CEngShaderStdLightParams& params,
                                                        v3d_CEngRenderJob& lightJob,
                                                        const v3d_CUtilVec3<float>& litPoint) {
    v3d_CDrvGfxLight light;
    light.position = lightJob.transf.t;
    light.colour = params.ColourAt(ChannelPhases(lightJob));
    light.range = params.range;
    // Weighed last, because the weight depends on the position, colour and range set above. A
    // brightest channel of 2 at distance 4 of range 10 weighs 2 x 0.6 = 1.2.
    light.weight = EngUtil_LightWeight(light, litPoint);
    return light;
}
