/// The shader type "basic" of `eng_shader_std`: paints ordinary objects through a paint variant (the
/// passes of frm/eng/paint), one render-list entry per pass of the main paint whose method bits meet
/// the view's selector, lit by the lights the job collects when a pass has a material.
///
/// Keys, read in this order: "passes" (required chunk array: the paint variant), "sort_by_model" [0]:
/// order entries within their key group by the instance's model id instead of by distance,
/// "entire_effects" [0]: collect every light whose bound meets the object, also outside the view.
///
/// Built to be extended: a shader of another module derives its definition from
/// `v3d_CEngShaderStdBasicDef` (its constructor calls `ReadKeys`, reads its own keys from the same
/// extractor and finishes it), overrides `MakeGfx` and `v3d_CEngShaderStdBasicGfx::MakeInst`, and in
/// its instance overrides `Enlist` or `Perform`, drawing through `DrawPass`.
///
/// Ownership: the definition holds the shader environment and the variant definition, a graphics side
/// its definition and the variant's device side, an instance its graphics side and its variant
/// instance; all counted. The instance is its own shader job. Failure: without valid "passes" there is
/// no variant: the graphics side is not valid and its instances enlist and draw nothing. Field errors
/// are reported to the environment's message handler. Main thread only.
#pragma once

#include "eng/interf/shader.h"
#include "eng/interf/shader_env.h"
#include "frm/eng/paint/paint_def.h"
#include "frm/eng/paint/paint_gfx.h"
#include "frm/eng/paint/paint_inst.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

class v3d_CUtilQlmExtract;
class v3d_CEngShaderStdBasicGfx;

class v3d_CEngShaderStdBasicDef : public v3d_CEngShaderDef {
public:
    /// Reads the keys of the chunk and finishes it: unknown fields are reported.
    v3d_CEngShaderStdBasicDef(v3d_CEngShaderEnv* env, const v3d_CUtilStr& info, const v3d_CUtilQlmChunk* params);

    void AddNotify(v3d_CUtilNotify*) override {}
    /// The model's bound; zero without a model.
    void GetBound(v3d_CUtilVec3<float>& centre, v3d_CUtilVec3<float>& halfExtents, v3d_EngParamBlock params,
                  v3d_CEngModelDef* modelDef, bool finalData) override;
    /// `v3d_EngKind::PaintMain` with the model's method bits.
    std::uint32_t GetMethodMask(v3d_EngParamBlock params, v3d_CEngModelDef* modelDef, bool finalData) override;
    void CreateGfx(v3d_CUtilPtr<v3d_CEngShaderGfx>& result, v3d_CUtilNotifyStore* changes,
                   v3d_CEngGfxEnv* gfxEnv) override;

    v3d_CEngShaderEnv* GetEnv() const noexcept { return m_env.Get(); }
    /// Null without valid "passes".
    v3d_CEngUtilPaintVariantDef* GetVariant() const noexcept { return m_variant.Get(); }
    bool SortsByModel() const noexcept { return m_sortByModel; }
    bool CollectsEntireEffects() const noexcept { return m_entireEffects; }

protected:
    /// For a deriving type, which reads the keys itself (`ReadKeys`, then its own, then `Finish`).
    explicit v3d_CEngShaderStdBasicDef(v3d_CEngShaderEnv* env) : m_env(env) {}
    /// This type's keys, in their order; the extractor stays open for more.
    void ReadKeys(const v3d_CUtilStr& info, v3d_CUtilQlmExtract& fields);
    /// The graphics side of one environment.
    virtual v3d_CUtilPtr<v3d_CEngShaderStdBasicGfx> MakeGfx(v3d_CUtilNotifyStore* changes, v3d_CEngGfxEnv* gfxEnv);

private:
    v3d_CUtilPtr<v3d_CEngShaderEnv> m_env;
    v3d_CUtilPtr<v3d_CEngUtilPaintVariantDef> m_variant;
    bool m_sortByModel = false;
    bool m_entireEffects = false;
};

class v3d_CEngShaderStdBasicGfx : public v3d_CEngShaderGfx {
public:
    v3d_CEngShaderStdBasicGfx(v3d_CEngShaderStdBasicDef* def, v3d_CUtilNotifyStore* changes, v3d_CEngGfxEnv* gfxEnv);

    void AddNotify(v3d_CUtilNotify*) override {}
    bool IsValid() override;
    void CreateInst(v3d_CUtilPtr<v3d_CEngShaderInst>& result, int instId) override;

    v3d_CEngShaderStdBasicDef* GetDef() const noexcept { return m_def.Get(); }
    v3d_CEngUtilPaintVariantGfx* GetVariant() const noexcept { return m_variant.Get(); }

protected:
    virtual v3d_CUtilPtr<v3d_CEngShaderInst> MakeInst(int instId);

private:
    v3d_CUtilPtr<v3d_CEngShaderStdBasicDef> m_def;
    v3d_CUtilPtr<v3d_CEngUtilPaintVariantGfx> m_variant;
};

class v3d_CEngShaderStdBasicInst : public v3d_CEngShaderInst, public v3d_CEngShaderJob {
public:
    explicit v3d_CEngShaderStdBasicInst(v3d_CEngShaderStdBasicGfx* gfx);

    void AddNotify(v3d_CUtilNotify*) override {}
    void Restart() override {}
    /// A new model draws from new batches.
    void SetModelInst(v3d_CEngModelInst* modelInst) override;
    /// Prepares the batches of the mesh the passes draw, with the environment's batch manager.
    void SetQueryResult(v3d_CEngRenderJob* job) override;
    void UpdateIdle(v3d_CEngRenderJob*) override {}
    bool NeedsModelData() override { return false; }
    /// By the variant's needs: the geometry, the instance's textures and the lights, once per job.
    v3d_CEngShaderJob* CreateJob(v3d_CEngRenderJob* job) override;

    /// For the main paint, one entry per pass that takes part in one of the selector's methods: the
    /// pass's key group, the order value, the pass index as user id.
    void Enlist(v3d_CEngRenderJob* job, std::uint32_t method, std::uint32_t selector,
                v3d_CEngRenderList& list) override;
    v3d_EngPerformValue Perform(const v3d_CEngRenderPass& entry, v3d_EngPerformValue value) override;

protected:
    /// The camera for the job, then the entry's pass drawn with the geometry the variant asks for.
    v3d_EngPerformValue DrawPass(const v3d_CEngRenderPass& entry, v3d_EngPerformValue value);
    /// The skinned geometry when the variant needs it, else the plain one.
    const v3d_CEngModelMesh* GeometryOf(const v3d_CEngRenderJob& job) const;
    /// What entries are ordered by inside their key group.
    float OrderOf(const v3d_CEngRenderJob& job) const;

    v3d_CUtilPtr<v3d_CEngShaderStdBasicGfx> m_gfx;
    /// Null without a variant.
    v3d_CUtilPtr<v3d_CEngUtilPaintVariantInst> m_variant;
};
