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
#include "frm/eng/paint/paint_gfx.h"
#include "frm/eng/paint/paint_inst.h"

/// The job of one render: enlists the variant's passes for the eye-inside method and draws each on
/// the screen quad. Borrows the instance's paint variant; lives on the render's job allocator.
class v3d_CEngShaderSpecialRectJob final : public v3d_CEngShaderJob {
public:
    explicit v3d_CEngShaderSpecialRectJob(v3d_CEngUtilPaintVariantInst* variant) : m_variant(variant) {}

    void Enlist(v3d_CEngRenderJob* job, std::uint32_t method, std::uint32_t selector,
                v3d_CEngRenderList& list) override;
    v3d_EngPerformValue Perform(const v3d_CEngRenderPass& entry, v3d_EngPerformValue value) override;

private:
    v3d_CEngUtilPaintVariantInst* m_variant;
};

/// An instance: owns the paint variant's instance side (its samplers are freed with the model).
class v3d_CEngShaderSpecialRectInst final : public v3d_CEngShaderInst {
public:
    explicit v3d_CEngShaderSpecialRectInst(v3d_CEngUtilPaintVariantGfx* gfx)
        : m_variant(new v3d_CEngUtilPaintVariantInst(gfx)) {}

    void AddNotify(v3d_CUtilNotify*) override {}
    void Restart() override {}
    void SetModelInst(v3d_CEngModelInst*) override { m_variant->ClearBatches(); }
    void SetQueryResult(v3d_CEngRenderJob*) override {}
    void UpdateIdle(v3d_CEngRenderJob*) override {}
    bool NeedsModelData() override { return true; }
    v3d_CEngShaderJob* CreateJob(v3d_CEngRenderJob* job) override;

private:
    v3d_CUtilPtr<v3d_CEngUtilPaintVariantInst> m_variant;
};

/// The graphics side: holds the paint variant's device side; always valid.
class v3d_CEngShaderSpecialRectGfx final : public v3d_CEngShaderGfx {
public:
    explicit v3d_CEngShaderSpecialRectGfx(v3d_CEngUtilPaintVariantGfx* variant) : m_variant(variant) {}

    void AddNotify(v3d_CUtilNotify*) override {}
    bool IsValid() override { return true; }
    void CreateInst(v3d_CUtilPtr<v3d_CEngShaderInst>& result, int instId) override;

private:
    v3d_CUtilPtr<v3d_CEngUtilPaintVariantGfx> m_variant;
};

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
