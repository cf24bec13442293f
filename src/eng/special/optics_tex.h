/// The "optics_tex" shader: renders what an optical surface shows (a mirror, or a refracting surface
/// such as water) into a texture, and hands that texture with matching projective texture coordinates
/// to a child shader that paints the surface. The surface is the plane through the instance's origin
/// perpendicular to its z axis.
///
/// Before the frame's painting (method `PaintEarly`) the job builds a second view: the world scaled
/// about the plane by "coeff" along its normal (-1 mirrors, with culling reversed), clipped at the
/// plane, cropped to the screen rectangle the instance covers, one recursion level deeper and hiding
/// the instance's own position. It renders the scene with "method_paint" into a texture of the pool,
/// kept until the frame ends, and pushes two channels onto the job for the child's passes: the
/// texture, and the texture matrix with the mesh's points. Nested optics stop at "max_recursion".
///
/// Ownership: the parameters are one counted record, shared by the definition, its graphics sides and
/// their instances; the definition owns the child definition and the environment's texture pool; per
/// graphics environment the device object holds the child's and the texture pool's sides, and an
/// instance the pool's side and the child's instance. A job lives on the render's job allocator and
/// borrows from its instance. Channels live on the render's temporary allocator. Failure: nothing is
/// reported while rendering; every unmet condition (no optics allowed, no render targets, no mesh,
/// camera behind the surface, recursion reached, off screen, no pool) leaves the child with an empty
/// texture channel and identity coordinates, or with nothing when the job has no mesh.
#pragma once

#include <cstdint>

#include "eng/interf/model_mesh.h"
#include "eng/interf/render_job.h"
#include "eng/interf/shader.h"
#include "eng/interf/shader_env.h"
#include "eng/special/special_child.h"
#include "frm/eng/render/tex_pool.h"
#include "util/math/mat4x4.h"

/// The parsed parameters.
struct v3d_CEngShaderSpecialOpticsTexData final : v3d_CUtilPtrBase {
    std::uint32_t methodMask = 1;
    int keyGroup = 0;
    float enlarge = 0;
    float precision = 0;
    int maxRecursion = 0;
    float coeff = 0;
    bool useCompactFrustum = false;
    bool useFullViewport = false;
    bool useRectTex = true;
    int methodPaint = 0;
};

/// The second view of a surface: everything the pre-pass renders with, before the texture is taken.
struct v3d_CEngSpecialOpticsView {
    v3d_CEngViewRec view;
    /// Texture extent asked of the pool, and the fraction of it the view draws into.
    int texWidth = 0;
    int texHeight = 0;
    /// Model point to projective texture coordinates.
    v3d_CUtilMat4x4<float> texMatrix;
};

/// Builds the second view for the job's surface, or answers false when nothing is to be rendered (the
/// camera not in front of the surface, the recursion limit reached, the instance off screen). The
/// texture extent is adjusted by the driver when one is given.
bool EngSpecial_OpticsView(const v3d_CEngShaderSpecialOpticsTexData& data, const v3d_CEngViewRec& view,
                           const v3d_CUtilTranslQuat<float>& jobTransf, const v3d_CEngModelMesh& mesh, int instPosId,
                           v3d_CDrvGfxEng* gfx, v3d_CEngSpecialOpticsView& out);

/// The job of one render: the child's job, and the pre-pass that renders the texture and hands it,
/// with the texture coordinates, to the child's passes.
class v3d_CEngShaderSpecialOpticsTexJob final : public v3d_CEngShaderJob {
public:
    v3d_CEngShaderSpecialOpticsTexJob(const v3d_CEngShaderSpecialOpticsTexData& data, v3d_CEngTexPoolGfx* pool,
                                      v3d_CEngShaderJob* child)
        : m_data(data), m_pool(pool), m_child(child) {}

    v3d_EngPerformValue EnlistLight(v3d_CEngRenderJob* lightJob, v3d_EngPerformValue value, v3d_CEngRenderJob* litJob,
                                    v3d_CEngRenderList& lightList) override;
    /// The child's entries, then the pre-pass entry (key group 0, sort value 0).
    void Enlist(v3d_CEngRenderJob* job, std::uint32_t method, std::uint32_t selector,
                v3d_CEngRenderList& list) override;
    void PerformLight(const v3d_CEngRenderPass& entry, v3d_CEngRenderJob* litJob) override;
    v3d_EngPerformValue Perform(const v3d_CEngRenderPass& entry, v3d_EngPerformValue value) override;

private:
    /// The rendered texture's id, 0 when nothing was rendered; texMatrix is then left as it is.
    int RenderTexture(v3d_CEngRenderJob& job, const v3d_CEngModelMesh& mesh, v3d_CUtilMat4x4<float>& texMatrix);

    const v3d_CEngShaderSpecialOpticsTexData& m_data;
    v3d_CEngTexPoolGfx* m_pool;
    v3d_CEngShaderJob* m_child;
};

/// An instance: holds the parameters, the texture pool's device side and the child's instance. Its
/// job preparation gives the child's passes an empty texture and identity coordinates.
class v3d_CEngShaderSpecialOpticsTexInst final : public v3d_CEngSpecialWrapInst {
public:
    v3d_CEngShaderSpecialOpticsTexInst(v3d_CEngShaderSpecialOpticsTexData* data, v3d_CEngTexPoolGfx* pool,
                                       v3d_CEngShaderInst* child)
        : v3d_CEngSpecialWrapInst(child), m_data(data), m_pool(pool) {}

    void SetQueryResult(v3d_CEngRenderJob* job) override;
    v3d_CEngShaderJob* CreateJob(v3d_CEngRenderJob* job) override;

private:
    v3d_CUtilPtr<v3d_CEngShaderSpecialOpticsTexData> m_data;
    v3d_CUtilPtr<v3d_CEngTexPoolGfx> m_pool;
};

/// The graphics side: holds the parameters, the child's graphics side and the pool's (null without a
/// pool: nothing is rendered then).
class v3d_CEngShaderSpecialOpticsTexGfx final : public v3d_CEngShaderGfx {
public:
    v3d_CEngShaderSpecialOpticsTexGfx(v3d_CEngShaderSpecialOpticsTexData* data, v3d_CEngShaderGfx* child,
                                      v3d_CEngTexPoolGfx* pool)
        : m_data(data), m_child(child), m_pool(pool) {}

    void AddNotify(v3d_CUtilNotify* notice) override;
    bool IsValid() override { return !m_child || m_child->IsValid(); }
    void CreateInst(v3d_CUtilPtr<v3d_CEngShaderInst>& result, int instId) override;

private:
    v3d_CUtilPtr<v3d_CEngShaderSpecialOpticsTexData> m_data;
    v3d_CUtilPtr<v3d_CEngShaderGfx> m_child;
    v3d_CUtilPtr<v3d_CEngTexPoolGfx> m_pool;
};

class v3d_CEngShaderSpecialOpticsTexDef final : public v3d_CEngShaderDef {
public:
    v3d_CEngShaderSpecialOpticsTexDef(v3d_CEngShaderEnv* env, const v3d_CUtilStr& info, v3d_CUtilQlmChunk* params);

    void AddNotify(v3d_CUtilNotify* notice) override;
    void GetBound(v3d_CUtilVec3<float>& centre, v3d_CUtilVec3<float>& halfExtents, v3d_EngParamBlock params,
                  v3d_CEngModelDef* modelDef, bool finalData) override;
    std::uint32_t GetMethodMask(v3d_EngParamBlock params, v3d_CEngModelDef* modelDef, bool finalData) override;
    void CreateGfx(v3d_CUtilPtr<v3d_CEngShaderGfx>& result, v3d_CUtilNotifyStore* changes,
                   v3d_CEngGfxEnv* gfxEnv) override;

    const v3d_CEngShaderSpecialOpticsTexData& GetData() const noexcept { return *m_data; }

private:
    v3d_CUtilPtr<v3d_CEngShaderSpecialOpticsTexData> m_data;
    v3d_CUtilPtr<v3d_CEngShaderDef> m_child;
    /// The environment's texture pool, null without one.
    v3d_CUtilPtr<v3d_CEngUtilStdTexPool> m_pool;
};
