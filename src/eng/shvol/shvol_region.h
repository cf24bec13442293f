/// The "region" shadow-volume type: an object whose own closed mesh is a shadow volume. Its job marks
/// the stencil with the mesh (depth fail) and then, when "key_group_draw" is above 0, paints a colour
/// where the mesh marked. It has no child.
///
/// Ownership: the definition holds the data and the environment; a graphics side the data, the
/// environment, the graphics environment and the shader program; an instance the same and the batch
/// prepared for its mesh (or null); a job, on the render's temporary allocator, borrows the data and
/// that batch. Failure: without a batch the job draws from the mesh's points; without those, nothing.
#pragma once

#include "eng/interf/gfx_env.h"
#include "eng/interf/shader_prog.h"
#include "eng/shvol/shvol_def_base.h"
#include "frm/eng/render/batch_mgr.h"

class v3d_CEngShaderShVolRegionDef final : public v3d_CEngShaderShVolDefBase<v3d_CEngShaderShVolRegionData> {
public:
    using v3d_CEngShaderShVolDefBase::v3d_CEngShaderShVolDefBase;

    void AddNotify(v3d_CUtilNotify*) override {}
    /// The model's bound.
    void GetBound(v3d_CUtilVec3<float>& centre, v3d_CUtilVec3<float>& halfExtents, v3d_EngParamBlock params,
                  v3d_CEngModelDef* modelDef, bool finalData) override;
    std::uint32_t GetMethodMask(v3d_EngParamBlock, v3d_CEngModelDef*, bool) override;
    void CreateGfx(v3d_CUtilPtr<v3d_CEngShaderGfx>& result, v3d_CUtilNotifyStore* changes,
                   v3d_CEngGfxEnv* gfxEnv) override;
};

class v3d_CEngShaderShVolRegionJob final : public v3d_CEngShaderJob {
public:
    v3d_CEngShaderShVolRegionJob(v3d_CEngShaderShVolRegionData& data, v3d_CEngGfxBatchObj* batch, int progId)
        : m_data(data), m_batch(batch), m_progId(progId) {}

    /// For the main paint: the mark pass under "key_group_mark", the colour pass under "key_group_draw".
    void Enlist(v3d_CEngRenderJob* job, std::uint32_t method, std::uint32_t selector,
                v3d_CEngRenderList& list) override;
    v3d_EngPerformValue Perform(const v3d_CEngRenderPass& entry, v3d_EngPerformValue value) override;

private:
    v3d_CEngShaderShVolRegionData& m_data;
    v3d_CEngGfxBatchObj* m_batch;
    int m_progId;
};

class v3d_CEngShaderShVolRegionInst final : public v3d_CEngShaderInst {
public:
    v3d_CEngShaderShVolRegionInst(v3d_CUtilPtr<v3d_CEngShaderShVolRegionData> data, v3d_CEngShaderEnv* env,
                                  v3d_CEngGfxEnv* gfxEnv, v3d_CUtilPtr<v3d_CEngShaderProgGfx> prog)
        : m_data(std::move(data)), m_env(env), m_gfxEnv(gfxEnv), m_prog(std::move(prog)) {}

    void AddNotify(v3d_CUtilNotify*) override {}
    void Restart() override {}
    void SetModelInst(v3d_CEngModelInst*) override {}
    /// Prepares the batch of the mesh's points, replacing the earlier one; sets the batch-valid flag.
    void SetQueryResult(v3d_CEngRenderJob* job) override;
    void UpdateIdle(v3d_CEngRenderJob*) override {}
    bool NeedsModelData() override { return true; }
    v3d_CEngShaderJob* CreateJob(v3d_CEngRenderJob* job) override;

private:
    v3d_CUtilPtr<v3d_CEngShaderShVolRegionData> m_data;
    v3d_CUtilPtr<v3d_CEngShaderEnv> m_env;
    v3d_CUtilPtr<v3d_CEngGfxEnv> m_gfxEnv;
    v3d_CUtilPtr<v3d_CEngShaderProgGfx> m_prog;
    v3d_CUtilPtr<v3d_CEngGfxBatchObj> m_batch;
};

/// Always valid.
class v3d_CEngShaderShVolRegionGfx final : public v3d_CEngShaderGfx {
public:
    v3d_CEngShaderShVolRegionGfx(v3d_CEngShaderShVolRegionDef& def, v3d_CUtilNotifyStore* changes,
                                 v3d_CEngGfxEnv* gfxEnv);

    void AddNotify(v3d_CUtilNotify*) override {}
    bool IsValid() override { return true; }
    void CreateInst(v3d_CUtilPtr<v3d_CEngShaderInst>& result, int instId) override;

private:
    v3d_CUtilPtr<v3d_CEngShaderShVolRegionData> m_data;
    v3d_CUtilPtr<v3d_CEngShaderEnv> m_env;
    v3d_CUtilPtr<v3d_CEngGfxEnv> m_gfxEnv;
    v3d_CUtilPtr<v3d_CEngShaderProgGfx> m_prog;
};
