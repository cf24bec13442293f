/// The standard mesh model of one object of a model file (`v3d_CEngModelStdModelDef`) and its
/// instances (`v3d_CEngModelStdModelInst`), answering the model interfaces of eng/interf/model.h from
/// the object's data.
///
/// A definition is shared per object name while it lives and holds its resource (model_res.h). It
/// fetches its data lazily: once, and again when final data is asked of a preliminary fetch. When the
/// file changes the definition drops its data, tells its observers once, and fetches again at the next
/// operation. Instances hold their definition and keep no state of their own.
///
/// Failure: without data (a missing file, an object the file lacks) every operation answers its
/// neutral value. A format error of the file throws out of the fetch that loaded it (the definition's
/// construction, or the first operation asking for final data of a preliminary load).
#pragma once

#include "eng/interf/model.h"
#include "eng/interf/phys_world.h"
#include "eng/model/model_data.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/cont/notify.h"

class v3d_CEngModelStdModelRes;

class v3d_CEngModelStdModelDef final : public v3d_CEngModelDef {
public:
    /// Enters itself into the resource's list of live definitions; fetches nothing yet.
    v3d_CEngModelStdModelDef(v3d_CEngModelStdModelRes& res, const v3d_CUtilStr& objectName);
    ~v3d_CEngModelStdModelDef() override;

    void AddNotify(v3d_CUtilNotify& observer) override;
    v3d_CUtilStr GetAuxText(bool final) override;
    int GetAuxCount(bool final) override;
    v3d_CUtilStr GetAuxName(bool final, int index) override;
    float GetAuxValue(bool final, int index) override;
    int GetBoneCount(bool final) override;
    v3d_CUtilStr GetBoneName(bool final, int index) override;
    int GetTexCount(bool final) override;
    v3d_CUtilStr GetTexName(bool final, int index) override;
    int GetMapExtCount(bool final) override;
    v3d_CUtilVec2<float> GetMapExt(bool final, int index) override;
    void GetBound(v3d_CUtilVec3<float>& centre, v3d_CUtilVec3<float>& halfExtents,
                  std::span<const v3d_CUtilTranslQuat<float>> transforms, bool final) override;
    v3d_EngModelMethod GetMethodMask(bool final) override;
    v3d_CUtilPtr<v3d_CEngModelInst> CreateInst() override;
    int AddCollisionShape(v3d_CEngPhysWorld& physics) override;
    void AllowSourceRelease() override;

    const v3d_CUtilStr& GetObjectName() const noexcept { return m_name; }
    /// The data, fetched first when nothing was fetched or final is asked of a preliminary fetch; null
    /// without data.
    v3d_CEngModelStdModelData* GetData(bool final);
    /// The data as it is, fetched (not final) only when nothing was fetched yet.
    v3d_CEngModelStdModelData* GetDataAsIs();

private:
    void DropData();

    v3d_CUtilStr m_name;
    v3d_CUtilPtr<v3d_CEngModelStdModelRes> m_res;
    v3d_CUtilNotifyObj<v3d_CEngModelStdModelDef> m_resObserver;
    v3d_CUtilNotifyMgr m_observers;
    v3d_CUtilPtr<v3d_CEngModelStdModelData> m_data;
    bool m_fetched = false;
    bool m_final = false;
};

class v3d_CEngModelStdModelInst final : public v3d_CEngModelInst {
public:
    explicit v3d_CEngModelStdModelInst(v3d_CEngModelStdModelDef& def) : m_def(&def) {}

    void AddNotify(v3d_CUtilNotify& observer) override { m_def->AddNotify(observer); }
    void ReleaseSource() override;
    const v3d_CEngModelMesh* Query(v3d_CUtilMemStack& mem, const v3d_CEngModelQuery& query) override;
    void EnumMeshes(v3d_CUtilMemStackArray<const v3d_CEngModelMesh*>& meshes, v3d_CUtilMemStack& mem) override;
    v3d_CEngModelCollisionTree GetCollisionTree(bool final) override;

    v3d_CEngModelStdModelDef& GetDef() const noexcept { return *m_def; }

private:
    v3d_CUtilPtr<v3d_CEngModelStdModelDef> m_def;
};
