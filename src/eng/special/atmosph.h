/// The "atmosph" shader: draws nothing, but while the camera is inside its instance's convex mesh it
/// feeds a fog density and colour into the render's fog, fading in over "border" from the faces.
///
/// The parameters are read once into the definition and shared by its graphics sides and instances.
/// Instances are reached only through the enumeration of the camera position; their `CreateJob`
/// blends the fog and answers no job. A missing mesh (no model, or its points or indices gone) gives
/// no fog. Failure: missing required keys are the extractor's reports, with their defaults.
#pragma once

#include "eng/interf/shader.h"
#include "eng/interf/shader_env.h"
#include "util/math/vec.h"

/// The parsed parameters.
struct v3d_CEngShaderSpecialAtmosphData {
    int keyGroup = 0;
    float border = 0;
    v3d_CUtilVec3<float> colour;
    float density = 0;
    int densityAnimSlot = -1;
};

/// An instance: holds the parameters; its `CreateJob` blends the fog and answers no job.
class v3d_CEngShaderSpecialAtmosphInst final : public v3d_CEngShaderInst {
public:
    explicit v3d_CEngShaderSpecialAtmosphInst(const v3d_CEngShaderSpecialAtmosphData& data) : m_data(data) {}

    void AddNotify(v3d_CUtilNotify*) override {}
    void Restart() override {}
    void SetModelInst(v3d_CEngModelInst*) override {}
    void SetQueryResult(v3d_CEngRenderJob*) override {}
    void UpdateIdle(v3d_CEngRenderJob*) override {}
    bool NeedsModelData() override { return true; }
    v3d_CEngShaderJob* CreateJob(v3d_CEngRenderJob* job) override;

private:
    v3d_CEngShaderSpecialAtmosphData m_data;
};

/// The graphics side: holds the parameters for its instances; always valid.
class v3d_CEngShaderSpecialAtmosphGfx final : public v3d_CEngShaderGfx {
public:
    explicit v3d_CEngShaderSpecialAtmosphGfx(const v3d_CEngShaderSpecialAtmosphData& data) : m_data(data) {}

    void AddNotify(v3d_CUtilNotify*) override {}
    bool IsValid() override { return true; }
    void CreateInst(v3d_CUtilPtr<v3d_CEngShaderInst>& result, int instId) override;

private:
    v3d_CEngShaderSpecialAtmosphData m_data;
};

class v3d_CEngShaderSpecialAtmosphDef final : public v3d_CEngShaderDef {
public:
    v3d_CEngShaderSpecialAtmosphDef(v3d_CEngShaderEnv* env, const v3d_CUtilStr& info, v3d_CUtilQlmChunk* params);

    void AddNotify(v3d_CUtilNotify*) override {}
    void GetBound(v3d_CUtilVec3<float>& centre, v3d_CUtilVec3<float>& halfExtents, v3d_EngParamBlock params,
                  v3d_CEngModelDef* modelDef, bool finalData) override;
    std::uint32_t GetMethodMask(v3d_EngParamBlock params, v3d_CEngModelDef* modelDef, bool finalData) override;
    void CreateGfx(v3d_CUtilPtr<v3d_CEngShaderGfx>& result, v3d_CUtilNotifyStore* changes,
                   v3d_CEngGfxEnv* gfxEnv) override;

    const v3d_CEngShaderSpecialAtmosphData& GetData() const noexcept { return m_data; }

private:
    v3d_CEngShaderSpecialAtmosphData m_data;
};

/// The fog of one atmosphere instance for the job: blended into the job context's fog, which the
/// driver is then given, when the camera is inside the job's mesh.
void EngSpecial_ApplyAtmosphere(const v3d_CEngShaderSpecialAtmosphData& data, v3d_CEngRenderJob& job);
