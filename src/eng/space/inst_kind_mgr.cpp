/*
 * Recomputes an instance's mask from the store's current data on each setter command and each
 * definition notice, all through `UpdateKind`. The mask lives in the record and again in the dense
 * array, and membership of the kinded list follows it. All three change before observers are
 * called, so an observer that reads the kind sees the new one.
 */
#include "eng/space/inst_kind_mgr.h"

#include "eng/interf/model.h"
#include "eng/interf/shader.h"

struct v3d_CEngEmpInstKindMgr::Inst : v3d_CUtilPtrBase {
    Inst(v3d_CEngEmpInstKindMgr& mgr, int id)
        : modelNotice(mgr, &v3d_CEngEmpInstKindMgr::UpdateKind, id),
          shaderNotice(mgr, &v3d_CEngEmpInstKindMgr::UpdateKind, id) {
        kindedNode.SetOwnerId(id);
    }

    std::uint32_t kind = 0;
    v3d_CEngSpaceNotice<v3d_CEngEmpInstKindMgr> modelNotice;
    v3d_CEngSpaceNotice<v3d_CEngEmpInstKindMgr> shaderNotice;
    v3d_CUtilNotifyMgr observers;
    v3d_CUtilDListNode kindedNode;
};

v3d_CEngEmpInstKindMgr::v3d_CEngEmpInstKindMgr(v3d_CEngSpaceSource& source, bool finalData)
    : m_source(source), m_finalData(finalData) {}

v3d_CEngEmpInstKindMgr::~v3d_CEngEmpInstKindMgr() = default;

void v3d_CEngEmpInstKindMgr::Reset() {
    // Instances with a kind go one by one first, in the order they gained it.
    while (!m_kinded.IsEmpty()) {
        // The node lies inside the record, so its id is read and the node unlinked before the
        // record goes.
        v3d_CUtilDListNode* first = m_kinded.GetFirst();
        const auto id = static_cast<int>(first->GetOwnerId());
        first->Unlink();
        m_insts.SetAt(id, nullptr);
    }
    m_insts.SetCount(0);
    m_kinds.Clear();
}

void v3d_CEngEmpInstKindMgr::CreateInst(int id, const v3d_CUtilStr&, const v3d_CUtilStr&) {
    if (id < 0) return;
    m_insts.SetAtGrow(id, new Inst(*this, id));
    // A new record's kind is 0 as well, so both copies agree until the first setter computes the
    // mask.
    m_kinds.SetAtGrow(id, 0);
}

void v3d_CEngEmpInstKindMgr::DestroyInst(int id) {
    if (Find(id) == nullptr) return;
    m_insts.SetAt(id, nullptr);
    // The array keeps its length, so without this `GetKind` would go on answering the old mask.
    m_kinds.SetAt(id, 0);
}

void v3d_CEngEmpInstKindMgr::SetInstKindBase(int id, int) {
    UpdateKind(id);
}
void v3d_CEngEmpInstKindMgr::SetInstParamSize(int id, int) {
    UpdateKind(id);
}
void v3d_CEngEmpInstKindMgr::SetInstParamData(int id, int, std::span<const std::byte>) {
    UpdateKind(id);
}
void v3d_CEngEmpInstKindMgr::SetInstProperty(int id, int) {
    UpdateKind(id);
}
void v3d_CEngEmpInstKindMgr::SetInstModel(int id, int) {
    UpdateKind(id);
}
void v3d_CEngEmpInstKindMgr::SetInstShader(int id, int) {
    UpdateKind(id);
}

std::uint32_t v3d_CEngEmpInstKindMgr::GetKind(int id) const {
    return id >= 0 && id < m_kinds.GetCount() ? m_kinds.GetData()[id] : 0;
}

void v3d_CEngEmpInstKindMgr::AddKindNotify(int id, v3d_CUtilNotify& observer) {
    if (Inst* inst = Find(id)) inst->observers.Attach(&observer);
}

v3d_CEngEmpInstKindMgr::Inst* v3d_CEngEmpInstKindMgr::Find(int id) const {
    return m_insts.IsValidIdx(id) ? m_insts.GetAt(id) : nullptr;
}

void v3d_CEngEmpInstKindMgr::UpdateKind(int id) {
    Inst* inst = Find(id);
    v3d_CEngSpaceInstData data;
    if (inst == nullptr || !m_source.GetInst(id, data)) return;
    auto kind = static_cast<std::uint32_t>(data.kindBase);
    v3d_CEngShaderDef* shader = m_source.GetShaderDef(data.shaderId);
    v3d_CEngModelDef* model = m_source.GetModelDef(data.modelId);
    // Attached before the comparison below, so that an update which leaves the mask alone still
    // listens to the current definitions. The model is watched even beside a shader, whose mask is
    // computed from it too.
    if (shader != nullptr) shader->AddNotify(&inst->shaderNotice);
    if (model != nullptr) model->AddNotify(inst->modelNotice);
    if (shader != nullptr) {
        // With own bits 4 and a shader mask of 1 the kind is 5, whatever the model's own mask is.
        kind |= shader->GetMethodMask(data.params, model, m_finalData);
    } else if (model != nullptr) {
        kind |= static_cast<std::uint32_t>(model->GetMethodMask(m_finalData));
    }
    if (kind == inst->kind) return;
    inst->kind = kind;
    m_kinds.SetAt(id, kind);
    if (kind != 0) {
        // A change from one nonzero mask to another keeps the instance's place in the list.
        if (!inst->kindedNode.IsLinked()) m_kinded.Append(&inst->kindedNode);
    } else {
        inst->kindedNode.Unlink();
    }
    inst->observers.NotifyAll();
}
