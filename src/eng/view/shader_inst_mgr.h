/// The shader-instance manager: a stage of a client image's pipeline that keeps, for one view context,
/// the shader instance of every scene instance, bound to the instance's model instance.
///
/// Each instance has a record with its shader instance (made by the per-device object of its shader,
/// `v3d_CEngEmpShaderGfxMgr`) and two one-shot hooks, one on the shader instance and one on the model
/// instance; `UpdateInst` re-attaches both, hands the shader instance its model instance, has the view
/// context refresh the instance's query results and, when the load flag is set and the shader no
/// longer needs the model's source data, lets the model instance release it. It runs on
/// `SetInstModel`, `SetInstShader` and whenever a hook fires, so a model that finishes loading reaches
/// its shader. `NotifyInstShader` restarts both instances.
///
/// Ownership: the manager holds counted references to the handler, the shader graphics manager, the
/// model-instance manager of the image and the records; a record holds its shader instance, and its
/// hooks detach when it goes. The graphics access is the shader graphics manager's. A create or
/// destroy with a negative id throws the table's range error. Main thread only.
#pragma once

#include "eng/emp/def_mgr.h"
#include "eng/emp/notify_int.h"
#include "eng/interf/emp_base.h"
#include "eng/interf/shader.h"
#include "eng/view/shader_gfx_mgr.h"
#include "util/cont/ptr_array.h"

class v3d_CEngEmpShaderInstMgr;

class v3d_CEngEmpShaderInstMgrInst : public v3d_CUtilPtrBase {
public:
    v3d_CEngEmpShaderInstMgrInst(v3d_CEngEmpShaderInstMgr* mgr, void (v3d_CEngEmpShaderInstMgr::*update)(int), int id)
        : shaderHook(mgr, update, id), modelHook(mgr, update, id) {}

    v3d_CUtilPtr<v3d_CEngShaderInst> shaderInst;
    v3d_CEngEmpNotifyObjInt<v3d_CEngEmpShaderInstMgr> shaderHook;
    v3d_CEngEmpNotifyObjInt<v3d_CEngEmpShaderInstMgr> modelHook;
};

class v3d_CEngEmpShaderInstMgr final : public v3d_CEngEmpBase {
public:
    /// load: let model instances release their source data once their shader allows it.
    v3d_CEngEmpShaderInstMgr(v3d_CUtilMsgHandler* handler, bool load, v3d_CEngEmpShaderGfxMgr* shaders,
                             v3d_CEngEmpModelInstMgr* modelInsts)
        : m_handler(handler), m_load(load), m_shaders(shaders), m_modelInsts(modelInsts) {}
    ~v3d_CEngEmpShaderInstMgr() override;

    /// Null outside the table, for an empty slot and for a record without shader instance.
    v3d_CEngShaderInst* GetAt(int id) const;
    /// Binds the instance's shader instance and model instance anew; nothing without a record.
    void UpdateInst(int id);

    void Reset() override { m_records.Reset(); }
    void CreateInst(int id, const v3d_CUtilStr& context, const v3d_CUtilStr& name) override;
    void DestroyInst(int id) override { m_records.SetAtGrow(id, nullptr); }
    void SetInstModel(int id, int modelId) override;
    void SetInstShader(int id, int shaderId) override;
    void NotifyInstShader(int id) override;

private:
    using Record = v3d_CEngEmpShaderInstMgrInst;

    Record* Find(int id) const { return m_records.IsValidIdx(id) ? m_records.GetAt(id) : nullptr; }
    v3d_CEngModelInst* FindModelInst(int id) const { return m_modelInsts ? m_modelInsts->GetAt(id) : nullptr; }

    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
    bool m_load;
    v3d_CUtilPtr<v3d_CEngEmpShaderGfxMgr> m_shaders;
    v3d_CUtilPtr<v3d_CEngEmpModelInstMgr> m_modelInsts;
    v3d_CUtilPtrArrayBase<Record> m_records;
};
