#include <cstdint>
#include <map>
#include "drv/interf/gfx_eng.h"

#include "eng/shvol/shvol_batch_cache.h"
#include "eng/shvol/shvol_geom.h"
#include "eng/shvol/shvol_passes.h"
#include "eng/shvol/shvol_shaders.h"
#include "eng/shvol/shvol_util.h"
#include "frm/eng/render/batch_mgr.h"
#include "frm/eng/render/job_ctx.h"
#include "frm/eng/render/job_model.h"
#include "frm/eng/render/job_ops.h"
#include "frm/eng/render/render_list.h"

namespace {

using Vec3 = v3d_CUtilVec3<float>;
using Vec4 = v3d_CUtilVec4<float>;
using Data = v3d_CEngShaderShVolOccluderData;

enum Pass { kMark = 0, kUnmark = 1 };

class OccluderJob final : public v3d_CEngShaderJob {
public:
    OccluderJob(Data& data, v3d_CEngShaderEnv* env, v3d_CEngShaderJob* child, int progId, ShVol_BatchCache& cache)
        : m_data(data), m_env(env), m_child(child), m_progId(progId), m_cache(cache) {}

    v3d_EngPerformValue EnlistLight(v3d_CEngRenderJob* lightJob, v3d_EngPerformValue value, v3d_CEngRenderJob* litJob,
                                    v3d_CEngRenderList& lightList) override {
        return m_child != nullptr ? m_child->EnlistLight(lightJob, value, litJob, lightList) : value;
    }
    void Enlist(v3d_CEngRenderJob* job, std::uint32_t method, std::uint32_t selector,
                v3d_CEngRenderList& list) override {
        if (m_child != nullptr) m_child->Enlist(job, method, selector, list);
        if ((selector & std::uint32_t(m_data.methodMaskMark)) != 0) EngUtil_AddKeyedPass(list, job, this, 0, 0, kMark);
        if ((selector & std::uint32_t(m_data.methodMaskUnmark)) != 0)
            EngUtil_AddKeyedPass(list, job, this, 0, 0, kUnmark);
    }
    void PerformLight(const v3d_CEngRenderPass& entry, v3d_CEngRenderJob* litJob) override {
        if (m_child != nullptr) m_child->PerformLight(entry, litJob);
    }
    v3d_EngPerformValue Perform(const v3d_CEngRenderPass& entry, v3d_EngPerformValue value) override {
        if (entry.job == nullptr || entry.job->jobCtx == nullptr) return value;
        const int pass = static_cast<int>(entry.key & 0xFFFF);
        bool drew = false;
        if (pass == kMark)
            drew = m_data.quick ? MarkQuick(*entry.job) : Mark(*entry.job);
        else if (pass == kUnmark)
            drew = m_data.quick ? UnmarkQuick(*entry.job) : Unmark(*entry.job);
        return drew ? nullptr : value;
    }

private:
    // The light (world position, range) and the two maximal lengths from the job's parameters.
    struct Light {
        Vec3 position;
        float maxAbs = 0;
        float maxRel = 0;
    };
    bool ReadLight(const v3d_CEngRenderJob& job, Light& light) const {
        const auto& vectors = job.params.vectors;
        const int pos = m_data.posParamSlot;
        if (pos < 0 || pos >= vectors.GetCount() || !(vectors[pos].w > 0)) return false;
        const int len = m_data.lengthParamSlot;
        const Vec4 lengths = len >= 0 && len < vectors.GetCount() ? vectors[len] : Vec4{};
        light = {{vectors[pos].x, vectors[pos].y, vectors[pos].z}, lengths.x, lengths.y};
        return light.maxAbs > 0 && light.maxRel > 0;
    }

    // The mesh a CPU-built volume is made of: by precision, else the posed paint mesh.
    const v3d_CEngModelMesh* VolumeMesh(v3d_CEngRenderJob& job) const {
        if (m_data.precFac > 0) {
            EngUtil_JobFetchPose(job);
            return EngUtil_JobQueryPoseSkinned(job, job.pose, int(v3d_EngModelPurpose::ShadowPrecise), m_data.precFac);
        }
        EngUtil_JobEnsurePoseQueryEx(job);
        return job.skinnedGeom;
    }
    const v3d_CEngModelMesh* SealMesh(v3d_CEngRenderJob& job) const {
        EngUtil_JobFetchPose(job);
        return EngUtil_JobQueryPose(job, job.pose, int(v3d_EngModelPurpose::Shadow), m_data.precFac);
    }

    // The frame of one volume: the light in model space and in the camera frame, the length in model
    // units; false when the length leaves no volume.
    struct Frame {
        Vec3 modelLight;
        Vec3 cameraLight;
        float length = 0;
    };
    static bool MakeFrame(const v3d_CEngRenderJob& job, const v3d_CEngModelMesh& mesh, const Light& light,
                          Frame& frame) {
        const v3d_CUtilTranslQuat<float> toWorld = ShVol_ModelToWorld(job);
        const float length = ShVol_ExtrusionLength(mesh.boundHalfExtents, toWorld.q, light.maxAbs, light.maxRel);
        const float s2 = toWorld.q.GetSquaredLength();
        if (!(length > 0) || !(s2 > 0)) return false;
        frame.modelLight = toWorld.InverseTransformPoint(light.position);
        frame.cameraLight = job.jobCtx->invCamera.TransformPoint(light.position);
        frame.length = length / s2;
        return frame.modelLight.IsFinite();
    }

    v3d_CUtilMemStack& Stack(const v3d_CEngRenderJob& job) const { return *job.jobCtx->memStack; }
    const char* Name() const { return m_data.info.GetChars(); }

    bool Mark(v3d_CEngRenderJob& job) {
        Light light;
        Frame frame;
        const v3d_CEngModelMesh* mesh = ReadLight(job, light) ? VolumeMesh(job) : nullptr;
        if (mesh == nullptr || !MakeFrame(job, *mesh, light, frame)) return false;
        const v3d_CEngShVolVolume* volume =
            ShVol_BuildEdgeVolume(ShVol_Handler(m_env), EngUtil_JobCtxAccess(*job.jobCtx), job.instId, Stack(job), mesh,
                                  frame.modelLight, m_data.shrink, frame.length, false, m_data.backface);
        const v3d_CDrvGfxDrawRec* rec = ShVol_MeshPaint(Name(), Stack(job), m_progId, volume);
        if (rec == nullptr) return false;
        EngUtil_JobSetupCamera(job);
        return ShVol_DrawMarkDepthFail(*job.jobCtx, rec, 0);
    }

    bool MarkQuick(v3d_CEngRenderJob& job) {
        Light light;
        Frame frame;
        const v3d_CEngModelMesh* mesh = ReadLight(job, light) ? SealMesh(job) : nullptr;
        if (mesh == nullptr || !mesh->seal[0] || !MakeFrame(job, *mesh, light, frame)) return false;
        int batchId = 0;
        const v3d_CDrvGfxDrawRec* rec = nullptr;
        const auto found = m_cache.find(mesh->variantStamp);
        if (found != m_cache.end() && found->second) batchId = found->second->GetBatchId();
        if (found == m_cache.end() || !found->second || !found->second->IsValid())
            rec = ShVol_SealPaint(Name(), Stack(job), m_progId, mesh);
        if (rec == nullptr && batchId == 0) return false;
        EngUtil_JobSetupCamera(job);
        ShVol_SetBoneTransfs(*job.jobCtx->gfx, *mesh);
        return ShVol_DrawMarkProg(*job.jobCtx, rec, batchId,
                                  {frame.cameraLight, frame.length, m_data.gap, !mesh->seal[1], m_data.backface});
    }

    bool Unmark(v3d_CEngRenderJob& job) {
        Light light;
        Frame frame;
        const v3d_CEngModelMesh* mesh = ReadLight(job, light) ? VolumeMesh(job) : nullptr;
        if (mesh == nullptr || !MakeFrame(job, *mesh, light, frame)) return false;
        const Vec3& h = mesh->boundHalfExtents;
        const Vec3* points = ShVol_BuildBoxVolume(Stack(job), mesh->boundCentre, {h.x, 0, 0}, {0, h.y, 0}, {0, 0, h.z},
                                                  frame.modelLight, frame.length);
        const v3d_CDrvGfxDrawRec* rec = ShVol_BoxVolumePaint(Name(), Stack(job), points);
        EngUtil_JobSetupCamera(job);
        return ShVol_DrawUnmark(*job.jobCtx, rec, 0);
    }

    bool UnmarkQuick(v3d_CEngRenderJob& job) {
        Light light;
        if (!ReadLight(job, light)) return false;
        const v3d_CEngModelMesh* mesh = SealMesh(job);
        if (mesh == nullptr) return false;
        if (!mesh->seal[0]) {
            ShVol_ReportNoSeal(ShVol_Handler(m_env), EngUtil_JobCtxAccess(*job.jobCtx), job.instId);
            return false;
        }
        Frame frame;
        if (!MakeFrame(job, *mesh, light, frame)) return false;
        const Vec3& h = mesh->boundHalfExtents;
        const v3d_CDrvGfxDrawRec* rec =
            ShVol_BuildSealBox(Name(), Stack(job), mesh->boundCentre, {h.x, 0, 0}, {0, h.y, 0}, {0, 0, h.z}, m_progId);
        EngUtil_JobSetupCamera(job);
        return ShVol_DrawUnmarkProg(*job.jobCtx, rec, 0, {frame.cameraLight, frame.length, m_data.gap, false, false});
    }

    Data& m_data;
    v3d_CEngShaderEnv* m_env;
    v3d_CEngShaderJob* m_child;
    int m_progId;
    ShVol_BatchCache& m_cache;
};

class OccluderInst final : public v3d_CEngShaderInst {
public:
    OccluderInst(v3d_CUtilPtr<Data> data, v3d_CEngShaderEnv* env, v3d_CEngGfxEnv* gfxEnv,
                 v3d_CUtilPtr<v3d_CEngShaderInst> child, v3d_CUtilPtr<v3d_CEngShaderProgGfx> prog)
        : m_data(std::move(data)), m_env(env), m_gfxEnv(gfxEnv), m_child(std::move(child)), m_prog(std::move(prog)) {}

    void AddNotify(v3d_CUtilNotify* notice) override {
        if (m_child) m_child->AddNotify(notice);
    }
    void Restart() override {
        if (m_child) m_child->Restart();
    }
    void SetModelInst(v3d_CEngModelInst* modelInst) override {
        if (m_child) m_child->SetModelInst(modelInst);
        m_cache.clear();
    }
    void SetQueryResult(v3d_CEngRenderJob* job) override {
        if (m_child) m_child->SetQueryResult(job);
        if (!m_data->quick || job == nullptr) return;
        ShVol_PrepareSealBatch(m_data->batchValid, m_env.Get(), m_gfxEnv.Get(), m_data->info.GetChars(),
                               ShVol_ProgId(m_prog.Get()), job->plainGeom, v3d_EngModelPurpose::Shadow, m_cache);
    }
    void UpdateIdle(v3d_CEngRenderJob*) override {}
    bool NeedsModelData() override { return m_data->batchValid; }
    v3d_CEngShaderJob* CreateJob(v3d_CEngRenderJob* job) override {
        v3d_CEngShaderJob* child = m_child ? m_child->CreateJob(job) : nullptr;
        return ShVol_NewJob<OccluderJob>(job, *m_data, m_env.Get(), child, ShVol_ProgId(m_prog.Get()), m_cache);
    }

private:
    v3d_CUtilPtr<Data> m_data;
    v3d_CUtilPtr<v3d_CEngShaderEnv> m_env;
    v3d_CUtilPtr<v3d_CEngGfxEnv> m_gfxEnv;
    v3d_CUtilPtr<v3d_CEngShaderInst> m_child;
    v3d_CUtilPtr<v3d_CEngShaderProgGfx> m_prog;
    ShVol_BatchCache m_cache;
};

class OccluderGfx final : public v3d_CEngShaderGfx {
public:
    OccluderGfx(v3d_CEngShaderShVolOccluderDef& def, v3d_CUtilNotifyStore* changes, v3d_CEngGfxEnv* gfxEnv)
        : m_data(&def.GetData()), m_env(def.GetEnv()), m_gfxEnv(gfxEnv) {
        if (v3d_CEngShaderDef* child = def.GetChild()) child->CreateGfx(m_child, changes, gfxEnv);
        m_prog = ShVol_MakeProg(m_env.Get(), m_data->shaderProgInfo, m_data->shaderProg, changes, gfxEnv);
    }

    void AddNotify(v3d_CUtilNotify* notice) override {
        if (m_child) m_child->AddNotify(notice);
    }
    bool IsValid() override { return (!m_prog || m_prog->IsValid()) && m_child && m_child->IsValid(); }
    void CreateInst(v3d_CUtilPtr<v3d_CEngShaderInst>& result, int instId) override {
        v3d_CUtilPtr<v3d_CEngShaderInst> child;
        if (m_child) m_child->CreateInst(child, instId);
        result = new OccluderInst(m_data, m_env.Get(), m_gfxEnv.Get(), child, m_prog);
    }

private:
    v3d_CUtilPtr<Data> m_data;
    v3d_CUtilPtr<v3d_CEngShaderEnv> m_env;
    v3d_CUtilPtr<v3d_CEngGfxEnv> m_gfxEnv;
    v3d_CUtilPtr<v3d_CEngShaderGfx> m_child;
    v3d_CUtilPtr<v3d_CEngShaderProgGfx> m_prog;
};

}  // namespace

void ShVol_PrepareSealBatch(bool& batchValid, v3d_CEngShaderEnv* env, v3d_CEngGfxEnv* gfxEnv, const char* name,
                            int progId, const v3d_CEngModelMesh* mesh, v3d_EngModelPurpose purpose,
                            ShVol_BatchCache& cache) {
    if (mesh == nullptr || mesh->variantStamp == 0 || mesh->purpose != purpose || !mesh->seal[0]) return;
    v3d_CUtilMemStack* stack = env != nullptr ? env->GetMemStack() : nullptr;
    if (stack == nullptr) return;
    v3d_CUtilMemStackFrame frame(*stack);
    const v3d_CDrvGfxDrawRec* rec = ShVol_SealPaint(name, *stack, progId, mesh);
    v3d_CEngGfxBatchMgr* batches = env->GetGfxBatchMgr();
    batchValid = true;
    if (batches == nullptr || rec == nullptr) return;
    v3d_CUtilPtr<v3d_CEngGfxBatchObj> batch = batches->GetBatch(gfxEnv, rec);
    if (!batch) return;
    cache[mesh->variantStamp] = batch;
    batchValid = batch->IsValid();
}

void v3d_CEngShaderShVolOccluderDef::AddNotify(v3d_CUtilNotify* notice) {
    if (m_child) m_child->AddNotify(notice);
}

void v3d_CEngShaderShVolOccluderDef::GetBound(v3d_CUtilVec3<float>& centre, v3d_CUtilVec3<float>& halfExtents,
                                              v3d_EngParamBlock params, v3d_CEngModelDef* modelDef, bool finalData) {
    ChildBound(centre, halfExtents, params, modelDef, finalData);
}

std::uint32_t v3d_CEngShaderShVolOccluderDef::GetMethodMask(v3d_EngParamBlock params, v3d_CEngModelDef* modelDef,
                                                            bool finalData) {
    return ChildMethods(params, modelDef, finalData);
}

void v3d_CEngShaderShVolOccluderDef::CreateGfx(v3d_CUtilPtr<v3d_CEngShaderGfx>& result, v3d_CUtilNotifyStore* changes,
                                               v3d_CEngGfxEnv* gfxEnv) {
    result = new OccluderGfx(*this, changes, gfxEnv);
}
