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
#include "eng/special/special_child.h"

/// An instance: wraps the child's instance; its job is the child's, with the transform turned.
class v3d_CEngShaderSpecialBillboardInst final : public v3d_CEngSpecialWrapInst {
public:
    v3d_CEngShaderSpecialBillboardInst(v3d_CEngShaderInst* child, std::uint32_t flags)
        : v3d_CEngSpecialWrapInst(child), m_flags(flags) {}

    v3d_CEngShaderJob* CreateJob(v3d_CEngRenderJob* job) override;

private:
    std::uint32_t m_flags;
};

/// The graphics side: holds the child's graphics side and the flags, and is valid as the child is.
class v3d_CEngShaderSpecialBillboardGfx final : public v3d_CEngShaderGfx {
public:
    v3d_CEngShaderSpecialBillboardGfx(v3d_CEngShaderGfx* child, std::uint32_t flags) : m_child(child), m_flags(flags) {}

    void AddNotify(v3d_CUtilNotify* notice) override;
    bool IsValid() override { return m_child && m_child->IsValid(); }
    void CreateInst(v3d_CUtilPtr<v3d_CEngShaderInst>& result, int instId) override;

private:
    v3d_CUtilPtr<v3d_CEngShaderGfx> m_child;
    std::uint32_t m_flags;
};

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
