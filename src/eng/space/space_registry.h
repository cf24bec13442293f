/// The common part of the three spatial registries (instances, boxes, sounds): a record per object id,
/// the list of objects waiting to be placed, and the fractal tree they are placed in.
///
/// Registries work lazily: a command or a change notice only marks the object pending (detaching the
/// notices of its record, so that it is queued at most once); `FlushPending` places every pending
/// object anew and is what each enumeration and scene query calls first. A burst of commands on one
/// object therefore costs one placement. Records are owned by the registry and released on the
/// object's destroy command or `Reset`, which takes them out of the tree, the pending list and
/// everything they observe. Ids without a record are ignored; nothing is reported. Single-threaded, on
/// the thread that sends state commands; a flush must not run while a command is applied.
#pragma once

#include "eng/interf/emp_base.h"
#include "eng/space/fractal_tree.h"
#include "eng/space/space_notice.h"
#include "eng/space/space_source.h"
#include "util/cont/dlist.h"
#include "util/cont/ptr_array.h"

/// What a registry keeps per object; each registry adds its notices.
class v3d_CEngSpaceRecord : public v3d_CUtilPtrBase {
public:
    explicit v3d_CEngSpaceRecord(int id) noexcept { m_pending.SetOwnerId(id); }

    int GetId() const noexcept { return static_cast<int>(m_pending.GetOwnerId()); }
    v3d_CEngEmpFractalEntry& GetEntry() noexcept { return m_entry; }
    const v3d_CEngEmpFractalEntry& GetEntry() const noexcept { return m_entry; }
    /// Stops observing whatever the record's notices observe.
    virtual void DetachNotices() = 0;

private:
    friend class v3d_CEngSpaceRegistry;

    v3d_CUtilDListNode m_pending;
    v3d_CEngEmpFractalEntry m_entry;
};

class v3d_CEngSpaceRegistry : public v3d_CEngEmpBase {
public:
    v3d_CEngSpaceRegistry(const v3d_CEngSpaceRegistry&) = delete;
    v3d_CEngSpaceRegistry& operator=(const v3d_CEngSpaceRegistry&) = delete;

    void Reset() override;

    /// Places every pending object, in the order they became pending, and answers the tree; lays the
    /// tree's nodes out anew in walk order once it has doubled since the last time.
    const v3d_CEngEmpFractalMgr& FlushPending();
    /// The tree as it is, pending objects not yet placed.
    const v3d_CEngEmpFractalMgr& GetTree() const noexcept { return m_tree; }
    /// Frees the tree's nodes that no entry uses.
    void FreeSpareNodes() { m_tree.FreeSpareNodes(); }
    int GetPendingCount() const noexcept { return m_pending.GetCount(); }

    /// Detaches the object's notices and queues it (last) for the next flush; nothing for an id
    /// without record. Also what every notice of a record calls.
    void MarkPending(int id);

protected:
    explicit v3d_CEngSpaceRegistry(v3d_CEngSpaceSource& source) noexcept : m_source(source) {}
    ~v3d_CEngSpaceRegistry() override;

    /// Stores a new record, not pending, replacing any record of that id.
    void AddRecord(v3d_CEngSpaceRecord* record);
    void ReleaseRecord(int id);
    v3d_CEngSpaceRecord* FindRecord(int id) const;
    /// Takes the object out of the tree and detaches its notices.
    static void Unplace(v3d_CEngSpaceRecord& record);
    /// Places the object anew from the source's current values; it stays out of the tree where they
    /// do not allow placing it.
    virtual void Place(v3d_CEngSpaceRecord& record) = 0;

    v3d_CEngSpaceSource& m_source;
    v3d_CEngEmpFractalMgr m_tree;

private:
    v3d_CUtilDList m_pending;
    v3d_CUtilPtrArrayBase<v3d_CEngSpaceRecord> m_records;
};
