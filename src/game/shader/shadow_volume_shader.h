/// The game's shader type "shvol_simple": a stencil shadow for one instance, cast from the first light
/// that reaches it. It wraps the child shader that paints the instance and adds a mark pass, which counts
/// in the stencil how often each pixel lies inside the instance's shadow volume, and a draw pass, which
/// darkens the marked pixels once with the configured colour and blend and puts the stencil back.
///
/// The volume is built either on the processor every frame from the posed mesh and its edge adjacency
/// (the engine's shadow-volume builder), or ("quick") by a vertex program that extrudes the mesh's
/// prepared seal geometry, drawn from a batch built once per mesh and cached in the instance. The
/// program gets c0 = (light in object space, 1) and c1 = (length, gap, 1, w), w selecting the unextruded
/// (0) or extruded (±1) copy.
///
/// Keys, read in this order: "child_type" and "child_param" (required), "method_mask" [1],
/// "method_effects" [0], "entire_effects" [0], "key_group_mark" and "key_group_draw" (required),
/// "prec_fac" [0.0], "quick" [0], "shrink" [0.0], "gap" [0.0], "backface" [0], "length" (required),
/// "color" [1 1 1], "alpha" [1.0], "blend_mode_src" and "blend_mode_dest" (required; empty gives "one"
/// and "zero"), "shaderprog" [none].
///
/// Ownership: definition, graphics side and instance are counted and hold their parts counted; a job
/// lives on the frame's allocator, borrows the data and the instance's batch cache and keeps what its
/// preparation built on that allocator. Failure: without stencil bits, a light, geometry, a volume that
/// fits 16-bit indices, a shadow bound inside the view, or a job context stencil state that allows
/// marking, only the child paints. A mesh without edge adjacency is reported once per instance id and
/// casts no shadow; one without coincidence classes or normals is not shrunk. Main thread only.
#pragma once

#include "drv/interf/gfx_draw_rec.h"
#include "eng/shvol/shvol_caster.h"
#include "eng/shvol/shvol_data.h"
#include "eng/shvol/shvol_def_base.h"
#include "util/base/str.h"
#include "util/math/vec.h"

/// The engine's record of the simple shadow, with the child's type, which names its paints.
struct zt_CEngShaderShVolSimpleData final : v3d_CEngShaderShVolSimpleData {
    v3d_CUtilStr childType;
};

class zt_CEngShaderShVolSimpleJob final : public v3d_CEngShaderJob {
public:
    zt_CEngShaderShVolSimpleJob(zt_CEngShaderShVolSimpleData& data, v3d_CEngShaderEnv* env, v3d_CEngShaderJob* child,
                                int progId, ShVol_BatchCache& cache)
        : m_data(data), m_env(env), m_child(child), m_progId(progId), m_cache(cache) {}

    /// Settles, once per frame, what the job draws: visibility, light, geometry and its record or batch.
    void Prepare(v3d_CEngRenderJob& job);

    /// The child's light entries while the instance is visible.
    v3d_EngPerformValue EnlistLight(v3d_CEngRenderJob* lightJob, v3d_EngPerformValue value, v3d_CEngRenderJob* litJob,
                                    v3d_CEngRenderList& lightList) override;
    /// The child's entries while visible; for the paint method, when there is something to draw and the
    /// selector shares a bit with the method mask, the mark pass (user id 0) and the draw pass (1).
    void Enlist(v3d_CEngRenderJob* job, std::uint32_t method, std::uint32_t selector,
                v3d_CEngRenderList& list) override;
    void PerformLight(const v3d_CEngRenderPass&, v3d_CEngRenderJob*) override {}
    v3d_EngPerformValue Perform(const v3d_CEngRenderPass& entry, v3d_EngPerformValue value) override;

    bool IsVisible() const noexcept { return m_visible; }
    const v3d_CDrvGfxDrawRec* GetDrawRec() const noexcept { return m_rec; }
    int GetBatchId() const noexcept { return m_batchId; }

private:
    void MarkProcessor(const v3d_CEngRenderJobCtx& ctx, int ref);
    void DrawProcessor(const v3d_CEngRenderJobCtx& ctx, int ref);
    void MarkQuick(const v3d_CEngRenderJobCtx& ctx, int ref);
    void DrawQuick(const v3d_CEngRenderJobCtx& ctx, int ref);
    /// The program's two vectors with w, then one draw of the record and the batch.
    void PaintQuick(v3d_CDrvGfxEng& gfx, float w);

    zt_CEngShaderShVolSimpleData& m_data;
    v3d_CEngShaderEnv* m_env;
    v3d_CEngShaderJob* m_child;
    int m_progId;
    ShVol_BatchCache& m_cache;
    bool m_visible = false;
    const v3d_CEngModelMesh* m_mesh = nullptr;
    const v3d_CDrvGfxDrawRec* m_rec = nullptr;
    int m_batchId = 0;
    v3d_CUtilVec3<float> m_modelLight;
    bool m_drawTwice = false;
};

/// Every job it makes is prepared at once; in quick mode the preparation of the job context builds the
/// mesh's batch once and caches it until the model instance changes.
class zt_CEngShaderShVolSimpleInst final
    : public v3d_CEngShaderShVolCasterInst<zt_CEngShaderShVolSimpleData, zt_CEngShaderShVolSimpleJob,
                                           v3d_EngModelPurpose::Shadow> {
public:
    using v3d_CEngShaderShVolCasterInst::v3d_CEngShaderShVolCasterInst;

private:
    void JobMade(zt_CEngShaderShVolSimpleJob& made, v3d_CEngRenderJob& job) override { made.Prepare(job); }
};

class zt_CEngShaderShVolSimpleDef;

/// Valid when the shader program is absent or valid.
class zt_CEngShaderShVolSimpleGfx final
    : public v3d_CEngShaderShVolCasterGfx<zt_CEngShaderShVolSimpleDef, zt_CEngShaderShVolSimpleData,
                                          zt_CEngShaderShVolSimpleInst> {
public:
    using v3d_CEngShaderShVolCasterGfx::v3d_CEngShaderShVolCasterGfx;

    bool IsValid() override { return ProgValid(); }
};

class zt_CEngShaderShVolSimpleDef final : public v3d_CEngShaderShVolDefBase<zt_CEngShaderShVolSimpleData> {
public:
    /// Reads the keys, then makes the child through the factory handed in.
    zt_CEngShaderShVolSimpleDef(v3d_CEngShaderEnv* env, const v3d_CUtilStr& info, v3d_CEngShaderFactory* childFactory,
                                v3d_CUtilQlmChunk* params);

    void AddNotify(v3d_CUtilNotify* notice) override;
    /// The child's, its half extent widened by the length on every axis; zero without a child.
    void GetBound(v3d_CUtilVec3<float>& centre, v3d_CUtilVec3<float>& halfExtents, v3d_EngParamBlock params,
                  v3d_CEngModelDef* modelDef, bool finalData) override;
    /// The child's; 0 without a child.
    std::uint32_t GetMethodMask(v3d_EngParamBlock params, v3d_CEngModelDef* modelDef, bool finalData) override;
    void CreateGfx(v3d_CUtilPtr<v3d_CEngShaderGfx>& result, v3d_CUtilNotifyStore* changes,
                   v3d_CEngGfxEnv* gfxEnv) override;
};
