/*
 * Keeps one live watch per resource name and deletes a watch once it has neither references nor
 * watchers. The last reference going and the last watcher leaving can each bring that about, so
 * each checks for the other before it disposes. The table holds plain pointers, so a dying watch
 * erases its own entry, unless the table has let go of it first.
 */
#include "drv/resupdate/watch_table.h"

#include <utility>

v3d_CDrvResUpdateWatch::v3d_CDrvResUpdateWatch(v3d_CDrvResUpdateWatchTable* table, v3d_CUtilStr name)
    : m_observer(this, &v3d_CDrvResUpdateWatch::Notify), m_name(std::move(name)), m_table(table) {}

v3d_CDrvResUpdateWatch::~v3d_CDrvResUpdateWatch() {
    if (m_table != nullptr) m_table->m_watches.erase(m_name);
}

void v3d_CDrvResUpdateWatch::Notify() {
    // The reference keeps the watch through the pass, so that a watcher that reloads finds it again.
    const v3d_CUtilPtr<v3d_CDrvResUpdateWatch> keep(this);
    NotifyAll();
}

void v3d_CDrvResUpdateWatch::Destroy() {
    if (IsEmpty()) Dispose();
}

// During Notify the reference held there keeps the count above zero, so a watcher leaving in
// mid-pass does not delete the watch.
void v3d_CDrvResUpdateWatch::OnRemoved() {
    if (IsEmpty() && GetRefCount() == 0) Dispose();
}

void v3d_CDrvResUpdateWatch::Dispose() {
    v3d_CUtilPtrBase::Destroy();
}

v3d_CDrvResUpdateWatchTable::~v3d_CDrvResUpdateWatchTable() {
    for (auto& [name, watch] : m_watches) watch->m_table = nullptr;
}

v3d_CUtilPtr<v3d_CDrvResUpdateWatch> v3d_CDrvResUpdateWatchTable::Get(const v3d_CUtilStr& name) {
    if (v3d_CDrvResUpdateWatch* found = Find(name)) return found;
    v3d_CUtilPtr<v3d_CDrvResUpdateWatch> made = new v3d_CDrvResUpdateWatch(this, name);
    m_watches.emplace(name, made.Get());
    return made;
}

v3d_CDrvResUpdateWatch* v3d_CDrvResUpdateWatchTable::Find(const v3d_CUtilStr& name) const {
    const auto found = m_watches.find(name);
    return found != m_watches.end() ? found->second : nullptr;
}

std::vector<v3d_CUtilPtr<v3d_CDrvResUpdateWatch>> v3d_CDrvResUpdateWatchTable::TakeAll() {
    std::vector<v3d_CUtilPtr<v3d_CDrvResUpdateWatch>> taken;
    taken.reserve(m_watches.size());
    for (auto& [name, watch] : m_watches) {
        taken.emplace_back(watch);
        // From here the table may get a new watch of the same name, which the old one's destructor
        // must not erase.
        watch->m_table = nullptr;
    }
    m_watches.clear();
    return taken;
}
