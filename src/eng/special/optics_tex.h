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
/// Ownership: the definition owns the parameters and the child definition; per graphics environment
/// the device object holds the child's and the pool's sides. Channels live on the render's temporary
/// allocator. Failure: nothing is reported while rendering; every unmet condition (no optics allowed,
/// no render targets, no mesh, camera behind the surface, recursion reached, off screen, no pool)
/// leaves the child with an empty texture channel and identity coordinates, or with nothing when the
/// job has no mesh.
#pragma once

#include <cstdint>

#include "eng/interf/model_mesh.h"
#include "eng/interf/render_job.h"
#include "eng/interf/shader.h"
#include "eng/interf/shader_env.h"
#include "util/math/mat4x4.h"

struct v3d_CEngShaderSpecialOpticsTexData {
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

class v3d_CEngShaderSpecialOpticsTexDef final : public v3d_CEngShaderDef {
public:
    v3d_CEngShaderSpecialOpticsTexDef(v3d_CEngShaderEnv* env, const v3d_CUtilStr& info, v3d_CUtilQlmChunk* params);

    void AddNotify(v3d_CUtilNotify* notice) override;
    void GetBound(v3d_CUtilVec3<float>& centre, v3d_CUtilVec3<float>& halfExtents, v3d_EngParamBlock params,
                  v3d_CEngModelDef* modelDef, bool finalData) override;
    std::uint32_t GetMethodMask(v3d_EngParamBlock params, v3d_CEngModelDef* modelDef, bool finalData) override;
    void CreateGfx(v3d_CUtilPtr<v3d_CEngShaderGfx>& result, v3d_CUtilNotifyStore* changes,
                   v3d_CEngGfxEnv* gfxEnv) override;

    const v3d_CEngShaderSpecialOpticsTexData& GetData() const noexcept { return m_data; }

private:
    v3d_CUtilPtr<v3d_CEngShaderEnv> m_env;
    v3d_CEngShaderSpecialOpticsTexData m_data;
    v3d_CUtilPtr<v3d_CEngShaderDef> m_child;
};
