/*
 * Ranks lights by their effect at a point, keeps a job's lights sorted by that rank, and computes
 * unshaded vertex-style colours from a list of lights. A range of zero or less means unlimited
 * reach throughout.
 */
#include "eng/shader_std/light_record.h"

#include <algorithm>

#include "frm/eng/paint/paint_def.h"

// The brightest colour channel, fading linearly to 0 at the range: colour (0.5, 1, 0.25) with
// range 10 at distance 4 gives 1 * (1 - 0.4) = 0.6.
float EngUtil_LightWeight(const v3d_CDrvGfxLight& light, const v3d_CUtilVec3<float>& litPoint) noexcept {
    const float brightest = std::max({light.colour.x, light.colour.y, light.colour.z});
    if (light.range <= 0) return brightest;
    const float distance = (light.position - litPoint).GetLength();
    return brightest * std::max(0.0f, 1.0f - distance / light.range);
}

void EngUtil_JobInsertLight(v3d_CEngRenderJob& litJob, const v3d_CDrvGfxLight& light) {
    if (litJob.jobCtx == nullptr || litJob.jobCtx->memStack == nullptr) return;
    v3d_CUtilMemStackArray<v3d_CDrvGfxLight>& lights = litJob.lights;
    lights.PushBack(*litJob.jobCtx->memStack, light);
    int at = lights.GetCount() - 1;
    // Moves weaker lights up one place to keep descending weight. Inserting 0.5 into 0.9, 0.5, 0.2
    // shifts only 0.2, so equal weights stay in insertion order. The caller must have set
    // light.weight before.
    for (; at > 0 && lights[at - 1].weight < light.weight; --at) lights[at] = lights[at - 1];
    lights[at] = light;
}

bool EngUtil_LightReaches(const v3d_CDrvGfxLight& light, const v3d_CUtilVec3<float>& point) noexcept {
    // The comparison is strict, so a point exactly at the range is not reached, which agrees with
    // a weight of 0 there.
    return light.range <= 0 || (light.position - point).GetSquaredLength() < light.range * light.range;
}

std::span<v3d_CUtilVec4<float>> EngUtil_LightPoints(v3d_CUtilMemStack& stack, std::span<const v3d_CDrvGfxLight> lights,
                                                    std::span<const v3d_CUtilVec3<float>> points,
                                                    const v3d_CEngUtilMaterial* material, float alpha) {
    if (material == nullptr || !material->enabled || points.empty()) return {};
    const auto count = static_cast<int>(points.size());
    v3d_CUtilVec4<float>* colours = stack.AllocItems<v3d_CUtilVec4<float>>(count);
    const v3d_CUtilVec3<float>& diffuse = material->diffuse;
    for (std::size_t i = 0; i < points.size(); ++i) {
        v3d_CUtilVec3<float> sum = material->emission;
        for (const v3d_CDrvGfxLight& light : lights) {
            if (!EngUtil_LightReaches(light, points[i])) continue;
            // A light that reaches the point adds its full colour times diffuse, without distance
            // or angle falloff, and the sum is not clamped.
            sum = sum + v3d_CUtilVec3<float>{light.colour.x * diffuse.x, light.colour.y * diffuse.y,
                                             light.colour.z * diffuse.z};
        }
        colours[i] = v3d_CUtilVec4<float>::FromVec3(sum, alpha);
    }
    return {colours, points.size()};
}
