/// The "billboard" shader: a child shader whose instances are turned toward the camera every render,
/// freely or about their own z axis ("axial"), facing the view direction or the viewpoint
/// ("viewpoint_oriented").
///
/// The definition owns its child definition; the graphics side and instance wrap the child's, and the
/// child's job draws with the turned transform. The bound is the child's widened to hold every turn,
/// so a turned billboard is never culled by a bound made for another rotation. Failure: a child that
/// could not be made leaves a billboard that draws nothing.
#pragma once

#include "eng/interf/shader.h"
#include "eng/interf/shader_env.h"

class v3d_CEngShaderSpecialBillboardDef final : public v3d_CEngShaderDef {
public:
    v3d_CEngShaderSpecialBillboardDef(v3d_CEngShaderEnv* env, const v3d_CUtilStr& info, v3d_CUtilQlmChunk* params);

    void AddNotify(v3d_CUtilNotify* notice) override;
    void GetBound(v3d_CUtilVec3<float>& centre, v3d_CUtilVec3<float>& halfExtents, v3d_EngParamBlock params,
                  v3d_CEngModelDef* modelDef, bool finalData) override;
    std::uint32_t GetMethodMask(v3d_EngParamBlock params, v3d_CEngModelDef* modelDef, bool finalData) override;
    void CreateGfx(v3d_CUtilPtr<v3d_CEngShaderGfx>& result, v3d_CUtilNotifyStore* changes,
                   v3d_CEngGfxEnv* gfxEnv) override;

    /// `v3d_EngBillboardFlag` bits.
    std::uint32_t GetFlags() const noexcept { return m_flags; }

private:
    v3d_CUtilPtr<v3d_CEngShaderDef> m_child;
    std::uint32_t m_flags = 0;
};
