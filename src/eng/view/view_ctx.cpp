/*
 * Connects one client image to one graphics environment through three managers, for shader
 * objects, shader instances and textures, to which the getters pass their lookups. Construction
 * enters the host's list and runs `Rebind`, which refreshes the pointers taken from the host and
 * replaces the managers. `UpdateInstQueries` brings the model and shader instance of one id
 * together, skinning the meshes of the first for the second.
 */
#include "eng/view/view_ctx.h"

#include <new>

#include "eng/interf/model.h"
#include "eng/interf/render_job.h"

v3d_CEngImpAccessGfx::~v3d_CEngImpAccessGfx() = default;

v3d_CEngShaderGfx* v3d_CEngImpAccessGfx::GetShaderGfx(int shaderId) {
    return m_shaderGfx ? m_shaderGfx->GetAt(shaderId) : nullptr;
}

v3d_CEngTexGfx* v3d_CEngImpAccessGfx::GetTexGfx(int texId) {
    return m_texGfx ? m_texGfx->GetAt(texId) : nullptr;
}

v3d_CEngShaderInst* v3d_CEngImpAccessGfx::GetShaderInst(int instId) {
    return m_shaderInsts ? m_shaderInsts->GetAt(instId) : nullptr;
}

void v3d_CEngImpAccessGfx::UpdateInstQueries(int instId) {
    v3d_CEngShaderInst* shaderInst = GetShaderInst(instId);
    v3d_CEngModelInst* modelInst = m_modelInsts ? m_modelInsts->GetAt(instId) : nullptr;
    v3d_CEngAccessBase* access = m_access.Get();
    if (shaderInst == nullptr || modelInst == nullptr || access == nullptr || !m_memStack) return;
    v3d_CUtilMemStack& mem = *m_memStack;
    // Opened before `meshes` is declared, so the array is destroyed while its stack memory is
    // still there. The job records live in the same frame and are never deleted singly.
    v3d_CUtilMemStackFrame frame(mem);
    v3d_CUtilMemStackArray<const v3d_CEngModelMesh*> meshes;
    modelInst->EnumMeshes(meshes, mem);
    for (const v3d_CEngModelMesh* mesh : meshes) {
        auto* job = new (mem.Alloc(sizeof(v3d_CEngRenderJob), alignof(v3d_CEngRenderJob))) v3d_CEngRenderJob{};
        job->gfxAccess = m_self;
        job->instId = instId;
        job->plainGeom = mesh;
        job->plainGeomQueried = true;
        job->skinnedGeom = access->SkinGeometry(mem, mesh);
        job->skinnedGeomQueried = true;
        shaderInst->SetQueryResult(job);
    }
}

v3d_CEngImpViewCtx::v3d_CEngImpViewCtx(v3d_CEngViewHost& host, v3d_CUtilMemStack* memStack, v3d_CEngGfxEnv* gfxEnv)
    : v3d_CEngImpAccessGfx(memStack, gfxEnv), m_host(host), m_node(this), m_image(&host.GetHostImage()) {
    // Must precede `Rebind`, which gives this pointer to the shader object manager.
    m_self = this;
    host.GetViewCtxList().Append(&m_node);
    Rebind();
}

v3d_CEngImpViewCtx::~v3d_CEngImpViewCtx() {
    m_node.Unlink();
}

// Shader instances go before the shader objects they were built on.
void v3d_CEngImpViewCtx::ReleaseManagers() {
    m_texGfx.Reset();
    m_shaderInsts.Reset();
    m_shaderGfx.Reset();
}

void v3d_CEngImpViewCtx::Hang(v3d_CEngEmpBase& stage, const v3d_CEngSceneStages& stages) {
    stages.store->Replay(stage);
    // Without a fan-out the stage keeps just the replayed state.
    if (stages.distrib) stages.distrib->AddTarget(&stage);
}

void v3d_CEngImpViewCtx::Rebind() {
    v3d_CEngClientImage& image = m_host.GetHostImage();
    const v3d_CEngSceneStages& stages = m_host.GetHostStages();
    m_access = &image;
    m_handler = image.GetMsgHandler();
    // The handler and stage pointers are refreshed even when there is no scene; the return below
    // then leaves the managers null.
    m_store = stages.store;
    m_modelInsts = stages.modelInsts;
    ReleaseManagers();
    if (!stages.HasScene()) return;

    // Shader objects first: the shader instances take theirs while their own replay runs.
    m_shaderGfx = new v3d_CEngEmpShaderGfxMgr(m_handler.Get(), m_self, stages.shaderDefs.Get());
    Hang(*m_shaderGfx, stages);
    // True unless the host's flags contain `NoReduce`.
    const bool load = !v3d_EngHasImageFlag(m_host.GetHostFlags(), v3d_EngImageFlag::NoReduce);
    m_shaderInsts = new v3d_CEngEmpShaderInstMgr(m_handler.Get(), load, m_shaderGfx.Get(), stages.modelInsts.Get());
    Hang(*m_shaderInsts, stages);
    m_texGfx = new v3d_CEngEmpTexGfxMgr(m_gfxEnv.Get(), stages.texDefs.Get());
    Hang(*m_texGfx, stages);
}
