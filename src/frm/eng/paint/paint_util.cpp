/*
 * Gives paint passes a bounds-checked table lookup, the choice between lit and unlit drawing, and
 * a constant colour array for emissive materials. A missing material and a disabled one are
 * treated alike.
 */
#include "frm/eng/paint/paint_util.h"

#include "drv/interf/gfx_eng.h"
#include "frm/eng/paint/paint_def.h"

v3d_CUtilVec4<float> EngUtil_JobParam(std::span<const v3d_CUtilVec4<float>> table, int index,
                                      const v3d_CUtilVec4<float>& fallback) {
    // The sign is tested before the cast to an unsigned type. With a table of 4 entries, 3 is the
    // last index read; -1 and 4 give the fallback.
    return index >= 0 && static_cast<std::size_t>(index) < table.size() ? table[static_cast<std::size_t>(index)]
                                                                        : fallback;
}

v3d_CUtilVec4<float> EngUtil_JobParam(const v3d_CUtilMemStackArray<v3d_CUtilVec4<float>>& table, int index,
                                      const v3d_CUtilVec4<float>& fallback) {
    // The stack array is only viewed as a span, not copied, so both overloads keep the same bounds
    // rule.
    return EngUtil_JobParam({table.GetData(), static_cast<std::size_t>(table.GetCount())}, index, fallback);
}

void EngUtil_JobSetLights(const v3d_CEngRenderJobCtx& jobCtx, const v3d_CEngUtilMaterial* material, float alpha,
                          std::span<const v3d_CDrvGfxLight> lights) {
    v3d_CDrvGfxEng* gfx = jobCtx.gfx;
    if (gfx == nullptr) return;
    if (material == nullptr || !material->enabled) {
        gfx->ClearLights();
        return;
    }
    gfx->SetLights(lights);
    gfx->SetMaterial(material->ambient, material->diffuse, material->specular, material->emission,
                     material->specularExp, alpha);
}

std::span<v3d_CUtilVec4<float>> EngUtil_MaterialVertexColors(v3d_CUtilMemStack& stack, int count,
                                                             const v3d_CEngUtilMaterial* material, float alpha) {
    // Past this test count is at least 1, so the allocator is not asked for an empty or negative
    // block.
    if (material == nullptr || !material->enabled || count < 1) return {};
    v3d_CUtilVec4<float>* colours = stack.AllocItems<v3d_CUtilVec4<float>>(count);
    for (int i = 0; i < count; ++i) colours[i] = v3d_CUtilVec4<float>::FromVec3(material->emission, alpha);
    return {colours, static_cast<std::size_t>(count)};
}
