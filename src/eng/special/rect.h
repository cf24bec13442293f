/// The "rect" shader: paint passes drawn on a quad that covers the screen, for the instances whose
/// bound holds the camera (a tint while the eye is inside a volume).
///
/// Its definition owns the paint variant read from "passes"; every graphics side and instance shares
/// it. The instances are reached only through the enumeration of the camera position (method
/// `EyeInsideMain`), and only then do they enlist. Failure: what the paint definition reports; a pass
/// whose key group the render list refuses adds no entry.
#pragma once

#include "eng/interf/shader.h"
#include "eng/interf/shader_env.h"
#include "frm/eng/paint/paint_def.h"

class v3d_CEngShaderSpecialRectDef final : public v3d_CEngShaderDef {
public:
    v3d_CEngShaderSpecialRectDef(v3d_CEngShaderEnv* env, const v3d_CUtilStr& info, v3d_CUtilQlmChunk* params);

    void AddNotify(v3d_CUtilNotify*) override {}
    void GetBound(v3d_CUtilVec3<float>& centre, v3d_CUtilVec3<float>& halfExtents, v3d_EngParamBlock params,
                  v3d_CEngModelDef* modelDef, bool finalData) override;
    std::uint32_t GetMethodMask(v3d_EngParamBlock params, v3d_CEngModelDef* modelDef, bool finalData) override;
    void CreateGfx(v3d_CUtilPtr<v3d_CEngShaderGfx>& result, v3d_CUtilNotifyStore* changes,
                   v3d_CEngGfxEnv* gfxEnv) override;

private:
    v3d_CUtilPtr<v3d_CEngUtilPaintVariantDef> m_variant;
};
