/// The "simple" shadow-volume type: a self-contained shadow of one object for the first light that
/// reaches it, without a light shader. Its job marks the object's shadow volume into the stencil and
/// paints the shadow colour there, in the top-level view only.
///
/// Ownership as for every casting type (shvol_caster.h); the job also keeps what its preparation
/// computed, on the render's temporary allocator. Failure: without stencil bits, a light, the mesh or a
/// volume that passes the view's bound tests the job enlists no shadow passes.
#pragma once

#include "drv/interf/gfx_draw_rec.h"
#include "eng/shvol/shvol_caster.h"
#include "eng/shvol/shvol_def_base.h"

class v3d_CEngShaderShVolSimpleDef final : public v3d_CEngShaderShVolDefBase<v3d_CEngShaderShVolSimpleData> {
public:
    using v3d_CEngShaderShVolDefBase::v3d_CEngShaderShVolDefBase;

    void AddNotify(v3d_CUtilNotify* notice) override;
    /// The child's, widened by "length" on every axis.
    void GetBound(v3d_CUtilVec3<float>& centre, v3d_CUtilVec3<float>& halfExtents, v3d_EngParamBlock params,
                  v3d_CEngModelDef* modelDef, bool finalData) override;
    std::uint32_t GetMethodMask(v3d_EngParamBlock params, v3d_CEngModelDef* modelDef, bool finalData) override;
    void CreateGfx(v3d_CUtilPtr<v3d_CEngShaderGfx>& result, v3d_CUtilNotifyStore* changes,
                   v3d_CEngGfxEnv* gfxEnv) override;
};

class v3d_CEngShaderShVolSimpleJob final : public v3d_CEngShaderJob {
public:
    v3d_CEngShaderShVolSimpleJob(v3d_CEngShaderShVolSimpleData& data, v3d_CEngShaderEnv* env, v3d_CEngShaderJob* child,
                                 int progId, ShVol_BatchCache& cache)
        : m_data(data), m_env(env), m_child(child), m_progId(progId), m_cache(cache) {}

    /// What the job draws is settled once, when it is made: the instance's visibility, the light, the
    /// mesh and the paint record or batch of its volume.
    void Prepare(v3d_CEngRenderJob& job);

    v3d_EngPerformValue EnlistLight(v3d_CEngRenderJob* lightJob, v3d_EngPerformValue value, v3d_CEngRenderJob* litJob,
                                    v3d_CEngRenderList& lightList) override;
    /// The child's entries while the instance is visible, then both passes for the main paint.
    void Enlist(v3d_CEngRenderJob* job, std::uint32_t method, std::uint32_t selector,
                v3d_CEngRenderList& list) override;
    void PerformLight(const v3d_CEngRenderPass& entry, v3d_CEngRenderJob* litJob) override;
    v3d_EngPerformValue Perform(const v3d_CEngRenderPass& entry, v3d_EngPerformValue value) override;

private:
    static bool AtTopLevel(const v3d_CEngRenderJob& job);

    v3d_CEngShaderShVolSimpleData& m_data;
    v3d_CEngShaderEnv* m_env;
    v3d_CEngShaderJob* m_child;
    int m_progId;
    ShVol_BatchCache& m_cache;
    bool m_visible = false;
    const v3d_CEngModelMesh* m_mesh = nullptr;
    const v3d_CDrvGfxDrawRec* m_rec = nullptr;
    int m_batchId = 0;
    v3d_CUtilVec3<float> m_cameraLight;
    v3d_CUtilVec3<float> m_modelLight;
    bool m_open = false;
};

/// Every job it makes is prepared at once.
class v3d_CEngShaderShVolSimpleInst final
    : public v3d_CEngShaderShVolCasterInst<v3d_CEngShaderShVolSimpleData, v3d_CEngShaderShVolSimpleJob,
                                           v3d_EngModelPurpose::SimpleShadow> {
public:
    using v3d_CEngShaderShVolCasterInst::v3d_CEngShaderShVolCasterInst;

private:
    void JobMade(v3d_CEngShaderShVolSimpleJob& made, v3d_CEngRenderJob& job) override { made.Prepare(job); }
};

/// Valid when the shader program is absent or valid.
class v3d_CEngShaderShVolSimpleGfx final
    : public v3d_CEngShaderShVolCasterGfx<v3d_CEngShaderShVolSimpleDef, v3d_CEngShaderShVolSimpleData,
                                          v3d_CEngShaderShVolSimpleInst> {
public:
    using v3d_CEngShaderShVolCasterGfx::v3d_CEngShaderShVolCasterGfx;

    bool IsValid() override { return ProgValid(); }
};
