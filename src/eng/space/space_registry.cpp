/*
 * Moves objects from a pending list into the tree: MarkPending queues a record, and FlushPending
 * drains the queue through the derived class's Place before it hands out the tree.
 */
#include "eng/space/space_registry.h"

v3d_CEngSpaceRegistry::~v3d_CEngSpaceRegistry() = default;

void v3d_CEngSpaceRegistry::Reset() {
    m_pending.Clear();
    m_records.SetCount(0);
}

const v3d_CEngEmpFractalMgr& v3d_CEngSpaceRegistry::FlushPending() {
    while (!m_pending.IsEmpty()) {
        v3d_CUtilDListNode* first = m_pending.GetFirst();
        // The node leaves the list before Place runs, so the loop moves on even when Place puts
        // nothing in the tree.
        first->Unlink();
        if (v3d_CEngSpaceRecord* record = FindRecord(static_cast<int>(first->GetOwnerId()))) Place(*record);
    }
    if (m_tree.WantsRelayout()) m_tree.Relayout();
    return m_tree;
}

void v3d_CEngSpaceRegistry::MarkPending(int id) {
    v3d_CEngSpaceRecord* record = FindRecord(id);
    if (record == nullptr) return;
    record->DetachNotices();
    m_pending.Append(&record->m_pending);
}

void v3d_CEngSpaceRegistry::AddRecord(v3d_CEngSpaceRecord* record) {
    const int id = record->GetId();
    if (id < 0) {
        // The registry owns the record from the call on, so one whose negative id cannot index the
        // array is released here.
        const v3d_CUtilPtr<v3d_CEngSpaceRecord> drop(record);
        return;
    }
    m_records.SetAtGrow(id, record);
}

void v3d_CEngSpaceRegistry::ReleaseRecord(int id) {
    if (FindRecord(id) != nullptr) m_records.SetAt(id, nullptr);
}

v3d_CEngSpaceRecord* v3d_CEngSpaceRegistry::FindRecord(int id) const {
    return m_records.IsValidIdx(id) ? m_records.GetAt(id) : nullptr;
}

void v3d_CEngSpaceRegistry::Unplace(v3d_CEngSpaceRecord& record) {
    record.m_entry.Remove();
    record.DetachNotices();
}
