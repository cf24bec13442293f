/// The game's shader type "rect": one textured rectangle in screen space per instance, exactly as
/// large in pixels as one of the instance's own textures, centred either at a point of a 640 by 480
/// reference screen (y counted upwards from the bottom edge) or at the instance's projected position.
/// Its look comes from a paint variant; the shader supplies a unit quad and the transform that puts it
/// on the screen (the projected position is not divided by w).
///
/// Keys, read in this order: "passes" (required chunk array), "size_reference" [0]: the index of the
/// instance texture whose extent sizes the rectangle, "x_offset" [320], "y_offset" [240],
/// "use_instance_center" [0].
///
/// Ownership: definition, graphics side and instance are counted and hold their parts counted; jobs
/// live on the frame's allocator and borrow the instance's variant. Failure: a size reference that is
/// negative or not below the instance's texture count, a texture that names no driver texture or has
/// no extent, and a view without a size draw nothing and leave the paint state as it was. Field errors
/// are reported with the chunk's position. Main thread only.
#pragma once

#include "eng/interf/shader.h"
#include "eng/interf/shader_env.h"
#include "frm/eng/paint/paint_def.h"
#include "frm/eng/paint/paint_gfx.h"
#include "frm/eng/paint/paint_inst.h"
#include "util/base/ptr.h"

struct ShaderZantorRectData : public v3d_CUtilPtrBase {
    v3d_CUtilStr info;
    int sizeReference = 0;
    int xOffset = 320;
    int yOffset = 240;
    bool useInstanceCenter = false;
};

class ShaderZantorRectJob final : public v3d_CEngShaderJob {
public:
    ShaderZantorRectJob(const ShaderZantorRectData& data, v3d_CEngUtilPaintVariantInst* variant)
        : m_data(data), m_variant(variant) {}

    /// For the paint method, one entry per pass that takes part in one of the selector's methods.
    void Enlist(v3d_CEngRenderJob* job, std::uint32_t method, std::uint32_t selector,
                v3d_CEngRenderList& list) override;
    v3d_EngPerformValue Perform(const v3d_CEngRenderPass& entry, v3d_EngPerformValue value) override;

private:
    const ShaderZantorRectData& m_data;
    v3d_CEngUtilPaintVariantInst* m_variant;
};

class ShaderZantorRectInst final : public v3d_CEngShaderInst {
public:
    ShaderZantorRectInst(ShaderZantorRectData* data, v3d_CEngUtilPaintVariantGfx* variant);

    void AddNotify(v3d_CUtilNotify*) override {}
    void Restart() override {}
    void SetModelInst(v3d_CEngModelInst*) override;
    void SetQueryResult(v3d_CEngRenderJob*) override {}
    void UpdateIdle(v3d_CEngRenderJob*) override {}
    /// The model's vertex colours are read every frame.
    bool NeedsModelData() override { return false; }
    /// A job on the frame's allocator, after the instance's textures (and lights, when a pass needs
    /// them) are fetched; null without an allocator or a variant.
    v3d_CEngShaderJob* CreateJob(v3d_CEngRenderJob* job) override;

private:
    v3d_CUtilPtr<ShaderZantorRectData> m_data;
    v3d_CUtilPtr<v3d_CEngUtilPaintVariantInst> m_variant;
};

class ShaderZantorRectGfx final : public v3d_CEngShaderGfx {
public:
    ShaderZantorRectGfx(ShaderZantorRectData* data, v3d_CEngUtilPaintVariantGfx* variant)
        : m_data(data), m_variant(variant) {}

    void AddNotify(v3d_CUtilNotify*) override {}
    bool IsValid() override { return true; }
    void CreateInst(v3d_CUtilPtr<v3d_CEngShaderInst>& result, int instId) override;

private:
    v3d_CUtilPtr<ShaderZantorRectData> m_data;
    v3d_CUtilPtr<v3d_CEngUtilPaintVariantGfx> m_variant;
};

class ShaderZantorRectDef final : public v3d_CEngShaderDef {
public:
    ShaderZantorRectDef(v3d_CEngShaderEnv* env, const v3d_CUtilStr& info, v3d_CEngShaderFactory* childFactory,
                        v3d_CUtilQlmChunk* params);

    void AddNotify(v3d_CUtilNotify*) override {}
    /// The model's bound, so that the instance is culled as its model; zero without one.
    void GetBound(v3d_CUtilVec3<float>& centre, v3d_CUtilVec3<float>& halfExtents, v3d_EngParamBlock params,
                  v3d_CEngModelDef* modelDef, bool finalData) override;
    std::uint32_t GetMethodMask(v3d_EngParamBlock params, v3d_CEngModelDef* modelDef, bool finalData) override;
    void CreateGfx(v3d_CUtilPtr<v3d_CEngShaderGfx>& result, v3d_CUtilNotifyStore* changes,
                   v3d_CEngGfxEnv* gfxEnv) override;

    const ShaderZantorRectData& GetData() const noexcept { return *m_data; }

private:
    v3d_CUtilPtr<v3d_CEngShaderEnv> m_env;
    v3d_CUtilPtr<ShaderZantorRectData> m_data;
    v3d_CUtilPtr<v3d_CEngUtilPaintVariantDef> m_variant;
};
