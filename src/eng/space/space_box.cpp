/*
 * Keeps boxes in the tree by rereading the source: the setters ignore their values and only mark
 * the id pending, and Place later fetches the bound and position from m_source.
 */
#include "eng/space/space_box.h"

struct v3d_CEngEmpSpaceBox::Box final : v3d_CEngSpaceRecord {
    Box(v3d_CEngEmpSpaceBox& registry, int id)
        : v3d_CEngSpaceRecord(id), posNotice(registry, &v3d_CEngSpaceRegistry::MarkPending, id) {}

    void DetachNotices() override { posNotice.Detach(); }

    v3d_CEngSpaceNotice<v3d_CEngSpaceRegistry> posNotice;
};

void v3d_CEngEmpSpaceBox::CreateBox(int id, const v3d_CUtilStr&, const v3d_CUtilStr&) {
    AddRecord(new Box(*this, id));
}

void v3d_CEngEmpSpaceBox::DestroyBox(int id) {
    ReleaseRecord(id);
}
void v3d_CEngEmpSpaceBox::SetBoxPos(int id, int) {
    MarkPending(id);
}
void v3d_CEngEmpSpaceBox::SetBoxBounds(int id, const v3d_EngVec3f&, const v3d_EngVec3f&) {
    MarkPending(id);
}

void v3d_CEngEmpSpaceBox::Place(v3d_CEngSpaceRecord& record) {
    auto& box = static_cast<Box&>(record);
    Unplace(box);
    v3d_CEngSpaceBoxData data;
    if (!m_source.GetBox(box.GetId(), data)) return;
    // Both vectors must be zero to count as no bound, so a box with zero extents off the origin is
    // still placed.
    if ((data.center.IsZero() && data.halfExtents.IsZero()) || data.posId == 0) return;
    // Subscribing before the transform check lets a box rejected there be tried again when its
    // position changes.
    m_source.AddPosNotify(data.posId, box.posNotice);
    const v3d_EngTranslQuatf world = m_source.GetPosTotalTransf(data.posId);
    if (!world.IsFinite() || world.q.IsZero()) return;
    m_tree.Insert(box.GetEntry(), box.GetId(), world.TransformPoint(data.center), world.q, data.halfExtents,
                  0xFFFFFFFFu);
}
