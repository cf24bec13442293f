/// One-shot change notification: observers (`v3d_CUtilNotify`) attach to the change list of an
/// observed object (`v3d_CUtilNotifyMgr`) and are told once, at the next `NotifyAll`.
///
/// Telling detaches: an observer that wants the next change attaches again, typically inside its
/// `OnNotify`, and is then told in the next pass, not the current one. Observers are told in the
/// order they attached. During a pass observers may die, detach, or re-attach anywhere, and the
/// manager may die in its own `OnRemoved` or in any `OnNotify`: the pass then goes on with the
/// observers still waiting and touches the dead manager no more. A manager never owns its
/// observers; destroying either side unlinks it from the other. Nothing here allocates.
///
/// Counted observers (`v3d_CUtilNotifyEntry`) signal a target (`v3d_CUtilNotifyTarget`) they watch
/// through an eye; a store (`v3d_CUtilNotifyStore`) keeps such entries and is their target. One thread.
#pragma once

#include "util/base/eye.h"
#include "util/base/ptr.h"
#include "util/cont/dlist.h"
#include "util/cont/ptr_array.h"

class v3d_CUtilNotifyMgr;

class v3d_CUtilNotify {
public:
    v3d_CUtilNotify() noexcept : m_node(this) {}
    v3d_CUtilNotify(const v3d_CUtilNotify&) = delete;
    v3d_CUtilNotify& operator=(const v3d_CUtilNotify&) = delete;
    virtual ~v3d_CUtilNotify() { Detach(); }

    /// Leaves the manager, which is told through its `OnRemoved`. An observer waiting in a pass
    /// leaves the pass instead, without a call.
    void Detach();
    bool IsAttached() const noexcept { return m_mgr != nullptr; }
    v3d_CUtilNotifyMgr* GetMgr() const noexcept { return m_mgr; }

    virtual void OnNotify() = 0;

private:
    friend class v3d_CUtilNotifyMgr;

    v3d_CUtilDListNode m_node;
    v3d_CUtilNotifyMgr* m_mgr = nullptr;
};

class v3d_CUtilNotifyMgr {
public:
    v3d_CUtilNotifyMgr() noexcept = default;
    v3d_CUtilNotifyMgr(const v3d_CUtilNotifyMgr&) = delete;
    v3d_CUtilNotifyMgr& operator=(const v3d_CUtilNotifyMgr&) = delete;
    /// Leaves every attached observer detached, without calling anything.
    virtual ~v3d_CUtilNotifyMgr();

    bool IsEmpty() const noexcept { return m_list.IsEmpty(); }
    int GetCount() const noexcept { return m_list.GetCount(); }
    bool IsAttached(const v3d_CUtilNotify* observer) const noexcept {
        return observer != nullptr && observer->m_mgr == this;
    }

    /// Appends the observer (moving it to the end when it is here already); an observer of another
    /// manager leaves that one first. Null is ignored.
    void Attach(v3d_CUtilNotify* observer);
    /// Detaches every observer, calls `OnRemoved`, then tells each former observer in order.
    void NotifyAll();

protected:
    /// Called after one or all observers left; the manager may destroy itself here.
    virtual void OnRemoved() {}

private:
    friend class v3d_CUtilNotify;

    v3d_CUtilDList m_list;
};

/// An observer that calls a member function of the object that holds it.
template <class T>
class v3d_CUtilNotifyObj : public v3d_CUtilNotify {
public:
    using Callback = void (T::*)();

    v3d_CUtilNotifyObj() noexcept = default;
    v3d_CUtilNotifyObj(T* object, Callback callback) noexcept : m_callback(callback), m_object(object) {}

    void Set(T* object, Callback callback) noexcept {
        m_object = object;
        m_callback = callback;
    }

    void OnNotify() override {
        if (m_object != nullptr && m_callback != nullptr) (m_object->*m_callback)();
    }

private:
    Callback m_callback = nullptr;
    T* m_object = nullptr;
};

/// What a notify entry tells when its observer is notified.
class v3d_CUtilNotifyTarget : public v3d_CUtilEyeBase {
public:
    virtual void Signal() = 0;
};

/// A counted observer that signals its target, while the target lives.
class v3d_CUtilNotifyEntry : public v3d_CUtilPtrBase, public v3d_CUtilNotify {
public:
    v3d_CUtilNotifyEntry() noexcept = default;
    ~v3d_CUtilNotifyEntry() override;

    void SetTarget(v3d_CUtilNotifyTarget* target) noexcept { m_target = target; }
    v3d_CUtilNotifyTarget* GetTarget() const noexcept { return m_target.Get(); }

    void OnNotify() override;

private:
    v3d_CUtilEye<v3d_CUtilNotifyTarget> m_target;
};

/// Takes in notify entries, as a resource takes the observers of those who depend on it.
class v3d_CUtilNotifyGather : public v3d_CUtilNotifyTarget {
public:
    virtual void Store(v3d_CUtilNotifyEntry* entry) = 0;
};

/// Keeps notify entries (one reference each) and is signalled when any of them is notified.
/// Destroying the store releases its entries; entries that outlive it no longer signal it.
class v3d_CUtilNotifyStore : public v3d_CUtilNotifyGather {
public:
    /// Keeps an entry that is attached to a manager, once, and makes this store its target.
    /// Null and unattached entries are ignored.
    void Store(v3d_CUtilNotifyEntry* entry) override;
    /// Detaches and releases every entry.
    void Clear();
    bool IsEmpty() const noexcept { return m_entries.IsEmpty(); }
    int GetCount() const noexcept { return m_entries.GetCount(); }

private:
    v3d_CUtilPtrArrayBase<v3d_CUtilNotifyEntry> m_entries;
};

/// A store that calls a member function of the object that owns it when signalled.
template <class T>
class v3d_CUtilNotifyStoreObj : public v3d_CUtilNotifyStore {
public:
    using Callback = void (T::*)();

    v3d_CUtilNotifyStoreObj() noexcept = default;
    v3d_CUtilNotifyStoreObj(T* object, Callback callback) noexcept : m_callback(callback), m_object(object) {}

    void Set(T* object, Callback callback) noexcept {
        m_object = object;
        m_callback = callback;
    }

    void Signal() override {
        if (m_object != nullptr && m_callback != nullptr) (m_object->*m_callback)();
    }

private:
    Callback m_callback = nullptr;
    T* m_object = nullptr;
};
