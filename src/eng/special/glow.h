/// The "glow" shader: a child shader paints the instance as usual, and a flare is added, one additively
/// blended square in camera space at the world position the instance's first parameter vector names,
/// in the colour of the second, scaled down to a brightest channel of 1 when it is brighter. Whether the
/// flare shows is a visibility test of the instance's origin that is not run every frame: each instance
/// on its own countdown ("visib_test_freq" above 0), or one glow per render, the one that has waited
/// longest. The flare fades at "fade_vel" per second of local time when the result changes, whatever
/// the frame rate.
///
/// Ownership: the parameters are one counted record, shared by the definition, its graphics sides and
/// their instances; the definition owns the child definition and the flare texture's definition, a
/// graphics side the child's and the texture's device sides, an instance the child's instance and its
/// status, which persists between frames. A job lives on the render's job allocator and borrows its
/// instance's parameters, status and texture. Failure: a child that
/// could not be made leaves the flare alone; no texture binds the default texture.
#pragma once

#include <cstdint>

#include "eng/interf/shader.h"
#include "eng/interf/shader_env.h"
#include "eng/interf/tex.h"
#include "eng/special/special_child.h"
#include "util/math/vec.h"

/// The parsed parameters.
struct v3d_CEngShaderSpecialGlowData final : v3d_CUtilPtrBase {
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

/// The job of one render: the child's job, and the flare's entry and drawing.
class v3d_CEngShaderSpecialGlowJob final : public v3d_CEngShaderJob {
public:
    v3d_CEngShaderSpecialGlowJob(const v3d_CEngShaderSpecialGlowData& data, v3d_CEngShaderSpecialGlowStatus& status,
                                 v3d_CEngTexGfx* tex, v3d_CEngShaderJob* child)
        : m_data(data), m_status(status), m_tex(tex), m_child(child) {}

    v3d_EngPerformValue EnlistLight(v3d_CEngRenderJob* lightJob, v3d_EngPerformValue value, v3d_CEngRenderJob* litJob,
                                    v3d_CEngRenderList& lightList) override;
    /// The child's entries, then the flare's for the main paint, outside nested renders only.
    void Enlist(v3d_CEngRenderJob* job, std::uint32_t method, std::uint32_t selector,
                v3d_CEngRenderList& list) override;
    void PerformLight(const v3d_CEngRenderPass& entry, v3d_CEngRenderJob* litJob) override;
    v3d_EngPerformValue Perform(const v3d_CEngRenderPass& entry, v3d_EngPerformValue value) override;

private:
    void UpdateVisibility(v3d_CEngRenderJob& job);
    void Draw(v3d_CEngRenderJob& job, const v3d_CUtilVec3<float>& p, float s, const v3d_CUtilVec4<float>& colour);

    const v3d_CEngShaderSpecialGlowData& m_data;
    v3d_CEngShaderSpecialGlowStatus& m_status;
    v3d_CEngTexGfx* m_tex;
    v3d_CEngShaderJob* m_child;
};

/// An instance: holds the parameters, the flare texture, the child's instance and the flare's status.
class v3d_CEngShaderSpecialGlowInst final : public v3d_CEngSpecialWrapInst {
public:
    v3d_CEngShaderSpecialGlowInst(v3d_CEngShaderSpecialGlowData* data, v3d_CEngTexGfx* tex, v3d_CEngShaderInst* child,
                                  int instId);

    /// With one test per render, the render's longest wait is raised to this instance's.
    v3d_CEngShaderJob* CreateJob(v3d_CEngRenderJob* job) override;

private:
    v3d_CUtilPtr<v3d_CEngShaderSpecialGlowData> m_data;
    v3d_CUtilPtr<v3d_CEngTexGfx> m_tex;
    v3d_CEngShaderSpecialGlowStatus m_status;
};

/// The graphics side: holds the parameters, the child's graphics side and the flare texture's.
class v3d_CEngShaderSpecialGlowGfx final : public v3d_CEngShaderGfx {
public:
    v3d_CEngShaderSpecialGlowGfx(v3d_CEngShaderSpecialGlowData* data, v3d_CEngShaderGfx* child, v3d_CEngTexGfx* tex)
        : m_data(data), m_child(child), m_tex(tex) {}

    void AddNotify(v3d_CUtilNotify* notice) override;
    bool IsValid() override { return !m_child || m_child->IsValid(); }
    void CreateInst(v3d_CUtilPtr<v3d_CEngShaderInst>& result, int instId) override;

private:
    v3d_CUtilPtr<v3d_CEngShaderSpecialGlowData> m_data;
    v3d_CUtilPtr<v3d_CEngShaderGfx> m_child;
    v3d_CUtilPtr<v3d_CEngTexGfx> m_tex;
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

    const v3d_CEngShaderSpecialGlowData& GetData() const noexcept { return *m_data; }

private:
    v3d_CUtilPtr<v3d_CEngShaderSpecialGlowData> m_data;
    v3d_CUtilPtr<v3d_CEngShaderDef> m_child;
    v3d_CUtilPtr<v3d_CEngTexDef> m_tex;
};
