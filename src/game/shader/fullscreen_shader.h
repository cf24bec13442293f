/// The game's shader type "fullscreen": the screen post-processing. One scene instance carries it. In
/// the early collection its job puts a begin object of its own before the render's, which draws the
/// scene into a render target; after the scene, in the main collection, it composes the picture from
/// the scene and three effects: glow (bright parts blurred into a halo), streaks (bright parts smeared
/// along four directions) and distortion (screen-space displacement drawn by other shaders). The other
/// shaders register their glow and distortion jobs with the collector (fullscreen_fx.h), which this
/// shader performs into its own targets. Strengths, iterations, angles and colour grading are the
/// process-wide effect values (game/base/globals.h); a new instance sets them to their defaults, all
/// but the screen level.
///
/// Keys, read in this order: "method_mask" [1], "key_group" (required), "glow_method_paint"
/// (required), "distort_method_paint" (required), and the chunk arrays "glow_pass", "streak_pass",
/// "distort_pass" and "passes" (all required), read as four paint variants. The composite variant's
/// pass 0 copies, pass 1 blurs, pass 2 composes; the glow and streak variants' pass 0 extract. The
/// programs read their constants as the job's parameter vectors (a pass names them in its
/// "prog_param_slot_array") and their textures as the render's frame textures, the last pushed on top.
///
/// Idle (nothing enlisted, both tables emptied) while "GLev" and "SLev" are below 0.001, "DLev" is too
/// or the driver needs its chip workaround, and "CLev" and "SatLev" are within 0.001 of 0.5. Nothing
/// in a nested view. Negative iteration counts count as 0.
///
/// Ownership: definition, graphics side and instance are counted; jobs live on the frame's allocator
/// and borrow the instance. The render targets are those of render_target.h. Main thread only.
#pragma once

#include <memory>

#include "eng/interf/render_ctx.h"
#include "eng/interf/shader.h"
#include "eng/interf/shader_env.h"
#include "frm/eng/paint/paint_def.h"
#include "frm/eng/paint/paint_gfx.h"
#include "frm/eng/paint/paint_inst.h"
#include "util/base/ptr.h"

struct ShaderZantorFullscreenData : public v3d_CUtilPtrBase {
    v3d_CUtilStr info;
    int methodMask = 1;
    int keyGroup = 0;
    int glowMethod = 0;
    int distortMethod = 0;
    bool chipWorkaround = false;
};

class ShaderZantorFullscreenInst;

/// The glow, streak, distortion and composite variants of one side.
enum ShaderZantorFullscreenVariant { kFullscreenGlow, kFullscreenStreak, kFullscreenDistort, kFullscreenComposite };

class ShaderZantorFullscreenJob final : public v3d_CEngShaderJob, public v3d_CEngRenderBegin {
public:
    ShaderZantorFullscreenJob(ShaderZantorFullscreenInst& inst, v3d_CEngRenderJob* job) : m_inst(inst), m_job(job) {}

    /// Method 0x20000 adds the entry that puts the begin object in place (user id 0), method 0x80000
    /// the one that composes (user id 1), both in the data's key group.
    void Enlist(v3d_CEngRenderJob* job, std::uint32_t method, std::uint32_t selector,
                v3d_CEngRenderList& list) override;
    v3d_EngPerformValue Perform(const v3d_CEngRenderPass& entry, v3d_EngPerformValue value) override;
    /// Draws the scene into its target (or leaves it on a multisampled screen) with depth and stencil
    /// cleared.
    void Begin() override;

    bool IsActive() const noexcept { return m_active; }
    int GetGlowIterations() const noexcept { return m_glowIterations; }
    int GetStreakIterations() const noexcept { return m_streakIterations; }
    /// Render-target entries of the scene, A and B.
    int GetSlot(int index) const noexcept { return m_slots[index]; }

private:
    class Composer;

    void Compose(v3d_CEngRenderJobCtx& ctx);

    ShaderZantorFullscreenInst& m_inst;
    v3d_CEngRenderJob* m_job;
    bool m_active = false;
    bool m_sceneCopied = false;
    int m_glowIterations = 0;
    int m_streakIterations = 0;
    float m_angles[4] = {};
    int m_slots[3] = {0, 1, 2};
};

class ShaderZantorFullscreenInst final : public v3d_CEngShaderInst {
public:
    ShaderZantorFullscreenInst(ShaderZantorFullscreenData* data, v3d_CEngUtilPaintVariantGfx* const* variants);

    void AddNotify(v3d_CUtilNotify*) override {}
    void Restart() override {}
    void SetModelInst(v3d_CEngModelInst*) override {}
    void SetQueryResult(v3d_CEngRenderJob*) override {}
    void UpdateIdle(v3d_CEngRenderJob*) override {}
    bool NeedsModelData() override { return false; }
    /// A job on the frame's allocator; the collector takes the data's methods.
    v3d_CEngShaderJob* CreateJob(v3d_CEngRenderJob* job) override;

    const ShaderZantorFullscreenData& GetData() const noexcept { return *m_data; }
    /// Null without that variant.
    v3d_CEngUtilPaintVariantInst* GetVariant(int which) const noexcept { return m_variants[which].Get(); }

private:
    v3d_CUtilPtr<ShaderZantorFullscreenData> m_data;
    v3d_CUtilPtr<v3d_CEngUtilPaintVariantInst> m_variants[4];
};

class ShaderZantorFullscreenGfx final : public v3d_CEngShaderGfx {
public:
    ShaderZantorFullscreenGfx(ShaderZantorFullscreenData* data, v3d_CUtilPtr<v3d_CEngUtilPaintVariantGfx> variants[4]);

    void AddNotify(v3d_CUtilNotify*) override {}
    bool IsValid() override { return true; }
    void CreateInst(v3d_CUtilPtr<v3d_CEngShaderInst>& result, int instId) override;

private:
    v3d_CUtilPtr<ShaderZantorFullscreenData> m_data;
    v3d_CUtilPtr<v3d_CEngUtilPaintVariantGfx> m_variants[4];
};

class ShaderZantorFullscreenDef final : public v3d_CEngShaderDef {
public:
    ShaderZantorFullscreenDef(v3d_CEngShaderEnv* env, const v3d_CUtilStr& info, v3d_CEngShaderFactory* childFactory,
                              v3d_CUtilQlmChunk* params);

    void AddNotify(v3d_CUtilNotify*) override {}
    /// The model's bound (the instance must hold the eye); zero without one.
    void GetBound(v3d_CUtilVec3<float>& centre, v3d_CUtilVec3<float>& halfExtents, v3d_EngParamBlock params,
                  v3d_CEngModelDef* modelDef, bool finalData) override;
    /// Both eye collections (0xa0000) with the model's bits.
    std::uint32_t GetMethodMask(v3d_EngParamBlock params, v3d_CEngModelDef* modelDef, bool finalData) override;
    void CreateGfx(v3d_CUtilPtr<v3d_CEngShaderGfx>& result, v3d_CUtilNotifyStore* changes,
                   v3d_CEngGfxEnv* gfxEnv) override;

    const ShaderZantorFullscreenData& GetData() const noexcept { return *m_data; }

private:
    v3d_CUtilPtr<v3d_CEngShaderEnv> m_env;
    v3d_CUtilPtr<ShaderZantorFullscreenData> m_data;
    v3d_CUtilPtr<v3d_CEngUtilPaintVariantDef> m_variants[4];
};

namespace shader {

/// The device back to a plain state for full-screen work (also for the optics shader), depth and
/// stencil cleared first when asked; nothing without the unit quad's batch.
void FullscreenFx_ResetState(v3d_CDrvGfxEng& gfx, bool clear);

}  // namespace shader
