/*
 * Keeps the tree entries of instances in step with the scene. Commands and the four change notices
 * all end in MarkPending, so the setters drop the values they are given and Place reads the
 * current state from m_source. Place stores the bound twice, in local form in the Inst and as a
 * world box in the tree entry, and the two bound getters each read one of these.
 */
#include "eng/space/space_inst.h"

#include "eng/interf/model.h"
#include "eng/interf/shader.h"

struct v3d_CEngEmpSpaceInst::Inst final : v3d_CEngSpaceRecord {
    Inst(v3d_CEngEmpSpaceInst& registry, int id)
        : v3d_CEngSpaceRecord(id),
          posNotice(registry, &v3d_CEngSpaceRegistry::MarkPending, id),
          modelNotice(registry, &v3d_CEngSpaceRegistry::MarkPending, id),
          shaderNotice(registry, &v3d_CEngSpaceRegistry::MarkPending, id),
          kindNotice(registry, &v3d_CEngSpaceRegistry::MarkPending, id) {}

    void DetachNotices() override {
        posNotice.Detach();
        modelNotice.Detach();
        shaderNotice.Detach();
        kindNotice.Detach();
    }

    // Place writes these two only when it succeeds, so they keep old values after a later
    // placement fails. Read them only while the entry is in the tree.
    v3d_EngVec3f localCenter;
    v3d_EngVec3f localHalfExtents;
    v3d_CEngSpaceNotice<v3d_CEngSpaceRegistry> posNotice;
    v3d_CEngSpaceNotice<v3d_CEngSpaceRegistry> modelNotice;
    v3d_CEngSpaceNotice<v3d_CEngSpaceRegistry> shaderNotice;
    v3d_CEngSpaceNotice<v3d_CEngSpaceRegistry> kindNotice;
};

v3d_CEngEmpSpaceInst::v3d_CEngEmpSpaceInst(v3d_CEngSpaceSource& source, v3d_CEngEmpInstKindMgr& kinds, bool finalData)
    : v3d_CEngSpaceRegistry(source), m_kinds(kinds), m_finalData(finalData) {}

void v3d_CEngEmpSpaceInst::CreateInst(int id, const v3d_CUtilStr&, const v3d_CUtilStr&) {
    AddRecord(new Inst(*this, id));
}

void v3d_CEngEmpSpaceInst::DestroyInst(int id) {
    ReleaseRecord(id);
}
void v3d_CEngEmpSpaceInst::SetInstKindBase(int id, int) {
    MarkPending(id);
}
void v3d_CEngEmpSpaceInst::SetInstPos(int id, int) {
    MarkPending(id);
}
void v3d_CEngEmpSpaceInst::SetInstParent(int id, int) {
    MarkPending(id);
}
void v3d_CEngEmpSpaceInst::SetInstProperty(int id, int) {
    MarkPending(id);
}
void v3d_CEngEmpSpaceInst::SetInstModel(int id, int) {
    MarkPending(id);
}
void v3d_CEngEmpSpaceInst::SetInstShader(int id, int) {
    MarkPending(id);
}

bool v3d_CEngEmpSpaceInst::GetInstBound(int id, v3d_EngVec3f& center, v3d_EngVec3f& halfExtents) const {
    const auto* inst = static_cast<const Inst*>(FindRecord(id));
    if (inst == nullptr || !inst->GetEntry().IsInTree()) return false;
    center = inst->localCenter;
    halfExtents = inst->localHalfExtents;
    return true;
}

bool v3d_CEngEmpSpaceInst::GetInstBoundEx(int id, v3d_EngVec3f& center, v3d_EngQuatf& rotation,
                                          v3d_EngVec3f& halfExtents) const {
    const v3d_CEngSpaceRecord* inst = FindRecord(id);
    if (inst == nullptr || !inst->GetEntry().IsInTree()) return false;
    center = inst->GetEntry().GetCenter();
    rotation = inst->GetEntry().GetRotation();
    halfExtents = inst->GetEntry().GetHalfExtents();
    return true;
}

void v3d_CEngEmpSpaceInst::Place(v3d_CEngSpaceRecord& record) {
    auto& inst = static_cast<Inst&>(record);
    // Leaving the tree first means that every early return below keeps the instance out.
    Unplace(inst);
    const int id = inst.GetId();
    v3d_CEngSpaceInstData data;
    // A child instance returns before it subscribes to anything; SetInstParent marks it pending
    // when its parent changes.
    if (!m_source.GetInst(id, data) || data.parentId != 0 || data.posId == 0) return;

    // Subscribed before the transform is checked, so an instance with an unusable transform is
    // tried again once its position changes.
    m_source.AddPosNotify(data.posId, inst.posNotice);
    const v3d_EngTranslQuatf world = m_source.GetPosTotalTransf(data.posId);
    if (!world.IsFinite() || world.q.IsZero()) return;

    v3d_CEngModelDef* model = m_source.GetModelDef(data.modelId);
    v3d_CEngShaderDef* shader = m_source.GetShaderDef(data.shaderId);
    // Both definitions are watched even though only one supplies the bound, since a change in the
    // shader's bound can switch the choice between them.
    if (model != nullptr) model->AddNotify(inst.modelNotice);
    if (shader != nullptr) shader->AddNotify(&inst.shaderNotice);

    v3d_EngVec3f center;
    v3d_EngVec3f halfExtents;
    if (shader != nullptr) shader->GetBound(center, halfExtents, data.params, model, m_finalData);
    if (halfExtents.IsZero() && model != nullptr) {
        // The shader may have set a centre without extents, which must not carry over into the
        // model's bound.
        center = {};
        model->GetBound(center, halfExtents, {}, m_finalData);
    }
    if (halfExtents.IsZero()) return;

    m_kinds.AddKindNotify(id, inst.kindNotice);
    inst.localCenter = center;
    inst.localHalfExtents = halfExtents;
    // With no rotation, a position at (10, 0, 0) and a local centre of (1, 0, 0), the entry is
    // centred at (11, 0, 0) while localCenter stays (1, 0, 0).
    m_tree.Insert(inst.GetEntry(), id, world.TransformPoint(center), world.q, halfExtents, m_kinds.GetKind(id));
}
