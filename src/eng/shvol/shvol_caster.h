/// The graphics side and instance that the two types casting the shadow of their own model share,
/// "occluder" (shvol_occluder.h) and "simple" (shvol_simple.h). They differ only in the purpose of the
/// seal geometry they prepare, in what makes their graphics side valid, and in what a new job does
/// before it is handed out.
///
/// Ownership: the graphics side holds the data, the environment, the graphics environment of the
/// creating context, the child's graphics side and the shader program (null without "shaderprog"); an
/// instance the same with the child's instance in place of its graphics side, and the batch cache of
/// its seal geometry, emptied whenever the model instance changes. A job, on the render's temporary
/// allocator, borrows the data and the cache. Failure: without a child the child's paint is missing.
#pragma once

#include "eng/interf/gfx_env.h"
#include "eng/interf/shader.h"
#include "eng/interf/shader_env.h"
#include "eng/interf/shader_prog.h"
#include "eng/shvol/shvol_batch_cache.h"
#include "eng/shvol/shvol_util.h"
#include "util/base/ptr.h"

/// Job is made from (data, environment, child job, program id, batch cache); Purpose is the mesh
/// purpose whose seal geometry quick mode prepares.
template <class Data, class Job, v3d_EngModelPurpose Purpose>
class v3d_CEngShaderShVolCasterInst : public v3d_CEngShaderInst {
public:
    v3d_CEngShaderShVolCasterInst(v3d_CUtilPtr<Data> data, v3d_CEngShaderEnv* env, v3d_CEngGfxEnv* gfxEnv,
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
    /// The child's first; in quick mode then the seal batch of the mesh.
    void SetQueryResult(v3d_CEngRenderJob* job) override {
        if (m_child) m_child->SetQueryResult(job);
        if (!m_data->quick || job == nullptr) return;
        ShVol_PrepareSealBatch(m_data->batchValid, m_env.Get(), m_gfxEnv.Get(), m_data->info.GetChars(),
                               ShVol_ProgId(m_prog.Get()), job->plainGeom, Purpose, m_cache);
    }
    void UpdateIdle(v3d_CEngRenderJob*) override {}
    bool NeedsModelData() override { return m_data->batchValid; }
    v3d_CEngShaderJob* CreateJob(v3d_CEngRenderJob* job) override {
        v3d_CEngShaderJob* child = m_child ? m_child->CreateJob(job) : nullptr;
        Job* made = ShVol_NewJob<Job>(job, *m_data, m_env.Get(), child, ShVol_ProgId(m_prog.Get()), m_cache);
        if (made != nullptr) JobMade(*made, *job);
        return made;
    }

protected:
    /// Called with every job made, before it is handed out.
    virtual void JobMade(Job&, v3d_CEngRenderJob&) {}

private:
    v3d_CUtilPtr<Data> m_data;
    v3d_CUtilPtr<v3d_CEngShaderEnv> m_env;
    v3d_CUtilPtr<v3d_CEngGfxEnv> m_gfxEnv;
    v3d_CUtilPtr<v3d_CEngShaderInst> m_child;
    v3d_CUtilPtr<v3d_CEngShaderProgGfx> m_prog;
    ShVol_BatchCache m_cache;
};

/// Def is the type's definition, Inst its instance (made from the arguments of the instance above).
template <class Def, class Data, class Inst>
class v3d_CEngShaderShVolCasterGfx : public v3d_CEngShaderGfx {
public:
    v3d_CEngShaderShVolCasterGfx(Def& def, v3d_CUtilNotifyStore* changes, v3d_CEngGfxEnv* gfxEnv)
        : m_data(&def.GetData()), m_env(def.GetEnv()), m_gfxEnv(gfxEnv) {
        if (v3d_CEngShaderDef* child = def.GetChild()) child->CreateGfx(m_child, changes, gfxEnv);
        m_prog = ShVol_MakeProg(m_env.Get(), m_data->shaderProgInfo, m_data->shaderProg, changes, gfxEnv);
    }

    void AddNotify(v3d_CUtilNotify* notice) override {
        if (m_child) m_child->AddNotify(notice);
    }
    void CreateInst(v3d_CUtilPtr<v3d_CEngShaderInst>& result, int instId) override {
        v3d_CUtilPtr<v3d_CEngShaderInst> child;
        if (m_child) m_child->CreateInst(child, instId);
        result = new Inst(m_data, m_env.Get(), m_gfxEnv.Get(), child, m_prog);
    }

protected:
    /// The shader program is absent or valid.
    bool ProgValid() const { return !m_prog || m_prog->IsValid(); }
    bool ChildValid() const { return m_child && m_child->IsValid(); }

private:
    v3d_CUtilPtr<Data> m_data;
    v3d_CUtilPtr<v3d_CEngShaderEnv> m_env;
    v3d_CUtilPtr<v3d_CEngGfxEnv> m_gfxEnv;
    v3d_CUtilPtr<v3d_CEngShaderGfx> m_child;
    v3d_CUtilPtr<v3d_CEngShaderProgGfx> m_prog;
};
