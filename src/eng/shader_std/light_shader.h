/// The shader type "light" of `eng_shader_std`: the one source of light of the scene. An instance
/// carrying it is a point light at its position; every lit paint pass that collects lights finds it
/// by its bound and method bit and gets its record (light_record.h).
///
/// Keys, read in this order: "emitting" [1], "basecolor" [1 1 1], "multiplier" [1], "sec_basecolor"
/// [basecolor], "sec_multiplier" [multiplier], "range" (required), "exclude_mask" [0]. Channel c of the
/// colour runs from basecolor x multiplier at phase 0 to sec_basecolor x sec_multiplier at phase 1 of
/// the instance's animation mode 1 + c (red 1, green 2, blue 3); without a mode the phase is 0. A light
/// that does not emit lights nothing; an instance whose group shares a bit with "exclude_mask" is not
/// lit by it.
///
/// Bound: the cube of half extent "range" around the position; method bits: `v3d_EngKind::Light`
/// only. Per render job the light pushes two parameter vectors, (world position, range) and (colour,
/// 1), which shaders wrapping it read as their light entry.
///
/// Ownership: definition, graphics side and instance are counted; the instance is its own shader job
/// and keeps nothing per render. Failure: bad fields are reported by the field extractor and read as
/// their defaults; a range of 0 or less, or one that is not finite, makes a light no enumeration
/// finds. Main thread only.
#pragma once

#include "eng/interf/shader.h"
#include "util/base/msg_handler.h"
#include "util/math/vec.h"

struct v3d_CEngShaderStdLightParams {
    bool emitting = true;
    v3d_CUtilVec3<float> baseColour{1, 1, 1};
    float multiplier = 1;
    v3d_CUtilVec3<float> secColour{1, 1, 1};
    float secMultiplier = 1;
    float range = 0;
    int excludeMask = 0;

    /// The colour at the phases of the three channel modes.
    v3d_CUtilVec3<float> ColourAt(const v3d_CUtilVec3<float>& phases) const noexcept;
};

class v3d_CEngShaderStdLightDef final : public v3d_CEngShaderDef {
public:
    /// Reads the keys of the chunk (none: every default, range 0).
    v3d_CEngShaderStdLightDef(v3d_CUtilMsgHandler* handler, const v3d_CUtilQlmChunk* params);

    void AddNotify(v3d_CUtilNotify*) override {}
    void GetBound(v3d_CUtilVec3<float>& centre, v3d_CUtilVec3<float>& halfExtents, v3d_EngParamBlock params,
                  v3d_CEngModelDef* modelDef, bool finalData) override;
    std::uint32_t GetMethodMask(v3d_EngParamBlock params, v3d_CEngModelDef* modelDef, bool finalData) override;
    void CreateGfx(v3d_CUtilPtr<v3d_CEngShaderGfx>& result, v3d_CUtilNotifyStore* changes,
                   v3d_CEngGfxEnv* gfxEnv) override;

    const v3d_CEngShaderStdLightParams& GetParams() const noexcept { return m_params; }

private:
    v3d_CEngShaderStdLightParams m_params;
};

class v3d_CEngShaderStdLightInst final : public v3d_CEngShaderInst, public v3d_CEngShaderJob {
public:
    explicit v3d_CEngShaderStdLightInst(v3d_CEngShaderStdLightDef* def) : m_def(def) {}

    void AddNotify(v3d_CUtilNotify*) override {}
    void Restart() override {}
    void SetModelInst(v3d_CEngModelInst*) override {}
    void SetQueryResult(v3d_CEngRenderJob*) override {}
    void UpdateIdle(v3d_CEngRenderJob*) override {}
    bool NeedsModelData() override { return false; }
    /// Pushes the two parameter vectors; answers this instance.
    v3d_CEngShaderJob* CreateJob(v3d_CEngRenderJob* job) override;

    /// One entry of key group 0 and user id 0 for a lit job the light may reach.
    v3d_EngPerformValue EnlistLight(v3d_CEngRenderJob* lightJob, v3d_EngPerformValue value, v3d_CEngRenderJob* litJob,
                                    v3d_CEngRenderList& lightList) override;
    void PerformLight(const v3d_CEngRenderPass& entry, v3d_CEngRenderJob* litJob) override;
    v3d_EngPerformValue Perform(const v3d_CEngRenderPass&, v3d_EngPerformValue value) override { return value; }

    /// The record of the light's job, weighed for the camera-frame point of the lit object.
    static v3d_CDrvGfxLight MakeRecord(const v3d_CEngShaderStdLightParams& params, v3d_CEngRenderJob& lightJob,
                                       const v3d_CUtilVec3<float>& litPoint);

private:
    v3d_CUtilPtr<v3d_CEngShaderStdLightDef> m_def;
};
