/// The overlay's watch bookkeeping: for each resource name, the watchers of whoever loaded it, told
/// once when the resource changes.
///
/// A watch (`v3d_CDrvResUpdateWatch`) is counted and lives while it is referenced or watched: once
/// neither holds it removes itself from its table and is destroyed. It has an observer of its own to
/// hand to a child manager as the watcher of the child's resource, so that the child's news reaches
/// the watch's watchers. Telling is one-shot: `Notify` detaches every watcher before calling it, and a
/// watcher that reloads the resource while it is told attaches again for the next change.
/// The table borrows its watches; when it dies it forgets them, and a watched one lives on until its
/// last watcher leaves. One thread.
#pragma once

#include <map>
#include <vector>

#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/cont/notify.h"

class v3d_CDrvResUpdateWatchTable;

class v3d_CDrvResUpdateWatch final : public v3d_CUtilPtrBase, private v3d_CUtilNotifyMgr {
public:
    v3d_CDrvResUpdateWatch(v3d_CDrvResUpdateWatchTable* table, v3d_CUtilStr name);
    ~v3d_CDrvResUpdateWatch() override;

    const v3d_CUtilStr& GetName() const noexcept { return m_name; }
    /// Null is ignored.
    void Attach(v3d_CUtilNotify* watcher) { v3d_CUtilNotifyMgr::Attach(watcher); }
    int GetWatcherCount() const noexcept { return GetCount(); }
    bool IsWatchedBy(const v3d_CUtilNotify* watcher) const noexcept { return IsAttached(watcher); }
    /// What a child manager is given as the watcher; telling it is `Notify`.
    v3d_CUtilNotify* GetObserver() noexcept { return &m_observer; }
    /// Tells every watcher once, in the order they attached.
    void Notify();

    /// Stays alive while a watcher is attached.
    void Destroy() override;

private:
    friend class v3d_CDrvResUpdateWatchTable;

    void OnRemoved() override;
    /// Leaves the table and deletes the watch.
    void Dispose();

    v3d_CUtilNotifyObj<v3d_CDrvResUpdateWatch> m_observer;
    v3d_CUtilStr m_name;
    v3d_CDrvResUpdateWatchTable* m_table;
};

class v3d_CDrvResUpdateWatchTable {
public:
    v3d_CDrvResUpdateWatchTable() = default;
    v3d_CDrvResUpdateWatchTable(const v3d_CDrvResUpdateWatchTable&) = delete;
    v3d_CDrvResUpdateWatchTable& operator=(const v3d_CDrvResUpdateWatchTable&) = delete;
    ~v3d_CDrvResUpdateWatchTable();

    /// The watch of the name, made when there is none.
    v3d_CUtilPtr<v3d_CDrvResUpdateWatch> Get(const v3d_CUtilStr& name);
    /// The watch of the name, or null.
    v3d_CDrvResUpdateWatch* Find(const v3d_CUtilStr& name) const;
    /// Empties the table and answers what it held, in name order.
    std::vector<v3d_CUtilPtr<v3d_CDrvResUpdateWatch>> TakeAll();

    bool IsEmpty() const noexcept { return m_watches.empty(); }
    int GetCount() const noexcept { return static_cast<int>(m_watches.size()); }

private:
    friend class v3d_CDrvResUpdateWatch;

    std::map<v3d_CUtilStr, v3d_CDrvResUpdateWatch*> m_watches;
};
