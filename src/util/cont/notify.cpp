#include "util/cont/notify.h"

void v3d_CUtilNotify::Detach() {
    v3d_CUtilNotifyMgr* mgr = m_mgr;
    m_node.Unlink();
    if (mgr == nullptr) return;
    m_mgr = nullptr;
    mgr->OnRemoved();
}

v3d_CUtilNotifyMgr::~v3d_CUtilNotifyMgr() {
    for (v3d_CUtilDListNode& node : m_list) node.GetOwner<v3d_CUtilNotify>()->m_mgr = nullptr;
    m_list.Clear();
}

void v3d_CUtilNotifyMgr::Attach(v3d_CUtilNotify* observer) {
    if (observer == nullptr) return;
    if (observer->m_mgr != nullptr && observer->m_mgr != this) observer->Detach();
    m_list.Append(&observer->m_node);
    observer->m_mgr = this;
}

void v3d_CUtilNotifyMgr::NotifyAll() {
    // The pass works on a list of its own, so observers that re-attach land in the emptied list
    // and wait for the next pass, and observers that die simply leave the pass.
    v3d_CUtilDList pending;
    pending.TakeOver(m_list);
    // No waiting observer may refer to this manager once OnRemoved may have destroyed it.
    for (v3d_CUtilDListNode& node : pending) node.GetOwner<v3d_CUtilNotify>()->m_mgr = nullptr;
    OnRemoved();
    // From here on this manager may be gone: only the pending list is used.
    while (v3d_CUtilDListNode* node = pending.GetFirst()) {
        node->Unlink();
        node->GetOwner<v3d_CUtilNotify>()->OnNotify();
    }
}

v3d_CUtilNotifyEntry::~v3d_CUtilNotifyEntry() {
    m_target.Reset();
    Detach();
}

void v3d_CUtilNotifyEntry::OnNotify() {
    // The signal may release this entry, so it is the last thing done here.
    if (v3d_CUtilNotifyTarget* target = m_target.Get()) target->Signal();
}

void v3d_CUtilNotifyStore::Store(v3d_CUtilNotifyEntry* entry) {
    if (entry == nullptr || !entry->IsAttached()) return;
    entry->SetTarget(this);
    if (m_entries.Find(entry) < 0) m_entries.PushBack(entry);
}

void v3d_CUtilNotifyStore::Clear() {
    for (const auto& entry : m_entries) {
        if (entry->GetTarget() == this) entry->SetTarget(nullptr);
    }
    // Detaching calls the managers, which may reach back here; the array is emptied first.
    v3d_CUtilPtrArrayBase<v3d_CUtilNotifyEntry> entries;
    entries.Swap(m_entries);
    for (const auto& entry : entries) entry->Detach();
}
