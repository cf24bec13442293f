/// The "partic" shader: every triangle of the instance's posed (and skinned) mesh becomes one
/// camera-facing sprite that starts at the triangle's centroid, moves along a path driven by the
/// animation phase, is disturbed and flickers pseudo-randomly but identically every frame, fades in
/// and out over its phase and takes its colour from a colour table at the triangle's texture
/// coordinates. Nothing is kept between frames: the motion is a function of the phase alone.
///
/// Ownership: three counted records. The parameters hold the colour table (reloaded when its resource
/// changes); the device-independent record adds the sprite texture's definition and is the
/// definition's; the per-device record holds the parameters, the sprite texture and the program of
/// one graphics environment, and is shared by that graphics side and its instances. An instance is
/// its own job. Every per-frame
/// array lives in a frame of the render's temporary allocator. Failure: missing keys and bad keywords
/// are reported and take their defaults; a missing colour table leaves the colours untouched; no mesh,
/// no points or no indices draw nothing.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "drv/interf/gfx_types.h"
#include "eng/interf/model_mesh.h"
#include "eng/interf/shader.h"
#include "eng/interf/shader_env.h"
#include "eng/interf/shader_prog.h"
#include "eng/interf/tex.h"
#include "frm/eng/paint/paint_def.h"
#include "util/cont/bitmap.h"
#include "util/cont/notify.h"
#include "util/math/vec.h"

/// The parsed parameters, with the colour table.
class v3d_CEngShaderSpecialParticData : public v3d_CUtilPtrBase {
public:
    v3d_CEngShaderSpecialParticData(v3d_CEngShaderEnv* env, const v3d_CUtilStr& info, v3d_CUtilQlmChunk* params);

    /// Reads the colour table again from its resource.
    void LoadColourTable();

    v3d_CUtilStr info;
    std::uint32_t methodMask = 1;
    int keyGroup = 0;
    bool methodEffects = false;
    bool entireEffects = false;
    v3d_DrvGfxCompare depthTest = v3d_DrvGfxCompare::LessEqual;
    bool depthWrite = true;
    v3d_CUtilPtr<v3d_CEngUtilMaterial> material;
    bool fogEnable = false;
    bool fogBlack = false;
    v3d_DrvGfxBlend blendSrc = v3d_DrvGfxBlend::One;
    v3d_DrvGfxBlend blendDest = v3d_DrvGfxBlend::Zero;
    int animSlot = -1;
    float animVel = 0;
    v3d_CUtilStr colourTexName;
    v3d_CUtilStr particTexName;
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
    v3d_CUtilStr progName;
    int specialMethod = 0;

    /// The offset the motion adds to the model's bound: centre and half extents.
    v3d_CUtilVec3<float> boundCentre;
    v3d_CUtilVec3<float> boundHalf;

    /// Empty when the resource is missing or unreadable.
    v3d_CUtilPtr<v3d_CUtilBitmap> colourTable;

private:
    void ComputeBound();

    v3d_CUtilPtr<v3d_CEngShaderEnv> m_env;
    v3d_CUtilNotifyObj<v3d_CEngShaderSpecialParticData> m_tableObserver;
};

/// The sprites of one frame: position (model space), half size and colour of each particle.
struct v3d_CEngSpecialParticles {
    std::span<v3d_CUtilVec3<float>> positions;
    std::span<float> sizes;
    std::span<v3d_CUtilVec4<float>> colours;
};

/// The particles of the mesh at phase t, into arrays of the stack (one per whole triangle; none for a
/// mesh without points or indices). Triangles naming vertices outside the mesh stay at the origin with
/// size 0.
v3d_CEngSpecialParticles EngSpecial_ComputeParticles(const v3d_CEngShaderSpecialParticData& data,
                                                     const v3d_CEngModelMesh* mesh, float t, v3d_CUtilMemStack& stack);

/// The parameters with the device-independent resources: the sprite texture's definition.
class v3d_CEngShaderSpecialParticDataDef final : public v3d_CUtilPtrBase {
public:
    v3d_CEngShaderSpecialParticDataDef(v3d_CEngShaderEnv* env, const v3d_CUtilStr& info, const v3d_CUtilStr& resBase,
                                       v3d_CUtilQlmChunk* params);

    v3d_CUtilPtr<v3d_CEngShaderSpecialParticData> data;
    /// Null without "partic_tex".
    v3d_CUtilPtr<v3d_CEngTexDef> spriteTex;
};

/// The parameters with the resources of one graphics environment: the sprite texture's device side
/// and the sprite program, each null when not given or not made.
class v3d_CEngShaderSpecialParticDataGfx final : public v3d_CUtilPtrBase {
public:
    v3d_CEngShaderSpecialParticDataGfx(const v3d_CEngShaderSpecialParticDataDef& def, v3d_CUtilNotifyStore* changes,
                                       v3d_CEngGfxEnv* gfxEnv, v3d_CEngShaderEnv* env);

    v3d_CUtilPtr<v3d_CEngShaderSpecialParticData> data;
    v3d_CUtilPtr<v3d_CEngTexGfx> spriteTex;
    v3d_CUtilPtr<v3d_CEngShaderProgGfx> prog;
};

/// An instance, which is also its own job: per render it ensures the posed mesh and collects the
/// lights, and its `Perform` draws the particles. Holds the per-device record.
class v3d_CEngShaderSpecialParticInst final : public v3d_CEngShaderInst, public v3d_CEngShaderJob {
public:
    explicit v3d_CEngShaderSpecialParticInst(v3d_CEngShaderSpecialParticDataGfx* gfx) : m_gfx(gfx) {}

    void AddNotify(v3d_CUtilNotify*) override {}
    void Restart() override {}
    void SetModelInst(v3d_CEngModelInst*) override {}
    void SetQueryResult(v3d_CEngRenderJob*) override {}
    void UpdateIdle(v3d_CEngRenderJob*) override {}
    bool NeedsModelData() override { return true; }
    v3d_CEngShaderJob* CreateJob(v3d_CEngRenderJob* job) override;

    void Enlist(v3d_CEngRenderJob* job, std::uint32_t method, std::uint32_t selector,
                v3d_CEngRenderList& list) override;
    v3d_EngPerformValue Perform(const v3d_CEngRenderPass& entry, v3d_EngPerformValue value) override;

private:
    void SetDeviceState(v3d_CEngRenderJob& job, int texId, int progId, float t) const;

    v3d_CUtilPtr<v3d_CEngShaderSpecialParticDataGfx> m_gfx;
};

/// The graphics side: holds the per-device record; always valid.
class v3d_CEngShaderSpecialParticGfx final : public v3d_CEngShaderGfx {
public:
    explicit v3d_CEngShaderSpecialParticGfx(v3d_CEngShaderSpecialParticDataGfx* data) : m_data(data) {}

    void AddNotify(v3d_CUtilNotify*) override {}
    bool IsValid() override { return true; }
    void CreateInst(v3d_CUtilPtr<v3d_CEngShaderInst>& result, int instId) override;

private:
    v3d_CUtilPtr<v3d_CEngShaderSpecialParticDataGfx> m_data;
};

class v3d_CEngShaderSpecialParticDef final : public v3d_CEngShaderDef {
public:
    v3d_CEngShaderSpecialParticDef(v3d_CEngShaderEnv* env, const v3d_CUtilStr& info, const v3d_CUtilStr& resBase,
                                   v3d_CUtilQlmChunk* params);

    void AddNotify(v3d_CUtilNotify*) override {}
    void GetBound(v3d_CUtilVec3<float>& centre, v3d_CUtilVec3<float>& halfExtents, v3d_EngParamBlock params,
                  v3d_CEngModelDef* modelDef, bool finalData) override;
    std::uint32_t GetMethodMask(v3d_EngParamBlock params, v3d_CEngModelDef* modelDef, bool finalData) override;
    void CreateGfx(v3d_CUtilPtr<v3d_CEngShaderGfx>& result, v3d_CUtilNotifyStore* changes,
                   v3d_CEngGfxEnv* gfxEnv) override;

    v3d_CEngShaderSpecialParticData& GetData() noexcept { return *m_data->data; }

private:
    v3d_CUtilPtr<v3d_CEngShaderEnv> m_env;
    v3d_CUtilPtr<v3d_CEngShaderSpecialParticDataDef> m_data;
};
