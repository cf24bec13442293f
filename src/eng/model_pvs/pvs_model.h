/// The visibility-cell model of the module "eng_model_pvs": its factory (`v3d_CEngModelPvsModelFactory`,
/// the component "modelfactory"), definitions (`v3d_CEngModelPvsModelDef`) and instances
/// (`v3d_CEngModelPvsModelInst`). The model draws nothing: it answers the visibility method bit, the
/// "inf_visib" flag of the leaf that holds a point, and a bound test of what a viewer may see
/// (pvs_data.h).
///
/// The factory makes a new definition for every call, named by the resource base followed by the model
/// name (no "#" in it is special). A definition loads its file at the first operation that needs data,
/// again when final data is first asked of a preliminary load, and after a change of the file, which
/// drops its data and tells its observers once. Instances hold their definition and nothing else.
///
/// Failure: without data (a missing or empty file, a wrong or missing format) points answer visible,
/// no bound test is made and the bound is zero. A thrown read error leaves the definition without data
/// and passes out of the operation that loaded; after a change of the file it is reported instead.
#pragma once

#include "comp/core/res_mgr.h"
#include "eng/interf/eng_obj.h"
#include "eng/interf/model.h"
#include "eng/interf/phys_world.h"
#include "eng/model_pvs/pvs_data.h"
#include "util/base/msg_handler.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/cont/notify.h"

class v3d_CEngModelPvsModelFactory final : public v3d_CEngObjFactory {
public:
    /// Keeps the message handler and the resource manager, replacing earlier ones.
    void SetEnv(const v3d_CEngObjFactoryEnv& env, const v3d_CUtilStr& info) override;
    void CreateObj(v3d_CUtilPtr<v3d_CEngObj>& result, const v3d_CUtilStr& info, const v3d_CUtilStr& resBase,
                   const v3d_CUtilStr& name, v3d_CCompObj* arg0, v3d_CCompObj* arg1) override;

private:
    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
    v3d_CUtilPtr<v3d_CDrvResMgr> m_resMgr;
};

class v3d_CEngModelPvsModelDef final : public v3d_CEngModelDef {
public:
    /// fullName is the file's name in the resource manager; info is argument 0 of every report.
    v3d_CEngModelPvsModelDef(v3d_CUtilMsgHandler* handler, v3d_CDrvResMgr* resMgr, const v3d_CUtilStr& info,
                             const v3d_CUtilStr& fullName);

    void AddNotify(v3d_CUtilNotify& observer) override;
    v3d_CUtilStr GetAuxText(bool) override { return {}; }
    int GetAuxCount(bool) override { return 0; }
    v3d_CUtilStr GetAuxName(bool, int) override { return {}; }
    float GetAuxValue(bool, int) override { return 0; }
    int GetBoneCount(bool) override { return 0; }
    v3d_CUtilStr GetBoneName(bool, int) override { return {}; }
    v3d_CUtilStr GetName() override { return m_name; }
    int GetTexCount(bool) override { return 0; }
    v3d_CUtilStr GetTexName(bool, int) override { return {}; }
    int GetMapExtCount(bool) override { return 0; }
    v3d_CUtilVec2<float> GetMapExt(bool, int) override { return {}; }
    void GetBound(v3d_CUtilVec3<float>& centre, v3d_CUtilVec3<float>& halfExtents,
                  std::span<const v3d_CUtilTranslQuat<float>> transforms, bool final) override;
    /// The visibility bit, with or without data.
    v3d_EngModelMethod GetMethodMask(bool) override { return v3d_EngModelMethod::VisibCell; }
    v3d_CUtilPtr<v3d_CEngModelInst> CreateInst() override;
    int AddCollisionShape(v3d_CEngPhysWorld&) override { return 0; }
    void AllowSourceRelease() override {}

    /// The data, loaded first when nothing is loaded or final is asked of a preliminary load; null
    /// without data.
    const v3d_CEngModelPvsModelData* GetData(bool final);

private:
    void Load(bool final);
    void OnFileChanged();

    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
    v3d_CUtilPtr<v3d_CDrvResMgr> m_resMgr;
    v3d_CUtilStr m_info;
    v3d_CUtilStr m_name;
    v3d_CUtilNotifyObj<v3d_CEngModelPvsModelDef> m_fileObserver;
    v3d_CUtilNotifyMgr m_observers;
    v3d_CUtilPtr<v3d_CEngModelPvsModelData> m_data;
    bool m_loaded = false;
    bool m_final = false;
    bool m_complete = false;
};

class v3d_CEngModelPvsModelInst final : public v3d_CEngModelInst {
public:
    explicit v3d_CEngModelPvsModelInst(v3d_CEngModelPvsModelDef& def) : m_def(&def) {}

    void AddNotify(v3d_CUtilNotify& observer) override { m_def->AddNotify(observer); }
    void ReleaseSource() override {}
    const v3d_CEngModelMesh* Query(v3d_CUtilMemStack&, const v3d_CEngModelQuery&) override { return nullptr; }
    void EnumMeshes(v3d_CUtilMemStackArray<const v3d_CEngModelMesh*>&, v3d_CUtilMemStack&) override {}
    /// The "inf_visib" flag of the point's leaf; true without data or outside every leaf.
    bool IsPointVisible(v3d_CUtilMemStack& mem, bool final, const v3d_CUtilVec3<float>& point) override;
    /// Null without data.
    v3d_CEngBoundTest* CreateBoundTest(v3d_CUtilMemStack& mem, bool final, const v3d_CUtilVec3<float>& point,
                                       const v3d_CUtilMat4x4<float>& instanceToModel) override;

    v3d_CEngModelPvsModelDef& GetDef() const noexcept { return *m_def; }

private:
    v3d_CUtilPtr<v3d_CEngModelPvsModelDef> m_def;
};
