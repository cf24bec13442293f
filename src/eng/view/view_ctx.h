/// The view context (eng/interf/access_gfx.h): connects a client image to one graphics environment by
/// hanging three graphics managers onto the image's last fan-out, and answers the renderer's
/// questions about the per-device objects they hold.
///
/// `v3d_CEngImpAccessGfx` is the graphics access over the managers; `v3d_CEngImpViewCtx` adds the
/// image and the rebinding. A view context made on an image that already shows a state gets objects
/// for everything in it at once: each new manager is filled by a replay of the image's store before it
/// joins the fan-out. Whenever the stages answering for the image change, the image calls `Rebind`,
/// which drops the managers (their last release takes them out of the fan-out and frees their
/// objects, "<white>" included) and makes new ones for the new stages; without a scene there are none,
/// and the per-object operations answer null or 0.
///
/// Ownership: the view context holds its image, the environment, the image's store and model
/// instances and its managers (counted), and watches the image's query object; the image lists it
/// through the embedded node. Nothing is reported. Main thread only.
#pragma once

#include "eng/interf/access_gfx.h"
#include "eng/interf/access_int.h"
#include "eng/interf/client_image.h"
#include "eng/interf/gfx_env.h"
#include "eng/view/scene_stages.h"
#include "eng/view/shader_gfx_mgr.h"
#include "eng/view/shader_inst_mgr.h"
#include "eng/view/tex_gfx_mgr.h"
#include "util/base/eye.h"
#include "util/cont/dlist.h"
#include "util/mem/mem_stack.h"

class v3d_CEngImpAccessGfx : public virtual v3d_CEngAccessGfxInt {
public:
    v3d_CEngAccessBase* GetAccess() override { return m_access.Get(); }
    v3d_CUtilMsgHandler* GetMsgHandler() override { return m_handler.Get(); }
    v3d_CUtilMemStack* GetMemStack() override { return m_memStack.Get(); }
    v3d_CEngGfxEnv* GetGfxEnv() override { return m_gfxEnv.Get(); }
    v3d_CEngShaderGfx* GetShaderGfx(int shaderId) override;
    v3d_CEngTexGfx* GetTexGfx(int texId) override;
    v3d_CEngShaderInst* GetShaderInst(int instId) override;
    /// Hands the shader instance one query record per mesh of the instance's model instance, each with
    /// the geometry skinned by the image's query interface, inside a frame of the temporary allocator.
    void UpdateInstQueries(int instId) override;
    int GetWhiteTex() override { return m_texGfx ? m_texGfx->GetWhiteTex() : 0; }
    int GetTexGfxCount() override { return m_texGfx ? m_texGfx->GetCount() : 0; }

protected:
    v3d_CEngImpAccessGfx(v3d_CUtilMemStack* memStack, v3d_CEngGfxEnv* gfxEnv)
        : m_memStack(memStack), m_gfxEnv(gfxEnv) {}
    ~v3d_CEngImpAccessGfx() override;

    v3d_CUtilPtr<v3d_CUtilMemStack> m_memStack;
    /// The view context's own watched part, which shader objects are given.
    v3d_CEngAccessGfxBase* m_self = nullptr;
    v3d_CUtilEye<v3d_CEngAccessBase> m_access;
    v3d_CUtilPtr<v3d_CEngGfxEnv> m_gfxEnv;
    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
    v3d_CUtilPtr<v3d_CEngEmpStore> m_store;
    v3d_CUtilPtr<v3d_CEngEmpModelInstMgr> m_modelInsts;
    v3d_CUtilPtr<v3d_CEngEmpTexGfxMgr> m_texGfx;
    v3d_CUtilPtr<v3d_CEngEmpShaderGfxMgr> m_shaderGfx;
    v3d_CUtilPtr<v3d_CEngEmpShaderInstMgr> m_shaderInsts;
};

class v3d_CEngImpViewCtx final : public v3d_CEngViewCtx, public v3d_CEngImpAccessGfx {
public:
    /// Enters itself in the host's list and binds to its current stages. gfxEnv must have a driver.
    v3d_CEngImpViewCtx(v3d_CEngViewHost& host, v3d_CUtilMemStack* memStack, v3d_CEngGfxEnv* gfxEnv);
    /// Leaves the list, then lets go of the image and the managers.
    ~v3d_CEngImpViewCtx() override;

    v3d_CEngClientImage* GetImage() override { return m_image.Get(); }
    /// Makes new managers for the stages that answer for the image now.
    void Rebind();

private:
    void ReleaseManagers();
    /// Replays the store into the stage, then adds it to the fan-out.
    void Hang(v3d_CEngEmpBase& stage, const v3d_CEngSceneStages& stages);

    v3d_CEngViewHost& m_host;
    v3d_CUtilDListNode m_node;
    v3d_CUtilPtr<v3d_CEngClientImage> m_image;
};
