/// The per-instance side of paint definitions: what one shader instance keeps to draw its passes, and
/// the drawing itself. A shader job's `Perform` hands the entry's pass index to `SetupPass`, which sets
/// every driver state of the pass, binds textures, texture matrices, lights, material and program
/// parameters and paints the job's geometry, from driver batches where it can.
///
/// Batches: `PrepareBatches` (called when the instance's model is bound) builds the draw records of a
/// mesh and asks the batch manager for one driver batch per draw group; they are kept per pass under
/// the identity of the mesh's data (the change stamps of its indices and of every stream the pass
/// reads) and found again by any later mesh with the same identity, so geometry is uploaded once.
/// Data with a stamp of 0 serves one use only (blended, morphed or skinned on the processor): it is
/// never kept, and the pass builds draw records for it every time it draws.
///
/// The state block (fill, culling, depth, stencil, fog, blending, alpha test, colour) is set only when
/// the running value is not this pass's definition; everything that depends on the job (program
/// parameters, bone transforms, lights, samplers, texture matrices) is set for every draw.
///
/// Ownership: counted; an instance holds its per-device variant, and batch sets hold their batch
/// objects until `ClearBatches` or the instance dies. Draw and binding records live on the render's
/// temporary allocator. Failure: missing pieces (job, job context, allocator, view, driver, model)
/// make `SetupPass` draw nothing and hand the running value back; nothing is reported. Main thread
/// only.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "drv/interf/gfx_draw_rec.h"
#include "eng/interf/model_mesh.h"
#include "eng/interf/render_job.h"
#include "frm/eng/paint/paint_gfx.h"
#include "frm/eng/render/batch_mgr.h"
#include "util/base/ptr.h"

/// What a shader instance does for its render jobs before it draws a variant's passes.
enum class v3d_EngPaintNeeds : int {
    None = 0,
    /// Fetch the instance's textures (`EngUtil_JobFetchTextures`).
    Textures = v3d_EngChanNeedsTextures,
    /// Collect the job's lights (`EngUtil_JobCollectLights`): a pass has an enabled material.
    Lights = 0x4,
    /// Draw the processor-skinned geometry (`EngUtil_JobEnsurePoseQueryEx`): the driver cannot blend
    /// the bones of a pass's program, or there is no driver.
    SkinnedGeom = 0x8,
};

constexpr bool v3d_EngPaintHasNeeds(int mask, v3d_EngPaintNeeds need) {
    return (mask & static_cast<int>(need)) != 0;
}

/// The driver batches of one mesh, one per draw group (null where none could be made).
struct v3d_CEngUtilPaintPassBatch {
    /// Every batch that exists is complete; an invalid set still hands its batches on, with records.
    bool valid = false;
    std::vector<v3d_CUtilPtr<v3d_CEngGfxBatchObj>> batches;
};

class v3d_CEngUtilPaintPassInst : public v3d_CUtilPtrBase {
public:
    explicit v3d_CEngUtilPaintPassInst(v3d_CEngUtilPaintPassGfx* gfx);

    /// `v3d_EngPaintNeeds` bits, with the channels' own.
    int GetNeeds() const noexcept { return m_needs; }
    /// Set by the variant when its instances draw processor-skinned geometry, which is blended
    /// already: its blend weights and bone slots are then not handed to the driver again.
    void SetSkinnedOnProcessor(bool skinned) noexcept { m_skinnedOnProcessor = skinned; }

    v3d_EngPerformValue Setup(v3d_CEngRenderJob* job, const v3d_CEngModelMesh* model, v3d_EngPerformValue last);
    void PrepareBatch(v3d_CEngRenderJob* job, const v3d_CEngModelMesh* model, v3d_CEngGfxBatchMgr* batchMgr);
    void ClearBatches() { m_batches.clear(); }
    int GetBatchSetCount() const noexcept { return static_cast<int>(m_batches.size()); }

    const v3d_CUtilPtr<v3d_CEngUtilPaintPassGfx> gfx;

private:
    /// The identity of a mesh's data as this pass reads it: the purpose, then stamp, owner and key of
    /// the indices and of each stream read.
    using GeomKey = std::array<std::uintptr_t, 1 + 3 * 6>;

    bool GeomKeyOf(const v3d_CEngModelMesh& model, GeomKey& key) const;
    std::span<v3d_CDrvGfxDrawRec> BuildDrawRecs(v3d_CUtilMemStack& stack, v3d_CEngRenderJob* job,
                                                const v3d_CEngModelMesh& model) const;
    void SetStateBlock(const v3d_CEngRenderJobCtx& jobCtx) const;
    float SetParams(const v3d_CEngRenderJob& job) const;
    void SetTexMatrices(v3d_CEngRenderJob* job) const;
    std::span<const v3d_CDrvGfxTexBinding> BindSamplers(v3d_CUtilMemStack& stack, v3d_CEngRenderJob* job) const;

    int m_needs = 0;
    bool m_skinnedOnProcessor = false;
    std::map<GeomKey, v3d_CEngUtilPaintPassBatch> m_batches;
};

class v3d_CEngUtilPaintVariantInst : public v3d_CUtilPtrBase {
public:
    explicit v3d_CEngUtilPaintVariantInst(v3d_CEngUtilPaintVariantGfx* gfx);

    /// The OR of the passes' needs.
    int GetNeeds() const noexcept { return m_needs; }
    int GetPassCount() const noexcept { return static_cast<int>(m_passes.size()); }
    /// Whether any pass takes part in one of the methods.
    bool HasMethodBits(std::uint32_t bits) const;
    /// False for an index out of range.
    bool PassHasMethodBits(int index, std::uint32_t bits) const;
    /// 0 for an index out of range.
    int GetPassKeyGroup(int index) const;

    /// The geometry the passes draw for the job: the processor-skinned one when the needs ask for it,
    /// else the plain one.
    const v3d_CEngModelMesh* GeometryOf(const v3d_CEngRenderJob& job) const;
    /// What the passes need of the job before they draw, once per job: its pose query (with the
    /// processor-skinned geometry when asked) and, as the needs ask, the instance's textures and the
    /// lights (noFrustum as `EngUtil_JobCollectLights` takes it).
    void PrepareJob(v3d_CEngRenderJob& job, bool noFrustum) const;

    /// For the shader job, one keyed entry per pass that takes part in one of the selector's methods,
    /// in pass order, at the order value, with the pass index as its user id.
    void EnlistPasses(v3d_CEngRenderList& list, v3d_CEngRenderJob* job, v3d_CEngShaderJob* shaderJob,
                      std::uint32_t selector, float order) const;

    /// Draws pass index for the job and its model (the skinned model when the needs ask for it):
    /// answers the pass definition now in force, or last when nothing was drawn.
    v3d_EngPerformValue SetupPass(int index, v3d_CEngRenderJob* job, const v3d_CEngModelMesh* model,
                                  v3d_EngPerformValue last);
    /// Every pass's batches for the model, with the shader environment's batch manager (none makes none).
    void PrepareBatches(v3d_CEngRenderJob* job, const v3d_CEngModelMesh* model, v3d_CEngGfxBatchMgr* batchMgr);
    /// For a changed geometry.
    void ClearBatches();

    const v3d_CUtilPtr<v3d_CEngUtilPaintVariantGfx> gfx;

    v3d_CEngUtilPaintPassInst* GetPass(int index) const;

private:
    const v3d_CEngUtilPaintPassDef* DefOf(int index) const;

    std::vector<v3d_CUtilPtr<v3d_CEngUtilPaintPassInst>> m_passes;
    int m_needs = 0;
};
