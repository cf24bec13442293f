/// The "glow" shader: a child shader paints the instance as usual, and a flare is added, one additively
/// blended square in camera space at the world position the instance's first parameter vector names,
/// in the colour of the second, scaled down to a brightest channel of 1 when it is brighter. Whether the
/// flare shows is a visibility test of the instance's origin that is not run every frame: each instance
/// on its own countdown ("visib_test_freq" above 0), or one glow per render, the one that has waited
/// longest. The flare fades at "fade_vel" per second of local time when the result changes, whatever
/// the frame rate.
///
/// Ownership: the definition owns the parameters, the child definition and the flare texture's
/// definition; each instance owns its status, which persists between frames. Failure: a child that
/// could not be made leaves the flare alone; no texture binds the default texture.
#pragma once

#include <cstdint>

#include "eng/interf/shader.h"
#include "eng/interf/shader_env.h"
#include "eng/interf/tex.h"

struct v3d_CEngShaderSpecialGlowData {
    v3d_CUtilStr info;
    std::uint32_t methodMask = 1;
    int keyGroup = 0;
    float fadeVel = 0;
    int visibTestFreq = 0;
    float size = 0;
    bool resizeWithDistance = false;
    float minDist = 0;
    float resizeMult = 1;
    float rotationFactor = 0;
    v3d_CUtilStr texName;
};

/// The state of one instance's flare.
struct v3d_CEngShaderSpecialGlowStatus {
    /// The last time is valid.
    bool timing = false;
    double lastTime = 0;
    float fade = 0;
    bool visible = false;
    /// With a test frequency, the countdown to the next test; else the renders waited since the last.
    std::int32_t counter = 0;
};

class v3d_CEngShaderSpecialGlowDef final : public v3d_CEngShaderDef {
public:
    v3d_CEngShaderSpecialGlowDef(v3d_CEngShaderEnv* env, const v3d_CUtilStr& info, const v3d_CUtilStr& resBase,
                                 v3d_CUtilQlmChunk* params);

    void AddNotify(v3d_CUtilNotify* notice) override;
    void GetBound(v3d_CUtilVec3<float>& centre, v3d_CUtilVec3<float>& halfExtents, v3d_EngParamBlock params,
                  v3d_CEngModelDef* modelDef, bool finalData) override;
    std::uint32_t GetMethodMask(v3d_EngParamBlock params, v3d_CEngModelDef* modelDef, bool finalData) override;
    void CreateGfx(v3d_CUtilPtr<v3d_CEngShaderGfx>& result, v3d_CUtilNotifyStore* changes,
                   v3d_CEngGfxEnv* gfxEnv) override;

    const v3d_CEngShaderSpecialGlowData& GetData() const noexcept { return m_data; }

private:
    v3d_CEngShaderSpecialGlowData m_data;
    v3d_CUtilPtr<v3d_CEngShaderDef> m_child;
    v3d_CUtilPtr<v3d_CEngTexDef> m_tex;
};
