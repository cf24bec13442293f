/// The shader manager: a shader factory for names "resource path#shader name" that reads each shader
/// resource file once, makes its shaders through a child factory, and hands out proxies (definition,
/// graphics side, instance) that follow the file: when it changes, the resource is read again and every
/// live proxy switches to the new shader and tells its observers.
///
/// File: a Quilm tree whose first field is "shaders", holding one chunk per shader with exactly the
/// fields "name" (a string), "type" (a string, handed to the child factory) and "param" (a chunk).
///
/// Ownership: a proxy holds its parent counted (instance -> graphics side -> definition -> resource);
/// the factory's resource index, a resource's definition index and a definition's graphics index hold
/// no references, and each object leaves its parent's index when it dies. Resources hold the message
/// handler, resource manager and child factory counted. Instance proxies are never shared.
///
/// Failure: a name without "#", a missing shader in a final resource, a file without "shaders", a
/// malformed shader chunk and duplicate names are errors to the message handler (thrown without one).
/// After a malformed chunk the shaders read before it are kept and used. A missing shader leaves its
/// proxies without inner object: they draw nothing. Main thread only.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "comp/core/res_mgr.h"
#include "eng/interf/shader.h"
#include "util/base/msg.h"
#include "util/cont/notify.h"

class v3d_CEngFrmShaderMgrRes;
class v3d_CEngFrmShaderMgrDef;
class v3d_CEngFrmShaderMgrGfx;

class v3d_CEngFrmShaderMgrFactory final : public v3d_CEngShaderFactory {
public:
    static constexpr v3d_UtilMsgDef kNoDagger{"mod/eng/frm_shadermgr.no_dagger",
                                              "[0:]No delimiter '##' found in shader name \"[1]\"."};

    v3d_CEngFrmShaderMgrFactory(v3d_CUtilMsgHandler* handler, v3d_CDrvResMgr* resMgr,
                                v3d_CEngShaderFactory* childFactory);
    ~v3d_CEngFrmShaderMgrFactory() override;

    /// Ignored: the manager works with what it was made with.
    void SetEnv(v3d_CEngShaderEnv* env, const v3d_CUtilStr& info) override;
    /// childFactory and params are not used; typeName is "resource#shader", read relative to resBase.
    void CreateDef(v3d_CUtilPtr<v3d_CEngShaderDef>& result, const v3d_CUtilStr& info, const v3d_CUtilStr& resBase,
                   const v3d_CUtilStr& typeName, v3d_CEngShaderFactory* childFactory,
                   const v3d_CUtilQlmChunk* params) override;

    int GetResCount() const noexcept { return static_cast<int>(m_index.size()); }

private:
    friend class v3d_CEngFrmShaderMgrRes;

    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
    v3d_CUtilPtr<v3d_CDrvResMgr> m_resMgr;
    v3d_CUtilPtr<v3d_CEngShaderFactory> m_child;
    std::map<std::string, v3d_CEngFrmShaderMgrRes*, std::less<>> m_index;
};

/// One shader of a resource.
struct v3d_CEngFrmShaderMgrItem {
    v3d_CUtilStr name;
    /// Where the shader's chunk stands in the file, so that duplicate reports point at both.
    v3d_CUtilStr source;
    v3d_CUtilPtr<v3d_CEngShaderDef> def;
};

class v3d_CEngFrmShaderMgrRes final : public v3d_CUtilPtrBase {
public:
    static constexpr v3d_UtilMsgDef kNotFound{"mod/eng/frm_shadermgr.shader_not_found",
                                              "[0:]Shader object \"[1]\" not found in \"[2]\"."};
    // The two layout reports carry no key.
    static constexpr v3d_UtilMsgDef kNoShaders{"", "No 'shaders' field in \"[1]\""};
    static constexpr v3d_UtilMsgDef kMalformed{
        "", "Shaders in \"[1]\" should have exactly 'name', 'type', 'param', in that order."};
    static constexpr v3d_UtilMsgDef kTwice{"eng/base/eng_base_shadersupplier.shader_twice",
                                           "Shader \"[1]\" has the same name \"[2]\"."};
    static constexpr v3d_UtilMsgDef kTwiceSic{"eng/base/eng_base_shadersupplier.shader_twice_sic",
                                              "Sic: Shader \"[1]\" has the same name \"[2]\"."};

    v3d_CEngFrmShaderMgrRes(v3d_CUtilMsgHandler* handler, v3d_CDrvResMgr* resMgr, v3d_CEngShaderFactory* child,
                            const v3d_CUtilStr& path, const v3d_CUtilStr& info);
    ~v3d_CEngFrmShaderMgrRes() override;

    /// Reads the file again and tells the change list.
    void Load();
    /// The shader's definition, or null (reported when the resource is final).
    v3d_CEngShaderDef* Find(const v3d_CUtilStr& name, const v3d_CUtilStr& info);

    const v3d_CUtilStr& GetPath() const noexcept { return m_path; }
    const std::vector<v3d_CEngFrmShaderMgrItem>& GetItems() const noexcept { return m_items; }
    /// Told after each load; every definition proxy reconnects.
    v3d_CUtilNotifyMgr& GetChangeList() noexcept { return m_changes; }

private:
    friend class v3d_CEngFrmShaderMgrFactory;
    friend class v3d_CEngFrmShaderMgrDef;

    void ReadShaders(v3d_CUtilStream* stream);

    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
    v3d_CUtilPtr<v3d_CDrvResMgr> m_resMgr;
    v3d_CUtilPtr<v3d_CEngShaderFactory> m_child;
    v3d_CUtilStr m_path;
    v3d_CUtilStr m_info;
    v3d_CUtilNotifyObj<v3d_CEngFrmShaderMgrRes> m_fileObserver;
    bool m_final = false;
    v3d_CEngFrmShaderMgrFactory* m_factory = nullptr;
    std::vector<v3d_CEngFrmShaderMgrItem> m_items;
    std::map<std::string, v3d_CEngFrmShaderMgrDef*, std::less<>> m_defs;
    v3d_CUtilNotifyMgr m_changes;
};

class v3d_CEngFrmShaderMgrDef final : public v3d_CEngShaderDef {
public:
    v3d_CEngFrmShaderMgrDef(const v3d_CUtilStr& info, v3d_CEngFrmShaderMgrRes* res, const v3d_CUtilStr& resBase,
                            const v3d_CUtilStr& name);
    ~v3d_CEngFrmShaderMgrDef() override;

    void AddNotify(v3d_CUtilNotify* notice) override;
    void GetBound(v3d_CUtilVec3<float>& centre, v3d_CUtilVec3<float>& halfExtents, v3d_EngParamBlock params,
                  v3d_CEngModelDef* modelDef, bool finalData) override;
    std::uint32_t GetMethodMask(v3d_EngParamBlock params, v3d_CEngModelDef* modelDef, bool finalData) override;
    void CreateGfx(v3d_CUtilPtr<v3d_CEngShaderGfx>& result, v3d_CUtilNotifyStore* changes,
                   v3d_CEngGfxEnv* gfxEnv) override;

    /// The shader the proxy stands for now; null when the resource has none of its name.
    v3d_CEngShaderDef* GetInner() const noexcept { return m_inner.Get(); }
    v3d_CEngFrmShaderMgrRes* GetRes() const noexcept { return m_res.Get(); }
    /// Finds the inner definition again and tells the observers.
    void Connect();

private:
    friend class v3d_CEngFrmShaderMgrGfx;

    void OnInnerChanged();

    v3d_CUtilPtr<v3d_CEngFrmShaderMgrRes> m_res;
    v3d_CUtilStr m_info;
    v3d_CUtilStr m_resBase;
    v3d_CUtilStr m_name;
    v3d_CUtilNotifyObj<v3d_CEngFrmShaderMgrDef> m_resObserver;
    v3d_CUtilNotifyObj<v3d_CEngFrmShaderMgrDef> m_innerObserver;
    std::map<v3d_CEngGfxEnv*, v3d_CEngFrmShaderMgrGfx*> m_gfx;
    v3d_CUtilNotifyMgr m_changes;
    v3d_CUtilPtr<v3d_CEngShaderDef> m_inner;
};

class v3d_CEngFrmShaderMgrGfx final : public v3d_CEngShaderGfx {
public:
    v3d_CEngFrmShaderMgrGfx(v3d_CEngFrmShaderMgrDef* def, v3d_CEngGfxEnv* gfxEnv);
    ~v3d_CEngFrmShaderMgrGfx() override;

    void AddNotify(v3d_CUtilNotify* notice) override;
    bool IsValid() override;
    void CreateInst(v3d_CUtilPtr<v3d_CEngShaderInst>& result, int instId) override;

    v3d_CEngShaderGfx* GetInner() const noexcept { return m_inner.Get(); }
    void Connect();

private:
    void OnInnerChanged();

    v3d_CUtilPtr<v3d_CEngFrmShaderMgrDef> m_def;
    v3d_CEngGfxEnv* m_gfxEnv;
    v3d_CUtilNotifyObj<v3d_CEngFrmShaderMgrGfx> m_defObserver;
    v3d_CUtilNotifyObj<v3d_CEngFrmShaderMgrGfx> m_innerObserver;
    v3d_CUtilNotifyStoreObj<v3d_CEngFrmShaderMgrGfx> m_store;
    v3d_CUtilNotifyMgr m_changes;
    v3d_CUtilPtr<v3d_CEngShaderGfx> m_inner;
};

class v3d_CEngFrmShaderMgrInst final : public v3d_CEngShaderInst {
public:
    v3d_CEngFrmShaderMgrInst(v3d_CEngFrmShaderMgrGfx* gfx, int instId);

    void AddNotify(v3d_CUtilNotify* notice) override;
    void Restart() override;
    void SetModelInst(v3d_CEngModelInst* modelInst) override;
    void SetQueryResult(v3d_CEngRenderJob* job) override;
    void UpdateIdle(v3d_CEngRenderJob* job) override;
    bool NeedsModelData() override;
    v3d_CEngShaderJob* CreateJob(v3d_CEngRenderJob* job) override;

    v3d_CEngShaderInst* GetInner() const noexcept { return m_inner.Get(); }
    void Connect();

private:
    void OnInnerChanged();

    v3d_CUtilPtr<v3d_CEngFrmShaderMgrGfx> m_gfx;
    int m_instId;
    v3d_CUtilNotifyObj<v3d_CEngFrmShaderMgrInst> m_gfxObserver;
    v3d_CUtilNotifyObj<v3d_CEngFrmShaderMgrInst> m_innerObserver;
    v3d_CUtilNotifyMgr m_changes;
    v3d_CUtilPtr<v3d_CEngShaderInst> m_inner;
};
