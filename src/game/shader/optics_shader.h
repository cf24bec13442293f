/// The game's shader type "optics_tex_size": planar mirrors and refracting surfaces (water, glass). It
/// wraps a child shader. Before the scene is painted (texture preparation) its job renders the scene as
/// reflected in or seen through the object's plane into one of the game's render targets
/// (render_target.h), and hands that texture, with the matching texture-coordinate transform and the
/// posed points, to the child's passes through the job's texture and attribute channels. The full mode
/// renders a separate view narrowed to the part of the screen the object covers; the two simple modes
/// ("simple_reflection", "simple_refraction") render the whole screen and publish the texture transform
/// in a shared matrix for shader programs (`Optics_SimpleReflectionMatrix`, `..RefractionMatrix`).
///
/// Keys, read in this order: "method_mask" [1], "key_group" (required), "enlarge" [0], "precision" [0],
/// "child_type" and "child_param" (required), "max_recursion" (required bool: the sub-view is rendered
/// only from a view whose recursion level is below it), "coeff" (required: the factor along the plane
/// normal, -1 mirrors, 0 and 1 leave the camera), "use_compact_frustum" [0], "use_full_viewport" [0],
/// "method_paint" (required), "texture_scale" [1], "plane_offset" [0], "extra_method_paint" [-1],
/// "no_draw" [0], "simple_reflection" [0], "simple_refraction" [0], "texbem" [0].
///
/// The simple modes run only in a view port's own render (recursion level 0), so a surface never
/// renders itself inside its own texture. Targets alternate between 1 and 2 (a process-wide counter),
/// target 0 replacing 2 while the distortion level is above 0 (without the chip workaround), the
/// power-of-two target 3 with "texbem" on drivers that need the workaround.
///
/// Ownership: definition, device object and instance are counted and hold their child's part counted;
/// jobs and channels live on the render's frame allocator. A missing child leaves every forwarded call
/// doing nothing. Failure: nothing is reported while rendering; a driver without render targets, a view
/// where optics are not allowed or at its recursion limit, a viewer behind the plane, a job without
/// geometry or an object off screen skip the texture for that frame. Main thread only.
#pragma once

#include <cstdint>

#include "eng/interf/render_view.h"
#include "eng/interf/shader.h"
#include "eng/interf/shader_env.h"
#include "util/base/ptr.h"
#include "util/math/mat4x4.h"
#include "util/math/transl_quat.h"
#include "util/math/vec.h"

struct ShaderZantorOpticsTexSizeData : public v3d_CUtilPtrBase {
    int methodMask = 1;
    int keyGroup = 0;
    float enlarge = 0;
    float precision = 0;
    bool maxRecursion = false;
    float coeff = 0;
    bool useCompactFrustum = false;
    bool useFullViewport = false;
    int methodPaint = 0;
    float textureScale = 1.0f;
    float planeOffset = 0;
    int extraMethodPaint = -1;
    bool noDraw = false;
    bool simpleReflection = false;
    bool simpleRefraction = false;
    bool texbem = false;
};

namespace shader {

/// The method of the texture-preparation entry.
inline constexpr std::uint32_t kOpticsMethod = 0x40000;

/// The shared texture matrices of the simple modes: the pair of `ShaderUtil_OpticsMatrices`.
v3d_CUtilMat4x4<float>& Optics_SimpleReflectionMatrix();
v3d_CUtilMat4x4<float>& Optics_SimpleRefractionMatrix();

/// The target index for the next optics render (1 and 2 alternately, 0 for 2 while distorting, 3 for
/// "texbem" with the chip workaround); advances the process-wide counter.
int Optics_PickTarget(bool texbem, bool chipWorkaround);
/// Sets the target counter (tests and a new session start at 0).
void Optics_ResetTargetCounter(std::uint32_t value = 0);

/// The sub-view through or in the plane (n, d) of camera space (n · x + d = 0, the viewer on the side n
/// faces): false when the view's recursion level is not below "max_recursion".
bool Optics_SetupMirrorView(const v3d_CEngViewRec& view, const v3d_CUtilVec3<float>& n, float d,
                            const ShaderZantorOpticsTexSizeData& data, int instPos, v3d_CEngViewRec& out);

/// The camera-space scaling about the plane (n, d) by coeff along its unit normal n:
/// M = I + (coeff - 1)·n·nᵀ with the translation (coeff - 1)·d·n (coeff -1 is the mirror image).
v3d_CUtilMat4x4<float> Optics_PlaneScale(const v3d_CUtilVec3<float>& n, float d, float coeff);
/// The projection with its near plane on the camera-space plane c (kept side positive); unchanged
/// where the plane cannot be placed.
v3d_CUtilMat4x4<float> Optics_ObliqueNear(const v3d_CUtilMat4x4<float>& proj, const v3d_CUtilVec4<float>& c);

}  // namespace shader

class ShaderZantorOpticsTexSizeJob final : public v3d_CEngShaderJob {
public:
    ShaderZantorOpticsTexSizeJob(const ShaderZantorOpticsTexSizeData& data, v3d_CEngShaderJob* child)
        : m_data(data), m_child(child) {}

    v3d_EngPerformValue EnlistLight(v3d_CEngRenderJob* lightJob, v3d_EngPerformValue value, v3d_CEngRenderJob* litJob,
                                    v3d_CEngRenderList& lightList) override;
    /// The child's entries, then for the texture-preparation method one entry in the key group.
    void Enlist(v3d_CEngRenderJob* job, std::uint32_t method, std::uint32_t selector,
                v3d_CEngRenderList& list) override;
    void PerformLight(const v3d_CEngRenderPass& entry, v3d_CEngRenderJob* litJob) override;
    /// Renders the texture; the value is returned unchanged.
    v3d_EngPerformValue Perform(const v3d_CEngRenderPass& entry, v3d_EngPerformValue value) override;

private:
    const ShaderZantorOpticsTexSizeData& m_data;
    v3d_CEngShaderJob* m_child;
};

class ShaderZantorOpticsTexSizeInst final : public v3d_CEngShaderInst {
public:
    ShaderZantorOpticsTexSizeInst(ShaderZantorOpticsTexSizeData* data, v3d_CEngShaderInst* child)
        : m_data(data), m_child(child) {}

    void AddNotify(v3d_CUtilNotify* notice) override;
    void Restart() override;
    void SetModelInst(v3d_CEngModelInst* modelInst) override;
    /// With posed geometry: an empty texture channel and the points' attribute channel for the child.
    void SetQueryResult(v3d_CEngRenderJob* job) override;
    void UpdateIdle(v3d_CEngRenderJob*) override {}
    bool NeedsModelData() override { return true; }
    v3d_CEngShaderJob* CreateJob(v3d_CEngRenderJob* job) override;

private:
    v3d_CUtilPtr<ShaderZantorOpticsTexSizeData> m_data;
    v3d_CUtilPtr<v3d_CEngShaderInst> m_child;
};

class ShaderZantorOpticsTexSizeGfx final : public v3d_CEngShaderGfx {
public:
    ShaderZantorOpticsTexSizeGfx(ShaderZantorOpticsTexSizeData* data, v3d_CEngShaderGfx* child)
        : m_data(data), m_child(child) {}

    void AddNotify(v3d_CUtilNotify* notice) override;
    /// The child's; false without one.
    bool IsValid() override { return m_child && m_child->IsValid(); }
    void CreateInst(v3d_CUtilPtr<v3d_CEngShaderInst>& result, int instId) override;

private:
    v3d_CUtilPtr<ShaderZantorOpticsTexSizeData> m_data;
    v3d_CUtilPtr<v3d_CEngShaderGfx> m_child;
};

class ShaderZantorOpticsTexSizeDef final : public v3d_CEngShaderDef {
public:
    ShaderZantorOpticsTexSizeDef(v3d_CEngShaderEnv* env, const v3d_CUtilStr& info, v3d_CEngShaderFactory* childFactory,
                                 v3d_CUtilQlmChunk* params);

    void AddNotify(v3d_CUtilNotify* notice) override;
    void GetBound(v3d_CUtilVec3<float>& centre, v3d_CUtilVec3<float>& halfExtents, v3d_EngParamBlock params,
                  v3d_CEngModelDef* modelDef, bool finalData) override;
    /// The child's bits with the texture-preparation method.
    std::uint32_t GetMethodMask(v3d_EngParamBlock params, v3d_CEngModelDef* modelDef, bool finalData) override;
    void CreateGfx(v3d_CUtilPtr<v3d_CEngShaderGfx>& result, v3d_CUtilNotifyStore* changes,
                   v3d_CEngGfxEnv* gfxEnv) override;

    const ShaderZantorOpticsTexSizeData& GetData() const noexcept { return *m_data; }
    bool HasChild() const noexcept { return bool(m_child); }

private:
    v3d_CUtilPtr<ShaderZantorOpticsTexSizeData> m_data;
    v3d_CUtilPtr<v3d_CEngShaderDef> m_child;
};
