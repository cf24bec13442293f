/// The "occluder" shadow-volume type: wraps the shader of an object that casts shadows. Its job draws
/// the object's shadow volume for the light whose job performs it into the stencil (mark pass), or a
/// volume that undoes the marks (unmark pass). The light's position and the extrusion lengths come
/// from the light job's parameter list, at "pos_param_slot" and "length_param_slot".
///
/// Ownership as for every casting type (shvol_caster.h). Failure: without a light entry, without a
/// positive length or without the mesh it needs, a pass draws nothing; quick mode with a mesh without
/// seal geometry is reported when unmarking.
#pragma once

#include "eng/shvol/shvol_caster.h"
#include "eng/shvol/shvol_def_base.h"

class v3d_CEngShaderShVolOccluderDef final : public v3d_CEngShaderShVolDefBase<v3d_CEngShaderShVolOccluderData> {
public:
    using v3d_CEngShaderShVolDefBase::v3d_CEngShaderShVolDefBase;

    void AddNotify(v3d_CUtilNotify* notice) override;
    void GetBound(v3d_CUtilVec3<float>& centre, v3d_CUtilVec3<float>& halfExtents, v3d_EngParamBlock params,
                  v3d_CEngModelDef* modelDef, bool finalData) override;
    std::uint32_t GetMethodMask(v3d_EngParamBlock params, v3d_CEngModelDef* modelDef, bool finalData) override;
    void CreateGfx(v3d_CUtilPtr<v3d_CEngShaderGfx>& result, v3d_CUtilNotifyStore* changes,
                   v3d_CEngGfxEnv* gfxEnv) override;
};

class v3d_CEngShaderShVolOccluderJob final : public v3d_CEngShaderJob {
public:
    v3d_CEngShaderShVolOccluderJob(v3d_CEngShaderShVolOccluderData& data, v3d_CEngShaderEnv* env,
                                   v3d_CEngShaderJob* child, int progId, ShVol_BatchCache& cache)
        : m_data(data), m_env(env), m_child(child), m_progId(progId), m_cache(cache) {}

    v3d_EngPerformValue EnlistLight(v3d_CEngRenderJob* lightJob, v3d_EngPerformValue value, v3d_CEngRenderJob* litJob,
                                    v3d_CEngRenderList& lightList) override;
    /// The child's entries, then the mark and unmark passes for masks that meet their method masks.
    void Enlist(v3d_CEngRenderJob* job, std::uint32_t method, std::uint32_t selector,
                v3d_CEngRenderList& list) override;
    void PerformLight(const v3d_CEngRenderPass& entry, v3d_CEngRenderJob* litJob) override;
    v3d_EngPerformValue Perform(const v3d_CEngRenderPass& entry, v3d_EngPerformValue value) override;

private:
    /// The light (world position) and the two maximal lengths from the job's parameters.
    struct Light {
        v3d_CUtilVec3<float> position;
        float maxAbs = 0;
        float maxRel = 0;
    };
    /// The frame of one volume: the light in model space and in the camera frame, the length in model
    /// units.
    struct Frame {
        v3d_CUtilVec3<float> modelLight;
        v3d_CUtilVec3<float> cameraLight;
        float length = 0;
    };

    bool ReadLight(const v3d_CEngRenderJob& job, Light& light) const;
    /// The mesh a CPU-built volume is made of: by precision, else the posed paint mesh.
    const v3d_CEngModelMesh* VolumeMesh(v3d_CEngRenderJob& job) const;
    const v3d_CEngModelMesh* SealMesh(v3d_CEngRenderJob& job) const;
    /// False when the length leaves no volume.
    static bool MakeFrame(const v3d_CEngRenderJob& job, const v3d_CEngModelMesh& mesh, const Light& light,
                          Frame& frame);

    bool Mark(v3d_CEngRenderJob& job);
    bool MarkQuick(v3d_CEngRenderJob& job);
    bool Unmark(v3d_CEngRenderJob& job);
    bool UnmarkQuick(v3d_CEngRenderJob& job);

    v3d_CEngShaderShVolOccluderData& m_data;
    v3d_CEngShaderEnv* m_env;
    v3d_CEngShaderJob* m_child;
    int m_progId;
    ShVol_BatchCache& m_cache;
};

class v3d_CEngShaderShVolOccluderInst final
    : public v3d_CEngShaderShVolCasterInst<v3d_CEngShaderShVolOccluderData, v3d_CEngShaderShVolOccluderJob,
                                           v3d_EngModelPurpose::Shadow> {
public:
    using v3d_CEngShaderShVolCasterInst::v3d_CEngShaderShVolCasterInst;
};

/// Valid when the shader program is absent or valid and the child's graphics side exists and is valid.
class v3d_CEngShaderShVolOccluderGfx final
    : public v3d_CEngShaderShVolCasterGfx<v3d_CEngShaderShVolOccluderDef, v3d_CEngShaderShVolOccluderData,
                                          v3d_CEngShaderShVolOccluderInst> {
public:
    using v3d_CEngShaderShVolCasterGfx::v3d_CEngShaderShVolCasterGfx;

    bool IsValid() override { return ProgValid() && ChildValid(); }
};
