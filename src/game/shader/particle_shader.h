/// The game's shader type "partic": every triangle of an instance's posed mesh becomes one
/// camera-facing textured square that starts at the triangle's centre and moves, fades, flickers and
/// grows over a cycle driven by an animation phase of the instance. Nothing is simulated from frame to
/// frame: each particle is computed afresh from the phase and from pseudo-random numbers that depend
/// only on its index, so equal phases draw equal pictures.
///
/// Keys, read in this order ("*" required; a missing one is reported and takes its default):
/// "method_mask" [1], "key_group"* [0], "method_effects" [0], "entire_effects" [0], "depth_test"
/// ["less_equal"], "depth_write" [1], "material" (chunk; enabled, it lights the particles),
/// "fog_enable" [0], "fog_black" [0], "blend_mode_src"* ["one"], "blend_mode_dest"* ["zero"],
/// "anim_slot"* [-1], "anim_vel"* [0], "partic_tex"* [""], "size"* [0], "color"* [0 0 0], "alpha"*
/// [0], "asynch"* [0], "move_enable"* [0], "move_normal"* [0], "move_delta"* [0 0 0], "move_curve"*
/// [0 0 0], "move_vari"* [0 0 0], "move_disturb"* [0 0 0], "fade_in_end"* [0], "fade_out_start"* [1],
/// "disturb_vel"* [0], "flicker_amp"* [0], "flicker_vel"* [0], "shaderprog" [""], "fade_anim_slot"
/// [-1], "fade_anim_vel" [1], "end_scale" [10], "vertical" [0], "special_method" [0], "color_tex" [""]
/// (read; no effect).
///
/// Ownership: the data is shared by all levels; the definition-side record adds the particle
/// texture's definition, the device-side record its device object and the program, and is shared by
/// the graphics side and its instances. An instance is its own job. Every per-frame array lives in a
/// frame of the render's temporary allocator; nothing is allocated on the heap per frame. Failure:
/// field errors are reported with the chunk's position and take the defaults; no posed mesh or no
/// indices draw nothing; a triangle naming a vertex outside the mesh gives no square; a missing texture
/// falls back to the instance's first texture, then to the default texture; a missing or invalid
/// program draws with the fixed-function states. Main thread only.
#pragma once

#include <cstdint>
#include <span>

#include "drv/interf/gfx_types.h"
#include "eng/interf/model_mesh.h"
#include "eng/interf/shader.h"
#include "eng/interf/shader_env.h"
#include "eng/interf/shader_prog.h"
#include "eng/interf/tex.h"
#include "frm/eng/paint/paint_def.h"
#include "util/base/ptr.h"
#include "util/math/vec.h"

struct ShaderZantorParticData : public v3d_CUtilPtrBase {
    v3d_CUtilStr info;
    std::uint32_t methodMask = 1;
    int keyGroup = 0;
    bool methodEffects = false;
    bool entireEffects = false;
    v3d_DrvGfxCompare depthTest = v3d_DrvGfxCompare::LessEqual;
    bool depthWrite = true;
    /// Null without a "material" chunk.
    v3d_CUtilPtr<v3d_CEngUtilMaterial> material;
    bool fogEnable = false;
    bool fogBlack = false;
    v3d_DrvGfxBlend blendSrc = v3d_DrvGfxBlend::One;
    v3d_DrvGfxBlend blendDest = v3d_DrvGfxBlend::Zero;
    int animSlot = -1;
    float animVel = 0;
    v3d_CUtilStr particTex;
    float size = 0;
    v3d_CUtilVec3<float> colour;
    float alpha = 0;
    int asynch = 0;
    bool moveEnable = false;
    float moveNormal = 0;
    v3d_CUtilVec3<float> moveDelta;
    v3d_CUtilVec3<float> moveCurve;
    v3d_CUtilVec3<float> moveVari;
    v3d_CUtilVec3<float> moveDisturb;
    float fadeInEnd = 0;
    float fadeOutStart = 1;
    float disturbVel = 0;
    float flickerAmp = 0;
    float flickerVel = 0;
    v3d_CUtilStr shaderProg;
    int fadeAnimSlot = -1;
    float fadeAnimVel = 1;
    float endScale = 10;
    bool vertical = false;
    int specialMethod = 0;
    v3d_CUtilStr colourTex;

    /// What the motion adds to the model's bound: centre and half extents.
    v3d_CUtilVec3<float> boxCentre;
    v3d_CUtilVec3<float> boxHalf;

    bool IsLit() const noexcept { return material && material->enabled; }
};

/// The particles of one frame, in model space: centre, size (half-diagonal of the square) and colour.
struct ShaderZantorParticles {
    std::span<v3d_CUtilVec3<float>> centres;
    std::span<float> sizes;
    std::span<v3d_CUtilVec4<float>> colours;
};

/// The particles of the mesh at phase t with the opacity factor fade, in arrays of the allocator: one
/// per whole triangle, none for a mesh without points or indices. A triangle naming a vertex outside
/// the mesh keeps its place in the random sequence and gets size 0.
ShaderZantorParticles ShaderZantorPartic_Compute(const ShaderZantorParticData& data, const v3d_CEngModelMesh* mesh,
                                                 float t, float fade, v3d_CUtilMemStack& stack);

/// The squares of the particles, carried into view space by the transform, with one paint of the
/// driver (split into as few segments as its limits allow). Particles behind the eye (view depth
/// below 0) and those whose square lies wholly beyond one side of the projection are left out; so is
/// a particle of size 0. The name and the program (0 for none) go to the paint.
void ShaderZantorPartic_DrawSprites(v3d_CEngRenderJobCtx& jobCtx, const v3d_CUtilTranslQuat<float>& transform,
                                    const ShaderZantorParticles& particles, bool vertical, const char* name,
                                    int progId);

/// The data with the particle texture's definition.
struct ShaderZantorParticDataDef : public v3d_CUtilPtrBase {
    v3d_CUtilPtr<ShaderZantorParticData> data;
    /// Null without "partic_tex" or when the factory makes none.
    v3d_CUtilPtr<v3d_CEngTexDef> tex;
};

/// The data with the resources of one graphics environment, each null when not given or not made.
struct ShaderZantorParticDataGfx : public v3d_CUtilPtrBase {
    v3d_CUtilPtr<ShaderZantorParticData> data;
    v3d_CUtilPtr<v3d_CEngTexGfx> tex;
    v3d_CUtilPtr<v3d_CEngShaderProgGfx> prog;
};

class ShaderZantorParticInst final : public v3d_CEngShaderInst, public v3d_CEngShaderJob {
public:
    explicit ShaderZantorParticInst(ShaderZantorParticDataGfx* gfx) : m_gfx(gfx) {}

    void AddNotify(v3d_CUtilNotify*) override {}
    void Restart() override {}
    void SetModelInst(v3d_CEngModelInst*) override {}
    void SetQueryResult(v3d_CEngRenderJob*) override {}
    void UpdateIdle(v3d_CEngRenderJob*) override {}
    bool NeedsModelData() override { return false; }
    /// The posed mesh (with its skinned form) and, for a lit shader, the lights; answers itself.
    v3d_CEngShaderJob* CreateJob(v3d_CEngRenderJob* job) override;

    /// With a special method, the paint method of the outermost view hands the job to the full-screen
    /// effect; then, for the paint method and a selector sharing a bit with "method_mask", one entry
    /// in "key_group" with user id 0.
    void Enlist(v3d_CEngRenderJob* job, std::uint32_t method, std::uint32_t selector,
                v3d_CEngRenderList& list) override;
    v3d_EngPerformValue Perform(const v3d_CEngRenderPass& entry, v3d_EngPerformValue value) override;

private:
    void SetDeviceState(v3d_CEngRenderJobCtx& jobCtx, int texId, int progId, float t) const;

    v3d_CUtilPtr<ShaderZantorParticDataGfx> m_gfx;
};

class ShaderZantorParticGfx final : public v3d_CEngShaderGfx {
public:
    explicit ShaderZantorParticGfx(ShaderZantorParticDataGfx* data) : m_data(data) {}

    void AddNotify(v3d_CUtilNotify*) override {}
    bool IsValid() override { return true; }
    void CreateInst(v3d_CUtilPtr<v3d_CEngShaderInst>& result, int instId) override;

private:
    v3d_CUtilPtr<ShaderZantorParticDataGfx> m_data;
};

class ShaderZantorParticDef final : public v3d_CEngShaderDef {
public:
    ShaderZantorParticDef(v3d_CEngShaderEnv* env, const v3d_CUtilStr& info, const v3d_CUtilStr& resBase,
                          v3d_CUtilQlmChunk* params);

    void AddNotify(v3d_CUtilNotify*) override {}
    /// The model's bound (zero without a model) widened by the particle box.
    void GetBound(v3d_CUtilVec3<float>& centre, v3d_CUtilVec3<float>& halfExtents, v3d_EngParamBlock params,
                  v3d_CEngModelDef* modelDef, bool finalData) override;
    /// The paint method with the model's bits.
    std::uint32_t GetMethodMask(v3d_EngParamBlock params, v3d_CEngModelDef* modelDef, bool finalData) override;
    void CreateGfx(v3d_CUtilPtr<v3d_CEngShaderGfx>& result, v3d_CUtilNotifyStore* changes,
                   v3d_CEngGfxEnv* gfxEnv) override;

    const ShaderZantorParticData& GetData() const noexcept { return *m_data->data; }

private:
    v3d_CUtilPtr<v3d_CEngShaderEnv> m_env;
    v3d_CUtilPtr<ShaderZantorParticDataDef> m_data;
};
