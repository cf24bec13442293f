/// The "light" shadow-volume type: wraps the shader of a light-source instance. Its job paints, in one
/// `Perform`, everything the light reaches: a pre-pass of the lit objects, the marks of the shadow
/// volumes of every occluder in reach, the lit objects where the stencil is unmarked, and then the
/// removal of the marks (or a full-screen reset).
///
/// Ownership: the definition holds the data and the child definition; a graphics side the data, the
/// child's graphics side and whether shadows are on for its driver; an instance the child's instance,
/// the data and that flag; a job, on the render's temporary allocator, borrows the data and the child's
/// job. Failure: with neither the paint capability nor shadows the child's graphics side replaces the
/// light's; without stencil bits or the shadow capability the light paints without shadows.
#pragma once

#include "eng/shvol/shvol_def_base.h"
#include "eng/shvol/shvol_enum_jobs.h"

class v3d_CEngShaderShVolLightDef final : public v3d_CEngShaderShVolDefBase<v3d_CEngShaderShVolLightData> {
public:
    using v3d_CEngShaderShVolDefBase::v3d_CEngShaderShVolDefBase;

    void AddNotify(v3d_CUtilNotify*) override {}
    void GetBound(v3d_CUtilVec3<float>& centre, v3d_CUtilVec3<float>& halfExtents, v3d_EngParamBlock params,
                  v3d_CEngModelDef* modelDef, bool finalData) override;
    /// The child's with the main paint added.
    std::uint32_t GetMethodMask(v3d_EngParamBlock params, v3d_CEngModelDef* modelDef, bool finalData) override;
    /// With neither the paint capability nor shadows (stencil bits and the shadow capability), the
    /// child's graphics side in place of the light's.
    void CreateGfx(v3d_CUtilPtr<v3d_CEngShaderGfx>& result, v3d_CUtilNotifyStore* changes,
                   v3d_CEngGfxEnv* gfxEnv) override;
};

/// The job of one light and render.
class v3d_CEngShaderShVolLightJob final : public v3d_CEngShaderJob {
public:
    v3d_CEngShaderShVolLightJob(v3d_CEngShaderShVolLightData& data, bool shadowsOn, v3d_CEngShaderJob* child)
        : m_data(data), m_shadowsOn(shadowsOn), m_child(child) {}

    v3d_EngPerformValue EnlistLight(v3d_CEngRenderJob* lightJob, v3d_EngPerformValue value, v3d_CEngRenderJob* litJob,
                                    v3d_CEngRenderList& lightList) override;
    /// The child's entries, then one under "key_group" when the mask meets "method_mask".
    void Enlist(v3d_CEngRenderJob* job, std::uint32_t method, std::uint32_t selector,
                v3d_CEngRenderList& list) override;
    void PerformLight(const v3d_CEngRenderPass& entry, v3d_CEngRenderJob* litJob) override;
    /// Nothing for a light entry whose range is not above 0.
    v3d_EngPerformValue Perform(const v3d_CEngRenderPass& entry, v3d_EngPerformValue value) override;

private:
    v3d_CEngAccessInt* Access() const;
    /// Everything the light reaches paints with the method, sorted, as one list.
    v3d_EngPerformValue PaintReached(std::uint32_t method, v3d_EngPerformValue value);
    void PerformShadowed();
    /// Every stencil value above the base goes back to it, over the whole viewport.
    void ResetStencil();

    v3d_CEngShaderShVolLightData& m_data;
    bool m_shadowsOn;
    v3d_CEngShaderJob* m_child;
    v3d_CEngShVolLightView m_light;
    bool m_performing = false;
};

class v3d_CEngShaderShVolLightInst final : public v3d_CEngShaderInst {
public:
    v3d_CEngShaderShVolLightInst(v3d_CUtilPtr<v3d_CEngShaderShVolLightData> data, bool shadowsOn,
                                 v3d_CUtilPtr<v3d_CEngShaderInst> child)
        : m_data(std::move(data)), m_shadowsOn(shadowsOn), m_child(std::move(child)) {}

    void AddNotify(v3d_CUtilNotify* notice) override;
    void Restart() override;
    void SetModelInst(v3d_CEngModelInst* modelInst) override;
    void SetQueryResult(v3d_CEngRenderJob* job) override;
    void UpdateIdle(v3d_CEngRenderJob*) override {}
    bool NeedsModelData() override { return true; }
    v3d_CEngShaderJob* CreateJob(v3d_CEngRenderJob* job) override;

private:
    v3d_CUtilPtr<v3d_CEngShaderShVolLightData> m_data;
    bool m_shadowsOn;
    v3d_CUtilPtr<v3d_CEngShaderInst> m_child;
};

/// Valid while the child's graphics side is.
class v3d_CEngShaderShVolLightGfx final : public v3d_CEngShaderGfx {
public:
    v3d_CEngShaderShVolLightGfx(v3d_CEngShaderShVolLightDef& def, bool shadowsOn, v3d_CUtilNotifyStore* changes,
                                v3d_CEngGfxEnv* gfxEnv);

    void AddNotify(v3d_CUtilNotify*) override {}
    bool IsValid() override { return m_child && m_child->IsValid(); }
    void CreateInst(v3d_CUtilPtr<v3d_CEngShaderInst>& result, int instId) override;

private:
    v3d_CUtilPtr<v3d_CEngShaderShVolLightData> m_data;
    bool m_shadowsOn;
    v3d_CUtilPtr<v3d_CEngShaderGfx> m_child;
};
